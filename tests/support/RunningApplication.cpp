#include "RunningApplication.h"

#include "EventLogFixture.h"
#include "Finger.h"

#include "Browsing/RootViewController.h"
#include "Core/HomeRoot.h"
#include "Services/Reachability.h"
#include "Shell/kelvoAppDelegate.h"
#include "UI/AlertView.h"
#include "UI/Application.h"
#include "UI/BarButtonItem.h"
#include "UI/NavigationController.h"
#include "UI/Window.h"

#include <QTest>
#include <QtDebug>

RunningApplication::RunningApplication(EventLogFixture &env) : m_env(env) {}

RunningApplication::~RunningApplication() {
    for (platform::AlertView *alert : platform::AlertView::visibleAlerts())
        alert->dismissWithClickedButtonIndex(0);
    platform::Application::shared().setUrlOpener({});
    if (m_program.window())
        m_program.window()->close();
}

bool RunningApplication::start() {
    QString error;
    const QString settings = m_env.scratchPath(QStringLiteral("ServiceSettings.json"));
    if (!m_env.service().writeSettingsFile(settings, &error) ||
        !m_program.start({QStringLiteral("kelvo"), QStringLiteral("--home"),
                          platform::HomeRoot::path(), QStringLiteral("--settings"), settings},
                         &error)) {
        qWarning("%s", qPrintable(error));
        return false;
    }
    platform::Application::shared().setUrlOpener([this](const QUrl &url) {
        opened.append(url);
        return true;
    });
    if (!QTest::qWaitForWindowExposed(m_program.window()))
        return false;
    m_delegate = m_program.delegate();
    m_delegate->wifiReach()->setSimulatedStatus(2);
    return true;
}

platform::NavigationController *RunningApplication::navigation() const {
    return m_delegate ? m_delegate->navigationController() : nullptr;
}

RootViewController *RunningApplication::home() const {
    platform::NavigationController *stack = navigation();
    return stack && !stack->viewControllers().isEmpty()
               ? qobject_cast<RootViewController *>(stack->viewControllers().first().get())
               : nullptr;
}

platform::ViewController *RunningApplication::top() const {
    platform::NavigationController *stack = navigation();
    return stack ? stack->topViewController() : nullptr;
}

platform::ViewController *RunningApplication::presented() const {
    platform::NavigationController *stack = navigation();
    return stack ? stack->presentedViewController() : nullptr;
}

void RunningApplication::tapInfo() {
    RootViewController *screen = home();
    QWidget *button = screen && screen->btnInfo() ? screen->btnInfo()->customView() : nullptr;
    if (button)
        Finger(button).tap(button->rect().center());
}
