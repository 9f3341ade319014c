/*
 * Tests BaseViewController and the shell's button and overlay widgets by driving a real window,
 * navigation stack and event log the way a user would. Each test builds a Stage, which sets the
 * device idiom first, then the app delegate, the simulated network and the main window.
 * Stage::show must come before any push, and it clears the shared log that every Screen appends
 * its appearance calls to. Screens also count taps on a content button, and Trace records on which
 * thread the loading overlay is shown and hidden. Back events and screen views are read back from
 * the fixture's record of service requests, and cleanup resets the alerts, tracking id and idiom
 * that tests leave behind.
 */
#include "EventLogFixture.h"

#include "Catalogue/Group.h"
#include "Platform/Components/ScreenViewTracker.h"
#include "Platform/Core/Bundle.h"
#include "Platform/Core/Device.h"
#include "Platform/Core/ServiceSettings.h"
#include "Platform/Core/UserDefaults.h"
#include "Platform/Services/Reachability.h"
#include "Platform/UI/ActivityIndicator.h"
#include "Platform/UI/AlertView.h"
#include "Platform/UI/Animation.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/BarButtonItem.h"
#include "Platform/UI/NavigationBar.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/NavigationItem.h"
#include "Platform/UI/Window.h"
#include "Services/TWAnalitic.h"
#include "Shell/BaseViewController.h"
#include "Shell/LoadingViewController.h"
#include "Shell/RightImageButton.h"
#include "Shell/SelectImageButton.h"
#include "Shell/kelvoAppDelegate.h"

#include <QAbstractButton>
#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QMutex>
#include <QPushButton>
#include <QThread>
#include <QToolButton>
#include <QtTest>

#include <atomic>
#include <memory>
#include <thread>

using platform::AlertView;
using platform::Application;
using platform::Device;
using platform::NavigationController;

// Registers Device::Idiom with Qt's meta-type system, which QTest::addColumn and QFETCH need to
// carry the idiom column in the data-driven tests.
Q_DECLARE_METATYPE(Device::Idiom)

namespace {

// Expected bar colour and tint for an ordinary group, and the tint for the premium group; the bar
// tests compare rendered pixels and tint colours against these exact values.
const QColor kNormalBar(35, 131, 198);
const QColor kNormalTint(204, 250, 255);
const QColor kPremiumTint(75, 50, 24);

// Converts to ARGB32, the same format the tests convert grabbed widgets and icons to, so a
// QCOMPARE of whole images compares like with like.
QImage bundleImage(const QString &name) {
    return QImage(platform::Bundle::main().pathForResource(name, QString()))
        .convertToFormat(QImage::Format_ARGB32);
}

// A screen as the application's screens are: a base screen with a name and one button in
// its content; it writes each call it gets as "name:call".
class Screen : public BaseViewController {
public:
    // The title doubles as the screen name, so the stack and analytics both see it; a test that
    // wants an unnamed screen clears the name after construction.
    Screen(const QString &name, QStringList *log) : m_log(log) {
        setTitle(name);
        setScreenName(name);
    }

    QPushButton *contentButton() const { return m_button; }
    // Counts only clicks that actually reached the content button; the overlay and swipe tests
    // read it to tell whether a tap got through.
    int taps = 0;

protected:
    // The base class runs before the log entry is written. The button is created only once the
    // view loads, so contentButton() returns null before then.
    void viewDidLoad() override {
        BaseViewController::viewDidLoad();
        m_button = new QPushButton(QStringLiteral("Open"), view());
        m_button->setGeometry(0, 100, 80, 40);
        connect(m_button, &QPushButton::clicked, this, [this] { ++taps; });
        record("viewDidLoad");
    }
    void viewWillAppear(bool animated) override {
        BaseViewController::viewWillAppear(animated);
        record("viewWillAppear");
    }
    void viewDidAppear(bool animated) override {
        BaseViewController::viewDidAppear(animated);
        record("viewDidAppear");
    }
    void viewWillDisappear(bool animated) override {
        BaseViewController::viewWillDisappear(animated);
        record("viewWillDisappear");
    }
    void viewDidDisappear(bool animated) override {
        BaseViewController::viewDidDisappear(animated);
        record("viewDidDisappear");
    }

private:
    // Entries use title() rather than the screen name, so they stay readable even when the screen
    // name is cleared.
    void record(const char *call) {
        m_log->append(title() + QLatin1Char(':') + QLatin1String(call));
    }

    QStringList *m_log;
    // A QPointer, so it turns null instead of dangling if the view deletes the button.
    QPointer<QPushButton> m_button;
};

// The application as a user meets it: its delegate, the event log at kelvo-service, and the
// main window with its navigation controller, in one idiom.
class Stage {
public:
    // The comma expression calls Device::setIdiom inside m_idiom's initializer. Because m_idiom is
    // declared before delegate, navigation and window, the idiom is in force before any of them is
    // built. The network starts at status 2, the value the alert test's rows call Wi-Fi.
    explicit Stage(Device::Idiom idiom)
        : m_idiom((Device::setIdiom(idiom), idiom)), delegate(platform::Bundle::main()),
          navigation(std::make_shared<NavigationController>()) {
        Application::shared().setDelegate(&delegate);
        delegate.startReachability();
        setNetworkStatus(2);
        window.setRootViewController(navigation);
    }
    // The body runs before the members are destroyed. It detaches the delegate from the shared
    // application and puts the orientation and idiom back, so the next test starts from a portrait
    // phone.
    ~Stage() {
        Application::shared().setDelegate(nullptr);
        if (Device::isPad())
            Application::shared().setStatusBarOrientation(Application::Orientation::Portrait);
        Device::setIdiom(Device::Idiom::Phone);
    }

    // Pushes the root without animation, shows the window and waits until it is exposed. The log
    // is cleared afterwards so a test sees only the calls its own actions cause. The exposure
    // result is returned for QVERIFY.
    bool show(const std::shared_ptr<Screen> &root) {
        navigation->pushViewController(root, false);
        window.makeKeyAndVisible();
        const bool exposed = QTest::qWaitForWindowExposed(&window);
        log.clear();
        return exposed;
    }
    // Each screen made here writes its entries into this stage's log.
    std::shared_ptr<Screen> screen(const QString &name) {
        return std::make_shared<Screen>(name, &log);
    }
    // The tests pass 0, 1 or 2 here, which the alert test's rows name no network, cellular and
    // Wi-Fi.
    void setNetworkStatus(int status) { delegate.wifiReach()->setSimulatedStatus(status); }
    // Makes a fresh group each time and makes it current. The tests use the name "platinum" for
    // premium and "portraits" for an ordinary group, so the look is switched by the group name
    // alone.
    void setPremium(bool premium) {
        auto group = std::make_shared<Group>();
        group->setName(premium ? QStringLiteral("platinum") : QStringLiteral("portraits"));
        delegate.setCurrentGroup(group);
    }
    // Joins the stack's titles from the root upward with '/', for example "Home/Select photo/Crop"
    // after two pushes on Home.
    QString stack() const {
        QStringList titles;
        for (const auto &controller : navigation->viewControllers())
            titles.append(controller->title());
        return titles.join(QLatin1Char('/'));
    }
    platform::NavigationBar *bar() { return navigation->navigationBar(); }
    // What the user sees at a point of the bar.
    QColor barPixel(int x) {
        // Samples the rendered bar at half its fixed height, so the checks see the drawn
        // background rather than configured colours.
        return bar()->grab().toImage().pixelColor(x, platform::NavigationBar::barHeight / 2);
    }
    void tap(const QPoint &pointInWindow) {
        // Clicks through the window handle rather than on a widget, so Qt hit-tests the point as
        // it would a real click; an overlay on top therefore takes the tap.
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, pointInWindow);
    }
    // Aims at the widget's centre, mapped into window coordinates.
    void tap(QWidget *widget) { tap(widget->mapTo(&window, widget->rect().center())); }

    // The labels of the "back_button" events that reached the service.
    QStringList backEvents() {
        // Pending events are flushed first so the fixture's record holds all of them before
        // filtering. Events with any other e_action are skipped, and labels keep the order in
        // which the service received them.
        TWAnalitic::waitForPendingEvents();
        QStringList labels;
        for (const ServiceRequest &event : events.events()) {
            if (EventLogFixture::item(event, QStringLiteral("e_action")) ==
                QLatin1String("back_button"))
                labels.append(EventLogFixture::item(event, QStringLiteral("e_value")));
        }
        return labels;
    }

    EventLogFixture events;
    // Kept only for its initializer, which applies the idiom before the members declared after it
    // are built.
    Device::Idiom m_idiom;
    kelvoAppDelegate delegate;
    QStringList log;
    std::shared_ptr<NavigationController> navigation;
    // Declared last, so it is destroyed first, before the navigation controller it shows.
    platform::Window window;
};

// Where each show and hide of a widget happened, and what else the test noted in between.
class Trace : public QObject {
public:
    // Filters only the watched widget's own Show and Hide events, not those of its children.
    explicit Trace(QWidget *widget) { widget->installEventFilter(this); }
    // Locked because notes come both from the filter on the main thread and from the worker thread
    // in the overlay test.
    void note(const QString &entry) {
        QMutexLocker locker(&m_mutex);
        m_entries.append(entry);
    }
    QStringList entries() {
        QMutexLocker locker(&m_mutex);
        return m_entries;
    }

protected:
    // Returning false lets every event reach the widget as usual; the filter only observes.
    bool eventFilter(QObject *, QEvent *event) override {
        const bool onMain = QThread::currentThread() == qApp->thread();
        if (event->type() == QEvent::Show)
            note(onMain ? QStringLiteral("shown on main") : QStringLiteral("shown elsewhere"));
        else if (event->type() == QEvent::Hide)
            note(onMain ? QStringLiteral("hidden on main") : QStringLiteral("hidden elsewhere"));
        return false;
    }

private:
    QMutex m_mutex;
    QStringList m_entries;
};

} // namespace

// Each private slot is one test. A slot ending in _data supplies the rows for the slot of the same
// name, which then runs once per row.
class TestBaseViewController : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void appearanceCallsInOrder();
    void backEventOncePerLeavingScreen_data();
    void backEventOncePerLeavingScreen();
    void edgeSwipeGoesBack_data();
    void edgeSwipeGoesBack();
    void noInternetAlertOnlyWithoutNetwork_data();
    void noInternetAlertOnlyWithoutNetwork();
    void loadingOverlayFromAnyThread_data();
    void loadingOverlayFromAnyThread();
    void barLookFollowsPremiumGroup_data();
    void barLookFollowsPremiumGroup();
    void premiumBarTurnsWithTheTablet();
    void backAndHomeButtons_data();
    void backAndHomeButtons();
    void presentedStackHasNoHomeButton();
    void tabletTitleViewLabel_data();
    void tabletTitleViewLabel();
    void namedScreenViewsReachTheService();
    void overlayCaption_data();
    void overlayCaption();
    void rightImageButtonPutsImageAfterTitle_data();
    void rightImageButtonPutsImageAfterTitle();
    void selectImageButtonColours();
};

// Animations are made instant so the state after an animated push or pop can be checked straight
// away. Real reachability backends are turned off so only the simulated statuses apply.
void TestBaseViewController::initTestCase() {
    platform::Animation::setInstant(true);
    platform::Reachability::setRealBackendsEnabled(false);
}

// Resets global state that a failing test can leave behind. Alerts still on screen would show up
// in the next test's visibleAlerts, and tests that call Device::setIdiom without a Stage would
// otherwise leave their idiom in place.
void TestBaseViewController::cleanup() {
    for (AlertView *alert : AlertView::visibleAlerts())
        alert->dismissWithClickedButtonIndex(0);
    platform::ScreenViewTracker::shared().setTrackingId(QString());
    Device::setIdiom(Device::Idiom::Phone);
}

// An animated push loads the new screen before any appearance call. It then interleaves
// will-disappear, will-appear, did-disappear and did-appear between the old and new screens. Going
// back repeats the pattern without a second viewDidLoad.
void TestBaseViewController::appearanceCallsInOrder() {
    Stage stage(Device::Idiom::Phone);
    QVERIFY(stage.show(stage.screen(QStringLiteral("Home"))));
    stage.navigation->pushViewController(stage.screen(QStringLiteral("Crop")), true);
    QCOMPARE(stage.log,
             QStringList({"Crop:viewDidLoad", "Home:viewWillDisappear", "Crop:viewWillAppear",
                          "Home:viewDidDisappear", "Crop:viewDidAppear"}));
    // Cleared so the second comparison sees only the calls caused by the back tap.
    stage.log.clear();
    QAbstractButton *back = stage.bar()->backButton();
    QVERIFY(back);
    stage.tap(back);
    QCOMPARE(stage.log, QStringList({"Crop:viewWillDisappear", "Home:viewWillAppear",
                                     "Crop:viewDidDisappear", "Home:viewDidAppear"}));
    QCOMPARE(stage.stack(), QStringLiteral("Home"));
}

// Each row leaves the three-screen stack Home/Select photo/Save and share by a different route;
// the last column is the stack expected afterwards.
void TestBaseViewController::backEventOncePerLeavingScreen_data() {
    QTest::addColumn<Device::Idiom>("idiom");
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("stackAfter");
    QTest::newRow("phone back button") << Device::Idiom::Phone << "back"
                                       << "Home/Select photo";
    QTest::newRow("tablet back button") << Device::Idiom::Pad << "back"
                                        << "Home/Select photo";
    QTest::newRow("phone pop in code") << Device::Idiom::Phone << "pop"
                                       << "Home/Select photo";
    // The home button is looked up only on the tablet, so no phone row uses it. Home and pop to
    // root both go back to Home.
    QTest::newRow("tablet home button") << Device::Idiom::Pad << "home"
                                        << "Home";
    QTest::newRow("pop to root in code") << Device::Idiom::Phone << "root"
                                         << "Home";
}

void TestBaseViewController::backEventOncePerLeavingScreen() {
    QFETCH(Device::Idiom, idiom);
    QFETCH(QString, how);
    QFETCH(QString, stackAfter);
    Stage stage(idiom);
    // The fixture must be ready before anything is logged, or the empty check below would pass
    // without meaning anything.
    QVERIFY2(stage.events.isReady(), qPrintable(stage.events.errorString()));
    QVERIFY(stage.show(stage.screen(QStringLiteral("Home"))));
    stage.navigation->pushViewController(stage.screen(QStringLiteral("Select photo")), true);
    auto top = stage.screen(QStringLiteral("Save and share"));
    stage.navigation->pushViewController(top, true);
    // Screens that another covers have not gone back.
    QCOMPARE(stage.backEvents(), QStringList());

    // The back and home routes tap bar widgets as a user would. Pop and root call the navigation
    // controller directly, so the expected event does not depend on any button being tapped.
    if (how == QLatin1String("back")) {
        stage.tap(stage.bar()->backButton());
    } else if (how == QLatin1String("pop")) {
        stage.navigation->popViewController(true);
    } else if (how == QLatin1String("home")) {
        // The tablet's home button is the custom view of the top screen's left bar item, and it
        // must be visible for the tap to hit it.
        QWidget *home = top->navigationItem()->leftBarButtonItem()->customView();
        QVERIFY(home && home->isVisible());
        stage.tap(home);
    } else {
        stage.navigation->popToRootViewController(true);
    }
    QCOMPARE(stage.stack(), stackAfter);
    // Only the screen on top leaves in sight, once, under its analytics name as the label.
    QCOMPARE(stage.backEvents(), QStringList({"save_and_share"}));
}

// Rows vary where a drag starts and ends along one row of pixels: start 4 is at the very left,
// start 40 is inside the screen. The last row presses and releases at the same point, which makes
// it a click.
void TestBaseViewController::edgeSwipeGoesBack_data() {
    QTest::addColumn<int>("fromX");
    QTest::addColumn<int>("toX");
    QTest::addColumn<bool>("back");
    QTest::newRow("from the edge past a third") << 4 << 200 << true;
    QTest::newRow("from the edge, too short") << 4 << 80 << false;
    QTest::newRow("from inside the screen") << 40 << 300 << false;
    QTest::newRow("a tap at the edge") << 4 << 4 << false;
}

void TestBaseViewController::edgeSwipeGoesBack() {
    QFETCH(int, fromX);
    QFETCH(int, toX);
    QFETCH(bool, back);
    Stage stage(Device::Idiom::Phone);
    QVERIFY(stage.show(stage.screen(QStringLiteral("Home"))));
    stage.navigation->pushViewController(stage.screen(QStringLiteral("Select photo")), true);
    auto crop = stage.screen(QStringLiteral("Crop"));
    stage.navigation->pushViewController(crop, true);
    // Over the screen's content button, which a tap at the edge still reaches.
    const int y = crop->contentButton()->mapTo(&stage.window, QPoint(0, 20)).y();
    QWindow *window = stage.window.windowHandle();
    // Press, a move to the midpoint, a move to the end, then release, all at the same y; for 4 to
    // 200 the middle move goes through x 102. When from equals to, nothing moves, so the press and
    // release make a click.
    const auto swipe = [&](int from, int to) {
        QTest::mousePress(window, Qt::LeftButton, {}, QPoint(from, y));
        QTest::mouseMove(window, QPoint((from + to) / 2, y));
        QTest::mouseMove(window, QPoint(to, y));
        QTest::mouseRelease(window, Qt::LeftButton, {}, QPoint(to, y));
    };
    swipe(fromX, toX);
    // When no back is expected, events are processed once so that a wrongly started pop would show
    // in the stack. The tap row must still reach the content button, and the other rows must not.
    if (!back) {
        QCoreApplication::processEvents();
        QCOMPARE(stage.stack(), QStringLiteral("Home/Select photo/Crop"));
        QCOMPARE(crop->taps, fromX == toX ? 1 : 0);
        QCOMPARE(stage.backEvents(), QStringList());
        return;
    }
    // One swipe, one step back, whatever screens lie below.
    QTRY_COMPARE(stage.stack(), QStringLiteral("Home/Select photo"));
    // Expected labels throughout are the screen titles in lower case with underscores for spaces,
    // such as "crop" and "select_photo".
    QCOMPARE(stage.backEvents(), QStringList({"crop"}));
    QCOMPARE(crop->taps, 0);
    // The screen now on show takes the gesture over.
    swipe(fromX, toX);
    QTRY_COMPARE(stage.stack(), QStringLiteral("Home"));
    QCOMPARE(stage.backEvents(), QStringList({"crop", "select_photo"}));
    // The first screen has nowhere to go back to.
    swipe(fromX, toX);
    // Processing events gives any wrongly started pop a chance to appear before the stack and the
    // unchanged labels are checked.
    QCoreApplication::processEvents();
    QCOMPARE(stage.stack(), QStringLiteral("Home"));
    QCOMPARE(stage.backEvents(), QStringList({"crop", "select_photo"}));
}

// Status 0 is the only row expected to show the alert.
void TestBaseViewController::noInternetAlertOnlyWithoutNetwork_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("shown");
    QTest::newRow("no network") << 0 << true;
    QTest::newRow("cellular") << 1 << false;
    QTest::newRow("Wi-Fi") << 2 << false;
}

void TestBaseViewController::noInternetAlertOnlyWithoutNetwork() {
    QFETCH(int, status);
    QFETCH(bool, shown);
    Stage stage(Device::Idiom::Phone);
    auto home = stage.screen(QStringLiteral("Home"));
    QVERIFY(stage.show(home));
    stage.setNetworkStatus(status);
    // Called after the status change, so the screen decides with the new status in force.
    home->showNoInternetMessage();
    const QList<AlertView *> alerts = AlertView::visibleAlerts();
    if (!shown) {
        QVERIFY(alerts.isEmpty());
        return;
    }
    QCOMPARE(alerts.size(), 1);
    AlertView *alert = alerts.first();
    const platform::Bundle &bundle = platform::Bundle::main();
    // The message is compared with the localized text and also with its key, because a missing
    // translation would make both sides the raw key and still pass the first check.
    QVERIFY(alert->title().isEmpty());
    QCOMPARE(alert->message(), bundle.localizedString(QStringLiteral("message_nointernet")));
    QVERIFY(alert->message() != QLatin1String("message_nointernet"));
    QCOMPARE(alert->tag(), BaseViewController::noInternetAlertTag);
    QCOMPARE(alert->numberOfButtons(), 1);
    QPushButton *ok = alert->button(0);
    QVERIFY(ok && ok->isVisible());
    QCOMPARE(ok->text(), bundle.localizedString(QStringLiteral("message_ok")));
    // The alert's panel must be in the stage window, so that the tap below, which goes through
    // that window, can reach the OK button.
    QVERIFY(alert->panel()->window() == &stage.window);
    stage.tap(ok);
    // QTRY keeps processing events until the alert list is empty or the timeout passes.
    QTRY_VERIFY(AlertView::visibleAlerts().isEmpty());
}

// Tablet rows expect a caption offset of 0 and phone rows 40. The main-thread row shows that the
// same checks hold without a worker.
void TestBaseViewController::loadingOverlayFromAnyThread_data() {
    QTest::addColumn<Device::Idiom>("idiom");
    QTest::addColumn<bool>("fromWorker");
    QTest::addColumn<int>("captionOffset");
    QTest::newRow("phone, worker thread") << Device::Idiom::Phone << true << 40;
    QTest::newRow("tablet, worker thread") << Device::Idiom::Pad << true << 0;
    QTest::newRow("phone, main thread") << Device::Idiom::Phone << false << 40;
}

void TestBaseViewController::loadingOverlayFromAnyThread() {
    QFETCH(Device::Idiom, idiom);
    QFETCH(bool, fromWorker);
    QFETCH(int, captionOffset);
    Stage stage(idiom);
    QVERIFY(stage.show(stage.screen(QStringLiteral("Home"))));
    auto screen = stage.screen(QStringLiteral("processing"));
    stage.navigation->pushViewController(screen, true);
    // Asked twice to check that the same overlay object comes back, so the trace and later checks
    // follow one view.
    LoadingViewController *overlay = screen->loadingViewController();
    QCOMPARE(screen->loadingViewController(), overlay);
    QWidget *overlayView = overlay->view();
    QCOMPARE(overlayView->parentWidget(), screen->view());
    // Before loading, the overlay is hidden and a tap reaches the content, which gives the tap
    // count its starting value of 1.
    QVERIFY(!overlayView->isVisible());
    stage.tap(screen->contentButton());
    QCOMPARE(screen->taps, 1);

    Trace trace(overlayView);
    // Whether the call came back in time; a call from the worker waits for the main thread,
    // which keeps turning meanwhile.
    const auto call = [&](void (BaseViewController::*method)()) {
        if (!fromWorker) {
            (screen.get()->*method)();
            trace.note(QStringLiteral("returned"));
            return true;
        }
        std::atomic<bool> done{false};
        std::thread worker([&] {
            (screen.get()->*method)();
            trace.note(QStringLiteral("returned"));
            done = true;
        });
        // The first loop waits up to 10 seconds, and inTime records whether the call finished
        // within that time. The second loop keeps the main thread serving events until the call is
        // done, so join cannot block on a worker that is still waiting for the main thread.
        QDeadlineTimer deadline(10000);
        while (!done && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        const bool inTime = done;
        while (!done)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        worker.join();
        return inTime;
    };

    QVERIFY(call(&BaseViewController::startLoading));
    // Changed on the main thread, before the call came back.
    QCOMPARE(trace.entries(), QStringList({"shown on main", "returned"}));
    QVERIFY(overlayView->isVisible());
    // The overlay covers the screen's whole view.
    QCOMPARE(overlayView->geometry(), screen->view()->rect());
    QVERIFY(overlay->activityIndicator()->isAnimating());
    QVERIFY(overlay->activityIndicator()->isVisible());
    QCOMPARE(overlay->captionViewOffset(), captionOffset);
    // The panel sits the offset below the middle (to the rounding of an odd height).
    const qreal below =
        QRectF(overlay->captionView()->geometry()).center().y() - screen->view()->height() / 2.0;
    // For example, a view 481 pixels high has its middle at 240.5; a caption centred at 280 gives
    // 39.5, which is within half a pixel of 40.
    QVERIFY2(qAbs(below - captionOffset) <= 0.5, qPrintable(QString::number(below)));
    // Over everything the screen holds: a tap no longer reaches its content.
    QVERIFY(overlayView->isAncestorOf(
        screen->view()->childAt(screen->contentButton()->geometry().center())));
    // The count stays 1 because the overlay covering the view takes the tap.
    stage.tap(screen->contentButton());
    QCOMPARE(screen->taps, 1);

    // The hide must also happen on the main thread before the second call returns, and it must
    // follow the first pair of entries.
    QVERIFY(call(&BaseViewController::stopLoading));
    QCOMPARE(trace.entries(),
             QStringList({"shown on main", "returned", "hidden on main", "returned"}));
    QVERIFY(!overlayView->isVisible());
    QVERIFY(!overlay->activityIndicator()->isAnimating());
    // Once the overlay is hidden, taps reach the content again and the count goes to 2.
    stage.tap(screen->contentButton());
    QCOMPARE(screen->taps, 2);
}

// Per idiom: the premium image the bar should show, whether the first screen takes the premium
// look on return, and the title font size.
void TestBaseViewController::barLookFollowsPremiumGroup_data() {
    QTest::addColumn<Device::Idiom>("idiom");
    QTest::addColumn<QString>("premiumImage");
    QTest::addColumn<bool>("premiumHome");
    QTest::addColumn<int>("titleSize");
    QTest::newRow("phone") << Device::Idiom::Phone << "action_bar_deluxe.png" << false << 17;
    QTest::newRow("tablet") << Device::Idiom::Pad << "action_bar_deluxe-portrait.png" << true << 19;
}

void TestBaseViewController::barLookFollowsPremiumGroup() {
    QFETCH(Device::Idiom, idiom);
    QFETCH(QString, premiumImage);
    QFETCH(bool, premiumHome);
    QFETCH(int, titleSize);
    Stage stage(idiom);
    const QImage premium = bundleImage(premiumImage);
    QVERIFY2(!premium.isNull(), qPrintable(premiumImage));
    // The premium image is as wide as the screen, so sampling it at a window x lines up with the
    // bar.
    QCOMPARE(premium.width(), Application::shared().screenBounds().width());
    // x is three pixels from the right edge. The premium pixel there must differ from the normal
    // bar colour, or the look checks below could not tell the two apart.
    const int x = stage.window.width() - 3;
    const QColor premiumPixel = premium.pixelColor(x, platform::NavigationBar::barHeight / 2);
    QVERIFY(premiumPixel != kNormalBar);

    auto home = stage.screen(QStringLiteral("Home"));
    QVERIFY(stage.show(home));
    platform::NavigationBar *bar = stage.bar();
    QCOMPARE(stage.barPixel(x), kNormalBar);
    QCOMPARE(bar->tintColor(), kNormalTint);
    QCOMPARE(bar->titleColor(), kNormalTint);
    QCOMPARE(bar->titleFont().family(), QStringLiteral("Helvetica"));
    QCOMPARE(bar->titleFont().pixelSize(), titleSize);
    QCOMPARE(home->navigationItemTintColor(), kNormalTint);

    // The user opens the premium group.
    stage.setPremium(true);
    // The tint a screen reports follows the current group at once, before any navigation.
    QCOMPARE(home->navigationItemTintColor(), kPremiumTint);
    stage.navigation->pushViewController(stage.screen(QStringLiteral("Category")), true);
    // The pushed screen's bar shows the premium image at the sampled point.
    QCOMPARE(stage.barPixel(x), premiumPixel);
    QCOMPARE(bar->tintColor(), kPremiumTint);

    // Back home: the phone's home screen keeps the normal bar, the tablet's takes the premium.
    stage.tap(bar->backButton());
    QCOMPARE(stage.stack(), QStringLiteral("Home"));
    QCOMPARE(stage.barPixel(x), premiumHome ? premiumPixel : kNormalBar);

    // Another group: the normal bar again on a new screen.
    stage.setPremium(false);
    stage.navigation->pushViewController(stage.screen(QStringLiteral("Category")), true);
    QCOMPARE(stage.barPixel(x), kNormalBar);
}

// Rotating the tablet swaps the premium bar image between the landscape and portrait resources.
// The landscape image is 1024 wide and the bar widens to match, so x 1000 samples near its right
// end. Upside-down portrait expects the same image as portrait.
void TestBaseViewController::premiumBarTurnsWithTheTablet() {
    Stage stage(Device::Idiom::Pad);
    auto home = stage.screen(QStringLiteral("Home"));
    QVERIFY(stage.show(home));
    stage.setPremium(true);
    // setStatusBarOrientation must report success before the images are compared.
    QVERIFY(Application::shared().setStatusBarOrientation(Application::Orientation::LandscapeLeft));
    const QImage landscape = bundleImage(QStringLiteral("action_bar_deluxe-landscape.png"));
    QCOMPARE(landscape.width(), 1024);
    QCOMPARE(home->platinumBarTintImage().toImage().convertToFormat(QImage::Format_ARGB32),
             landscape);
    stage.navigation->pushViewController(stage.screen(QStringLiteral("Category")), true);
    QCOMPARE(stage.bar()->width(), 1024);
    const int x = 1000;
    QCOMPARE(stage.barPixel(x), landscape.pixelColor(x, platform::NavigationBar::barHeight / 2));

    QVERIFY(Application::shared().setStatusBarOrientation(
        Application::Orientation::PortraitUpsideDown));
    QCOMPARE(home->platinumBarTintImage().toImage().convertToFormat(QImage::Format_ARGB32),
             bundleImage(QStringLiteral("action_bar_deluxe-portrait.png")));
}

// Phone rows expect no home button at all; tablet rows expect an icon that depends on whether the
// group is premium.
void TestBaseViewController::backAndHomeButtons_data() {
    QTest::addColumn<Device::Idiom>("idiom");
    QTest::addColumn<bool>("premium");
    QTest::addColumn<QString>("homeImage");
    QTest::newRow("phone") << Device::Idiom::Phone << false << QString();
    QTest::newRow("phone, premium") << Device::Idiom::Phone << true << QString();
    QTest::newRow("tablet") << Device::Idiom::Pad << false << "ic_home.png";
    QTest::newRow("tablet, premium") << Device::Idiom::Pad << true << "ic_home_deluxe.png";
}

void TestBaseViewController::backAndHomeButtons() {
    QFETCH(Device::Idiom, idiom);
    QFETCH(bool, premium);
    QFETCH(QString, homeImage);
    Stage stage(idiom);
    stage.setPremium(premium);
    auto home = stage.screen(QStringLiteral("Home"));
    QVERIFY(stage.show(home));
    platform::NavigationBar *bar = stage.bar();
    // On the first screen there is neither a back button nor a left item.
    QVERIFY(!bar->backButton());
    QVERIFY(!home->navigationItem()->leftBarButtonItem());

    auto category = stage.screen(QStringLiteral("Category"));
    stage.navigation->pushViewController(category, true);
    // The arrow alone: the screen below hands on a back title of a single space.
    QAbstractButton *back = bar->backButton();
    QVERIFY(back && back->isVisible());
    QVERIFY(back->text().isEmpty());
    const auto left = category->navigationItem()->leftBarButtonItem();
    if (homeImage.isEmpty()) {
        QVERIFY(!left);
        return;
    }
    QVERIFY(left);
    auto *button = qobject_cast<QAbstractButton *>(left->customView());
    QVERIFY(button && button->isVisible());
    // The home button sits in the bar itself, as a square with sides of homeButtonSide.
    QCOMPARE(button->parentWidget(), bar);
    QCOMPARE(button->size(),
             QSize(BaseViewController::homeButtonSide, BaseViewController::homeButtonSide));
    // Beside the back button, not in its place.
    QVERIFY(button->geometry().left() >= back->geometry().right());
    const QImage expected = bundleImage(homeImage);
    QVERIFY(!expected.isNull());
    // The icon is rendered at the resource's own size and compared pixel for pixel.
    QCOMPARE(
        button->icon().pixmap(expected.size()).toImage().convertToFormat(QImage::Format_ARGB32),
        expected);

    // Back at the first screen the buttons go again.
    stage.tap(back);
    QVERIFY(!bar->backButton());
    QVERIFY(!home->navigationItem()->leftBarButtonItem());
}

// A navigation controller presented over the tablet stack gets a back button but no home button,
// even on its second screen, and About must not carry a back item of its own either.
void TestBaseViewController::presentedStackHasNoHomeButton() {
    Stage stage(Device::Idiom::Pad);
    QVERIFY(stage.show(stage.screen(QStringLiteral("Home"))));
    stage.navigation->pushViewController(stage.screen(QStringLiteral("Result")), true);
    auto sheetRoot = stage.screen(QStringLiteral("Settings"));
    auto sheet = std::make_shared<NavigationController>(sheetRoot);
    // Presented without animation from the top screen, Result, so About is pushed onto the sheet's
    // own stack and not the main one.
    stage.navigation->topViewController()->presentViewController(sheet, false);
    auto about = stage.screen(QStringLiteral("About"));
    sheet->pushViewController(about, true);
    QVERIFY(sheet->navigationBar()->backButton());
    QVERIFY(!about->navigationItem()->leftBarButtonItem());
    QVERIFY(!about->navigationItem()->backBarButtonItem());

    // Leaving the presented stack logs like any other.
    stage.tap(sheet->navigationBar()->backButton());
    QCOMPARE(stage.backEvents(), QStringList({"about"}));
}

// Only the tablet row expects the custom title view to be styled.
void TestBaseViewController::tabletTitleViewLabel_data() {
    QTest::addColumn<Device::Idiom>("idiom");
    QTest::addColumn<bool>("styled");
    QTest::newRow("phone") << Device::Idiom::Phone << false;
    QTest::newRow("tablet") << Device::Idiom::Pad << true;
}

void TestBaseViewController::tabletTitleViewLabel() {
    QFETCH(Device::Idiom, idiom);
    QFETCH(bool, styled);
    Stage stage(idiom);
    QVERIFY(stage.show(stage.screen(QStringLiteral("Home"))));
    auto crop = stage.screen(QStringLiteral("Crop"));
    auto *label = new QLabel(QStringLiteral("Crop your photo"));
    // The colour before the push is kept so the phone row can show the label was left alone.
    const QColor before = label->palette().color(QPalette::WindowText);
    // The title view is set before the push, so any styling happens as the screen comes on show.
    crop->navigationItem()->setTitleView(label);
    stage.navigation->pushViewController(crop, true);
    QVERIFY(label->isVisible());
    auto *shadow = qobject_cast<QGraphicsDropShadowEffect *>(label->graphicsEffect());
    if (!styled) {
        QCOMPARE(label->palette().color(QPalette::WindowText), before);
        QVERIFY(!shadow);
        return;
    }
    // Tablet styling: a fixed text colour and a white shadow one pixel down.
    QCOMPARE(label->palette().color(QPalette::WindowText), QColor(113, 120, 128));
    QVERIFY(shadow);
    QCOMPARE(shadow->color(), QColor(Qt::white));
    QCOMPARE(shadow->offset(), QPointF(0, 1));
}

// Expected views: Home on show, then Select photo on its push. Going back to Promotion sends
// nothing because it has no name, and going back to Home sends Home again, giving three requests
// in that order.
void TestBaseViewController::namedScreenViewsReachTheService() {
    Stage stage(Device::Idiom::Phone);
    QVERIFY2(stage.events.isReady(), qPrintable(stage.events.errorString()));
    platform::ScreenViewTracker &tracker = platform::ScreenViewTracker::shared();
    // The tracking id comes from the service settings, and every request's tid must carry it.
    tracker.setTrackingId(platform::ServiceSettings::shared().secret(
        platform::ServiceSettings::Secret::AnalyticsTrackingId));
    QVERIFY(stage.show(stage.screen(QStringLiteral("Home"))));
    // A screen that sets no name is not counted.
    auto promotion = stage.screen(QStringLiteral("Promotion"));
    promotion->setScreenName(std::nullopt);
    stage.navigation->pushViewController(promotion, true);
    stage.navigation->pushViewController(stage.screen(QStringLiteral("Select photo")), true);
    stage.tap(stage.bar()->backButton());
    stage.tap(stage.bar()->backButton());
    tracker.dispatch();

    const QString path = QStringLiteral("/collect");
    // Waits for three requests at /collect, then until the tracker holds no pending views.
    QVERIFY(stage.events.service().waitForRequests(path, 3));
    QTRY_VERIFY(tracker.pendingViews().isEmpty());
    QStringList names;
    for (const ServiceRequest &request : stage.events.service().requests(path)) {
        const QUrlQuery form(QString::fromUtf8(request.body));
        QCOMPARE(form.queryItemValue(QStringLiteral("tid")),
                 platform::ServiceSettings::shared().secret(
                     platform::ServiceSettings::Secret::AnalyticsTrackingId));
        // The cd value is fully decoded, so a name with a space compares as "Select photo".
        names.append(form.queryItemValue(QStringLiteral("cd"), QUrl::FullyDecoded));
    }
    QCOMPARE(names, QStringList({"Home", "Select photo", "Home"}));
}

// Only a list with "fr" first expects the light caption font; "fr" second, "fr-CA" alone and no
// value at all do not.
void TestBaseViewController::overlayCaption_data() {
    QTest::addColumn<QVariant>("languages");
    QTest::addColumn<bool>("light");
    QTest::newRow("French first") << QVariant(QVariantList{"fr", "en"}) << true;
    QTest::newRow("French second") << QVariant(QVariantList{"en", "fr"}) << false;
    QTest::newRow("Canadian French") << QVariant(QVariantList{"fr-CA"}) << false;
    QTest::newRow("none") << QVariant() << false;
}

void TestBaseViewController::overlayCaption() {
    QFETCH(QVariant, languages);
    QFETCH(bool, light);
    TestHome home;
    // The language list goes into user defaults before the overlay is built, since the font is
    // checked after its view loads.
    platform::UserDefaults::standard().setObject(languages, QStringLiteral("AppleLanguages"));
    LoadingViewController overlay;
    overlay.setLoadingText(QStringLiteral("Uploading"));
    QCOMPARE(overlay.loadingText(), QStringLiteral("Uploading"));
    // view() loads the view. A text set beforehand must then appear in the label, and later sets
    // must reach the label straight away.
    overlay.view();
    QCOMPARE(overlay.lblLoading()->text(), QStringLiteral("Uploading"));
    overlay.setLoadingText(QStringLiteral("Processing"));
    QCOMPARE(overlay.lblLoading()->text(), QStringLiteral("Processing"));
    const QFont font = overlay.lblLoading()->font();
    // Both weight and size must match in the light row; in every other row at least one of them
    // must differ.
    QCOMPARE(font.weight() == QFont::Light && font.pixelSize() == 16, light);
    // Stops and starts only the spinner.
    overlay.startLoading();
    QVERIFY(overlay.activityIndicator()->isAnimating());
    overlay.stopLoading();
    QVERIFY(!overlay.activityIndicator()->isAnimating());
}

// The gap between title and image for each idiom.
void TestBaseViewController::rightImageButtonPutsImageAfterTitle_data() {
    QTest::addColumn<Device::Idiom>("idiom");
    QTest::addColumn<int>("gap");
    QTest::newRow("phone") << Device::Idiom::Phone << 10;
    QTest::newRow("tablet") << Device::Idiom::Pad << 14;
}

void TestBaseViewController::rightImageButtonPutsImageAfterTitle() {
    QFETCH(Device::Idiom, idiom);
    QFETCH(int, gap);
    Device::setIdiom(idiom);
    QPixmap arrow(16, 12);
    arrow.fill(Qt::red);
    RightImageButton button;
    button.setText(QStringLiteral("All photos"));
    button.setIcon(QIcon(arrow));
    button.setIconSize(arrow.size());
    button.resize(240, 44);
    const QRect content(0, 0, 240, 44);
    const QRect title = button.titleRectForContentRect(content);
    const QRect image = button.imageRectForContentRect(content);
    // The width of the text in the button's font, used to predict where centring puts the title.
    const int titleWidth = button.fontMetrics().horizontalAdvance(button.text());
    // The title starts where a standard button puts its image, centring image and title.
    QCOMPARE(title.x(), (240 - 16 - titleWidth) / 2);
    // For example, with a title 64 wide the title starts at (240 - 16 - 64) / 2 = 80, and on a
    // phone the image starts at 80 plus the title rect's width plus 10.
    QCOMPARE(image.x(), title.x() + title.width() + gap);
    QCOMPARE(image.size(), arrow.size());
    // The image is centred vertically in the 44-high content rect.
    QCOMPARE(image.center().y(), content.center().y());

    // What is drawn: red after the title, none before it.
    button.show();
    QVERIFY(QTest::qWaitForWindowExposed(&button));
    const QImage drawn = button.grab().toImage();
    QCOMPARE(drawn.pixelColor(image.center()), QColor(Qt::red));
    // The point one gap to the left of the title, on the image's row, must not be red, so the
    // image is not drawn before the title as well.
    QVERIFY(drawn.pixelColor(QPoint(title.x() - gap, image.center().y())) != QColor(Qt::red));
}

// (6, 6) lies inside the rounded fill, while (0, 0) lies outside the corner's curve. setDown(true)
// draws the pressed state without a click. The background image is measured in device-independent
// pixels, so the screen scale does not change it.
void TestBaseViewController::selectImageButtonColours() {
    SelectImageButton button;
    button.setText(QStringLiteral("Select"));
    button.resize(120, 40);
    const QImage normal = button.grab().toImage();
    QCOMPARE(normal.pixelColor(6, 6), SelectImageButton::normalColor);
    // Rounded corners: the very corner is not the fill.
    QVERIFY(normal.pixelColor(0, 0) != SelectImageButton::normalColor);
    button.setDown(true);
    const QImage pressed = button.grab().toImage();
    QCOMPARE(pressed.pixelColor(6, 6), SelectImageButton::highlightedColor);
    QCOMPARE(button.backgroundImage(false).deviceIndependentSize(),
             QSizeF(SelectImageButton::backgroundSide, SelectImageButton::backgroundSide));
}

// QTEST_MAIN creates the application object the widgets need, then runs the private slots in
// declaration order, calling cleanup after each test.
QTEST_MAIN(TestBaseViewController)
#include "tst_baseviewcontroller.moc"
