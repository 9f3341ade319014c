/*
 * Tests the shared platform Application: state changes, launch and incoming URLs through a
 * delegate, which URLs may leave the application, the alert when the desktop has no browser, the
 * remote-notification token and its text, orientation per device idiom, following the desktop
 * window, and work deferred to the first painted frame. RecordingDelegate writes each delegate
 * call, tagged with the state at that moment, and each posted notification into one log, so a test
 * checks both calls and order against one list. init() gives every test a new home, delegate,
 * phone idiom, instant animations and a URL opener that only records; cleanup() undoes these.
 */
#include "DesktopReceiver.h"
#include "Platform/Core/Device.h"
#include "Platform/Core/HomeRoot.h"
#include "Platform/Core/NotificationCenter.h"
#include "Platform/Services/UrlHandlers.h"
#include "Platform/UI/AlertView.h"
#include "Platform/UI/Animation.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/ApplicationDelegate.h"
#include "Platform/UI/DeviceToken.h"
#include "Platform/UI/ViewController.h"
#include "Platform/UI/Window.h"
#include "TestHome.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using platform::Application;
using platform::Device;
using platform::DeviceToken;
using State = platform::Application::State;
using Orientation = platform::Application::Orientation;

Q_DECLARE_METATYPE(State)
Q_DECLARE_METATYPE(Orientation)

namespace {

// Lower-case names written after '@' in the log; any value outside the three gives an empty
// string.
QString stateName(State state) {
    switch (state) {
    case State::Active:
        return QStringLiteral("active");
    case State::Inactive:
        return QStringLiteral("inactive");
    case State::Background:
        return QStringLiteral("background");
    }
    return {};
}

// Writes every call it gets, with the application's state at that moment, and every
// notification the application posts, into one log.
class RecordingDelegate : public platform::ApplicationDelegate {
public:
    // Observes the five notifications posted by the shared application and logs each by name, so
    // notifications and delegate calls interleave in one list in the order they happen.
    RecordingDelegate() {
        for (const QString &name :
             {Application::didBecomeActiveNotification, Application::willResignActiveNotification,
              Application::didEnterBackgroundNotification,
              Application::willEnterForegroundNotification,
              Application::didChangeStatusBarOrientationNotification}) {
            platform::NotificationCenter::defaultCenter().addObserver(
                this, name, &Application::shared(),
                [this](const platform::Notification &notification) {
                    log.append(notification.name);
                });
        }
    }

    // Runs the onLaunch hook inside the launch itself, then answers with acceptsLaunch so a test
    // can refuse the launch.
    bool didFinishLaunchingWithOptions(const QVariantMap &options) override {
        log.append(QStringLiteral("didFinishLaunching"));
        launchOptions = options;
        if (onLaunch)
            onLaunch();
        return acceptsLaunch;
    }
    void applicationDidBecomeActive() override { record("didBecomeActive"); }
    void applicationWillResignActive() override { record("willResignActive"); }
    void applicationDidEnterBackground() override { record("didEnterBackground"); }
    void applicationWillEnterForeground() override { record("willEnterForeground"); }
    // Trimmed so empty parts leave no trailing spaces: a URL and a source with no annotation log
    // as "openURL <url> <source>", as launch_data expects.
    bool openURL(const QUrl &url, const QString &source, const QVariant &annotation) override {
        log.append(QStringLiteral("openURL %1 %2 %3")
                       .arg(url.toString(), source, annotation.toString())
                       .trimmed());
        return acceptsUrls;
    }
    // Tokens and errors are only collected; remoteNotificationToken expects one answer per
    // registration.
    void didRegisterForRemoteNotificationsWithDeviceToken(const QByteArray &token) override {
        tokens.append(token);
    }
    void didFailToRegisterForRemoteNotificationsWithError(const QString &error) override {
        errors.append(error);
    }

    QStringList log;
    QVariantMap launchOptions;
    // Answers the delegate returns; tests set them before the call they affect.
    bool acceptsLaunch = true;
    bool acceptsUrls = true;
    // Called from didFinishLaunchingWithOptions; empty unless a test sets it.
    std::function<void()> onLaunch;
    QList<QByteArray> tokens;
    QStringList errors;

private:
    // Logs "call@state", for example "willResignActive@active", with the state read when the call
    // arrives.
    void record(const char *call) {
        log.append(QLatin1String(call) + QLatin1Char('@') +
                   stateName(Application::shared().applicationState()));
    }
};

// Counts the paints of a window's widgets.
class PaintCounter : public QObject {
public:
    // Filters events for the whole application, so paints of every widget pass through
    // eventFilter().
    explicit PaintCounter(QWidget *window) : m_window(window) {
        QCoreApplication::instance()->installEventFilter(this);
    }

    int count = 0;

protected:
    // Counts Paint events of widgets whose top-level window is the watched one, then hands each
    // event on unchanged.
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::Paint && watched->isWidgetType() &&
            static_cast<QWidget *>(watched)->window() == m_window)
            ++count;
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget *m_window;
};

// The file the device token is kept in, inside the test home's preferences directory.
QString tokenPath() {
    return QDir(platform::HomeRoot::preferencesDirectory()).filePath(DeviceToken::fileName);
}

} // namespace

class ApplicationTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void stateChanges_data();
    void stateChanges();
    void launch_data();
    void launch();
    void incomingUrl_data();
    void incomingUrl();
    void openingUrls_data();
    void openingUrls();
    void pageNoApplicationOpensIsReported_data();
    void pageNoApplicationOpensIsReported();
    void remoteNotificationToken_data();
    void remoteNotificationToken();
    void tokenText_data();
    void tokenText();
    void screenAndOrientation_data();
    void screenAndOrientation();
    // Last: once launched the application follows the desktop's windows.
    void followsTheDesktop();
    void leavingEndsFollowingTheDesktop();
    void workWaitsForTheFirstFrame_data();
    void workWaitsForTheFirstFrame();

private:
    std::unique_ptr<TestHome> m_home;
    std::unique_ptr<RecordingDelegate> m_delegate;
    // URLs handed to the recording opener set in init(); nothing is actually opened.
    QList<QUrl> m_opened;
};

void ApplicationTest::init() {
    m_home = std::make_unique<TestHome>();
    m_delegate = std::make_unique<RecordingDelegate>();
    Application::shared().setDelegate(m_delegate.get());
    Device::setIdiom(Device::Idiom::Phone);
    // Animated changes land inside their calls, so no test waits on a timed run.
    platform::Animation::setInstant(true);
    m_opened.clear();
    // Returning true makes every open succeed without leaving the process.
    Application::shared().setUrlOpener([this](const QUrl &url) {
        m_opened.append(url);
        return true;
    });
}

void ApplicationTest::cleanup() {
    // Clears the opener, whose lambda captures this test object or a test's locals, and the
    // per-scheme answers openingUrls sets.
    Application::shared().setUrlOpener({});
    platform::UrlHandlers::clearTestingAnswers();
    // Back to portrait so the next test starts from it; screenAndOrientation relies on that.
    Application::shared().setStatusBarOrientation(Orientation::Portrait);
    Device::setIdiom(Device::Idiom::Phone);
    Application::shared().setStatusBarOrientation(Orientation::Portrait);
    m_delegate.reset();
    // The delegate was just destroyed; the application must no longer point at it.
    QVERIFY(!Application::shared().delegate());
    m_home.reset();
}

void ApplicationTest::stateChanges_data() {
    QTest::addColumn<State>("from");
    QTest::addColumn<State>("to");
    QTest::addColumn<QStringList>("expected");

    const QString resign = QStringLiteral("ApplicationWillResignActiveNotification");
    const QString background = QStringLiteral("ApplicationDidEnterBackgroundNotification");
    const QString foreground = QStringLiteral("ApplicationWillEnterForegroundNotification");
    const QString active = QStringLiteral("ApplicationDidBecomeActiveNotification");

    // Each row lists the whole log for one move: a resign is logged only when leaving Active, a
    // foreground entry only when leaving Background, and "no change" logs nothing.
    QTest::newRow("resign") << State::Active << State::Inactive
                            << QStringList{"willResignActive@active", resign};
    // Active to Background passes through Inactive, so the resign pair comes before the background
    // pair.
    QTest::newRow("active to background")
        << State::Active << State::Background
        << QStringList{"willResignActive@active", resign, "didEnterBackground@background",
                       background};
    QTest::newRow("inactive to background")
        << State::Inactive << State::Background
        << QStringList{"didEnterBackground@background", background};
    QTest::newRow("back to active") << State::Background << State::Active
                                    << QStringList{"willEnterForeground@background", foreground,
                                                   "didBecomeActive@active", active};
    QTest::newRow("foreground, not yet active")
        << State::Background << State::Inactive
        << QStringList{"willEnterForeground@background", foreground};
    QTest::newRow("activate") << State::Inactive << State::Active
                              << QStringList{"didBecomeActive@active", active};
    QTest::newRow("no change") << State::Active << State::Active << QStringList();
}

// Each move calls the delegate first and then posts the notification; "will" calls come
// while the old state still holds, "did" calls in the new one.
void ApplicationTest::stateChanges() {
    QFETCH(State, from);
    QFETCH(State, to);
    QFETCH(QStringList, expected);

    Application &application = Application::shared();
    // Reaching the start state may log; the log is cleared afterwards so only the move under test
    // counts.
    application.enterState(from);
    QCOMPARE(application.applicationState(), from);
    m_delegate->log.clear();
    application.enterState(to);
    QCOMPARE(m_delegate->log, expected);
    QCOMPARE(application.applicationState(), to);
}

void ApplicationTest::launch_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("source");
    QTest::addColumn<bool>("accepts");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("plain") << ""
                           << "" << true << QStringList{"didFinishLaunching"};
    QTest::newRow("opened by a URL")
        << "kelvo-reply://done"
        << "com.facebook.Messenger" << true
        << QStringList{"didFinishLaunching", "openURL kelvo-reply://done com.facebook.Messenger"};
    // The delegate refuses the launch, so the launch URL is not passed to openURL although the
    // options are stored.
    QTest::newRow("refused launch keeps the URL")
        << "kelvo-reply://done"
        << "com.facebook.Messenger" << false << QStringList{"didFinishLaunching"};
}

void ApplicationTest::launch() {
    QFETCH(QString, url);
    QFETCH(QString, source);
    QFETCH(bool, accepts);
    QFETCH(QStringList, expected);

    QVariantMap options;
    if (!url.isEmpty())
        options.insert(Application::launchOptionsURLKey, QUrl(url));
    if (!source.isEmpty())
        options.insert(Application::launchOptionsSourceApplicationKey, source);
    m_delegate->acceptsLaunch = accepts;
    // launch() returns the delegate's answer; the delegate and the application both keep the
    // options map as given.
    QCOMPARE(Application::shared().launch(options), accepts);
    QCOMPARE(m_delegate->launchOptions, options);
    QCOMPARE(Application::shared().launchOptions(), options);
    // Only launch and URL entries are compared, since the log also takes state calls and
    // notifications.
    const QStringList calls =
        m_delegate->log.filter(QRegularExpression(QStringLiteral("^(didFinishLaunching|openURL)")));
    QCOMPARE(calls, expected);
}

void ApplicationTest::incomingUrl_data() {
    QTest::addColumn<QUrl>("url");
    QTest::addColumn<bool>("accepts");
    QTest::addColumn<bool>("delivered");
    QTest::addColumn<bool>("handled");

    // accepts is the delegate's answer, delivered says whether the delegate sees the URL at all,
    // and handled is what handleOpenURL() returns.
    QTest::newRow("taken") << QUrl(QStringLiteral("kelvo-reply://done")) << true << true << true;
    QTest::newRow("not taken") << QUrl(QStringLiteral("kelvo-reply://x")) << false << true << false;
    // A malformed URL or one without a scheme is dropped with an "invalid URL" warning before
    // reaching the delegate, whatever it would answer.
    QTest::newRow("malformed") << QUrl(QStringLiteral("http://[::1")) << true << false << false;
    QTest::newRow("no scheme") << QUrl(QStringLiteral("just/a/path")) << true << false << false;
}

void ApplicationTest::incomingUrl() {
    QFETCH(QUrl, url);
    QFETCH(bool, accepts);
    QFETCH(bool, delivered);
    QFETCH(bool, handled);

    m_delegate->acceptsUrls = accepts;
    if (!delivered)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("invalid URL")));
    QCOMPARE(Application::shared().handleOpenURL(url, QStringLiteral("com.example.other"),
                                                 QStringLiteral("note")),
             handled);
    // A delivered URL appears in the delegate's log format with the given source and annotation.
    const QStringList expected =
        delivered
            ? QStringList{QStringLiteral("openURL %1 com.example.other note").arg(url.toString())}
            : QStringList();
    QCOMPARE(m_delegate->log, expected);
}

void ApplicationTest::openingUrls_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("handledScheme"); // a scheme the desktop claims to handle
    QTest::addColumn<bool>("openerSucceeds");
    QTest::addColumn<bool>("canOpen");
    QTest::addColumn<bool>("opened");

    QTest::newRow("https") << "https://example.org/page?a=1"
                           << "" << true << true << true;
    QTest::newRow("http") << "http://example.org"
                          << "" << true << true << true;
    // A mailto URL without an address may still leave the application.
    QTest::newRow("mail without account") << "mailto:?subject=Hi&body=Look"
                                          << "" << true << true << true;
    // An http URL without a host is refused like a local file.
    QTest::newRow("http without host") << "http:///etc/passwd"
                                       << "" << true << false << false;
    QTest::newRow("local file") << "file:///etc/passwd"
                                << "" << true << false << false;
    // A file URL is refused even when the desktop answers that it handles the file scheme.
    QTest::newRow("local file, handler or not") << "file:///etc/passwd"
                                                << "file" << true << false << false;
    QTest::newRow("other application installed") << "kelvo-other://open"
                                                 << "kelvo-other" << true << true << true;
    QTest::newRow("other application missing") << "kelvo-missing://open"
                                               << "" << true << false << false;
    QTest::newRow("no scheme") << "some/path"
                               << "" << true << false << false;
    // canOpenURL() says yes but the opener fails, so openURL() returns false although the opener
    // was called.
    QTest::newRow("desktop fails to open") << "https://example.org"
                                           << "" << false << true << false;
}

// What may leave the application: links and mail, and the schemes of installed
// applications; never a local file.
void ApplicationTest::openingUrls() {
    QFETCH(QString, url);
    QFETCH(QString, handledScheme);
    QFETCH(bool, openerSucceeds);
    QFETCH(bool, canOpen);
    QFETCH(bool, opened);

    // The scheme of the "other application missing" row is marked unhandled in every row; a row's
    // handledScheme is marked handled.
    platform::UrlHandlers::setAnswerForTesting(QStringLiteral("kelvo-missing"), false);
    if (!handledScheme.isEmpty())
        platform::UrlHandlers::setAnswerForTesting(handledScheme, true);
    // Replaces init()'s opener so a row can make the desktop's answer fail.
    Application::shared().setUrlOpener([&](const QUrl &target) {
        m_opened.append(target);
        return openerSucceeds;
    });

    const QUrl target(url);
    QCOMPARE(Application::shared().canOpenURL(target), canOpen);
    if (!canOpen)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("refused to open")));
    QCOMPARE(Application::shared().openURL(target), opened);
    // The opener is reached exactly when canOpenURL() says yes, whatever the opener then returns.
    QCOMPARE(m_opened, canOpen ? QList<QUrl>{target} : QList<QUrl>());
}

void ApplicationTest::pageNoApplicationOpensIsReported_data() {
    QTest::addColumn<bool>("browserInstalled");
    QTest::addColumn<QString>("url");
    // Both rows use the same address; they differ only in whether a browser is installed.
    QTest::newRow("no browser") << false << "https://example.org/get?app=1&from=kelvo";
    QTest::newRow("a browser") << true << "https://example.org/get?app=1&from=kelvo";
}

// The desktop's own opener (xdg-open) finds no browser: the user is told, with the address,
// rather than nothing happening at all.
void ApplicationTest::pageNoApplicationOpensIsReported() {
    QFETCH(bool, browserInstalled);
    QFETCH(QString, url);

    // Every variable the desktop's opener may read is saved so the guard below can put the
    // environment back.
    const char *names[] = {"DISPLAY",         "BROWSER",         "XDG_CURRENT_DESKTOP",
                           "DESKTOP_SESSION", "XDG_CONFIG_HOME", "XDG_CONFIG_DIRS",
                           "XDG_DATA_HOME",   "XDG_DATA_DIRS"};
    QList<QByteArray> saved;
    for (const char *name : names)
        saved.append(qgetenv(name));
    const auto restore = qScopeGuard([&] {
        for (int i = 0; i < int(std::size(names)); ++i) {
            // qgetenv() gives a null array for an unset variable, so those are unset again rather
            // than set to empty.
            if (saved.at(i).isNull())
                qunsetenv(names[i]);
            else
                qputenv(names[i], saved.at(i));
        }
        // Dismisses any alert still visible so the next row and test start with none.
        for (platform::AlertView *alert : platform::AlertView::visibleAlerts())
            alert->dismissWithClickedButtonIndex(0);
    });
    QTemporaryDir desktop;
    // The receiver's setup for the temporary folder must succeed before the environment is
    // changed.
    QVERIFY(DesktopReceiver::onlyApplicationsIn(desktop.path()));
    // A graphical session without a desktop environment, whose browser list names none here.
    qputenv("DISPLAY", ":0");
    qputenv("BROWSER", "kelvo-test-no-such-browser");
    qunsetenv("XDG_CURRENT_DESKTOP");
    qunsetenv("DESKTOP_SESSION");
    std::unique_ptr<DesktopReceiver> browser;
    if (browserInstalled) {
        // A receiver claiming the https scheme handler, so the desktop's opener has a browser to
        // pass the URL to.
        browser = std::make_unique<DesktopReceiver>(
            QStringLiteral("kelvo-test-browser"), QStringLiteral("Test browser"),
            QStringList{QStringLiteral("x-scheme-handler/https")});
        QVERIFY(browser->isReady());
    }
    platform::Window window;
    window.makeKeyAndVisible();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Clears init()'s opener so openURL() goes through the desktop instead of the recording
    // lambda.
    Application::shared().setUrlOpener({});

    const QUrl target(url);
    // Without a browser the opener's failure is logged as a warning naming xdg-open.
    if (!browserInstalled)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("xdg-open")));
    // openURL() reports success at once; any failure shows up later as an alert.
    QVERIFY(Application::shared().openURL(target));
    if (browserInstalled) {
        // The opener runs as a separate process, hence the 20-second waits.
        QTRY_COMPARE_WITH_TIMEOUT(browser->receivedFiles(), QStringList{url}, 20000);
        // The opener has finished without a word to the user.
        QTest::qWait(300);
        QVERIFY(platform::AlertView::visibleAlerts().isEmpty());
        return;
    }
    // Exactly one alert appears; it must name the address and have a single button.
    QTRY_COMPARE_WITH_TIMEOUT(platform::AlertView::visibleAlerts().size(), 1, 20000);
    const platform::AlertView *alert = platform::AlertView::visibleAlerts().first();
    QVERIFY2(alert->message().contains(url), qPrintable(alert->message()));
    QVERIFY2(alert->message().contains(QLatin1String("No application could open")),
             qPrintable(alert->message()));
    QCOMPARE(alert->numberOfButtons(), 1);
}

void ApplicationTest::remoteNotificationToken_data() {
    QTest::addColumn<QString>("before");
    QTest::addColumn<bool>("delivered");
    QTest::newRow("first registration") << "none" << true;
    QTest::newRow("kept from before") << "kept" << true;
    QTest::newRow("damaged file") << "damaged" << true;
    QTest::newRow("home cannot keep it") << "unwritable" << false;
}

void ApplicationTest::remoteNotificationToken() {
    QFETCH(QString, before);
    QFETCH(bool, delivered);

    // Must be DeviceToken::length bytes long for the "kept" row, which expects it back unchanged.
    const QByteArray kept =
        QByteArray::fromHex("a1b2c3d4e5f60718293a4b5c6d7e8f90a1b2c3d4e5f60718293a4b5c6d7e8f90");
    if (before == QLatin1String("kept") || before == QLatin1String("damaged")) {
        QFile file(tokenPath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        // "damaged" writes a file too short to be a token; a warning is expected, and a token is
        // still delivered and saved.
        file.write(before == QLatin1String("kept") ? kept : QByteArray("short"));
    } else if (before == QLatin1String("unwritable")) {
        // A file where the folder should be.
        QFile blocker(QDir(m_home->path()).filePath(QStringLiteral("Library")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("cannot make folder")));
    }
    if (before == QLatin1String("damaged"))
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("damaged")));

    Application::shared().registerForRemoteNotifications();
    // The answer comes later, never inside the call.
    QVERIFY(m_delegate->tokens.isEmpty() && m_delegate->errors.isEmpty());
    // Exactly one answer arrives: a token or an error, never both.
    QTRY_COMPARE(m_delegate->tokens.size() + m_delegate->errors.size(), 1);

    if (!delivered) {
        QVERIFY(m_delegate->tokens.isEmpty());
        QVERIFY(m_delegate->errors.first().contains(QStringLiteral("push token")));
        return;
    }
    const QByteArray token = m_delegate->tokens.first();
    QCOMPARE(token.size(), DeviceToken::length);
    if (before == QLatin1String("kept"))
        QCOMPARE(token, kept);
    // Whether kept, replaced or new, the delivered token is what the file now holds.
    QFile file(tokenPath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), token);

    // The installation keeps its token.
    Application::shared().registerForRemoteNotifications();
    // A second registration brings a second answer carrying the same token.
    QTRY_COMPARE(m_delegate->tokens.size(), 2);
    QCOMPARE(m_delegate->tokens.last(), token);
}

void ApplicationTest::tokenText_data() {
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("expected");
    // description() writes the bytes in lower-case hex inside angle brackets, with a space after
    // every four bytes; no bytes give "<>" and five bytes give "<a1b2c3d4 e5>".
    QTest::newRow("none") << QByteArray() << "<>";
    QTest::newRow("one group") << QByteArray::fromHex("a1b2c3d4") << "<a1b2c3d4>";
    // Each byte keeps both hex digits, so 00 and 0a stay two characters wide.
    QTest::newRow("leading zeros") << QByteArray::fromHex("00010a0f") << "<00010a0f>";
    QTest::newRow("part group") << QByteArray::fromHex("a1b2c3d4e5") << "<a1b2c3d4 e5>";
    QTest::newRow("token")
        << QByteArray::fromHex("a1b2c3d4e5f60718293a4b5c6d7e8f90a1b2c3d4e5f60718293a4b5c6d7e8f90")
        << "<a1b2c3d4 e5f60718 293a4b5c 6d7e8f90 a1b2c3d4 e5f60718 293a4b5c 6d7e8f90>";
}

void ApplicationTest::tokenText() {
    QFETCH(QByteArray, data);
    QFETCH(QString, expected);
    QCOMPARE(DeviceToken::description(data), expected);
}

void ApplicationTest::screenAndOrientation_data() {
    QTest::addColumn<bool>("tablet");
    QTest::addColumn<Orientation>("orientation");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QSize>("screen");

    // A phone accepts only Portrait; a tablet accepts all four, and landscape swaps its screen to
    // 1024 by 768.
    QTest::newRow("phone") << false << Orientation::Portrait << true << QSize(320, 568);
    QTest::newRow("phone stays upright")
        << false << Orientation::LandscapeLeft << false << QSize(320, 568);
    QTest::newRow("phone upside down refused")
        << false << Orientation::PortraitUpsideDown << false << QSize(320, 568);
    QTest::newRow("tablet") << true << Orientation::Portrait << true << QSize(768, 1024);
    QTest::newRow("tablet upside down")
        << true << Orientation::PortraitUpsideDown << true << QSize(768, 1024);
    QTest::newRow("tablet landscape left")
        << true << Orientation::LandscapeLeft << true << QSize(1024, 768);
    QTest::newRow("tablet landscape right")
        << true << Orientation::LandscapeRight << true << QSize(1024, 768);
}

void ApplicationTest::screenAndOrientation() {
    QFETCH(bool, tablet);
    QFETCH(Orientation, orientation);
    QFETCH(bool, accepted);
    QFETCH(QSize, screen);

    // Each test starts in portrait on a phone, as cleanup() leaves it.
    Device::setIdiom(tablet ? Device::Idiom::Pad : Device::Idiom::Phone);
    platform::Window window;
    window.setRootViewController(std::make_shared<platform::ViewController>());
    window.makeKeyAndVisible();
    // Showing the window may log; clearing leaves only what the orientation change posts.
    m_delegate->log.clear();

    Application &application = Application::shared();
    QCOMPARE(application.setStatusBarOrientation(orientation), accepted);
    // A refused orientation leaves the status bar in Portrait.
    QCOMPARE(application.statusBarOrientation(), accepted ? orientation : Orientation::Portrait);
    QCOMPARE(application.screenBounds(), QRect(QPoint(0, 0), screen));
    // The window and its root view follow the screen size, swapped or not.
    QCOMPARE(window.size(), screen);
    QCOMPARE(window.rootViewController()->view()->size(), screen);
    // The notification is posted only when the orientation actually moves away from the starting
    // Portrait.
    const bool turned = accepted && orientation != Orientation::Portrait;
    QCOMPARE(m_delegate->log.count(
                 QStringLiteral("ApplicationDidChangeStatusBarOrientationNotification")),
             turned ? 1 : 0);
    // The same orientation again changes nothing.
    application.setStatusBarOrientation(application.statusBarOrientation());
    // The log size still equals the earlier notification count, so setting the current orientation
    // again posted nothing and logged nothing else.
    QCOMPARE(m_delegate->log.size(), turned ? 1 : 0);
}

void ApplicationTest::followsTheDesktop() {
    Application &application = Application::shared();
    // Launched with empty options; the active window then drives the state.
    application.launch({});
    platform::Window window;
    window.setRootViewController(std::make_shared<platform::ViewController>());
    window.makeKeyAndVisible();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // Activation arrives through the event loop, so the state is polled.
    QTRY_COMPARE(application.applicationState(), State::Active);
    QCOMPARE(application.keyWindow(), &window);
    m_delegate->log.clear();

    // Minimizing takes Active to Background through the resign and background pairs, in that
    // order.
    window.showMinimized();
    QTRY_COMPARE(application.applicationState(), State::Background);
    QCOMPARE(m_delegate->log,
             QStringList({"willResignActive@active", "ApplicationWillResignActiveNotification",
                          "didEnterBackground@background",
                          "ApplicationDidEnterBackgroundNotification"}));
    m_delegate->log.clear();

    // Restoring and activating brings the foreground pair, then the active pair.
    window.showNormal();
    window.activateWindow();
    QTRY_COMPARE(application.applicationState(), State::Active);
    QCOMPARE(
        m_delegate->log,
        QStringList({"willEnterForeground@background", "ApplicationWillEnterForegroundNotification",
                     "didBecomeActive@active", "ApplicationDidBecomeActiveNotification"}));
}

// The end on the desktop leaves the foreground once; the window's later changes (hidden,
// its focus gone or back) move the application no more.
void ApplicationTest::leavingEndsFollowingTheDesktop() {
    Application &application = Application::shared();
    application.launch({});
    platform::Window window;
    window.setRootViewController(std::make_shared<platform::ViewController>());
    window.makeKeyAndVisible();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QTRY_COMPARE(application.applicationState(), State::Active);
    m_delegate->log.clear();

    // leave() logs the resign and background pairs at once, without waiting on events.
    application.leave();
    QCOMPARE(m_delegate->log,
             QStringList({"willResignActive@active", "ApplicationWillResignActiveNotification",
                          "didEnterBackground@background",
                          "ApplicationDidEnterBackgroundNotification"}));
    m_delegate->log.clear();
    window.showMinimized();
    window.showNormal();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // Lets window events still queued be delivered before the state and log are checked.
    QCoreApplication::processEvents();
    QCOMPARE(application.applicationState(), State::Background);
    QCOMPARE(m_delegate->log, QStringList());
}

void ApplicationTest::workWaitsForTheFirstFrame_data() {
    QTest::addColumn<QString>("window");
    // "drawn" shows the window during launch, "none" shows nothing, "hidden" shows it and hides it
    // right after launch() returns.
    QTest::newRow("window drawn") << "drawn";
    QTest::newRow("no window") << "none";
    QTest::newRow("window hidden before it is drawn") << "hidden";
}

// Work handed over during the launch runs after the window's first paint, or soon without one.
void ApplicationTest::workWaitsForTheFirstFrame() {
    QFETCH(QString, window);
    Application &application = Application::shared();
    platform::Window shown;
    shown.setRootViewController(std::make_shared<platform::ViewController>());
    PaintCounter paints(&shown);
    // -1 marks work that has not run; otherwise it holds the paint count at the moment the work
    // ran.
    int paintsWhenRun = -1;
    // Runs inside launch(), so the work is handed over during the launch, after the row's window
    // is shown.
    m_delegate->onLaunch = [&] {
        if (window != QLatin1String("none"))
            shown.makeKeyAndVisible();
        application.afterFirstFrame([&] { paintsWhenRun = paints.count; });
    };
    application.launch({});
    if (window == QLatin1String("hidden"))
        shown.hide();
    // The work never runs inside launch().
    QCOMPARE(paintsWhenRun, -1);
    // Only a shown window makes the application wait for a frame, even the one hidden just now.
    QCOMPARE(application.awaitsFirstFrame(), window != QLatin1String("none"));
    QElapsedTimer clock;
    clock.start();
    // Twice the wait covers both the painted case and the cases held for the full wait.
    QTRY_VERIFY_WITH_TIMEOUT(paintsWhenRun >= 0, 2 * Application::firstFrameWaitMs);
    // Only the drawn row has painted before the work runs; the other rows run it with no paint at
    // all.
    QCOMPARE(paintsWhenRun > 0, window == QLatin1String("drawn"));
    if (window == QLatin1String("hidden"))
        // Held for the wait (a coarse timer may end it a little early), not one turn.
        QVERIFY(clock.elapsed() >= Application::firstFrameWaitMs / 2);
    // Once the frame is drawn, work runs at the next turn.
    QVERIFY(!application.awaitsFirstFrame());
    bool ranLater = false;
    // After the first frame, new work is queued for the next turn rather than run inside the call.
    application.afterFirstFrame([&ranLater] { ranLater = true; });
    QVERIFY(!ranLater);
    QTRY_VERIFY(ranLater);
}

QTEST_MAIN(ApplicationTest)
#include "tst_uiapplication.moc"
