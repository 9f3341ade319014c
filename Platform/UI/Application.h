#pragma once

#include <QMutex>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <functional>
#include <vector>

namespace platform {

class ApplicationDelegate;
class Window;

// The application object: one per process. The delegate is reachable from any thread;
// everything else belongs to the main thread. After launch() it follows the desktop: the
// key window's activation gives active and inactive, a minimized or hidden application the
// background. Each change calls the delegate and then posts the matching notification.
class Application {
public:
    enum class State { Active, Inactive, Background };
    enum class Orientation {
        Portrait = 1,
        PortraitUpsideDown = 2,
        LandscapeRight = 3,
        LandscapeLeft = 4
    };
    // Kinds of user notification the application asks for, as a mask.
    enum NotificationType {
        NotificationTypeBadge = 1,
        NotificationTypeSound = 2,
        NotificationTypeAlert = 4
    };

    static const QString didBecomeActiveNotification;
    static const QString willResignActiveNotification;
    static const QString didEnterBackgroundNotification;
    static const QString willEnterForegroundNotification;
    static const QString didChangeStatusBarOrientationNotification;
    // Posted after each turn of the device while its notifications are generated.
    static const QString deviceOrientationDidChangeNotification;
    // How long the screens' rotation animation takes.
    static constexpr double rotationSeconds = 0.4;

    static const QString launchOptionsURLKey;
    static const QString launchOptionsSourceApplicationKey;
    static const QString launchOptionsAnnotationKey;

    static Application &shared();

    Application(const Application &) = delete;
    Application &operator=(const Application &) = delete;

    // Not owned; the delegate outlives every use or clears itself when destroyed.
    ApplicationDelegate *delegate() const;
    void setDelegate(ApplicationDelegate *delegate);

    // Tells the delegate that the application has launched, hands it a URL of the options
    // when it accepts the launch, and from then on follows the desktop's state. Answers the
    // delegate's answer.
    bool launch(const QVariantMap &launchOptions);
    QVariantMap launchOptions() const { return m_launchOptions; }

    State applicationState() const { return m_state; }
    // Moves to `state` through the states between, with their callbacks (background to
    // active passes through inactive). What the desktop's changes map to; tests drive it.
    void enterState(State state);
    // The application ends on the desktop (its window closed, a signal): it leaves the
    // foreground as it does when minimized, resigning and then entering the background, and
    // from then on no longer follows the desktop, whose later changes (the window gone, its
    // focus lost) are the end's own. The next launch follows it again.
    void leave();
    // Whether the application has left since its launch.
    bool hasLeft() const { return m_left; }

    // A URL handed over from outside; false for an invalid one or when the delegate does not
    // take it.
    bool handleOpenURL(const QUrl &url, const QString &sourceApplication = {},
                       const QVariant &annotation = {});
    void receiveRemoteNotification(const QVariantMap &userInfo);
    void receiveLocalNotification(const QVariantMap &userInfo);

    int applicationIconBadgeNumber() const { return m_badgeNumber; }
    void setApplicationIconBadgeNumber(int number);

    // The screen in points: 320x568 on the phone, 768x1024 on the tablet, turned with the
    // orientation.
    QRect screenBounds() const;
    Orientation statusBarOrientation() const;
    // The phone stays in portrait (false for any other); the tablet turns its key window: the
    // window takes the turned size, its screens hear the rotation, then the orientation
    // notifications are posted.
    bool setStatusBarOrientation(Orientation orientation);
    // A quarter turn of the tablet: portrait to landscape left and back.
    bool turn();
    // Counted: as many ends as begins stop the device-orientation notifications.
    void beginGeneratingDeviceOrientationNotifications();
    void endGeneratingDeviceOrientationNotifications();
    bool isGeneratingDeviceOrientationNotifications() const { return m_orientationListeners > 0; }
    static bool isLandscape(Orientation orientation);

    // The window made key and visible last; null before that or once it is gone.
    Window *keyWindow() const;

    // Any thread. http and https with a host, and mailto, always; file never; other schemes
    // when the desktop has a handler for them.
    bool canOpenURL(const QUrl &url) const;
    // Opens a URL outside the application; false for one canOpenURL refuses or the desktop
    // could not open. When the desktop finds no application for it, the user is told.
    bool openURL(const QUrl &url);
    // Replaces the desktop's opener (tests record what would be opened); empty restores it.
    void setUrlOpener(std::function<bool(const QUrl &)> opener);

    void registerUserNotificationSettings(int types);
    int currentUserNotificationTypes() const { return m_notificationTypes; }
    // Hands the installation's token to the delegate on a later turn of the main loop, and
    // opens the push channel for it; or tells the delegate why there is none. Both wait for
    // the launch's first frame.
    void registerForRemoteNotifications();

    // Runs the work on the main thread once the launch's first frame is on screen, so that
    // what that frame does not need does not hold it up; outside a launch, or once the frame
    // is drawn, at the main loop's next turn. A window that is never drawn holds it back at
    // most firstFrameWaitMs. Main thread.
    void afterFirstFrame(std::function<void()> work);
    static constexpr int firstFrameWaitMs = 2000;
    // Whether a window shown during the launch is still to draw its first frame.
    bool awaitsFirstFrame() const { return m_awaitingFirstFrame; }

private:
    friend class ApplicationDelegate;
    friend class Window;
    Application() = default;
    // Clears the delegate when it is the one given.
    void forgetDelegate(const ApplicationDelegate *delegate);
    void setKeyWindow(Window *window);
    // The launch's first frame is drawn, or will not come: the held work goes to the queue.
    void firstFrameShown();
    // The key window's minimized state or the desktop's application state changed.
    void followSystemState();
    // One step toward `state`.
    void step(State state);

    mutable QMutex m_mutex;
    ApplicationDelegate *m_delegate = nullptr;

    QVariantMap m_launchOptions;
    bool m_awaitingFirstFrame = false;
    int m_launches = 0;
    std::vector<std::function<void()>> m_afterFirstFrame;
    bool m_followsSystem = false;
    bool m_left = false;
    State m_state = State::Inactive;
    int m_badgeNumber = 0;
    Orientation m_orientation = Orientation::Portrait;
    int m_orientationListeners = 0;
    QPointer<Window> m_keyWindow;
    std::function<bool(const QUrl &)> m_urlOpener;
    int m_notificationTypes = 0;
};

} // namespace platform
