/*
 * Holds the process-wide application object and drives its lifecycle. launch() hands the options
 * to the delegate, then follows the desktop's application state and the key window's minimized
 * state. enterState() and step() walk the active, inactive and background states one step at a
 * time, calling the delegate before posting each notification. Work queued with afterFirstFrame()
 * waits until the launch's first frame is shown, or at most firstFrameWaitMs. Only the delegate
 * pointer sits behind the mutex; orientation, badge, URL opening and push registration are plain
 * state, and a new orientation turns the key window and its root view controller.
 */
#include "Application.h"

#include "ApplicationDelegate.h"
#include "DeviceToken.h"
#include "Platform/Core/Device.h"
#include "Platform/Core/MainQueue.h"
#include "Platform/Core/NotificationCenter.h"
#include "Platform/Core/ServiceSettings.h"
#include "Platform/Services/DesktopUrlOpener.h"
#include "Platform/Services/PushChannel.h"
#include "Platform/Services/UrlHandlers.h"
#include "ViewController.h"
#include "Window.h"

#include <QGuiApplication>
#include <QMutexLocker>

#include <utility>

namespace platform {

// Names under which the state and orientation changes are posted to the default notification
// center, with the application as the sender.
const QString Application::didBecomeActiveNotification =
    QStringLiteral("ApplicationDidBecomeActiveNotification");
const QString Application::willResignActiveNotification =
    QStringLiteral("ApplicationWillResignActiveNotification");
const QString Application::didEnterBackgroundNotification =
    QStringLiteral("ApplicationDidEnterBackgroundNotification");
const QString Application::willEnterForegroundNotification =
    QStringLiteral("ApplicationWillEnterForegroundNotification");
const QString Application::didChangeStatusBarOrientationNotification =
    QStringLiteral("ApplicationDidChangeStatusBarOrientationNotification");
const QString Application::deviceOrientationDidChangeNotification =
    QStringLiteral("DeviceOrientationDidChangeNotification");

// Keys that launch() reads from its options: the URL to open, and the source application and
// annotation handed on with it.
const QString Application::launchOptionsURLKey = QStringLiteral("LaunchOptionsURLKey");
const QString Application::launchOptionsSourceApplicationKey =
    QStringLiteral("LaunchOptionsSourceApplicationKey");
const QString Application::launchOptionsAnnotationKey =
    QStringLiteral("LaunchOptionsAnnotationKey");

Application &Application::shared() {
    // A function-local static: built on first use, and the only instance the private constructor
    // allows.
    static Application application;
    return application;
}

ApplicationDelegate *Application::delegate() const {
    // Locked because the delegate may be read from one thread while another sets or clears it.
    QMutexLocker lock(&m_mutex);
    return m_delegate;
}

void Application::setDelegate(ApplicationDelegate *delegate) {
    QMutexLocker lock(&m_mutex);
    m_delegate = delegate;
}

void Application::forgetDelegate(const ApplicationDelegate *delegate) {
    QMutexLocker lock(&m_mutex);
    // Compared first, so a delegate that was already replaced leaves its successor in place when
    // it is destroyed.
    if (m_delegate == delegate)
        m_delegate = nullptr;
}

bool Application::launch(const QVariantMap &launchOptions) {
    // Each launch starts anew: the options are kept for launchOptions(), and an earlier leave() no
    // longer stops the following of the desktop.
    m_launchOptions = launchOptions;
    m_left = false;
    ApplicationDelegate *target = delegate();
    // Set before the delegate runs, so work it queues with afterFirstFrame() is held for the first
    // frame rather than posted at once.
    m_awaitingFirstFrame = true;
    // Without a delegate the launch counts as accepted.
    const bool launched = !target || target->didFinishLaunchingWithOptions(launchOptions);
    // Only a key window that is visible once the delegate returns has a first frame to wait for,
    // and the wait ends at the latest firstFrameWaitMs later; with no visible window the held work
    // is released at once.
    const Window *shown = m_keyWindow.data();
    if (shown && shown->isVisible())
        MainQueue::after(firstFrameWaitMs, [this, launch = ++m_launches] {
            // An earlier launch's wait ends nothing.
            if (launch == m_launches)
                firstFrameShown();
        });
    else
        firstFrameShown();
    // The options' URL goes to handleOpenURL only when the delegate accepted the launch; options
    // without the URL key give an empty URL and skip this.
    const QUrl url = launchOptions.value(launchOptionsURLKey).toUrl();
    if (launched && !url.isEmpty())
        handleOpenURL(url, launchOptions.value(launchOptionsSourceApplicationKey).toString(),
                      launchOptions.value(launchOptionsAnnotationKey));
    // The state signal is connected once for the process, and only when the core application is a
    // QGuiApplication; later launches reuse the connection.
    if (!m_followsSystem) {
        if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
            m_followsSystem = true;
            QObject::connect(app, &QGuiApplication::applicationStateChanged, app,
                             [this] { followSystemState(); });
        }
    }
    // Applies the desktop's current state right away instead of waiting for its next change, for
    // example moving from the initial inactive state to active.
    followSystemState();
    return launched;
}

void Application::followSystemState() {
    // Nothing is followed before the connection exists or after leave().
    if (!m_followsSystem || m_left)
        return;
    // A minimized key window counts as background whatever state Qt reports.
    if (m_keyWindow && m_keyWindow->isMinimized()) {
        enterState(State::Background);
        return;
    }
    switch (QGuiApplication::applicationState()) {
    case Qt::ApplicationActive:
        enterState(State::Active);
        break;
    case Qt::ApplicationInactive:
        enterState(State::Inactive);
        break;
    case Qt::ApplicationHidden:
    case Qt::ApplicationSuspended:
        enterState(State::Background);
        break;
    }
}

// Takes at most four steps: background to active needs two (background to inactive, then inactive
// to active), and the cap ends the loop if delegate callbacks keep moving the state away from the
// target.
void Application::enterState(State state) {
    // A callback may move the state itself; each step starts from where it is now.
    for (int steps = 0; m_state != state && steps < 4; ++steps)
        step(state);
}

void Application::leave() {
    // Set before the move, so followSystemState() ignores every desktop change from here until the
    // next launch().
    m_left = true;
    enterState(State::Background);
}

// Active and background each move only to inactive; inactive goes straight to the target. In the
// active and background cases the delegate and observers run while the old state is still
// reported; in the inactive case the new state is already set when they run.
void Application::step(State state) {
    ApplicationDelegate *target = delegate();
    NotificationCenter &center = NotificationCenter::defaultCenter();
    switch (m_state) {
    case State::Active:
        if (target)
            target->applicationWillResignActive();
        center.post(willResignActiveNotification, this);
        m_state = State::Inactive;
        break;
    case State::Inactive:
        m_state = state;
        if (state == State::Active) {
            if (target)
                target->applicationDidBecomeActive();
            center.post(didBecomeActiveNotification, this);
        } else {
            if (target)
                target->applicationDidEnterBackground();
            center.post(didEnterBackgroundNotification, this);
        }
        break;
    case State::Background:
        if (target)
            target->applicationWillEnterForeground();
        center.post(willEnterForegroundNotification, this);
        m_state = State::Inactive;
        break;
    }
}

bool Application::handleOpenURL(const QUrl &url, const QString &sourceApplication,
                                const QVariant &annotation) {
    // A URL without a scheme is refused before the delegate sees it; the answer is also false when
    // there is no delegate.
    if (!url.isValid() || url.scheme().isEmpty()) {
        qWarning("Application: an invalid URL was handed over and is ignored");
        return false;
    }
    ApplicationDelegate *target = delegate();
    return target && target->openURL(url, sourceApplication, annotation);
}

void Application::receiveRemoteNotification(const QVariantMap &userInfo) {
    if (ApplicationDelegate *target = delegate())
        target->didReceiveRemoteNotification(userInfo);
}

void Application::receiveLocalNotification(const QVariantMap &userInfo) {
    if (ApplicationDelegate *target = delegate())
        target->didReceiveLocalNotification(userInfo);
}

void Application::setApplicationIconBadgeNumber(int number) {
    m_badgeNumber = number;
}

QRect Application::screenBounds() const {
    // Fixed point sizes by device kind. Only the tablet turns: in either landscape orientation its
    // 768x1024 becomes 1024x768, while the phone stays 320x568.
    const bool pad = Device::isPad();
    const QSize portrait = pad ? QSize(768, 1024) : QSize(320, 568);
    return QRect(QPoint(0, 0),
                 pad && isLandscape(m_orientation) ? portrait.transposed() : portrait);
}

Application::Orientation Application::statusBarOrientation() const {
    // The phone always reports portrait, whatever was stored.
    return Device::isPad() ? m_orientation : Orientation::Portrait;
}

bool Application::setStatusBarOrientation(Orientation orientation) {
    // The phone accepts only portrait; an unchanged orientation succeeds without notifying anyone.
    if (!Device::isPad() && orientation != Orientation::Portrait)
        return false;
    if (orientation == m_orientation)
        return true;
    // The old orientation is kept for the rotation: the window is refitted to the new screen
    // first, then the root view controller animates from the old to the new orientation over
    // rotationSeconds.
    const Orientation from = std::exchange(m_orientation, orientation);
    if (Window *window = m_keyWindow) {
        window->fitScreen();
        if (ViewController *root = window->rootViewController())
            root->rotate(from, orientation, rotationSeconds);
    }
    NotificationCenter &center = NotificationCenter::defaultCenter();
    // The device notification goes out only while at least one begin is unmatched; the status-bar
    // notification always does.
    if (m_orientationListeners > 0)
        center.post(deviceOrientationDidChangeNotification, this);
    center.post(didChangeStatusBarOrientationNotification, this);
    return true;
}

bool Application::turn() {
    // On the phone the current orientation is portrait, so this asks for landscape left and
    // answers false.
    return setStatusBarOrientation(
        isLandscape(statusBarOrientation()) ? Orientation::Portrait : Orientation::LandscapeLeft);
}

void Application::beginGeneratingDeviceOrientationNotifications() {
    ++m_orientationListeners;
}

void Application::endGeneratingDeviceOrientationNotifications() {
    // An unmatched end is ignored, so the count never goes below zero.
    if (m_orientationListeners > 0)
        --m_orientationListeners;
}

bool Application::isLandscape(Orientation orientation) {
    return orientation == Orientation::LandscapeLeft || orientation == Orientation::LandscapeRight;
}

Window *Application::keyWindow() const {
    return m_keyWindow;
}

void Application::setKeyWindow(Window *window) {
    m_keyWindow = window;
}

bool Application::canOpenURL(const QUrl &url) const {
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme();
    // Checked in order: http and https need a host, mailto always passes, and file URLs and other
    // local files are refused before the desktop's handlers are consulted.
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        return !url.host().isEmpty();
    if (scheme == QLatin1String("mailto"))
        return true;
    // Local files are never handed to another program through a link.
    if (scheme == QLatin1String("file") || url.isLocalFile())
        return false;
    return UrlHandlers::canOpenUrl(url);
}

bool Application::openURL(const QUrl &url) {
    if (!canOpenURL(url)) {
        // The scheme in the warning is cut to its first 32 characters.
        qWarning("Application: refused to open a URL of scheme \"%s\"",
                 qPrintable(url.scheme().left(32)));
        return false;
    }
    // An opener set with setUrlOpener takes precedence; an empty one falls through to the
    // desktop's opener.
    return m_urlOpener ? m_urlOpener(url) : DesktopUrlOpener::open(url);
}

void Application::setUrlOpener(std::function<bool(const QUrl &)> opener) {
    m_urlOpener = std::move(opener);
}

void Application::registerUserNotificationSettings(int types) {
    m_notificationTypes = types;
}

void Application::afterFirstFrame(std::function<void()> work) {
    // Work never runs synchronously: during the wait it is held, otherwise it is posted to the
    // main queue.
    if (m_awaitingFirstFrame)
        m_afterFirstFrame.push_back(std::move(work));
    else
        MainQueue::async(std::move(work));
}

void Application::firstFrameShown() {
    m_awaitingFirstFrame = false;
    // The flag is cleared and the list emptied before anything is posted, so work queued meanwhile
    // goes straight to the queue; held work is posted in the order it was added.
    for (std::function<void()> &work : std::exchange(m_afterFirstFrame, {}))
        MainQueue::async(std::move(work));
}

void Application::registerForRemoteNotifications() {
    // The delegate is read when the work runs, so one set or cleared in the meantime is what
    // counts; with none, the token is fetched but no channel is opened and nobody is told.
    afterFirstFrame([this] {
        QString error;
        const std::optional<QByteArray> token = DeviceToken::installationToken(&error);
        ApplicationDelegate *target = delegate();
        if (!target)
            return;
        // On success the push channel is opened with the token's description before the delegate
        // receives the raw bytes; on failure the delegate gets the error text filled in by
        // installationToken.
        if (token) {
            // Pushes for this installation come over the channel from now on.
            PushChannel::shared().open(
                ServiceSettings::shared().baseUrl(ServiceSettings::Service::Push),
                DeviceToken::description(*token));
            target->didRegisterForRemoteNotificationsWithDeviceToken(*token);
        } else
            target->didFailToRegisterForRemoteNotificationsWithError(error);
    });
}

} // namespace platform
