/*
 * Drives a popover controller and the application's orientation through a real window on the pad
 * idiom. The popover tests check where the panel lands, which touches close it, what its delegate
 * hears, and what outlives a fade. Each test builds its own window with a root view controller,
 * waits for the window to be exposed, and presents a popover from a rect in the root's view.
 * initTestCase makes animations instant for the whole run, so the two tests that need a real fade
 * switch that off and restore it with a scope guard. cleanup sets the status bar back to portrait
 * so a turned test does not leak its orientation into the next one.
 */
#include "Finger.h"

#include "Platform/Core/Device.h"
#include "Platform/Core/NotificationCenter.h"
#include "Platform/UI/Animation.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/PopoverController.h"
#include "Platform/UI/PopoverControllerDelegate.h"
#include "Platform/UI/TapGesture.h"
#include "Platform/UI/ViewController.h"
#include "Platform/UI/Window.h"

#include <QtTest>

#include <memory>

using platform::Application;
using platform::PopoverController;
using Orientation = Application::Orientation;

namespace {

// Records what a screen hears of the device's turns.
class TurnedScreen : public platform::ViewController {
public:
    // Each entry carries the orientation as a plain integer, so the turn test can compare strings
    // in the order the calls came.
    QStringList heard;
    // The window size seen from inside the will-animate call, which lets the test check that the
    // window is already resized when the animation starts.
    QSize sizeWhenAnimating;

protected:
    void willAnimateRotationToInterfaceOrientation(Orientation orientation, double) override {
        heard << QStringLiteral("will %1").arg(int(orientation));
        sizeWhenAnimating = view()->window()->size();
    }
    void didRotateFromInterfaceOrientation(Orientation from) override {
        heard << QStringLiteral("did from %1").arg(int(from));
    }
};

// Counts only the dismissals the delegate is told of; closing the popover in code is expected to
// leave the count alone.
class Listener : public platform::PopoverControllerDelegate {
public:
    int dismissals = 0;
    void popoverControllerDidDismissPopover(PopoverController *) override { ++dismissals; }
};

// Lets go of the popover it keeps as soon as the user closes it.
class Keeper : public platform::PopoverControllerDelegate {
public:
    std::shared_ptr<PopoverController> popover;
    // Dropping the shared pointer here releases the last owner of the popover while its own
    // callback is still running, which is the case the fade test exercises.
    void popoverControllerDidDismissPopover(PopoverController *) override { popover.reset(); }
};

} // namespace

class PopoverTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void placement_data();
    void placement();
    void outsideTouchCloses();
    void doubleClickOutsideOnlyCloses();
    void lettingGoWhileItFades_data();
    void lettingGoWhileItFades();
    void screensHearTheTurn();
};

void PopoverTest::initTestCase() {
    platform::Animation::setInstant(true);
    // The pad idiom is what lets the device turn; screensHearTheTurn switches to the phone only
    // briefly and then restores it.
    platform::Device::setIdiom(platform::Device::Idiom::Pad);
}

void PopoverTest::cleanup() {
    Application::shared().setStatusBarOrientation(Orientation::Portrait);
}

void PopoverTest::placement_data() {
    QTest::addColumn<QRect>("anchor");
    QTest::addColumn<QString>("side");
    QTest::newRow("room below") << QRect(100, 100, 200, 40) << "below";
    QTest::newRow("near the bottom") << QRect(100, 900, 200, 40) << "above";
    QTest::newRow("right edge, room below") << QRect(700, 100, 60, 40) << "below";
}

void PopoverTest::placement() {
    QFETCH(QRect, anchor);
    QFETCH(QString, side);
    platform::Window window;
    auto root = std::make_shared<platform::ViewController>();
    window.setRootViewController(root);
    window.makeKeyAndVisible();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    PopoverController popover(std::make_shared<platform::ViewController>());
    // Presented without animation, so the panel frame is final as soon as the call returns.
    popover.presentPopoverFromRect(anchor, root->view(), PopoverController::ArrowAny, false);
    QVERIFY(popover.isPopoverVisible());
    const QRect panel = popover.panelFrame();
    QCOMPARE(panel.size(),
             QSize(PopoverController::defaultWidth, PopoverController::defaultHeight));
    // The right-edge row anchors at x 700 to 760, so the panel has to be kept inside the window
    // rather than follow the anchor past the edge.
    QVERIFY(window.rect().contains(panel));
    QVERIFY(!panel.intersects(anchor));
    // The side picks which comparison is made: the near-bottom anchor spans y 900 to 940 and
    // leaves no room below, so the panel must end above y 900.
    QCOMPARE(side == QLatin1String("below") ? panel.top() > anchor.bottom()
                                            : panel.bottom() < anchor.top(),
             true);
    // The content controller appears with the panel and disappears again with its dismissal.
    QVERIFY(popover.contentViewController()->isAppeared());
    popover.dismissPopoverAnimated(false);
    QVERIFY(!popover.isPopoverVisible());
    QVERIFY(!popover.contentViewController()->isAppeared());
}

void PopoverTest::outsideTouchCloses() {
    platform::Window window;
    auto root = std::make_shared<platform::ViewController>();
    window.setRootViewController(root);
    window.makeKeyAndVisible();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    Listener listener;
    PopoverController popover(std::make_shared<platform::ViewController>());
    popover.setDelegate(&listener);
    popover.presentPopoverFromRect(QRect(100, 100, 100, 40), root->view(),
                                   PopoverController::ArrowAny, false);
    // A touch inside the panel leaves it open.
    Finger(&window).tap(popover.panelFrame().center());
    QVERIFY(popover.isPopoverVisible());
    QCOMPARE(listener.dismissals, 0);
    // A point far from the small anchor near the top-left, so this is a touch outside the panel.
    Finger(&window).tap(QPoint(700, 1000));
    QVERIFY(!popover.isPopoverVisible());
    QCOMPARE(listener.dismissals, 1);
    // Closed in code, nobody is told.
    popover.presentPopoverFromRect(QRect(100, 100, 100, 40), root->view(),
                                   PopoverController::ArrowAny, false);
    // Animated, but animations are instant here, so the panel is gone before the count is read.
    popover.dismissPopoverAnimated(true);
    QCOMPARE(listener.dismissals, 1);
}

// A double click outside the popover, by a hand slow enough that the popover has faded out
// before the second press comes: that press reaches nothing below.
void PopoverTest::doubleClickOutsideOnlyCloses() {
    platform::Window window;
    auto root = std::make_shared<platform::ViewController>();
    window.setRootViewController(root);
    window.makeKeyAndVisible();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The spy counts taps recognized on the root view; a second press that got past the popover
    // would show up here.
    QSignalSpy tapped(new platform::TapGesture(root->view()), &platform::TapGesture::recognized);
    PopoverController popover(std::make_shared<platform::ViewController>());
    popover.presentPopoverFromRect(QRect(100, 100, 100, 40), root->view(),
                                   PopoverController::ArrowAny, false);
    platform::Animation::setInstant(false);
    // The guard restores instant animations on every way out of the test, including the early
    // return of a failed check.
    const auto instant = qScopeGuard([] { platform::Animation::setInstant(true); });
    const QPoint outside(700, 1000);
    // The callback runs between the two presses and waits until the root view is the widget under
    // the point, meaning the popover's overlay has gone.
    Finger(&window).slowDoubleTap(outside,
                                  [&] { QTRY_COMPARE(window.childAt(outside), root->view()); });
    QVERIFY(!popover.isPopoverVisible());
    // Waiting twice the double-tap interval gives a gesture still deciding between one tap and two
    // the time to fire before the count is read.
    QTest::qWait(platform::TapGesture::doubleTapIntervalMs * 2);
    QCOMPARE(tapped.count(), 0);

    // A click of its own taps the screen.
    Finger(&window).tap(outside);
    // A lone tap reaches the gesture, so the zero above came from the popover and not from a
    // recognizer that never fires.
    QCOMPARE(tapped.count(), 1);
}

void PopoverTest::lettingGoWhileItFades_data() {
    QTest::addColumn<QString>("first");
    QTest::newRow("the popover, closed in code") << "popover";
    QTest::newRow("the popover, from its delegate") << "delegate";
    QTest::newRow("the window") << "window";
}

// With real animations, the popover fades out over the window; whatever goes first, the popover
// or the window, nothing is touched after it has gone.
void PopoverTest::lettingGoWhileItFades() {
    QFETCH(QString, first);
    platform::Animation::setInstant(false);
    const auto instantAgain = qScopeGuard([] { platform::Animation::setInstant(true); });
    // Held by unique_ptr so the window row can destroy the window while the popover is still
    // fading over it.
    auto window = std::make_unique<platform::Window>();
    auto root = std::make_shared<platform::ViewController>();
    window->setRootViewController(root);
    window->makeKeyAndVisible();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    Keeper keeper;
    keeper.popover =
        std::make_shared<PopoverController>(std::make_shared<platform::ViewController>());
    // The keeper is its own popover's delegate, so a user dismissal empties keeper.popover from
    // inside the callback.
    keeper.popover->setDelegate(&keeper);
    keeper.popover->presentPopoverFromRect(QRect(100, 100, 100, 40), root->view(),
                                           PopoverController::ArrowAny, false);
    QVERIFY(keeper.popover->isPopoverVisible());
    // The QPointer becomes null when the overlay widget is deleted, so the test can watch for its
    // end without touching a dangling pointer.
    const QPointer<QWidget> overlay =
        window->findChild<QWidget *>(QStringLiteral("popoverOverlay"));
    QVERIFY(overlay);
    if (first == QLatin1String("delegate")) {
        Finger(window.get()).tap(QPoint(700, 1000));
        // The tap dismissed the popover, and the keeper's callback released it before the tap
        // returned.
        QVERIFY(!keeper.popover);
    } else {
        // Closing in code starts the real fade; the next step destroys either the popover or the
        // window while that fade runs.
        keeper.popover->dismissPopoverAnimated(true);
        if (first == QLatin1String("popover"))
            keeper.popover.reset();
        else
            window.reset();
    }
    // The fade goes on over the window that is left, and ends with the overlay.
    QCOMPARE(!overlay, first == QLatin1String("window"));
    // Only the window row loses the overlay at once, as a child of the destroyed window. In the
    // other rows the overlay lasts until the fade ends, and QTRY_VERIFY polls until it does.
    QTRY_VERIFY(!overlay);
    // What a gone target leaves queued runs too.
    QCoreApplication::sendPostedEvents();
}

void PopoverTest::screensHearTheTurn() {
    platform::Window window;
    auto root = std::make_shared<TurnedScreen>();
    window.setRootViewController(root);
    window.makeKeyAndVisible();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    Application &application = Application::shared();
    int deviceTurns = 0;
    QObject observer;
    // The lambda holds deviceTurns by reference, so the observer is removed further down before
    // this local goes out of scope.
    platform::NotificationCenter::defaultCenter().addObserver(
        &observer, Application::deviceOrientationDidChangeNotification, nullptr,
        [&deviceTurns](const platform::Notification &) { ++deviceTurns; });
    // Not posted before anyone asks for them.
    QVERIFY(application.setStatusBarOrientation(Orientation::PortraitUpsideDown));
    // Both manual changes report success and leave the status bar on portrait, the orientation the
    // turns below start from.
    QVERIFY(application.setStatusBarOrientation(Orientation::Portrait));
    QCOMPARE(deviceTurns, 0);
    // Drops whatever the manual changes made the root hear, so the list below holds only the first
    // turn.
    root->heard.clear();
    application.beginGeneratingDeviceOrientationNotifications();
    // On the pad a turn goes from portrait to landscape left and swaps the window's sides,
    // 768x1024 becoming 1024x768.
    QVERIFY(application.turn());
    QCOMPARE(application.statusBarOrientation(), Orientation::LandscapeLeft);
    QCOMPARE(window.size(), QSize(1024, 768));
    // The window already has its landscape size by the time willAnimate is called.
    QCOMPARE(root->sizeWhenAnimating, QSize(1024, 768));
    QCOMPARE(root->heard, (QStringList{"will 4", "did from 1"}));
    QVERIFY(application.turn());
    QCOMPARE(window.size(), QSize(768, 1024));
    QCOMPARE(root->heard.last(), QStringLiteral("did from 4"));
    // One notification per turn, since generation was switched on before the first turn.
    QCOMPARE(deviceTurns, 2);
    application.endGeneratingDeviceOrientationNotifications();
    QVERIFY(!application.isGeneratingDeviceOrientationNotifications());
    platform::NotificationCenter::defaultCenter().removeObserver(&observer);
    // The phone never turns.
    platform::Device::setIdiom(platform::Device::Idiom::Phone);
    // turn reports false on the phone idiom and changes nothing.
    QVERIFY(!application.turn());
    // Restored so the pad idiom set in initTestCase holds for every test that runs after this one.
    platform::Device::setIdiom(platform::Device::Idiom::Pad);
}

QTEST_MAIN(PopoverTest)
#include "tst_uipopover.moc"
