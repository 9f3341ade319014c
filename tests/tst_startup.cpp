#include "EventLogFixture.h"
#include "HeldKeychain.h"

#include "ApplicationMain.h"
#include "Browsing/IpadRootViewController.h"
#include "Browsing/RootViewController.h"
#include "Catalogue/CacheManager.h"
#include "Catalogue/Group.h"
#include "Platform/Components/CrashReporter.h"
#include "Platform/Components/MessengerUrlHandler.h"
#include "Platform/Components/ScreenViewTracker.h"
#include "Platform/Components/SocialNetworkClient.h"
#include "Platform/Components/TerminateReporter.h"
#include "Platform/Core/Bundle.h"
#include "Platform/Core/Device.h"
#include "Platform/Core/HomeRoot.h"
#include "Platform/Core/MainQueue.h"
#include "Platform/Core/UserDefaults.h"
#include "Platform/Services/DocumentInteractionController.h"
#include "Platform/Services/Keychain.h"
#include "Platform/Services/MailComposeViewController.h"
#include "Platform/Services/PhotoLibrary.h"
#include "Platform/Services/Reachability.h"
#include "Platform/UI/Animation.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/DeviceToken.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/ViewController.h"
#include "Platform/UI/Window.h"
#include "Services/RemoteSettings.h"
#include "Services/TWAnalitic.h"
#include "Shell/BaseViewController.h"
#include "Shell/kelvoAppDelegate.h"
#include "Utilities/KeychainWrapper.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLockFile>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <sys/wait.h>
#include <tuple>
#include <unistd.h>
#include <utility>

using platform::Application;
using platform::UserDefaults;
using State = platform::Application::State;

namespace {

const QString messenger = QStringLiteral("com.facebook.Messenger");

UserDefaults &defaults() {
    return UserDefaults::standard();
}

// What the launch had done when one of its steps ran.
struct LaunchSnapshot {
    bool taken = false;
    bool windowVisible = false;
    bool windowIsKey = false;
    QStringList screens;
    bool versionStored = false;
    bool staleDefaultsRemoved = false;
    int notificationTypes = 0;
    bool monitorsStarted = false;
    bool messengerHandlerMade = false;
    bool fromMessenger = false;
    bool trackerReady = false;
    bool reportersStarted = false;
};

// Takes a snapshot when the window is first shown.
class ShowWatcher : public QObject {
public:
    std::function<void()> onShow;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::Show && onShow && watched->isWidgetType() &&
            static_cast<QWidget *>(watched)->isWindow()) {
            onShow();
            onShow = nullptr;
        }
        return QObject::eventFilter(watched, event);
    }
};

// A save by another process with the same home, as a second instance of the program makes it:
// it locks its private copy as the library's writes do and writes into it; then it either goes
// on writing until the helper goes, or dies mid-write, its lock left behind.
class ForeignSave {
public:
    ForeignSave(const QString &copyPath, bool staysAlive) {
        int ready[2];
        int release[2];
        if (::pipe(ready) != 0 || ::pipe(release) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(ready[0]);
            ::close(release[1]);
            QLockFile lock(copyPath + QStringLiteral(".lock"));
            QFile copy(copyPath);
            if (!lock.tryLock() || !copy.open(QIODevice::WriteOnly) ||
                copy.write(QByteArray(512 * 1024, 'j')) != 512 * 1024 || !copy.flush())
                ::_exit(1);
            if (::write(ready[1], "w", 1) != 1)
                ::_exit(1);
            char released = 0;
            if (staysAlive)
                std::ignore = ::read(release[0], &released, 1);
            // Gone without a word: neither the lock nor the copy is removed.
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(release[0]);
        m_release = release[1];
        char written = 0;
        m_writing = m_pid > 0 && ::read(ready[0], &written, 1) == 1;
        ::close(ready[0]);
        if (!staysAlive)
            end();
    }
    ~ForeignSave() { end(); }
    ForeignSave(const ForeignSave &) = delete;
    ForeignSave &operator=(const ForeignSave &) = delete;

    bool isWriting() const { return m_writing; }

private:
    void end() {
        if (m_release >= 0)
            ::close(std::exchange(m_release, -1));
        if (m_pid > 0)
            ::waitpid(std::exchange(m_pid, -1), nullptr, 0);
    }

    pid_t m_pid = -1;
    int m_release = -1;
    bool m_writing = false;
};

} // namespace

class StartupTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void launchRunsItsStepsInOrder();
    void launchShowsTheHomeScreen_data();
    void launchShowsTheHomeScreen();
    void activationLogsTheVisibleScreen_data();
    void activationLogsTheVisibleScreen();
    void activationRefreshesWithoutNamedScreen();
    void launchKnowsTheNetwork();
    void launchGoesOnWhileTheKeychainWaits_data();
    void launchGoesOnWhileTheKeychainWaits();
    void quitEndsWhileTheKeychainWaits();
    void messengerMarkLastsUntilBackground_data();
    void messengerMarkLastsUntilBackground();
    void incomingUrls_data();
    void incomingUrls();
    void urlInLaunchOptions();
    void startRemovesEarlierHandOffCopies();
    void startRemovesUnfinishedPhotoSaves();
    void tokenAnswers_data();
    void tokenAnswers();

private:
    // Starts the application as the program does, against the test's service and home.
    bool launch(const QStringList &extraArguments = {});
    // Ends the running application as the process would, keeping its home.
    void quit();
    kelvoAppDelegate *delegate() const { return m_program->delegate(); }
    // The events of that action kelvo-service has received, once everything logged so far
    // has arrived.
    QList<ServiceRequest> events(const QString &action);
    // The registration answers once the window's first frame is drawn.
    void waitForTokenAnswer();
    bool goToBackground();
    bool becomeActive();
    QString bundleVersion() const;

    std::unique_ptr<EventLogFixture> m_fixture;
    std::unique_ptr<ApplicationMain> m_program;
    QString m_settingsFile;
    QList<QUrl> m_opened;
};

void StartupTest::initTestCase() {
    platform::Reachability::setRealBackendsEnabled(false);
    platform::Animation::setInstant(true);
}

void StartupTest::init() {
    m_fixture = std::make_unique<EventLogFixture>();
    QVERIFY2(m_fixture->isReady(), qPrintable(m_fixture->errorString()));
    m_settingsFile = m_fixture->scratchPath(QStringLiteral("ServiceSettings.json"));
    QString error;
    QVERIFY2(m_fixture->service().writeSettingsFile(m_settingsFile, &error), qPrintable(error));
    m_opened.clear();
    Application::shared().setUrlOpener([this](const QUrl &url) {
        m_opened.append(url);
        return true;
    });
}

void StartupTest::cleanup() {
    m_program.reset();
    platform::Reachability::setRealBackendsEnabled(false);
    Application::shared().enterState(State::Inactive);
    Application::shared().setApplicationIconBadgeNumber(0);
    Application::shared().setUrlOpener({});
    platform::Application::shared().setStatusBarOrientation(
        platform::Application::Orientation::Portrait);
    platform::Device::setIdiom(platform::Device::Idiom::Phone);
    m_fixture.reset();
}

bool StartupTest::launch(const QStringList &extraArguments) {
    m_program = std::make_unique<ApplicationMain>();
    QString error;
    const QStringList arguments =
        QStringList{QStringLiteral("kelvo"), QStringLiteral("--home"), platform::HomeRoot::path(),
                    QStringLiteral("--settings"), m_settingsFile} +
        extraArguments;
    if (!m_program->start(arguments, &error)) {
        qWarning("launch failed: %s", qPrintable(error));
        return false;
    }
    return true;
}

void StartupTest::quit() {
    m_program.reset();
    Application::shared().enterState(State::Inactive);
    TWAnalitic::endSession();
}

QList<ServiceRequest> StartupTest::events(const QString &action) {
    const quint32 marker = TWAnalitic::sendAction(QStringLiteral("marker"));
    TWAnalitic::waitForPendingEvents();
    if (!m_fixture->event(marker))
        qWarning("the marker event did not arrive");
    QList<ServiceRequest> found;
    for (const ServiceRequest &request : m_fixture->events()) {
        if (EventLogFixture::item(request, QStringLiteral("e_action")) == action)
            found << request;
    }
    return found;
}

void StartupTest::waitForTokenAnswer() {
    QTRY_VERIFY(!Application::shared().awaitsFirstFrame());
    bool later = false;
    platform::MainQueue::async([&later] { later = true; });
    QTRY_VERIFY(later);
}

// The user minimizes the window.
bool StartupTest::goToBackground() {
    m_program->window()->showMinimized();
    return QTest::qWaitFor(
        [] { return Application::shared().applicationState() == State::Background; });
}

// The user brings the window back.
bool StartupTest::becomeActive() {
    platform::Window *window = m_program->window();
    window->showNormal();
    window->activateWindow();
    return QTest::qWaitFor(
        [] { return Application::shared().applicationState() == State::Active; });
}

QString StartupTest::bundleVersion() const {
    return platform::Bundle::main()
        .objectForInfoDictionaryKey(QStringLiteral("CFBundleVersion"))
        .toString();
}

void StartupTest::launchRunsItsStepsInOrder() {
    // An installation that last ran another version, with a configuration id stored then.
    defaults().setObject(QStringLiteral("1"), QStringLiteral("VersionNumberKey"));
    defaults().setInteger(77, QStringLiteral("kGroupsConfigId"));
    defaults().setInteger(3, QStringLiteral("PopupVisible"));

    LaunchSnapshot atShow;
    LaunchSnapshot atHook;
    const auto snapshot = [this](LaunchSnapshot &shot) {
        kelvoAppDelegate *appDelegate = delegate();
        platform::Window *window = m_program->window();
        shot.taken = true;
        shot.windowVisible = window->isVisible();
        shot.windowIsKey = Application::shared().keyWindow() == window;
        if (platform::NavigationController *navigation = appDelegate->navigationController()) {
            for (const auto &screen : navigation->viewControllers())
                shot.screens << QString::fromLatin1(screen->metaObject()->className());
        }
        shot.versionStored =
            defaults().stringForKey(QStringLiteral("VersionNumberKey")) == bundleVersion();
        shot.staleDefaultsRemoved = !defaults().hasValueForKey(QStringLiteral("PopupVisible"));
        shot.notificationTypes = Application::shared().currentUserNotificationTypes();
        shot.monitorsStarted =
            appDelegate->hostReach() && appDelegate->internetReach() && appDelegate->wifiReach();
        shot.messengerHandlerMade = appDelegate->messengerUrlHandler() &&
                                    appDelegate->messengerUrlHandler()->delegate() == appDelegate;
        shot.fromMessenger = appDelegate->fromFacebookMessenger();
        platform::ScreenViewTracker &tracker = platform::ScreenViewTracker::shared();
        shot.trackerReady =
            tracker.dispatchInterval() == 30.0 &&
            tracker.trackingId() == m_fixture->service().settings().secret(
                                        platform::ServiceSettings::Secret::AnalyticsTrackingId);
        shot.reportersStarted =
            platform::CrashReporter::reportPath().startsWith(platform::HomeRoot::path()) &&
            platform::TerminateReporter::reportPath().startsWith(platform::HomeRoot::path());
    };

    ShowWatcher watcher;
    watcher.onShow = [&] { snapshot(atShow); };
    QObject context;
    connect(&platform::SocialNetworkClient::shared(), &platform::SocialNetworkClient::launched,
            &context, [&] { snapshot(atHook); });
    // The window exists only inside the launch: watch every object for its first show.
    qApp->installEventFilter(&watcher);
    QVERIFY(launch({QStringLiteral("--source-application"), messenger}));
    qApp->removeEventFilter(&watcher);

    // The window is shown after everything up to the Messenger mark.
    QVERIFY(atShow.taken);
    QVERIFY(atShow.windowIsKey);
    QCOMPARE(atShow.screens, QStringList{QStringLiteral("RootViewController")});
    QVERIFY(atShow.versionStored);
    QVERIFY(atShow.staleDefaultsRemoved);
    QVERIFY(atShow.reportersStarted);
    QVERIFY(atShow.trackerReady);
    QVERIFY(atShow.messengerHandlerMade);
    QCOMPARE(atShow.notificationTypes, Application::NotificationTypeAlert |
                                           Application::NotificationTypeSound |
                                           Application::NotificationTypeBadge);
    QVERIFY(atShow.monitorsStarted);
    QVERIFY(atShow.fromMessenger);
    // The social network's hook comes last, with the window on screen.
    QVERIFY(atHook.taken);
    QVERIFY(atHook.windowVisible);
    QVERIFY(atHook.windowIsKey);
    QCOMPARE(atHook.screens, atShow.screens);

    // The event log was made before the version check removed the configuration id: the
    // first visit still carries the id it read.
    const QList<ServiceRequest> firstVisit = events(QStringLiteral("new_user_first_visit"));
    QCOMPARE(firstVisit.size(), 1);
    QCOMPARE(EventLogFixture::item(firstVisit.first(), QStringLiteral("config_id")),
             QStringLiteral("77"));
    QVERIFY(!defaults().hasValueForKey(QStringLiteral("kGroupsConfigId")));

    // The token comes after the launch, through the registration it started.
    QTRY_VERIFY(!delegate()->deviceToken().isEmpty());

    // The home screen's view reaches the analytics service through the tracker made at
    // launch.
    platform::ScreenViewTracker &tracker = platform::ScreenViewTracker::shared();
    tracker.dispatch();
    QVERIFY(m_fixture->service().waitForRequests(QStringLiteral("/collect"), 1));
    QTRY_VERIFY(!tracker.isDispatching());
    const ServiceRequest view = m_fixture->service().requests(QStringLiteral("/collect")).first();
    QCOMPARE(QUrlQuery(QString::fromUtf8(view.body)).queryItemValue(QStringLiteral("cd")),
             RootViewController::analyticsName);
}

void StartupTest::launchShowsTheHomeScreen_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QSize>("windowSize");
    QTest::addColumn<bool>("tablet");
    QTest::newRow("phone") << QStringList{"--idiom", "phone"} << QSize(320, 568) << false;
    QTest::newRow("tablet") << QStringList{"--idiom", "tablet"} << QSize(768, 1024) << true;
    QTest::newRow("tablet in landscape")
        << QStringList{"--idiom", "tablet", "--orientation", "landscape"} << QSize(1024, 768)
        << true;
}

void StartupTest::launchShowsTheHomeScreen() {
    QFETCH(QStringList, arguments);
    QFETCH(QSize, windowSize);
    QFETCH(bool, tablet);

    QSignalSpy launched(&platform::SocialNetworkClient::shared(),
                        &platform::SocialNetworkClient::launched);
    QVERIFY(launch(arguments));
    QCOMPARE(launched.size(), 1);

    platform::Window *window = m_program->window();
    QVERIFY(window->isVisible());
    QCOMPARE(window->size(), windowSize);
    platform::NavigationController *navigation = delegate()->navigationController();
    QVERIFY(navigation);
    QCOMPARE(window->rootViewController(), navigation);
    QCOMPARE(navigation->viewControllers().size(), 1);
    auto *home = qobject_cast<BaseViewController *>(navigation->topViewController());
    QVERIFY(home);
    // The tablet has a home screen of its own, and hears the device turn.
    QCOMPARE(qobject_cast<IpadRootViewController *>(home) != nullptr, tablet);
    QCOMPARE(qobject_cast<RootViewController *>(home) != nullptr, !tablet);
    QCOMPARE(platform::Application::shared().isGeneratingDeviceOrientationNotifications(), tablet);
    QVERIFY(home->isAppeared());
    QCOMPARE(home->screenName(), std::optional<QString>(RootViewController::analyticsName));
    // Loading the home screen loaded the catalogue.
    QVERIFY(delegate()->arrGroups().has_value());
    QVERIFY(!delegate()->arrGroups()->isEmpty());
}

void StartupTest::activationLogsTheVisibleScreen_data() {
    QTest::addColumn<QStringList>("launchOptions");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("value1");

    QTest::newRow("plain launch") << QStringList() << "home"
                                  << "";
    QTest::newRow("launch from Messenger")
        << QStringList{"--source-application", messenger} << "home"
        << "from_fbmessenger";
    QTest::newRow("launch from another application")
        << QStringList{"--source-application", "com.example.browser"} << "home"
        << "";
}

void StartupTest::activationLogsTheVisibleScreen() {
    QFETCH(QStringList, launchOptions);
    QFETCH(QString, label);
    QFETCH(QString, value1);

    QVERIFY(launch(launchOptions));
    QTRY_COMPARE(Application::shared().applicationState(), State::Active);
    const QList<ServiceRequest> active = events(kelvoAppDelegate::becomeActiveEvent);
    QCOMPARE(active.size(), 1);
    QCOMPARE(EventLogFixture::item(active.first(), QStringLiteral("e_value")), label);
    QCOMPARE(EventLogFixture::item(active.first(), QStringLiteral("value1")), value1);
    QCOMPARE(QUrlQuery(active.first().query).hasQueryItem(QStringLiteral("value1")),
             !value1.isEmpty());
}

// A screen that is not one of the named ones skips only the event.
void StartupTest::activationRefreshesWithoutNamedScreen() {
    QVERIFY(launch());
    QTRY_COMPARE(Application::shared().applicationState(), State::Active);
    QVERIFY(goToBackground());

    // Over the home screen, a navigation controller is presented, as a mail sheet would be.
    platform::NavigationController *navigation = delegate()->navigationController();
    auto sheet = std::make_shared<platform::NavigationController>(
        std::make_shared<platform::ViewController>());
    navigation->presentViewController(sheet, false);
    QCOMPARE(navigation->visibleViewController(), sheet.get());

    // The stale URL files of the recent photos, a day and more old.
    const QString previews =
        CacheManager::pathToCacheFolder(QStringLiteral("RecentImagesPreviews"));
    QVERIFY(QDir().mkpath(previews));
    const QString urlFile = QDir(previews).filePath(QStringLiteral("a1b2.jpg.url_state1"));
    const QString preview = QDir(previews).filePath(QStringLiteral("a1b2.jpg"));
    for (const QString &path : {urlFile, preview}) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("x");
    }
    const timespec twoDaysAgo{QDateTime::currentSecsSinceEpoch() - 2 * 86400, 0};
    const timespec times[2] = {twoDaysAgo, twoDaysAgo};
    QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(previews).constData(), times, 0), 0);

    // A group title changed since the last localization, and a badge on the icon.
    const std::shared_ptr<Group> group = delegate()->arrGroups()->first();
    const QString title = group->title();
    group->setTitle(QStringLiteral("stale title"));
    Application::shared().setApplicationIconBadgeNumber(4);

    const int before = events(kelvoAppDelegate::becomeActiveEvent).size();
    QSignalSpy activated(&platform::SocialNetworkClient::shared(),
                         &platform::SocialNetworkClient::activated);
    QVERIFY(becomeActive());

    QCOMPARE(events(kelvoAppDelegate::becomeActiveEvent).size(), before);
    QCOMPARE(activated.size(), 1);
    QCOMPARE(Application::shared().applicationIconBadgeNumber(), 0);
    QCOMPARE(group->title(), title);
    QVERIFY(!QFile::exists(urlFile));
    QVERIFY(QFile::exists(preview));

    // Back on the home screen, the next activation is logged again.
    navigation->dismissViewController(false);
    QVERIFY(goToBackground());
    QVERIFY(becomeActive());
    QCOMPARE(events(kelvoAppDelegate::becomeActiveEvent).size(), before + 1);
}

// With the real network monitors: the launch already knows the network they report, so
// every event of a first launch (its first visit, its activation) and its configuration
// request say it, and the fetch it makes is the one of the next six hours.
void StartupTest::launchKnowsTheNetwork() {
    platform::Reachability::setRealBackendsEnabled(true);
    QVERIFY(launch());
    QTRY_COMPARE(Application::shared().applicationState(), State::Active);
    // The monitors follow the system's network backend from the first frame on.
    waitForTokenAnswer();
    const int status = delegate()->networkStatus();
    if (status == 0)
        QSKIP("the network monitors see no network on this machine");
    const QString network = status == 2 ? QStringLiteral("wifi") : QStringLiteral("edge");
    const auto everyEventSays = [this, &network] {
        QStringList actions;
        for (const ServiceRequest &request : m_fixture->events()) {
            const QString action = EventLogFixture::item(request, QStringLiteral("e_action"));
            actions << action;
            if (EventLogFixture::item(request, QStringLiteral("network")) != network) {
                qWarning("\"%s\" went out on another network", qPrintable(action));
                return QStringList();
            }
        }
        return actions;
    };
    const QList<ServiceRequest> atLaunch = events(kelvoAppDelegate::becomeActiveEvent);
    QCOMPARE(atLaunch.size(), 1);
    const QStringList launchActions = everyEventSays();
    QVERIFY(launchActions.contains(QStringLiteral("new_user_first_visit")));
    QVERIFY(launchActions.contains(kelvoAppDelegate::becomeActiveEvent));
    const QString configPath = RemoteSettings::configurationPath;
    QTRY_COMPARE(m_fixture->service().requests(configPath).size(), 1);
    QCOMPARE(EventLogFixture::item(m_fixture->service().requests(configPath).first(),
                                   QStringLiteral("network")),
             network);

    QVERIFY(goToBackground());
    QVERIFY(becomeActive());
    QCOMPARE(events(kelvoAppDelegate::becomeActiveEvent).size(), 2);
    QVERIFY(everyEventSays().contains(QStringLiteral("app_enter_background")));
    QCOMPARE(m_fixture->service().requests(configPath).size(), 1);
}

void StartupTest::launchGoesOnWhileTheKeychainWaits_data() {
    QTest::addColumn<bool>("newUser");
    QTest::newRow("new user") << true;
    QTest::newRow("returning user") << false;
}

// A keyring that answers late holds up neither the window nor its first activation: the
// launch's events and configuration request wait for the shared identifier, then go out once
// each, in order.
void StartupTest::launchGoesOnWhileTheKeychainWaits() {
    QFETCH(bool, newUser);
    if (!newUser)
        defaults().setObject(QStringLiteral("7F2504E0-4F89-41D3-9A0C-0305E82C3301"),
                             QStringLiteral("tarnwell_photo_uuid"));
    auto keychain = std::make_shared<HeldKeychain>();
    platform::Keychain::shared().setBackend(keychain);
    // Another of the maker's applications stored the shared identifier.
    QVERIFY(KeychainWrapper::createKeychainValue(QStringLiteral("SHARED"),
                                                 KeychainWrapper::UnifiedIdIdentifier));
    const int answeredBefore = keychain->answered();
    keychain->hold();
    const auto release = qScopeGuard([&keychain] { keychain->release(); });

    QVERIFY(launch());
    QTRY_COMPARE(Application::shared().applicationState(), State::Active);
    // The main thread goes on: the next turn of its loop comes before the keychain's answer.
    std::optional<int> answeredMeanwhile;
    QTimer::singleShot(0, [&] { answeredMeanwhile = keychain->answered(); });
    QTRY_VERIFY(answeredMeanwhile.has_value());
    QCOMPARE(*answeredMeanwhile, answeredBefore);
    const QString configPath = RemoteSettings::configurationPath;
    QVERIFY(m_fixture->events().isEmpty());
    QVERIFY(m_fixture->service().requests(configPath).isEmpty());

    keychain->release();
    const QStringList launchEvents{QStringLiteral("new_user_first_visit"),
                                   kelvoAppDelegate::becomeActiveEvent};
    QStringList sent;
    for (const ServiceRequest &request : m_fixture->eventsSoFar()) {
        const QString action = EventLogFixture::item(request, QStringLiteral("e_action"));
        if (!launchEvents.contains(action))
            continue;
        sent << action;
        QCOMPARE(EventLogFixture::item(request, QStringLiteral("tarnwell_unified_id")),
                 QStringLiteral("SHARED"));
    }
    QCOMPARE(sent, newUser ? launchEvents : launchEvents.mid(1));
    QTRY_COMPARE(m_fixture->service().requests(configPath).size(), 1);
    QCOMPARE(EventLogFixture::item(m_fixture->service().requests(configPath).first(),
                                   QStringLiteral("tarnwell_unified_id")),
             QStringLiteral("SHARED"));
}

// A keyring that does not answer holds the end no longer than the leaving's deadline: the
// events still held for the shared identifier are dropped, as events in flight are.
void StartupTest::quitEndsWhileTheKeychainWaits() {
    auto keychain = std::make_shared<HeldKeychain>();
    platform::Keychain::shared().setBackend(keychain);
    const int answeredBefore = keychain->answered();
    keychain->hold();
    const auto release = qScopeGuard([&keychain] { keychain->release(); });
    QVERIFY(launch());
    QTRY_COMPARE(Application::shared().applicationState(), State::Active);

    QElapsedTimer end;
    end.start();
    m_program->leave();
    m_program.reset();
    const qint64 took = end.elapsed();
    // A moment more than the deadline for the steps that never wait.
    QVERIFY2(took < ApplicationMain::leaveDeadlineMs + 500,
             qPrintable(QStringLiteral("the end took %1 ms").arg(took)));

    // The look-up, left to end by itself, fails at once: its four calls are answered before
    // the keychain goes.
    keychain->release(false);
    QTRY_COMPARE(keychain->answered(), answeredBefore + 4);
    QVERIFY(m_fixture->events().isEmpty());
}

void StartupTest::messengerMarkLastsUntilBackground_data() {
    QTest::addColumn<QString>("returnPath");
    QTest::addColumn<bool>("markAfterReturn");
    QTest::newRow("no return") << "" << false;
    QTest::newRow("reply") << "reply" << true;
    QTest::newRow("open from the composer") << "composer" << true;
    QTest::newRow("cancel") << "cancel" << false;
}

void StartupTest::messengerMarkLastsUntilBackground() {
    QFETCH(QString, returnPath);
    QFETCH(bool, markAfterReturn);

    QVERIFY(launch({QStringLiteral("--source-application"), messenger}));
    QTRY_COMPARE(Application::shared().applicationState(), State::Active);
    QVERIFY(delegate()->fromFacebookMessenger());
    const QList<ServiceRequest> atLaunch = events(kelvoAppDelegate::becomeActiveEvent);
    QCOMPARE(atLaunch.size(), 1);
    QCOMPARE(EventLogFixture::item(atLaunch.first(), QStringLiteral("value1")),
             QStringLiteral("from_fbmessenger"));

    QVERIFY(goToBackground());
    QVERIFY(!delegate()->fromFacebookMessenger());
    if (!returnPath.isEmpty()) {
        // Messenger sends the user back through its return URL, which the desktop hands over.
        const QUrl back(QStringLiteral("fbkelvo://messenger/%1?thread=5").arg(returnPath));
        QVERIFY(Application::shared().handleOpenURL(back, messenger));
    }
    QCOMPARE(delegate()->fromFacebookMessenger(), markAfterReturn);
    QVERIFY(becomeActive());

    // Events travel on parallel connections: the later one is the one not seen at launch.
    QList<ServiceRequest> active = events(kelvoAppDelegate::becomeActiveEvent);
    QCOMPARE(active.size(), 2);
    const QString launchId = EventLogFixture::item(atLaunch.first(), QStringLiteral("event_id"));
    active.removeIf([&launchId](const ServiceRequest &request) {
        return EventLogFixture::item(request, QStringLiteral("event_id")) == launchId;
    });
    QCOMPARE(active.size(), 1);
    QCOMPARE(EventLogFixture::item(active.first(), QStringLiteral("e_value")),
             QStringLiteral("home"));
    QCOMPARE(QUrlQuery(active.first().query).hasQueryItem(QStringLiteral("value1")),
             markAfterReturn);
}

void StartupTest::incomingUrls_data() {
    QTest::addColumn<bool>("launchedFromMessenger");
    QTest::addColumn<QUrl>("url");
    QTest::addColumn<QString>("source");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<bool>("markAfter");

    QTest::newRow("Messenger reply")
        << false << QUrl("fbkelvo://messenger/reply") << messenger << true << true;
    QTest::newRow("Messenger composer")
        << false << QUrl("fbkelvo://messenger/composer?user=9") << messenger << true << true;
    QTest::newRow("Messenger cancel")
        << true << QUrl("fbkelvo://messenger/cancel") << messenger << true << false;
    // Not the Messenger handler's, still the social network's.
    QTest::newRow("reply URL from another application")
        << false << QUrl("fbkelvo://messenger/reply") << "com.example.other" << true << false;
    QTest::newRow("the social network's return")
        << true << QUrl("fbkelvo://authorize#access_token=x") << "com.facebook.Facebook" << true
        << true;
    QTest::newRow("a URL nobody takes")
        << false << QUrl("https://www.example.com/page") << "com.example.other" << false << false;
}

void StartupTest::incomingUrls() {
    QFETCH(bool, launchedFromMessenger);
    QFETCH(QUrl, url);
    QFETCH(QString, source);
    QFETCH(bool, answer);
    QFETCH(bool, markAfter);

    QVERIFY(launch(launchedFromMessenger
                       ? QStringList{QStringLiteral("--source-application"), messenger}
                       : QStringList()));
    QCOMPARE(delegate()->fromFacebookMessenger(), launchedFromMessenger);
    QSignalSpy offered(&platform::SocialNetworkClient::shared(),
                       &platform::SocialNetworkClient::urlOffered);

    QCOMPARE(Application::shared().handleOpenURL(url, source), answer);
    QCOMPARE(delegate()->fromFacebookMessenger(), markAfter);
    // Every URL reaches the social network, after the Messenger handler.
    QCOMPARE(offered.size(), 1);
    QCOMPARE(offered.first().value(0).toUrl(), url);
    QCOMPARE(offered.first().value(1).toString(), source);
    QVERIFY(m_opened.isEmpty());
}

// A return URL that starts the application is handled once the launch is done.
void StartupTest::urlInLaunchOptions() {
    QSignalSpy offered(&platform::SocialNetworkClient::shared(),
                       &platform::SocialNetworkClient::urlOffered);
    QVERIFY(launch({QStringLiteral("--url"), QStringLiteral("fbkelvo://messenger/cancel"),
                    QStringLiteral("--source-application"), messenger}));
    QCOMPARE(offered.size(), 1);
    QVERIFY(!delegate()->fromFacebookMessenger());
}

// A hand-off leaves a full-quality copy and its annotation for the receiving application,
// which has long read them when the application starts again.
void StartupTest::startRemovesEarlierHandOffCopies() {
    const QDir temporary(platform::HomeRoot::temporaryDirectory());
    const QString inbox = platform::DocumentInteractionController::inboxDirectory();
    const QString attachments = platform::MailComposeViewController::attachmentDirectory();
    for (const QString &folder : {inbox, attachments})
        QCOMPARE(QFileInfo(folder).dir().absolutePath(), temporary.absolutePath());
    const QStringList copies{
        QStringLiteral("5d1c2a8e-0f6b-4c4e-9a57-2b1f3c4d5e6f/img.igo"),
        QStringLiteral("5d1c2a8e-0f6b-4c4e-9a57-2b1f3c4d5e6f/img.igo.annotation.json"),
        QStringLiteral("9e8d7c6b-5a49-4382-b1a0-f9e8d7c6b5a4/img.wai")};
    const QString other = temporary.filePath(QStringLiteral("kept-elsewhere.txt"));
    QStringList files{other, QDir(attachments).filePath(QStringLiteral("kelvo.jpg"))};
    for (const QString &copy : copies)
        files << QDir(inbox).filePath(copy);
    for (const QString &path : std::as_const(files)) {
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        QFile written(path);
        QVERIFY(written.open(QIODevice::WriteOnly));
        QCOMPARE(written.write("photo"), qint64(5));
    }

    QVERIFY(launch());
    for (const QString &folder : {inbox, attachments})
        QVERIFY2(
            QDir(folder).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
            qPrintable(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).join(',')));
    QVERIFY(QFile::exists(other));
}

// A save cut short by the end of the process (its display gone mid-write) leaves the private
// copy the photo was being written to; the next start removes it and nothing else. A copy that
// another instance with the same home is still writing stays.
void StartupTest::startRemovesUnfinishedPhotoSaves() {
    const QDir album(platform::PhotoLibrary().savedPhotosPath());
    QVERIFY(album.mkpath(QStringLiteral(".")));
    const QStringList unfinished{QStringLiteral(".write-Ab12Cd"), QStringLiteral(".write-x9QzT0")};
    const QStringList kept{QStringLiteral("IMG_0001.JPG"), QStringLiteral("write-Ab12Cd.JPG"),
                           QStringLiteral(".hidden")};
    for (const QString &name : unfinished + kept) {
        QFile written(album.filePath(name));
        QVERIFY(written.open(QIODevice::WriteOnly));
        QCOMPARE(written.write(QByteArray(512 * 1024, 'j')), qint64(512 * 1024));
    }
    const QString dead = QStringLiteral(".write-5f0c2d7e-dead");
    const ForeignSave cutShort(album.filePath(dead), false);
    QVERIFY(cutShort.isWriting());
    QVERIFY(QFileInfo::exists(album.filePath(dead + ".lock")));
    const QString live = QStringLiteral(".write-9a3b1c4f-live");
    const ForeignSave underWay(album.filePath(live), true);
    QVERIFY(underWay.isWriting());

    QVERIFY(launch());
    for (const QString &name : unfinished + QStringList{dead, dead + ".lock"})
        QVERIFY2(!QFileInfo::exists(album.filePath(name)), qPrintable(name));
    for (const QString &name : kept + QStringList{live, live + ".lock"})
        QVERIFY2(QFileInfo::exists(album.filePath(name)), qPrintable(name));
    QCOMPARE(QFileInfo(album.filePath(live)).size(), qint64(512 * 1024));
}

void StartupTest::tokenAnswers_data() {
    QTest::addColumn<bool>("tokenAvailable");
    QTest::addColumn<bool>("answeredBefore");
    QTest::addColumn<QString>("label");

    QTest::newRow("first answer: accept") << true << false << "accept";
    QTest::newRow("later launch with a token") << true << true << "";
    QTest::newRow("first answer: decline") << false << false << "decline";
    QTest::newRow("later launch without a token") << false << true << "";
}

void StartupTest::tokenAnswers() {
    QFETCH(bool, tokenAvailable);
    QFETCH(bool, answeredBefore);
    QFETCH(QString, label);

    const QString tokenPath =
        QDir(platform::HomeRoot::preferencesDirectory()).filePath(platform::DeviceToken::fileName);
    if (!tokenAvailable) {
        // A folder where the token is kept: the registration fails.
        QVERIFY(QDir().mkpath(tokenPath));
    }
    if (answeredBefore) {
        // The installation's first launch, with its answer, then a second launch.
        QVERIFY(launch());
        waitForTokenAnswer();
        QCOMPARE(events(QStringLiteral("notification_request")).size(), 1);
        quit();
        m_fixture->service().clearRequests();
    }

    QVERIFY(launch());
    // Nothing of the registration holds up the first frame.
    QVERIFY(Application::shared().awaitsFirstFrame());
    QCOMPARE(defaults().integerForKey(kelvoAppDelegate::remoteNotificationKey),
             answeredBefore ? 1 : 0);
    waitForTokenAnswer();
    QCOMPARE(defaults().integerForKey(kelvoAppDelegate::remoteNotificationKey), 1);
    const QList<ServiceRequest> answers = events(QStringLiteral("notification_request"));
    if (label.isEmpty()) {
        QCOMPARE(answers.size(), 0);
    } else {
        QCOMPARE(answers.size(), 1);
        QCOMPARE(EventLogFixture::item(answers.first(), QStringLiteral("e_value")), label);
    }
    if (tokenAvailable) {
        QFile kept(tokenPath);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(delegate()->deviceToken(), platform::DeviceToken::description(kept.readAll()));
    } else {
        QVERIFY(delegate()->deviceToken().isEmpty());
    }
}

QTEST_MAIN(StartupTest)
#include "tst_startup.moc"
