/*
 * Qt Test cases for the platform navigation stack, its bar and modal presentation, checked through
 * the calls each screen receives. Each case builds a Stage: a Window whose root is a
 * NavigationController, plus Screen objects cached by name. Each Screen appends "name:call"
 * entries and the animated flag to lists the Stage owns. A case sets up a stack, shows the window,
 * clears the log, then acts through the controller API or through synthetic taps. It then compares
 * the log, the stack string, visibility and frames. Animations run instantly unless a case turns
 * them off, and init and cleanup reset idiom, orientation and animation speed so cases do not leak
 * into each other.
 */
#include "Finger.h"
#include "ImageLikeness.h"
#include "Platform/Core/Device.h"
#include "Platform/UI/Animation.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/BarButtonItem.h"
#include "Platform/UI/NavigationBar.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/NavigationItem.h"
#include "Platform/UI/TapGesture.h"
#include "Platform/UI/ViewController.h"
#include "Platform/UI/Window.h"
#include "TestHome.h"

#include <QAbstractButton>
#include <QEnterEvent>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

#include <memory>

using platform::Animation;
using platform::Application;
using platform::BarButtonItem;
using platform::Device;
using platform::NavigationController;
using platform::ViewController;
using platform::Window;

namespace {

// A screen that writes each call it gets as "name:call" into a shared log.
class Screen : public ViewController {
public:
    // The name becomes the title, which is both the log prefix and the word stack() joins. The two
    // list pointers are not owned and must stay valid for every call the screen can still receive.
    Screen(const QString &name, QStringList *log, QList<bool> *animatedFlags)
        : m_log(log), m_animatedFlags(animatedFlags) {
        setTitle(name);
    }

    // Whether the screen was still in its stack at each viewWillDisappear.
    QList<bool> inStackWhenLeaving;
    // Run at the end of each viewDidAppear; a case uses it to act from inside the screen's own
    // appearance call.
    std::function<void()> onDidAppear;

protected:
    // Carries no animated flag, so animatedFlags gets no entry here: a push that loads a view logs
    // five entries but only four flags.
    void viewDidLoad() override { m_log->append(title() + QStringLiteral(":viewDidLoad")); }
    void viewWillAppear(bool animated) override { record("willAppear", animated); }
    void viewDidAppear(bool animated) override {
        record("didAppear", animated);
        if (onDidAppear)
            onDidAppear();
    }
    void viewWillDisappear(bool animated) override {
        record("willDisappear", animated);
        // An entry is recorded only while the screen still has a navigation controller.
        // leavingScreenIsNoLongerInTheStack expects true when a push covers the screen and false
        // when a pop removes it.
        if (NavigationController *navigation = navigationController()) {
            bool inStack = false;
            // Compares raw pointers, because viewControllers() holds smart pointers while this is
            // the plain object.
            for (const auto &controller : navigation->viewControllers())
                inStack = inStack || controller.get() == this;
            inStackWhenLeaving.append(inStack);
        }
    }
    void viewDidDisappear(bool animated) override { record("didDisappear", animated); }

private:
    // Each call adds one log entry and one flag, so there is one flag per entry other than
    // viewDidLoad.
    void record(const char *call, bool animated) {
        m_log->append(title() + QLatin1Char(':') + QLatin1String(call));
        m_animatedFlags->append(animated);
    }

    // Non-owning; every Screen in these cases points at the lists of the Stage it belongs to.
    QStringList *m_log;
    QList<bool> *m_animatedFlags;
};

// A window holding a navigation controller, shown, and screens named by letters.
class Stage {
public:
    // The controller is made in the initialiser so it can become the root at once; no screen view
    // loads until show().
    Stage() : navigation(std::make_shared<NavigationController>()) {
        window.setRootViewController(navigation);
    }

    std::shared_ptr<Screen> screen(const QString &name) {
        // QMap::operator[] inserts an empty pointer on first use, which is then filled. Later
        // calls with the same name return the same Screen, so a name always means one object
        // within a case.
        auto &found = screens[name];
        if (!found)
            found = std::make_shared<Screen>(name, &log, &animatedFlags);
        return found;
    }
    // Splits on spaces and skips empty parts, so "" gives an empty list. Each Screen is converted
    // to the controller's pointer type for setViewControllers.
    QList<NavigationController::Pointer> screensNamed(const QString &names) {
        QList<NavigationController::Pointer> list;
        for (const QString &name : names.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            list.append(screen(name));
        return list;
    }
    // Returns false if the window was not exposed in time, which the cases turn into a failure
    // with QVERIFY.
    bool show() {
        window.makeKeyAndVisible();
        return QTest::qWaitForWindowExposed(&window);
    }
    // Bottom to top, space-separated, e.g. "A B" after pushing B onto A; an empty stack gives "".
    QString stack() const {
        QStringList names;
        for (const auto &controller : navigation->viewControllers())
            names.append(controller->title());
        return names.join(QLatin1Char(' '));
    }
    // Clears both lists together, so later comparisons cover only the next action.
    void clearLog() {
        log.clear();
        animatedFlags.clear();
    }
    // Where a screen's view sits in the window.
    QRect frameInWindow(ViewController *controller) {
        QWidget *view = controller->view();
        // mapTo gives the view's top-left in window coordinates. With the size this makes, e.g.,
        // (0, 44, 320, 524) for a stack screen under a 44-high bar in a 320 by 568 window.
        return QRect(view->mapTo(&window, QPoint(0, 0)), view->size());
    }

    // Members are destroyed in reverse order, so navigation and window go first while screens and
    // the two lists still exist for any calls made during their teardown.
    QStringList log;
    QList<bool> animatedFlags;
    QMap<QString, std::shared_ptr<Screen>> screens;
    Window window;
    std::shared_ptr<NavigationController> navigation;
};

// A tap at a point of the window, delivered as the desktop delivers it: to the widget on top.
void tap(QWidget *window, const QPoint &point) {
    // Sent to the QWindow rather than to a widget, so Qt picks the widget under the point; a
    // covering sheet or a running move can then swallow the tap. No modifiers are passed.
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, point);
}

QPoint centreInWindow(QWidget *widget) {
    // Centre of the widget in its top-level window's coordinates, the form tap() expects.
    return widget->mapTo(widget->window(), widget->rect().center());
}

QStringList logOf(const QString &text) {
    // Same split as screensNamed, so an expected log can be written as one space-separated string.
    return text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

} // namespace

// Each private slot is a test function; a slot ending in _data feeds rows to the slot of the same
// name.
class NavigationTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void viewLoadsOnFirstUse();
    void windowShowsItsRoot();
    void stackChanges_data();
    void stackChanges();
    void leavingScreenIsNoLongerInTheStack();
    void backButtonTapPops();
    void backButtonLook_data();
    void backButtonLook();
    void backButtonUnderThePointerKeepsItsLook();
    void backButtonIsAChevronEasyToHit_data();
    void backButtonIsAChevronEasyToHit();
    void barShowsTitleViewAndItems();
    void refusedPushes_data();
    void refusedPushes();
    void popsThatDoNothing();
    void screenPopsItselfAndLivesToTheNextTurn();
    void fullScreenPresentationAndDismissal();
    void presentedNavigationControllerDismissesFromItsChild();
    void stackChangesUnderAPresentedScreen_data();
    void stackChangesUnderAPresentedScreen();
    void dismissalTakesTheWholeChain();
    void refusedPresentations();
    void dismissWithNothingPresented();
    void formSheet_data();
    void formSheet();
    void runningMoveLandsBeforeTheNext();
    void tapsWhileAMoveRunsDoNothing();
    void doubleClickThatMovesASheetStopsThere_data();
    void doubleClickThatMovesASheetStopsThere();

private:
    // A fresh TestHome per test, made in init and released in cleanup.
    std::unique_ptr<TestHome> m_home;
};

void NavigationTest::initTestCase() {
    // Instant animations let every move finish inside the call that starts it, so cases can
    // compare the log right after a push or a dismissal.
    Animation::setInstant(true);
}

void NavigationTest::init() {
    m_home = std::make_unique<TestHome>();
    // Phone idiom in portrait gives the 320 by 568 window that most frame checks use.
    Device::setIdiom(Device::Idiom::Phone);
    Application::shared().setStatusBarOrientation(Application::Orientation::Portrait);
}

void NavigationTest::cleanup() {
    // Restored here too: some cases switch animations off, and a failing check returns before they
    // could switch them back.
    Animation::setInstant(true);
    // Form sheet cases switch to Pad; going back to Phone keeps the next case at the phone window
    // size.
    Device::setIdiom(Device::Idiom::Phone);
    m_home.reset();
}

void NavigationTest::viewLoadsOnFirstUse() {
    Stage stage;
    const auto a = stage.screen(QStringLiteral("A"));
    stage.navigation->pushViewController(a, false);
    const auto b = stage.screen(QStringLiteral("B"));
    stage.navigation->pushViewController(b, false);
    // Nothing is shown yet: no screen made its view.
    QVERIFY(!a->isViewLoaded());
    QVERIFY(!b->isViewLoaded());
    QVERIFY(stage.log.isEmpty());

    QVERIFY(stage.show());
    // Only the top screen shows, so only its view loads.
    QVERIFY(b->isViewLoaded());
    QVERIFY(!a->isViewLoaded());
    QCOMPARE(stage.log, logOf("B:viewDidLoad B:willAppear B:didAppear"));

    // view() hands back the same widget each time, and viewDidLoad runs only once however often it
    // is asked for.
    QWidget *view = b->view();
    QCOMPARE(b->view(), view);
    QCOMPARE(stage.log.count(QStringLiteral("B:viewDidLoad")), 1);
}

void NavigationTest::windowShowsItsRoot() {
    Stage stage;
    stage.navigation->setViewControllers(stage.screensNamed(QStringLiteral("A")), false);
    QVERIFY(stage.show());
    QCOMPARE(stage.window.size(), QSize(320, 568));
    // The controller fills the window, and its top screen starts 44 down with 524 = 568 - 44 rows.
    QCOMPARE(stage.frameInWindow(stage.navigation.get()), QRect(0, 0, 320, 568));
    // Below the bar.
    QCOMPARE(stage.frameInWindow(stage.screen(QStringLiteral("A")).get()), QRect(0, 44, 320, 524));

    // A new root takes the window; the old one hears that it goes.
    stage.clearLog();
    // The new controller takes Z as its root; Z's view loads only when the window installs it.
    auto other = std::make_shared<NavigationController>(stage.screen(QStringLiteral("Z")));
    stage.window.setRootViewController(other);
    // A goes, Z loads and comes, then A's end arrives before Z's, the same interleaving stack
    // changes use.
    QCOMPARE(stage.log,
             logOf("A:willDisappear Z:viewDidLoad Z:willAppear A:didDisappear Z:didAppear"));
    QVERIFY(other->view()->isVisible());
    QVERIFY(!stage.navigation->view()->isVisible());

    stage.clearLog();
    // Hiding the window makes the current root's screen disappear; A hears nothing because it has
    // already left.
    stage.window.hide();
    QCOMPARE(stage.log, logOf("Z:willDisappear Z:didDisappear"));
}

void NavigationTest::stackChanges_data() {
    // Columns: starting stack, which call to make, its screen name or names, animated, expected
    // stack, expected log, and names the call returns (pops only).
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("argument");
    QTest::addColumn<bool>("animated");
    QTest::addColumn<QString>("after");
    QTest::addColumn<QString>("expectedLog");
    QTest::addColumn<QString>("returned");

    // Each row in this loop runs twice, the second time with " animated" added to its name, to
    // show that both paths log the same calls.
    for (const bool animated : {false, true}) {
        const char *suffix = animated ? " animated" : "";
        QTest::addRow("push%s", suffix)
            << "A"
            << "push"
            << "B" << animated << "A B"
            << "B:viewDidLoad A:willDisappear B:willAppear A:didDisappear B:didAppear"
            << "";
        QTest::addRow("pop%s", suffix)
            << "A B"
            << "pop"
            << "" << animated << "A"
            << "A:viewDidLoad B:willDisappear A:willAppear B:didDisappear A:didAppear"
            << "B";
        // From A B C only C and A hear calls; B is dropped silently, and the call returns B C from
        // bottom to top.
        QTest::addRow("pop to root%s", suffix)
            << "A B C"
            << "popToRoot"
            << "" << animated << "A"
            << "A:viewDidLoad C:willDisappear A:willAppear C:didDisappear A:didAppear"
            << "B C";
        QTest::addRow("pop to middle%s", suffix)
            << "A B C"
            << "popTo"
            << "B" << animated << "A B"
            << "B:viewDidLoad C:willDisappear B:willAppear C:didDisappear B:didAppear"
            << "C";
        QTest::addRow("new stack, new top%s", suffix)
            << "A B"
            << "set"
            << "A C" << animated << "A C"
            << "C:viewDidLoad B:willDisappear C:willAppear B:didDisappear C:didAppear"
            << "";
        QTest::addRow("new stack, top was below%s", suffix)
            << "A B C"
            << "set"
            << "B" << animated << "B"
            << "B:viewDidLoad C:willDisappear B:willAppear C:didDisappear B:didAppear"
            << "";
    }
    // The top stays B, so nothing is logged: A leaves and C enters without any call.
    QTest::newRow("new stack, same top") << "A B"
                                         << "set"
                                         << "C B" << false << "C B"
                                         << ""
                                         << "";
    // With no new top nothing appears, and B only disappears; stack() then gives "".
    QTest::newRow("emptied") << "A B"
                             << "set"
                             << "" << false << ""
                             << "B:willDisappear B:didDisappear"
                             << "";
}

// Every change of the stack, as the screens see it: the new top's view loads first, the old
// top hears that it goes before the new one hears that it comes, and the old one's end comes
// first. Screens in between hear nothing.
void NavigationTest::stackChanges() {
    QFETCH(QString, before);
    QFETCH(QString, operation);
    QFETCH(QString, argument);
    QFETCH(bool, animated);
    QFETCH(QString, after);
    QFETCH(QString, expectedLog);
    QFETCH(QString, returned);

    Stage stage;
    stage.navigation->setViewControllers(stage.screensNamed(before), false);
    QVERIFY(stage.show());
    stage.clearLog();

    // Only the pop operations fill this; push and set leave it empty, matching "" in the returned
    // column.
    QList<NavigationController::Pointer> popped;
    if (operation == QLatin1String("push")) {
        stage.navigation->pushViewController(stage.screen(argument), animated);
    } else if (operation == QLatin1String("pop")) {
        // popViewController returns one controller, appended so that all pops are compared the
        // same way.
        popped.append(stage.navigation->popViewController(animated));
    } else if (operation == QLatin1String("popToRoot")) {
        popped = stage.navigation->popToRootViewController(animated);
    } else if (operation == QLatin1String("popTo")) {
        // popTo takes a raw pointer, hence .get() on the cached screen; that screen and everything
        // below it stay.
        popped = stage.navigation->popToViewController(stage.screen(argument).get(), animated);
    } else {
        stage.navigation->setViewControllers(stage.screensNamed(argument), animated);
    }

    QCOMPARE(stage.log, logOf(expectedLog));
    // Each logged appear or disappear call carried the row's animated flag. viewDidLoad adds none,
    // so an empty log compares with an empty list.
    QCOMPARE(stage.animatedFlags, QList<bool>(stage.animatedFlags.size(), animated));
    QCOMPARE(stage.stack(), after);
    QStringList poppedNames;
    for (const auto &controller : std::as_const(popped))
        poppedNames.append(controller->title());
    QCOMPARE(poppedNames.join(QLatin1Char(' ')), returned);

    // The top screen shows under the bar; every screen knows its place.
    for (const auto &[name, screen] : stage.screens.asKeyValueRange()) {
        const bool inStack = stage.navigation->viewControllers().contains(screen);
        QCOMPARE(screen->navigationController(), inStack ? stage.navigation.get() : nullptr);
        const bool top = stage.navigation->topViewController() == screen.get();
        // A screen whose view never loaded counts as not visible.
        QCOMPARE(screen->isViewLoaded() && screen->view()->isVisible(), top);
        QCOMPARE(screen->isAppeared(), top);
        if (top)
            QCOMPARE(stage.frameInWindow(screen.get()), QRect(0, 44, 320, 524));
    }
}

void NavigationTest::leavingScreenIsNoLongerInTheStack() {
    Stage stage;
    const auto a = stage.screen(QStringLiteral("A"));
    const auto b = stage.screen(QStringLiteral("B"));
    stage.navigation->pushViewController(a, false);
    QVERIFY(stage.show());

    // Animated but instant, so the push has ended before the check below.
    stage.navigation->pushViewController(b, true);
    QCOMPARE(a->inStackWhenLeaving, QList<bool>{true});
    stage.navigation->popViewController(true);
    QCOMPARE(b->inStackWhenLeaving, QList<bool>{false});
}

void NavigationTest::backButtonTapPops() {
    Stage stage;
    stage.navigation->setViewControllers(stage.screensNamed(QStringLiteral("A B")), false);
    QVERIFY(stage.show());
    platform::NavigationBar *bar = stage.navigation->navigationBar();
    QAbstractButton *back = bar->backButton();
    QVERIFY(back);
    QVERIFY(back->isVisible());
    QCOMPARE(bar->titleLabel()->text(), QStringLiteral("B"));

    stage.clearLog();
    // A real tap on the button rather than a call, so the pop runs through the bar.
    tap(&stage.window, centreInWindow(back));
    QCOMPARE(stage.stack(), QStringLiteral("A"));
    QCOMPARE(stage.log,
             logOf("A:viewDidLoad B:willDisappear A:willAppear B:didDisappear A:didAppear"));
    // Four flagged calls, all animated: the back button pops with animation, and A:viewDidLoad
    // carries no flag.
    QCOMPARE(stage.animatedFlags, QList<bool>(4, true));
    // At the root there is nothing to go back to.
    QVERIFY(!bar->backButton());
    QCOMPARE(bar->titleLabel()->text(), QStringLiteral("A"));
}

void NavigationTest::backButtonLook_data() {
    QTest::addColumn<QString>("belowTitle");
    QTest::addColumn<QString>("backItemTitle"); // null: no back item
    QTest::addColumn<bool>("hidesBack");
    QTest::addColumn<bool>("leftItem");
    QTest::addColumn<bool>("supplement");
    QTest::addColumn<QString>("expected"); // the title beside the chevron; null: no button

    // Without a back item the title of the screen below is used, and an empty title falls back to
    // "Back". A back item's title wins, and a single space shows the chevron with empty text.
    QTest::newRow("title below") << "Home" << QString() << false << false << false << "Home";
    QTest::newRow("untitled below") << "" << QString() << false << false << false << "Back";
    QTest::newRow("back item") << "Home"
                               << "Start" << false << false << false << "Start";
    QTest::newRow("arrow only") << "Home"
                                << " " << false << false << false << "";
    QTest::newRow("hidden") << "Home" << QString() << true << false << false << QString();
    // A left item hides the back button unless leftItemsSupplementBackButton is set.
    QTest::newRow("left item replaces it")
        << "Home" << QString() << false << true << false << QString();
    QTest::newRow("left item beside it") << "Home" << QString() << false << true << true << "Home";
}

void NavigationTest::backButtonLook() {
    QFETCH(QString, belowTitle);
    QFETCH(QString, backItemTitle);
    QFETCH(bool, hidesBack);
    QFETCH(bool, leftItem);
    QFETCH(bool, supplement);
    QFETCH(QString, expected);

    Stage stage;
    const auto below = stage.screen(QStringLiteral("below"));
    const auto top = stage.screen(QStringLiteral("top"));
    below->setTitle(belowTitle);
    // The brace list converts both screens to the controller's pointer type.
    stage.navigation->setViewControllers({below, top}, false);
    QVERIFY(stage.show());

    // Changes to the items show at once, without another push.
    if (!backItemTitle.isNull())
        below->navigationItem()->setBackBarButtonItem(
            std::make_shared<BarButtonItem>(backItemTitle));
    // Set in every row; false leaves the button allowed.
    top->navigationItem()->setHidesBackButton(hidesBack);
    if (leftItem) {
        top->navigationItem()->setLeftItemsSupplementBackButton(supplement);
        top->navigationItem()->setLeftBarButtonItem(
            std::make_shared<BarButtonItem>(QStringLiteral("Home")));
    }
    // Read after the changes so the button reflects them; a null pointer means the bar has no back
    // button.
    QAbstractButton *back = stage.navigation->navigationBar()->backButton();
    // A null expected value means the button must be absent, while an empty one means it is
    // present with empty text.
    if (expected.isNull()) {
        QVERIFY(!back);
        return;
    }
    QVERIFY(back);
    QCOMPARE(back->text(), expected);
    QVERIFY(back->isVisible());
}

void NavigationTest::backButtonUnderThePointerKeepsItsLook() {
    Stage stage;
    const auto below = stage.screen(QStringLiteral("Home"));
    const auto top = stage.screen(QStringLiteral("top"));
    platform::NavigationBar *bar = stage.navigation->navigationBar();
    // The application's own bar: white titles on blue.
    bar->setBarTintColor(QColor(33, 128, 204));
    bar->setTintColor(Qt::white);
    stage.navigation->setViewControllers({below, top}, false);
    QVERIFY(stage.show());
    QAbstractButton *back = bar->backButton();
    QVERIFY(back);
    // Grabs only the button's area, before and after, so the rest of the bar does not dilute the
    // difference.
    const QRect area = back->geometry();
    const QImage before = bar->grab(area).toImage();

    // A pointer over the button must not lay a light panel over its tinted title.
    const QPointF centre = QRectF(back->rect()).center();
    // An enter event with local, scene and global positions at the button's centre, sent straight
    // to the button so that underMouse becomes true.
    QEnterEvent enter(centre, centre, back->mapToGlobal(centre));
    QApplication::sendEvent(back, &enter);
    QVERIFY(back->underMouse());
    const QImage hovered = bar->grab(area).toImage();
    // Fails if the two images are kAlike or more apart under ImageLikeness::distance; the failure
    // message prints the distance.
    QVERIFY2(ImageLikeness::distance(before, hovered) < ImageLikeness::kAlike,
             qPrintable(QString::number(ImageLikeness::distance(before, hovered))));
}

void NavigationTest::backButtonIsAChevronEasyToHit_data() {
    QTest::addColumn<QPoint>("tap"); // in the bar
    // Every row must land on the back button, so the button covers at least x 0 to 43 and y 0 to
    // 43 of the bar, as well as the chevron.
    QTest::newRow("on the chevron") << QPoint(12, 22);
    // (QTest takes the point (0, 0) for the window's centre.)
    QTest::newRow("top left corner") << QPoint(1, 0);
    QTest::newRow("bottom left corner") << QPoint(0, 43);
    QTest::newRow("43 points in, at the top") << QPoint(43, 0);
    QTest::newRow("43 points in, at the bottom") << QPoint(43, 43);
}

// The platform's own back button: a chevron, not a text glyph, with a 44-point hit area.
void NavigationTest::backButtonIsAChevronEasyToHit() {
    QFETCH(QPoint, tap);
    Stage stage;
    platform::NavigationBar *bar = stage.navigation->navigationBar();
    bar->setBarTintColor(QColor(33, 128, 204));
    bar->setTintColor(Qt::white);
    stage.navigation->setViewControllers(stage.screensNamed(QStringLiteral("A B")), false);
    // The arrow alone, as the application's screens show it: its smallest form.
    stage.screen(QStringLiteral("A"))
        ->navigationItem()
        ->setBackBarButtonItem(std::make_shared<BarButtonItem>(QStringLiteral(" ")));
    QVERIFY(stage.show());
    QAbstractButton *back = bar->backButton();
    QVERIFY(back);
    QVERIFY(back->width() >= 44 && back->height() >= 44);
    // U+2039 is the single left-pointing angle quotation mark; the button must not draw its arrow
    // with that character.
    QVERIFY(!back->text().contains(QChar(0x2039)));

    // White on the blue bar: the tip and both ends of a chevron pointing left, nothing on its
    // open side.
    const QImage shot = bar->grab().toImage();
    // Looks at the 3 by 3 block around the point, so anti-aliasing or a one-pixel shift of the
    // stroke still counts. A gray value above 200 means near-white ink on the blue bar.
    const auto inked = [&shot](QPoint centre) {
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                if (qGray(shot.pixel(centre + QPoint(dx, dy))) > 200)
                    return true;
            }
        }
        return false;
    };
    // The tip is at the left, and the upper and lower ends are at x 19. The midpoint between the
    // ends, (19, 22), must stay blue.
    QVERIFY(inked(QPoint(10, 22)));
    QVERIFY(inked(QPoint(19, 13)));
    QVERIFY(inked(QPoint(19, 31)));
    QVERIFY(!inked(QPoint(19, 22)));

    ::tap(&stage.window, bar->mapTo(&stage.window, tap));
    QCOMPARE(stage.stack(), QStringLiteral("A"));
}

void NavigationTest::barShowsTitleViewAndItems() {
    Stage stage;
    const auto a = stage.screen(QStringLiteral("A"));
    stage.navigation->pushViewController(a, false);
    QVERIFY(stage.show());
    platform::NavigationBar *bar = stage.navigation->navigationBar();

    // A title view stands in for the title; it stays the screen's own widget.
    auto *logoLabel = new QLabel(QStringLiteral("logo"));
    QPointer<QLabel> logo = logoLabel;
    a->navigationItem()->setTitleView(logoLabel);
    // With a title view set, the bar has no title label at all.
    QVERIFY(!bar->titleLabel());
    QCOMPARE(logoLabel->parentWidget(), bar);
    QVERIFY(logoLabel->isVisible());

    auto info = std::make_shared<BarButtonItem>(QStringLiteral("Info"));
    // Counts the triggered signals of the item itself, apart from the button the bar makes for it.
    QSignalSpy infoTaps(info.get(), &BarButtonItem::triggered);
    auto *customButton = new QPushButton(QStringLiteral("M"));
    QPointer<QPushButton> custom = customButton;
    // Given its own size, which the bar must keep, and placed 8 from the bar's left edge.
    customButton->resize(32, 32);
    QSignalSpy customTaps(customButton, &QPushButton::clicked);
    a->navigationItem()->setLeftBarButtonItem(std::make_shared<BarButtonItem>(customButton));
    a->navigationItem()->setRightBarButtonItem(info);
    QCOMPARE(customButton->size(), QSize(32, 32));
    QCOMPARE(customButton->pos().x(), 8);
    // The bar makes a button for a title-only item, and buttonForItem finds it.
    QAbstractButton *infoButton = bar->buttonForItem(info.get());
    QVERIFY(infoButton);
    QCOMPARE(infoButton->text(), QStringLiteral("Info"));
    // Its right edge lies inside the bar and it starts in the bar's right half.
    QVERIFY(infoButton->geometry().right() < bar->width() && infoButton->x() > bar->width() / 2);

    QTest::mouseClick(infoButton, Qt::LeftButton);
    QTest::mouseClick(customButton, Qt::LeftButton);
    QCOMPARE(infoTaps.count(), 1);
    QCOMPARE(customTaps.count(), 1);

    // Disabling the item disables its bar button, and a click on a disabled button emits nothing,
    // so the count stays at 1.
    info->setEnabled(false);
    QVERIFY(!bar->buttonForItem(info.get())->isEnabled());
    QTest::mouseClick(bar->buttonForItem(info.get()), Qt::LeftButton);
    QCOMPARE(infoTaps.count(), 1);

    // Another screen's items take the bar; the first screen's widgets are handed back whole.
    stage.navigation->pushViewController(stage.screen(QStringLiteral("B")), false);
    // Both widgets are still alive after the push: they were handed back, not deleted.
    QVERIFY(logo && custom);
    QVERIFY(logoLabel->parentWidget() != bar && customButton->parentWidget() != bar);
    QCOMPARE(bar->titleLabel()->text(), QStringLiteral("B"));
    // B has no info item, so the bar holds no button for it.
    QVERIFY(!bar->buttonForItem(info.get()));
    stage.navigation->popViewController(false);
    // Popping back reinstalls A's own widgets in the bar.
    QCOMPARE(logoLabel->parentWidget(), bar);
    QCOMPARE(customButton->parentWidget(), bar);

    // Replacing the title view deletes the one before.
    a->navigationItem()->setTitleView(nullptr);
    QVERIFY(!logo);
    QCOMPARE(bar->titleLabel()->text(), QStringLiteral("A"));

    stage.navigation->setNavigationBarHidden(true);
    QVERIFY(!bar->isVisible());
    // The bar hides at once, but A's view may be laid out later, hence QTRY_COMPARE, which polls
    // until the view fills all 568 rows.
    QTRY_COMPARE(stage.frameInWindow(a.get()), QRect(0, 0, 320, 568));
}

void NavigationTest::refusedPushes_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("null") << "null";
    QTest::newRow("already in the stack") << "again";
    QTest::newRow("in another stack") << "other";
    QTest::newRow("navigation controller") << "navigation";
    QTest::newRow("presented") << "presented";
}

void NavigationTest::refusedPushes() {
    QFETCH(QString, kind);
    Stage stage;
    stage.navigation->setViewControllers(stage.screensNamed(QStringLiteral("A B")), false);
    QVERIFY(stage.show());
    // A separate stack that owns X, used by the "other" row and alive for the whole function.
    NavigationController other(stage.screen(QStringLiteral("X")));
    const auto presented = stage.screen(QStringLiteral("P"));
    // B presents P, but the navigation controller ends up as the presenter, as the next line
    // checks.
    stage.screen(QStringLiteral("B"))->presentViewController(presented, false);
    QCOMPARE(stage.navigation->presentedViewController(), presented.get());
    stage.clearLog();

    // Stays null for the "null" row.
    NavigationController::Pointer pushed;
    if (kind == QLatin1String("again"))
        pushed = stage.screen(QStringLiteral("A"));
    else if (kind == QLatin1String("other"))
        pushed = stage.screen(QStringLiteral("X"));
    else if (kind == QLatin1String("navigation"))
        pushed = std::make_shared<NavigationController>();
    else if (kind == QLatin1String("presented"))
        pushed = presented;
    // ignoreMessage both hides a warning matching the pattern and fails the test if none arrives,
    // so every refused push must warn.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("NavigationController")));
    stage.navigation->pushViewController(pushed, true);
    QCOMPARE(stage.stack(), QStringLiteral("A B"));
    QVERIFY(stage.log.isEmpty());
    // Holds in every row: a refused push leaves X in its own stack.
    QCOMPARE(stage.screen(QStringLiteral("X"))->navigationController(), &other);

    // The same rules hold for a whole new stack.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("NavigationController")));
    // Each row's pushed screen appears twice next to A, and the whole list is refused: the stack
    // stays A B and no screen hears anything.
    stage.navigation->setViewControllers({stage.screen(QStringLiteral("A")), pushed, pushed}, true);
    QCOMPARE(stage.stack(), QStringLiteral("A B"));
    QVERIFY(stage.log.isEmpty());
}

void NavigationTest::popsThatDoNothing() {
    Stage stage;
    stage.navigation->setViewControllers(stage.screensNamed(QStringLiteral("A")), false);
    QVERIFY(stage.show());
    stage.clearLog();

    // At the root, pop returns null and popToRoot an empty list, with no call reaching A.
    QVERIFY(!stage.navigation->popViewController(true));
    QVERIFY(stage.navigation->popToRootViewController(true).isEmpty());
    // Q never joined the stack, so popTo warns and returns an empty list.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("not in the stack")));
    QVERIFY(stage.navigation->popToViewController(stage.screen(QStringLiteral("Q")).get(), true)
                .isEmpty());
    QCOMPARE(stage.stack(), QStringLiteral("A"));
    QVERIFY(stage.log.isEmpty());
    QVERIFY(stage.screen(QStringLiteral("A"))->isAppeared());
}

void NavigationTest::screenPopsItselfAndLivesToTheNextTurn() {
    Stage stage;
    stage.navigation->pushViewController(stage.screen(QStringLiteral("A")), false);
    QVERIFY(stage.show());
    std::weak_ptr<Screen> watch;
    {
        // Built outside stage.screens, so the only owners are this scope and the controller; after
        // the block only the controller side keeps B alive.
        auto b = std::make_shared<Screen>(QStringLiteral("B"), &stage.log, &stage.animatedFlags);
        watch = b;
        // The screen closes itself from its own call and then still uses itself.
        b->onDidAppear = [raw = b.get()] {
            // The pop runs inside B's own didAppear, while the push that showed B is still ending.
            raw->navigationController()->popViewController(false);
            // Runs after B has been popped, so B must still exist at this point.
            raw->setTitle(QStringLiteral("B closed"));
        };
        stage.navigation->pushViewController(b, false);
    }
    QCOMPARE(stage.stack(), QStringLiteral("A"));
    // The screen below shows again, though the push that it interrupted was still ending.
    const auto a = stage.screen(QStringLiteral("A"));
    QVERIFY(a->isAppeared());
    QVERIFY(a->view()->isVisible());
    QCOMPARE(stage.frameInWindow(a.get()), QRect(0, 44, 320, 524));
    // The test expects B still alive right after the push returns, with the title set after its
    // pop.
    std::shared_ptr<Screen> popped = watch.lock();
    QVERIFY(popped);
    QCOMPARE(popped->title(), QStringLiteral("B closed"));
    popped.reset();
    // Once the local handle is released, QTRY_VERIFY spins the event loop until the last owner
    // lets B go.
    QTRY_VERIFY(watch.expired());
}

void NavigationTest::fullScreenPresentationAndDismissal() {
    Stage stage;
    stage.navigation->setViewControllers(stage.screensNamed(QStringLiteral("A B")), false);
    QVERIFY(stage.show());
    const auto b = stage.screen(QStringLiteral("B"));
    const auto c = stage.screen(QStringLiteral("C"));
    stage.clearLog();

    QStringList completions;
    // The completion snapshots the log when it runs, showing that it comes after all five calls.
    b->presentViewController(c, true,
                             [&] { completions.append(stage.log.join(QLatin1Char(' '))); });
    // Unlike a push, the new screen's didAppear comes before the covered screen's didDisappear.
    const QString presented =
        QStringLiteral("C:viewDidLoad B:willDisappear C:willAppear C:didAppear B:didDisappear");
    QCOMPARE(stage.log, logOf(presented));
    QCOMPARE(completions, QStringList{presented});
    // C's presenting controller is B's navigation controller, not B, yet B reports C as its
    // presented screen.
    QCOMPARE(c->presentingViewController(), stage.navigation.get());
    QCOMPARE(b->presentedViewController(), c.get());
    QCOMPARE(stage.navigation->visibleViewController(), c.get());
    QCOMPARE(stage.navigation->topViewController(), b.get());
    // Full screen means the whole window, bar included.
    QCOMPARE(stage.frameInWindow(c.get()), QRect(0, 0, 320, 568));
    QVERIFY(c->view()->isVisible());
    // The presented screen covers the bar: a tap on the back button's place pops nothing.
    const QPoint backButton = centreInWindow(stage.navigation->navigationBar()->backButton());
    tap(&stage.window, backButton);
    QCOMPARE(stage.stack(), QStringLiteral("A B"));

    stage.clearLog();
    c->dismissViewController(true, [&] { completions.append(stage.log.join(QLatin1Char(' '))); });
    const QString dismissed =
        QStringLiteral("C:willDisappear B:willAppear B:didAppear C:didDisappear");
    QCOMPARE(stage.log, logOf(dismissed));
    // completions holds the presentation snapshot first and the dismissal snapshot last.
    QCOMPARE(completions.last(), dismissed);
    QVERIFY(!c->presentingViewController());
    QVERIFY(!stage.navigation->presentedViewController());
    QCOMPARE(stage.navigation->visibleViewController(), b.get());
    QVERIFY(!c->view()->isVisible());
    // With C gone, the same point reaches the back button again and pops B.
    tap(&stage.window, backButton);
    QCOMPARE(stage.stack(), QStringLiteral("A"));
}

void NavigationTest::presentedNavigationControllerDismissesFromItsChild() {
    Stage stage;
    stage.navigation->setViewControllers(stage.screensNamed(QStringLiteral("A")), false);
    QVERIFY(stage.show());
    // A second controller with W as its root, presented below as a whole stack.
    const auto inner = std::make_shared<NavigationController>(stage.screen(QStringLiteral("W")));
    stage.clearLog();

    stage.screen(QStringLiteral("A"))->presentViewController(inner, false);
    QCOMPARE(stage.log,
             logOf("W:viewDidLoad A:willDisappear W:willAppear W:didAppear A:didDisappear"));
    QCOMPARE(stage.navigation->visibleViewController(), inner.get());
    const auto w = stage.screen(QStringLiteral("W"));
    QCOMPARE(w->navigationController(), inner.get());
    // W belongs to inner, while its presenting controller is the outer one.
    QCOMPARE(w->presentingViewController(), stage.navigation.get());
    // The presented stack works like any other, with the screens it holds too.
    inner->pushViewController(stage.screen(QStringLiteral("V")), false);
    QCOMPARE(stage.frameInWindow(stage.screen(QStringLiteral("V")).get()), QRect(0, 44, 320, 524));
    inner->setViewControllers(stage.screensNamed(QStringLiteral("V")), false);
    // These are the same objects, since the Stage caches screens by name.
    QCOMPARE(inner->viewControllers(), stage.screensNamed(QStringLiteral("V")));
    // Replacing inner's stack with V alone frees W from it.
    QVERIFY(!w->navigationController());

    stage.clearLog();
    bool done = false;
    // V dismisses even though inner was the screen presented, and the presentation containing V
    // ends. The dismissal is not animated, so the completion has run by the next line.
    stage.screen(QStringLiteral("V"))->dismissViewController(false, [&] { done = true; });
    QVERIFY(done);
    // Only V and A hear calls: W had already left inner's stack.
    QCOMPARE(stage.log, logOf("V:willDisappear A:willAppear A:didAppear V:didDisappear"));
    QVERIFY(!stage.navigation->presentedViewController());
}

void NavigationTest::stackChangesUnderAPresentedScreen_data() {
    QTest::addColumn<bool>("formSheet");
    QTest::addColumn<QString>("whileShown");
    QTest::addColumn<QString>("onDismissal");
    // The covered stack hears nothing until the sheet goes.
    QTest::newRow("full screen") << false << "R:viewDidLoad"
                                 << "S:willDisappear R:willAppear R:didAppear S:didDisappear";
    // On a tablet the form sheet leaves P on screen, so swapping the stack makes P go and R come
    // at once, and the dismissal then only takes S away.
    QTest::newRow("tablet form sheet")
        << true << "R:viewDidLoad P:willDisappear R:willAppear P:didDisappear R:didAppear"
        << "S:willDisappear S:didDisappear";
}

// A screen shown over the stack leaves the stack's screens their places: the top one can hand
// its place to another while the sheet shows, which comes on screen when the sheet goes.
void NavigationTest::stackChangesUnderAPresentedScreen() {
    QFETCH(bool, formSheet);
    QFETCH(QString, whileShown);
    QFETCH(QString, onDismissal);
    // The form sheet row needs the Pad idiom; the phone row uses the full-screen style.
    Device::setIdiom(formSheet ? Device::Idiom::Pad : Device::Idiom::Phone);
    Stage stage;
    stage.navigation->setViewControllers(stage.screensNamed(QStringLiteral("A P")), false);
    QVERIFY(stage.show());
    const auto sheet = stage.screen(QStringLiteral("S"));
    if (formSheet)
        sheet->setModalPresentationStyle(ViewController::ModalPresentationStyle::FormSheet);
    stage.screen(QStringLiteral("P"))->presentViewController(sheet, false);
    stage.clearLog();

    // While the sheet shows, P is replaced by R under it.
    stage.navigation->setViewControllers(stage.screensNamed(QStringLiteral("A R")), false);
    QCOMPARE(stage.stack(), QStringLiteral("A R"));
    QCOMPARE(stage.log, logOf(whileShown));
    // P is out of the stack, yet the sheet stays presented by the navigation controller.
    QVERIFY(!stage.screen(QStringLiteral("P"))->navigationController());
    QCOMPARE(stage.navigation->presentedViewController(), sheet.get());
    QCOMPARE(sheet->presentingViewController(), stage.navigation.get());

    stage.clearLog();
    sheet->dismissViewController(false);
    QCOMPARE(stage.log, logOf(onDismissal));
    const auto r = stage.screen(QStringLiteral("R"));
    QVERIFY(r->isAppeared());
    QVERIFY(r->view()->isVisible());
    QCOMPARE(stage.frameInWindow(r.get()),
             QRect(QPoint(0, 44), stage.window.size() - QSize(0, 44)));
}

void NavigationTest::dismissalTakesTheWholeChain() {
    Stage stage;
    stage.navigation->setViewControllers(stage.screensNamed(QStringLiteral("A")), false);
    QVERIFY(stage.show());
    const auto c = stage.screen(QStringLiteral("C"));
    const auto d = stage.screen(QStringLiteral("D"));
    stage.screen(QStringLiteral("A"))->presentViewController(c, false);
    // C, itself presented, presents D on top, making a chain of two.
    c->presentViewController(d, false);
    QCOMPARE(c->presentedViewController(), d.get());
    QCOMPARE(d->presentingViewController(), c.get());
    stage.clearLog();

    // Dismissing from the root ends the whole chain in one step; C hears nothing because D covered
    // it.
    stage.navigation->dismissViewController(true);
    QCOMPARE(stage.log, logOf("D:willDisappear A:willAppear A:didAppear D:didDisappear"));
    QVERIFY(!stage.navigation->presentedViewController());
    QVERIFY(!c->presentingViewController() && !c->presentedViewController());
    QVERIFY(!d->presentingViewController());
    QVERIFY(!c->view()->isVisible() && !d->view()->isVisible());

    // Both can be presented again.
    stage.screen(QStringLiteral("A"))->presentViewController(d, false);
    QCOMPARE(stage.navigation->presentedViewController(), d.get());
}

void NavigationTest::refusedPresentations() {
    Stage stage;
    stage.navigation->setViewControllers(stage.screensNamed(QStringLiteral("A")), false);
    const auto a = stage.screen(QStringLiteral("A"));
    bool ran = false;

    // A window that does not show cannot show a screen over it.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("not on screen")));
    a->presentViewController(stage.screen(QStringLiteral("C")), false, [&] { ran = true; });
    // The completion did not run either; ran is checked further down.
    QVERIFY(!stage.navigation->presentedViewController());

    QVERIFY(stage.show());
    // Now that A is on screen, A's navigation controller presents C.
    a->presentViewController(stage.screen(QStringLiteral("C")), false);
    stage.clearLog();
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("already presents")));
    // A's controller already presents C, so D is refused with a warning.
    a->presentViewController(stage.screen(QStringLiteral("D")), false, [&] { ran = true; });
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("already has a place")));
    // A already has a place in a stack, so C cannot present it.
    stage.screen(QStringLiteral("C"))->presentViewController(a, false, [&] { ran = true; });
    QVERIFY(!ran);
    QVERIFY(stage.log.isEmpty());
    QCOMPARE(stage.navigation->presentedViewController(), stage.screen(QStringLiteral("C")).get());
    // D's view never loaded, so the refusal came before any setup.
    QVERIFY(!stage.screen(QStringLiteral("D"))->isViewLoaded());
}

void NavigationTest::dismissWithNothingPresented() {
    Stage stage;
    stage.navigation->setViewControllers(stage.screensNamed(QStringLiteral("A")), false);
    QVERIFY(stage.show());
    stage.clearLog();
    bool ran = false;
    // With nothing to dismiss, the completion still runs and no screen hears a call.
    stage.screen(QStringLiteral("A"))->dismissViewController(true, [&] { ran = true; });
    QVERIFY(ran);
    QVERIFY(stage.log.isEmpty());
}

void NavigationTest::formSheet_data() {
    QTest::addColumn<bool>("tablet");
    QTest::addColumn<bool>("landscape");
    QTest::addColumn<QRect>("expected");
    QTest::addColumn<bool>("presenterStays");

    QTest::newRow("phone: full screen") << false << false << QRect(0, 0, 320, 568) << false;
    // Tablet sheets are 540 by 620 and centred: (114, 202) is half the leftover width and height,
    // the same formula the turn check below applies.
    QTest::newRow("tablet portrait") << true << false << QRect(114, 202, 540, 620) << true;
    QTest::newRow("tablet landscape") << true << true << QRect(242, 74, 540, 620) << true;
}

void NavigationTest::formSheet() {
    QFETCH(bool, tablet);
    QFETCH(bool, landscape);
    QFETCH(QRect, expected);
    QFETCH(bool, presenterStays);

    Device::setIdiom(tablet ? Device::Idiom::Pad : Device::Idiom::Phone);
    // setStatusBarOrientation returns whether it took effect; the landscape row uses
    // LandscapeLeft.
    QVERIFY(Application::shared().setStatusBarOrientation(
        landscape ? Application::Orientation::LandscapeLeft : Application::Orientation::Portrait));
    Stage stage;
    stage.navigation->setViewControllers(stage.screensNamed(QStringLiteral("A")), false);
    QVERIFY(stage.show());
    // The window follows the screen bounds of the chosen idiom and orientation.
    QCOMPARE(stage.window.size(), Application::shared().screenBounds().size());
    const auto a = stage.screen(QStringLiteral("A"));
    // A child of A's view at its top-left, whose clicks show whether anything below the sheet gets
    // taps.
    auto *below = new QPushButton(QStringLiteral("below"), a->view());
    below->setGeometry(0, 0, 100, 40);
    below->show();
    QSignalSpy belowTaps(below, &QPushButton::clicked);
    stage.clearLog();

    const auto sheet = stage.screen(QStringLiteral("S"));
    sheet->setModalPresentationStyle(ViewController::ModalPresentationStyle::FormSheet);
    a->presentViewController(sheet, true);
    QCOMPARE(stage.frameInWindow(sheet.get()), expected);
    // On a tablet A hears nothing and stays appeared; on a phone the full-screen sheet makes A
    // disappear.
    QCOMPARE(stage.log.filter(QStringLiteral("A:")).isEmpty(), presenterStays);
    QCOMPARE(a->isAppeared(), presenterStays);
    // Nothing below the sheet takes a tap, dimmed or not.
    tap(&stage.window, centreInWindow(below));
    QCOMPARE(belowTaps.count(), 0);

    if (tablet) {
        // The sheet stays centred when the device turns.
        QVERIFY(Application::shared().setStatusBarOrientation(
            landscape ? Application::Orientation::Portrait
                      : Application::Orientation::LandscapeRight));
        const QSize window = Application::shared().screenBounds().size();
        QCOMPARE(stage.window.size(), window);
        QCOMPARE(stage.frameInWindow(sheet.get()),
                 QRect(QPoint((window.width() - 540) / 2, (window.height() - 620) / 2),
                       QSize(540, 620)));
    }

    stage.clearLog();
    sheet->dismissViewController(true);
    // The dismissal repeats the pattern: A hears calls only on a phone.
    QCOMPARE(stage.log.filter(QStringLiteral("A:")).isEmpty(), presenterStays);
    QVERIFY(a->isAppeared());
    tap(&stage.window, centreInWindow(below));
    // With the sheet gone, the tap reaches the button.
    QCOMPARE(belowTaps.count(), 1);
    // Puts portrait back; init does the same before the next test.
    Application::shared().setStatusBarOrientation(Application::Orientation::Portrait);
}

// With real animations the end calls wait for the move; a new move lands the running one
// first, so every screen still hears its calls in order and once.
void NavigationTest::runningMoveLandsBeforeTheNext() {
    Stage stage;
    stage.navigation->setViewControllers(stage.screensNamed(QStringLiteral("A")), false);
    QVERIFY(stage.show());
    // Switched after show, so the setup ran instantly.
    Animation::setInstant(false);
    stage.clearLog();

    stage.navigation->pushViewController(stage.screen(QStringLiteral("B")), true);
    // Only the start calls have come; didDisappear and didAppear wait for the move to end.
    QCOMPARE(stage.log, logOf("B:viewDidLoad A:willDisappear B:willAppear"));
    // B's view is still short of its final x of 0, in the middle of its slide.
    QVERIFY(stage.screen(QStringLiteral("B"))->view()->x() > 0);

    stage.navigation->pushViewController(stage.screen(QStringLiteral("C")), true);
    // Pushing C first ends the running move, giving A and B their end calls, and then starts C's
    // push.
    QCOMPARE(stage.log, logOf("B:viewDidLoad A:willDisappear B:willAppear A:didDisappear "
                              "B:didAppear C:viewDidLoad B:willDisappear C:willAppear"));
    // There are eight entries so far; polling until ten waits for the second move's two end calls.
    QTRY_COMPARE(stage.log.size(), 10);
    QCOMPARE(stage.log.mid(8), logOf("B:didDisappear C:didAppear"));
    QCOMPARE(stage.frameInWindow(stage.screen(QStringLiteral("C")).get()), QRect(0, 44, 320, 524));

    // A presentation in progress ends before the dismissal starts.
    stage.clearLog();
    const auto sheet = stage.screen(QStringLiteral("S"));
    bool presented = false;
    bool dismissed = false;
    stage.screen(QStringLiteral("C"))->presentViewController(sheet, true, [&] {
        presented = true;
    });
    // The presentation is animated, so its completion has not run yet; starting the dismissal
    // finishes it first.
    QVERIFY(!presented);
    sheet->dismissViewController(true, [&] { dismissed = true; });
    QVERIFY(presented);
    // The dismissal's own completion comes only when its move ends.
    QTRY_VERIFY(dismissed);
    QCOMPARE(stage.log, logOf("S:viewDidLoad C:willDisappear S:willAppear S:didAppear "
                              "C:didDisappear S:willDisappear C:willAppear C:didAppear "
                              "S:didDisappear"));
}

// With real animations a second tap, or the rest of a double click, comes while the move that
// the first one started still runs, with the leaving screen under the pointer: the bar and the
// screens take no taps until it has landed, so one tap moves the stack once.
void NavigationTest::tapsWhileAMoveRunsDoNothing() {
    Stage stage;
    const auto a = stage.screen(QStringLiteral("A"));
    stage.navigation->setViewControllers({a}, false);
    int pushes = 0;
    // A child of A's view. Each counted click pushes a new screen P1, P2 and so on, so the names
    // show how many clicks acted.
    auto *next = new QPushButton(QStringLiteral("Next"), a->view());
    next->setGeometry(20, 100, 200, 60);
    QObject::connect(next, &QPushButton::clicked, [&] {
        ++pushes;
        stage.navigation->pushViewController(stage.screen(QStringLiteral("P%1").arg(pushes)), true);
    });
    QVERIFY(stage.show());
    Animation::setInstant(false);
    const QPoint onNext = next->mapTo(&stage.window, next->rect().center());
    // Polls until the screen counts as appeared and its view sits at (0, 0) in its parent, meaning
    // its slide has ended.
    const auto landed = [&stage](const QString &name) {
        return QTest::qWaitFor([&] {
            const auto screen = stage.screen(name);
            return screen->isAppeared() && screen->view()->pos() == QPoint(0, 0);
        });
    };

    tap(&stage.window, onNext);
    // The second tap arrives while the first push still animates and must do nothing.
    tap(&stage.window, onNext);
    QCOMPARE(stage.stack(), QStringLiteral("A P1"));
    QVERIFY(landed(QStringLiteral("P1")));

    // The whole sequence of a double click, on a screen that slides away at its first click.
    stage.navigation->popViewController(false);
    // Finger sends the full press-release-press-release sequence of a double click at the button.
    Finger(&stage.window).doubleTap(onNext);
    QCOMPARE(stage.stack(), QStringLiteral("A P2"));
    QVERIFY(landed(QStringLiteral("P2")));
    // One push from each pair of clicks.
    QCOMPARE(pushes, 2);

    // The bar's back button, tapped twice, goes back one screen.
    stage.navigation->pushViewController(stage.screen(QStringLiteral("P3")), false);
    QCOMPARE(stage.stack(), QStringLiteral("A P2 P3"));
    QAbstractButton *back = stage.navigation->navigationBar()->backButton();
    QVERIFY(back);
    const QPoint onBack = back->mapTo(&stage.window, back->rect().center());
    tap(&stage.window, onBack);
    // This tap lands while the pop runs, so only one screen is popped.
    tap(&stage.window, onBack);
    QCOMPARE(stage.stack(), QStringLiteral("A P2"));
    QVERIFY(landed(QStringLiteral("P2")));

    // Once landed, taps count again.
    tap(&stage.window, onBack);
    QCOMPARE(stage.stack(), QStringLiteral("A"));
    QVERIFY(landed(QStringLiteral("A")));
}

void NavigationTest::doubleClickThatMovesASheetStopsThere_data() {
    QTest::addColumn<bool>("opening");
    QTest::newRow("closing") << false;
    QTest::newRow("opening") << true;
}

// A double click whose first click opens or closes a sheet, by a hand slow enough that the sheet
// has slid over or off the place before the second press comes: that press reaches nothing.
void NavigationTest::doubleClickThatMovesASheetStopsThere() {
    QFETCH(bool, opening);
    Stage stage;
    const auto a = stage.screen(QStringLiteral("A"));
    stage.navigation->setViewControllers({a}, false);
    QVERIFY(stage.show());
    const auto sheet = stage.screen(QStringLiteral("S"));
    // Gestures on A's view and on the sheet's view: a recognition on A presents the sheet, and one
    // on the sheet dismisses it.
    auto *onA = new platform::TapGesture(a->view());
    auto *onSheet = new platform::TapGesture(sheet->view());
    QSignalSpy tappedA(onA, &platform::TapGesture::recognized);
    QSignalSpy tappedSheet(onSheet, &platform::TapGesture::recognized);
    QObject::connect(onA, &platform::TapGesture::recognized,
                     [&] { a->presentViewController(sheet, true); });
    QObject::connect(onSheet, &platform::TapGesture::recognized,
                     [&] { sheet->dismissViewController(true); });
    // For closing, the sheet is shown first, and instantly, since animations are still instant
    // here.
    if (!opening)
        a->presentViewController(sheet, false);
    Animation::setInstant(false);
    // In the phone window this point lies inside both A's view and the full-screen sheet.
    const QPoint point(160, 330);
    // The widget expected under the point once the first tap's move ends: the sheet when opening,
    // A's view when closing.
    QWidget *below = opening ? sheet->view() : a->view();

    // Between the two taps, the callback waits until that move has ended and the widget is under
    // the point.
    Finger(&stage.window).slowDoubleTap(point, [&] {
        QTRY_COMPARE(stage.window.childAt(point), below);
    });
    QTRY_COMPARE(sheet->isAppeared(), opening);
    // Waits twice the double-tap interval, so a late recognition would have time to show up.
    QTest::qWait(platform::TapGesture::doubleTapIntervalMs * 2);
    // Only the first tap was recognised.
    QCOMPARE(tappedA.count() + tappedSheet.count(), 1);
    QCOMPARE(stage.navigation->presentedViewController(), opening ? sheet.get() : nullptr);

    // A click of its own acts.
    tap(&stage.window, point);
    QCOMPARE(tappedA.count() + tappedSheet.count(), 2);
    QTRY_COMPARE(sheet->isAppeared(), !opening);
}

QTEST_MAIN(NavigationTest)
#include "tst_uinavigation.moc"
