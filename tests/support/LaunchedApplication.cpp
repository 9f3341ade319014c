#include "LaunchedApplication.h"

#include "ApplicationMain.h"
#include "Platform/Core/Device.h"
#include "Platform/Core/HomeRoot.h"
#include "Platform/Core/MainQueue.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/Window.h"
#include "Services/TWAnalitic.h"
#include "Shell/kelvoAppDelegate.h"

#include <QTest>
#include <QUrlQuery>

using platform::Application;
using State = platform::Application::State;

LaunchedApplication::LaunchedApplication() : m_fixture(std::make_unique<EventLogFixture>()) {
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

LaunchedApplication::~LaunchedApplication() {
    m_program.reset();
    Application::shared().enterState(State::Inactive);
    Application::shared().setApplicationIconBadgeNumber(0);
    Application::shared().setUrlOpener({});
    platform::Device::setIdiom(platform::Device::Idiom::Phone);
    m_fixture.reset();
}

bool LaunchedApplication::launch(const QStringList &extraArguments) {
    m_program = std::make_unique<ApplicationMain>();
    const QStringList arguments =
        QStringList{QStringLiteral("kelvo"), QStringLiteral("--home"), platform::HomeRoot::path(),
                    QStringLiteral("--settings"), m_settingsFile} +
        extraArguments;
    return m_program->start(arguments, &m_error);
}

bool LaunchedApplication::launchWithToken(const QStringList &extraArguments) {
    if (!launch(extraArguments))
        return false;
    if (!QTest::qWaitFor([this] { return !delegate()->deviceToken().isEmpty(); })) {
        m_error = QStringLiteral("no push token was handed over");
        return false;
    }
    return true;
}

void LaunchedApplication::quit() {
    m_program.reset();
    Application::shared().enterState(State::Inactive);
    TWAnalitic::endSession();
}

kelvoAppDelegate *LaunchedApplication::delegate() const {
    return m_program ? m_program->delegate() : nullptr;
}

platform::NavigationController *LaunchedApplication::navigation() const {
    return delegate() ? delegate()->navigationController() : nullptr;
}

QStringList LaunchedApplication::stack() const {
    QStringList names;
    if (platform::NavigationController *main = navigation()) {
        for (const auto &screen : main->viewControllers())
            names << QString::fromLatin1(screen->metaObject()->className());
    }
    return names;
}

bool LaunchedApplication::goToBackground() {
    m_program->window()->showMinimized();
    return QTest::qWaitFor(
        [] { return Application::shared().applicationState() == State::Background; });
}

bool LaunchedApplication::becomeActive() {
    platform::Window *window = m_program->window();
    window->showNormal();
    window->activateWindow();
    return QTest::qWaitFor(
        [] { return Application::shared().applicationState() == State::Active; });
}

QList<ServiceRequest> LaunchedApplication::events(const QString &action) {
    QList<ServiceRequest> found;
    for (const ServiceRequest &request : m_fixture->eventsSoFar()) {
        if (EventLogFixture::item(request, QStringLiteral("e_action")) == action)
            found << request;
    }
    return found;
}

bool LaunchedApplication::waitForHit(qint64 id, int timeoutMs) {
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
