#include "ApplicationMain.h"

#include "ApplicationRoads.h"
#include "Catalogue/ArchiveClasses.h"
#include "Platform/Core/AsyncHttpClient.h"
#include "Platform/Core/Bundle.h"
#include "Platform/Core/CommandLine.h"
#include "Platform/Core/Device.h"
#include "Platform/Core/HomeRoot.h"
#include "Platform/Core/ServiceSettings.h"
#include "Platform/Services/DocumentInteractionController.h"
#include "Platform/Services/MailComposeViewController.h"
#include "Platform/Services/PhotoLibrary.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/Window.h"
#include "Services/TWAnalitic.h"
#include "Shell/kelvoAppDelegate.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

ApplicationMain::ApplicationMain() = default;

// The delegate goes first: the application must not call it once the window is gone. The
// event log's session, begun by the launch, ends here too: it observes the notification
// centre and owns a timer and worker threads, none of which may outlive the application
// object that main() destroys next.
ApplicationMain::~ApplicationMain() {
    const bool launched = m_delegate != nullptr;
    m_delegate.reset();
    m_window.reset();
    // Once the user has left, the keychain holds the end no longer than the leaving.
    if (launched)
        TWAnalitic::endSession(m_left ? m_leaveDeadline : QDeadlineTimer(QDeadlineTimer::Forever));
}

bool ApplicationMain::start(const QStringList &arguments, QString *error) {
    return start(platform::CommandLine(arguments), error);
}

bool ApplicationMain::start(const platform::CommandLine &commandLine, QString *error) {
    const auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    if (m_delegate)
        return fail(QStringLiteral("the application has already started"));
    switch (commandLine.status()) {
    case platform::CommandLine::Status::Valid:
        break;
    case platform::CommandLine::Status::HelpRequested:
        return fail(QStringLiteral("the command line asks for help"));
    case platform::CommandLine::Status::Invalid:
        return fail(commandLine.errorText());
    }
    if (!platform::HomeRoot::configure(commandLine.home(), error) ||
        !platform::ServiceSettings::configure(commandLine.settingsFile(), error))
        return false;
    platform::DocumentInteractionController::removeEarlierHandOffs();
    platform::MailComposeViewController::removeEarlierAttachments();
    platform::PhotoLibrary().removeUnfinishedWrites();
    if (const std::optional<platform::Device::Idiom> idiom = commandLine.idiom())
        platform::Device::setIdiom(*idiom);
    if (commandLine.landscape())
        platform::Application::shared().setStatusBarOrientation(
            platform::Application::Orientation::LandscapeLeft);
    QVariantMap launchOptions;
    if (!commandLine.url().isEmpty())
        launchOptions.insert(platform::Application::launchOptionsURLKey, commandLine.url());
    if (!commandLine.sourceApplication().isEmpty())
        launchOptions.insert(platform::Application::launchOptionsSourceApplicationKey,
                             commandLine.sourceApplication());
    ArchiveClasses::registerAll();

    m_window = std::make_unique<platform::Window>();
    m_window->setRootViewController(std::make_shared<platform::NavigationController>());
    m_delegate = std::make_unique<kelvoAppDelegate>(platform::Bundle::main());
    m_delegate->beginLoadingGroups();
    m_roads = new ApplicationRoads(*m_delegate);
    m_delegate->setScreenRoads(m_roads);
    m_delegate->setWindow(m_window.get());
    platform::Application &application = platform::Application::shared();
    application.setDelegate(m_delegate.get());
    application.launch(launchOptions);
    return true;
}

void ApplicationMain::leave() {
    if (!m_delegate || m_left)
        return;
    m_left = true;
    m_leaveDeadline = QDeadlineTimer(leaveDeadlineMs);
    const QDeadlineTimer deadline = m_leaveDeadline;
    platform::Application::shared().leave();
    // The pull goes out through the main thread's client, whose answers need a running loop.
    platform::AsyncHttpClient &client = platform::AsyncHttpClient::shared();
    if (client.requestsInFlight() > 0) {
        QEventLoop loop;
        QTimer::singleShot(deadline.remainingTime(), &loop, &QEventLoop::quit);
        // Queued, so the ended request's callback runs first.
        QObject::connect(
            &client, &platform::AsyncHttpClient::requestEnded, &loop, [&client, &loop] {
                if (client.requestsInFlight() == 0)
                    QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
            });
        loop.exec();
    }
    // Each event waits for its answer no longer than its own short time-out, and all of them
    // together no longer than the leaving.
    TWAnalitic::waitForPendingEvents(deadline);
}
