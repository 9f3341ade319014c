#include "RunningApplication.h"

#include "Core/Device.h"
#include "Core/HomeRoot.h"
#include "Core/MainQueue.h"
#include "Services/TWAnalitic.h"
#include "Shell/ApplicationMain.h"
#include "Shell/kelvoAppDelegate.h"
#include "UI/Application.h"
#include "UI/NavigationController.h"
#include "UI/Window.h"

#include <QTest>
#include <QUrlQuery>

using platform::Application;
using State = platform::Application::State;

RunningApplication::RunningApplication() : m_fixture(std::make_unique<EventLogFixture>()) {
    if (!m_fixture->isReady()) {
        m_error = m_fixture->errorString();
        return;
    }
    m_settingsFile = m_fixture->scratchPath(QStringLiteral("ServiceSettings.json"));
    if (!m_fixture->service().writeSettingsFile(m_settingsFile, &m_error))
        return;
    Application::shared().setUrlOpener([this](const QUrl &url) {
        m_opened.append(url);
        return true;
    });
}

RunningApplication::~RunningApplication() {
    m_program.reset();
    Application::shared().enterState(State::Inactive);
    Application::shared().setApplicationIconBadgeNumber(0);
    Application::shared().setUrlOpener({});
    platform::Device::setIdiom(platform::Device::Idiom::Phone);
    m_fixture.reset();
}

bool RunningApplication::launch(const QStringList &extraArguments) {
    m_program = std::make_unique<ApplicationMain>();
    const QStringList arguments =
        QStringList{QStringLiteral("kelvo"), QStringLiteral("--home"), platform::HomeRoot::path(),
                    QStringLiteral("--settings"), m_settingsFile} +
        extraArguments;
    return m_program->start(arguments, &m_error);
}

bool RunningApplication::launchWithToken(const QStringList &extraArguments) {
    if (!launch(extraArguments))
        return false;
    if (!QTest::qWaitFor([this] { return !delegate()->deviceToken().isEmpty(); })) {
        m_error = QStringLiteral("no push token was handed over");
        return false;
    }
    return true;
}

void RunningApplication::quit() {
    m_program.reset();
    Application::shared().enterState(State::Inactive);
    TWAnalitic::endSession();
}

kelvoAppDelegate *RunningApplication::delegate() const {
    return m_program ? m_program->delegate() : nullptr;
}

platform::NavigationController *RunningApplication::navigation() const {
    return delegate() ? delegate()->navigationController() : nullptr;
}

QStringList RunningApplication::stack() const {
    QStringList names;
    if (platform::NavigationController *main = navigation()) {
        for (const auto &screen : main->viewControllers())
            names << QString::fromLatin1(screen->metaObject()->className());
    }
    return names;
}

bool RunningApplication::goToBackground() {
    m_program->window()->showMinimized();
    return QTest::qWaitFor(
        [] { return Application::shared().applicationState() == State::Background; });
}

bool RunningApplication::becomeActive() {
    platform::Window *window = m_program->window();
    window->showNormal();
    window->activateWindow();
    return QTest::qWaitFor(
        [] { return Application::shared().applicationState() == State::Active; });
}

QList<ServiceRequest> RunningApplication::events(const QString &action) {
    QList<ServiceRequest> found;
    for (const ServiceRequest &request : m_fixture->eventsSoFar()) {
        if (EventLogFixture::item(request, QStringLiteral("e_action")) == action)
            found << request;
    }
    return found;
}

bool RunningApplication::waitForHit(qint64 id, int timeoutMs) {
    return QTest::qWaitFor(
        [&] {
            for (const ServiceRequest &request :
                 m_fixture->service().requests(QStringLiteral("/counter/log.php"))) {
                if (request.queryItems().queryItemValue(QStringLiteral("id")) ==
                    QString::number(id))
                    return true;
            }
            return false;
        },
        timeoutMs);
}
