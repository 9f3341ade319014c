#pragma once

#include "EventLogFixture.h"

#include "Platform/UI/Window.h"
#include "Shell/kelvoAppDelegate.h"

#include <QList>
#include <QPoint>
#include <QScopeGuard>
#include <QString>

#include <memory>
#include <optional>

class QWidget;

namespace platform {
class NavigationController;
class ViewController;
} // namespace platform

// The application as the user of one screen meets it, in this process: the delegate on the
// bundle set on the application, its reachability simulated and on Wi-Fi, the event log at
// kelvo-service in a home of the stage's own (EventLogFixture), the photo store read afresh from
// that home, animations instant, and a window whose navigation controller holds the screens.
// A test that keeps a home of its own takes the stage without the event log and reachability.
// When it goes, the edit menu is hidden, open alerts are answered with their first button,
// background work ends, whatever is presented is dismissed and the delegate is cleared; once the
// stage's own home has gone too, the screens let go are deleted and image loading stops, so that
// the next stage starts from nothing.
class ScreenStage {
public:
    enum class FirstScreen {
        // A plain screen under the ones the test pushes; the window shows at once.
        Plain,
        // An empty stack: the test gives the first screen, then shows the window.
        None,
    };

    // What the stage brings besides the window.
    enum class Services {
        // The event log in a home of the stage's own (events), reachability on Wi-Fi.
        EventLogOnWiFi,
        // Neither: the home is the test's, and reachability is not started.
        None,
    };

    explicit ScreenStage(FirstScreen first = FirstScreen::Plain,
                         Services services = Services::EventLogOnWiFi);
    ~ScreenStage();
    ScreenStage(const ScreenStage &) = delete;
    ScreenStage &operator=(const ScreenStage &) = delete;

    // A platform::Reachability::NetworkStatus; with reachability started only.
    void setNetworkStatus(int status);
    // Pushes the screen, shows the window and waits until it is on the screen.
    bool push(const std::shared_ptr<platform::ViewController> &screen);
    // Shows the window with what the stack holds and waits until it is on the screen.
    bool showWindow();

    // Taps the middle of the widget.
    static void tap(QWidget *widget);
    // Holds the widget at that point until the edit menu shows, then lets go; false when the
    // menu did not show.
    static bool holdForEditMenu(QWidget *widget, QPoint point);
    // The same, then taps the menu's command with that title; false when there is none.
    static bool chooseFromEditMenu(QWidget *widget, QPoint point, const QString &title);
    // The events of that action kelvo-service has received, once everything logged so far has
    // arrived; with the stage's event log only.
    QList<ServiceRequest> eventsOf(const QString &action) const;

private:
    static void settle();
    // The first member, so it goes last: after the window, the delegate and the home.
    QScopeGuard<void (*)()> m_settle = qScopeGuard(&ScreenStage::settle);

public:
    // Empty with Services::None.
    std::optional<EventLogFixture> events;
    kelvoAppDelegate delegate;
    std::shared_ptr<platform::NavigationController> navigation;
    platform::Window window;
};
