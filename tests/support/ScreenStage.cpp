/*
 * Sets up one screen's test world and takes it down in a fixed order. Members are built in
 * declaration order: the settle guard, the optional event log, the delegate, the navigation
 * controller, then the window. The constructor resets shared application state and attaches the
 * delegate and the window, and the destructor clears what a test may have left open. Because the
 * guard is declared first it is destroyed last, so settle runs only after the event log, the
 * delegate and the window have all gone.
 */
#include "ScreenStage.h"

#include "Finger.h"

#include "Catalogue/ArchiveClasses.h"
#include "Catalogue/CacheManager.h"
#include "Platform/Core/Bundle.h"
#include "Platform/Services/Reachability.h"
#include "Platform/UI/AlertView.h"
#include "Platform/UI/Animation.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/MenuController.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/ViewController.h"
#include "Processing/ImageLoadingManager.h"

#include <QCoreApplication>
#include <QPushButton>
#include <QTest>
#include <QThreadPool>

namespace {

// Only EventLogOnWiFi gets a fixture, built in place inside the optional so it is never copied or
// moved.
std::optional<EventLogFixture> eventLog(ScreenStage::Services services) {
    if (services == ScreenStage::Services::EventLogOnWiFi)
        return std::optional<EventLogFixture>(std::in_place);
    return std::nullopt;
}

} // namespace

ScreenStage::ScreenStage(FirstScreen first, Services services)
    : events(eventLog(services)), delegate(platform::Bundle::main()),
      navigation(std::make_shared<platform::NavigationController>()) {
    ArchiveClasses::registerAll();
    platform::Animation::setInstant(true);
    // The store's lists in memory belong to the home of an earlier stage.
    CacheManager &store = CacheManager::sharedInstance();
    store.setNeedToUpdateRecents(true);
    store.setNeedToUpdateResults(true);
    store.setNeedToUpdateFlow(true);
    // Turned off before the delegate starts reachability, so the status reported is only the one
    // setNetworkStatus simulates.
    platform::Reachability::setRealBackendsEnabled(false);
    platform::Application::shared().setDelegate(&delegate);
    // With Services::None the delegate's Wi-Fi reachability is never started, so setNetworkStatus
    // must not be called on such a stage.
    if (services == Services::EventLogOnWiFi) {
        delegate.startReachability();
        setNetworkStatus(platform::Reachability::ReachableViaWiFi);
    }
    // Both modes give the window its stack; with FirstScreen::None nothing shows until push or
    // showWindow, since an empty stack has no screen to show.
    window.setRootViewController(navigation);
    if (first == FirstScreen::Plain) {
        navigation->setViewControllers({std::make_shared<platform::ViewController>()}, false);
        window.makeKeyAndVisible();
    }
}

ScreenStage::~ScreenStage() {
    // A test that turned animations on leaves without them.
    platform::Animation::setInstant(true);
    platform::MenuController::shared().setMenuVisible(false, false);
    // Each visible alert is answered with button 0, so no alert outlives the stage.
    for (platform::AlertView *alert : platform::AlertView::visibleAlerts())
        alert->dismissWithClickedButtonIndex(0);
    // All jobs on the global thread pool finish before the presented screen is dismissed and the
    // application's delegate is cleared.
    QThreadPool::globalInstance()->waitForDone();
    navigation->dismissViewController(false);
    platform::Application::shared().setDelegate(nullptr);
}

void ScreenStage::settle() {
    // Screens dismissed last go at the next turn of the loop: not after the application.
    QCoreApplication::processEvents();
    ImageLoadingManager::defaultManager().stopLoading();
}

void ScreenStage::setNetworkStatus(int status) {
    delegate.wifiReach()->setSimulatedStatus(status);
}

// Pushed without animation, so the screen is on top as soon as the call returns.
bool ScreenStage::push(const std::shared_ptr<platform::ViewController> &screen) {
    navigation->pushViewController(screen, false);
    return showWindow();
}

bool ScreenStage::showWindow() {
    // makeKeyAndVisible runs at most once per window; a second call only waits again.
    if (!window.isVisible())
        window.makeKeyAndVisible();
    // False when the window is not exposed within qWaitForWindowExposed's default timeout.
    return QTest::qWaitForWindowExposed(&window);
}

void ScreenStage::tap(QWidget *widget) {
    Finger(widget).tap(widget->rect().center());
}

bool ScreenStage::holdForEditMenu(QWidget *widget, QPoint point) {
    // The press stays down until the menu shows or qWaitFor's default timeout passes, and it is
    // released in both cases, so no finger is left pressed.
    Finger finger(widget);
    finger.press(point);
    const bool shown =
        QTest::qWaitFor([] { return platform::MenuController::shared().isMenuVisible(); });
    finger.release();
    return shown;
}

// Either failed step returns false without tapping; the tap lands in the middle of the command's
// button.
bool ScreenStage::chooseFromEditMenu(QWidget *widget, QPoint point, const QString &title) {
    if (!holdForEditMenu(widget, point))
        return false;
    QPushButton *command = platform::MenuController::shared().buttonWithTitle(title);
    if (!command)
        return false;
    tap(command);
    return true;
}

// Dereferences events, so this needs a stage built with EventLogOnWiFi.
QList<ServiceRequest> ScreenStage::eventsOf(const QString &action) const {
    QList<ServiceRequest> found;
    for (const ServiceRequest &request : events->eventsSoFar()) {
        // Keeps only requests whose e_action item equals action exactly; asking for "share" skips
        // "share_done".
        if (EventLogFixture::item(request, QStringLiteral("e_action")) == action)
            found << request;
    }
    return found;
}
