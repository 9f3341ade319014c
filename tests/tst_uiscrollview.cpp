/*
 * Drives a scroll view through synthesized touches, wheel turns and calls from code. It checks the
 * offsets the view reaches, how it clamps at the content edges, paging, deceleration, and the
 * order of its delegate calls. Each test builds a Stage, a 320x568 window holding the scroll view,
 * and reads the outcome from the view's contentOffset and from a Recorder delegate. The Recorder
 * logs both the callback names and every offset that didScroll reports. init makes animations
 * instant so drags and flicks land before the next check; tests that watch motion switch that off
 * themselves.
 */
#include "Finger.h"
#include "Platform/UI/Animation.h"
#include "Platform/UI/ScrollView.h"
#include "Platform/UI/ScrollViewDelegate.h"
#include "TestHome.h"

#include <QApplication>
#include <QtTest>

#include <memory>

using platform::Animation;
using platform::ScrollView;
using platform::ScrollViewDelegate;

namespace {

// Writes what a scroll view tells, runs of didScroll as one entry.
class Recorder : public ScrollViewDelegate {
public:
    // Callback names in call order. A run of consecutive didScroll calls shows as a single entry,
    // so a sequence compares the same however many frames the motion took.
    QStringList events;
    // Every offset didScroll reported, kept even where events folded the calls together, for range
    // and direction checks.
    QList<QPointF> scrolledTo;

    void scrollViewDidScroll(ScrollView *scrollView) override {
        scrolledTo.append(scrollView->contentOffset());
        if (events.isEmpty() || events.last() != QLatin1String("didScroll"))
            events.append(QStringLiteral("didScroll"));
    }
    void scrollViewWillBeginDragging(ScrollView *) override {
        events.append(QStringLiteral("willBeginDragging"));
    }
    void scrollViewDidEndDragging(ScrollView *, bool willDecelerate) override {
        events.append(willDecelerate ? QStringLiteral("didEndDragging:decelerate")
                                     : QStringLiteral("didEndDragging:rest"));
    }
    void scrollViewWillBeginDecelerating(ScrollView *) override {
        events.append(QStringLiteral("willBeginDecelerating"));
    }
    void scrollViewDidEndDecelerating(ScrollView *) override {
        events.append(QStringLiteral("didEndDecelerating"));
    }
    void scrollViewDidEndScrollingAnimation(ScrollView *) override {
        events.append(QStringLiteral("didEndScrollingAnimation"));
    }
};

// A shown window with a scroll view at `frame`. Pages are plain widgets laid side by side
// (or one above the other) in the content, as a pager holds its pages.
class Stage {
public:
    // window is declared before view, so it already exists when the initializer parents the new
    // scroll view to it, and from then on it owns the view. The window is always 320x568, and the
    // default frame fills it.
    explicit Stage(QRect frame = {0, 0, 320, 568}) : view(new ScrollView(&window)) {
        window.resize(320, 568);
        view->setGeometry(frame);
        view->setDelegate(&recorder);
        window.show();
    }

    // Each page is exactly the view's size and sits at index times the view's width or height, and
    // the content is count pages long on that axis. With the default frame and three horizontal
    // pages, the pages sit at x 0, 320 and 640 in 960x568 content.
    void addPages(int count, Qt::Orientation orientation) {
        for (int index = 0; index < count; ++index) {
            auto *page = new QWidget;
            page->setGeometry(
                orientation == Qt::Horizontal
                    ? QRect(index * view->width(), 0, view->width(), view->height())
                    : QRect(0, index * view->height(), view->width(), view->height()));
            view->addSubview(page);
        }
        view->setContentSize(orientation == Qt::Horizontal
                                 ? QSizeF(count * view->width(), view->height())
                                 : QSizeF(view->width(), count * view->height()));
    }

    QWidget window;
    ScrollView *view;
    Recorder recorder;
};

// A finger's drag that comes to rest before it lifts, and a flick that lifts while moving.
constexpr int restingStepMs = 60;
// The paging table shows the difference: a resting drag of 120 points falls back to its page,
// while a flick of 60 points moves on.
constexpr int flickStepMs = 1;

} // namespace

class TestUiScrollView : public QObject {
    Q_OBJECT

private slots:
    // Every test starts with instant animations and leaves them off afterwards; tests that watch
    // motion turn them off before building their stage.
    void init() { Animation::setInstant(true); }
    void cleanup() { Animation::setInstant(false); }

    void pagingSnapsToAPageOnRelease_data();
    void pagingSnapsToAPageOnRelease();
    void dragEventsComeInOrder_data();
    void dragEventsComeInOrder();
    void dragStopsAtTheEdges_data();
    void dragStopsAtTheEdges();
    void flickDeceleratesAndComesToRest();
    void touchStopsADeceleration();
    void decelerationRateSetsHowFarAFlickGoes_data();
    void decelerationRateSetsHowFarAFlickGoes();
    void hidingEndsAnOpenDrag();
    void sidewaysDragInsideAVerticalViewMovesTheEnclosingPager();
    void wheelScrolls_data();
    void wheelScrolls();
    void animatedOffsetArrivesAndTells();
    void scrollRectToVisibleMovesTheLeastNeeded_data();
    void scrollRectToVisibleMovesTheLeastNeeded();
    void resizeKeepsTheContentReachable_data();
    void resizeKeepsTheContentReachable();
    void subviewsSitInContentCoordinates();
    void disabledScrollingLeavesTheContentAlone();
    void backgroundColorFillsTheView();

private:
    TestHome m_home;
};

void TestUiScrollView::pagingSnapsToAPageOnRelease_data() {
    QTest::addColumn<int>("startPage");
    QTest::addColumn<int>("fromX");
    QTest::addColumn<int>("toX");
    QTest::addColumn<int>("stepMs");
    QTest::addColumn<int>("expectedPage");

    // Pages are 320 wide, so half a page is 160. This drag covers 300 − 100 = 200 points and snaps
    // on to page 1; the next row's 120 points fall back to page 0.
    QTest::newRow("resting past half a page") << 0 << 300 << 100 << restingStepMs << 1;
    QTest::newRow("resting short of half a page") << 0 << 300 << 180 << restingStepMs << 0;
    QTest::newRow("flick short of half a page") << 0 << 300 << 240 << flickStepMs << 1;
    // The flick covers 300 points, nearly a page, yet still lands only one page on.
    QTest::newRow("flick never skips a page") << 0 << 310 << 10 << flickStepMs << 1;
    QTest::newRow("flick back") << 1 << 100 << 160 << flickStepMs << 0;
    QTest::newRow("resting back past half") << 1 << 50 << 250 << restingStepMs << 0;
    // From the last page, at offset 640, there is no page further on, so the flick stays put.
    QTest::newRow("flick past the last page") << 2 << 300 << 100 << flickStepMs << 2;
    QTest::newRow("flick before the first page") << 0 << 100 << 300 << flickStepMs << 0;
}

void TestUiScrollView::pagingSnapsToAPageOnRelease() {
    QFETCH(int, startPage);
    QFETCH(int, fromX);
    QFETCH(int, toX);
    QFETCH(int, stepMs);
    QFETCH(int, expectedPage);

    Stage stage;
    QVERIFY(QTest::qWaitForWindowExposed(&stage.window));
    stage.addPages(3, Qt::Horizontal);
    stage.view->setPagingEnabled(true);
    // The offset is the page number times 320, since the default view is 320 wide.
    stage.view->setContentOffset({startPage * 320.0, 0});

    Finger(stage.view).drag({fromX, 300}, {toX, 300}, 10, stepMs);

    QCOMPARE(stage.view->contentOffset(), QPointF(expectedPage * 320.0, 0));
    QVERIFY(!stage.view->isDragging());
    QVERIFY(!stage.view->isDecelerating());
    // Every reported offset must stay between 0 and 640, the last page's offset, and never move
    // vertically, so neither the drag nor the snap goes past the content.
    for (const QPointF &offset : std::as_const(stage.recorder.scrolledTo)) {
        QVERIFY2(offset.x() >= 0 && offset.x() <= 640, qPrintable(QString::number(offset.x())));
        QCOMPARE(offset.y(), 0.0);
    }
}

void TestUiScrollView::dragEventsComeInOrder_data() {
    QTest::addColumn<bool>("paging");
    QTest::addColumn<int>("fromY");
    QTest::addColumn<int>("toY");
    QTest::addColumn<int>("stepMs");
    QTest::addColumn<QStringList>("expected");

    const QStringList settles{"willBeginDragging",     "didScroll", "didEndDragging:decelerate",
                              "willBeginDecelerating", "didScroll", "didEndDecelerating"};
    const QStringList rests{"willBeginDragging", "didScroll", "didEndDragging:rest"};
    // The view is 300 points high: a 300-point drag lands on a page by itself.
    QTest::newRow("pager settling on the next page")
        << true << 290 << 100 << restingStepMs << settles;
    // From 299 to −1 is exactly 300 points, one page, so the pager is already at rest on page 1
    // when released and has nothing to settle.
    QTest::newRow("pager released on a page") << true << 299 << -1 << restingStepMs << rests;
    // Without paging, a drag that ends still has no speed left to decelerate with, unlike the
    // flicked row below.
    QTest::newRow("list released at rest") << false << 290 << 100 << restingStepMs << rests;
    QTest::newRow("list flicked") << false << 290 << 100 << flickStepMs << settles;
    QTest::newRow("tap") << false << 200 << 200 << restingStepMs << QStringList();
    // A 4-point move counts as no drag at all and brings no delegate calls.
    QTest::newRow("move within the slop") << false << 200 << 196 << restingStepMs << QStringList();
}

void TestUiScrollView::dragEventsComeInOrder() {
    QFETCH(bool, paging);
    QFETCH(int, fromY);
    QFETCH(int, toY);
    QFETCH(int, stepMs);
    QFETCH(QStringList, expected);

    // A 300x300 view at (10, 10), so five vertical pages make 1500 points of content.
    Stage stage({10, 10, 300, 300});
    QVERIFY(QTest::qWaitForWindowExposed(&stage.window));
    stage.addPages(5, Qt::Vertical);
    stage.view->setPagingEnabled(paging);

    Finger(stage.view).drag({150, fromY}, {150, toY}, 10, stepMs);

    QCOMPARE(stage.recorder.events, expected);
}

void TestUiScrollView::dragStopsAtTheEdges_data() {
    QTest::addColumn<qreal>("topInset");
    QTest::addColumn<qreal>("startY");
    QTest::addColumn<int>("dragBy");
    QTest::addColumn<qreal>("expectedY");

    // Content 1000 high in a 568-point view: the offsets run from -inset to 432.
    QTest::newRow("pulled down at the top") << 0.0 << 0.0 << 200 << 0.0;
    // The drag starts at −44, already the smallest offset the inset allows, so a pull down moves
    // nothing.
    QTest::newRow("pulled down past the inset") << 44.0 << -44.0 << 200 << -44.0;
    // 30 − 200 would reach −170, but the offset stops at −44, the top of the inset.
    QTest::newRow("pulled down into the inset") << 44.0 << 30.0 << 200 << -44.0;
    // 400 + 200 would reach 600, but the offset stops at 432, which is 1000 − 568.
    QTest::newRow("pushed up past the end") << 0.0 << 400.0 << -200 << 432.0;
    // Inside the range the drag moves the offset by its full 200 points, from 100 to 300.
    QTest::newRow("pushed up inside") << 0.0 << 100.0 << -200 << 300.0;
}

void TestUiScrollView::dragStopsAtTheEdges() {
    QFETCH(qreal, topInset);
    QFETCH(qreal, startY);
    QFETCH(int, dragBy);
    QFETCH(qreal, expectedY);

    Stage stage;
    QVERIFY(QTest::qWaitForWindowExposed(&stage.window));
    stage.view->setContentSize({320, 1000});
    stage.view->setContentInset({0, topInset, 0, 0});
    stage.view->setContentOffset({0, startY});
    // Cleared after setup, so offsets reported while setting up stay out of the range check below.
    stage.recorder.scrolledTo.clear();

    Finger(stage.view).drag({160, 300}, {160, 300 + dragBy}, 10, restingStepMs);

    QCOMPARE(stage.view->contentOffset(), QPointF(0, expectedY));
    for (const QPointF &offset : std::as_const(stage.recorder.scrolledTo))
        QVERIFY(offset.y() >= -topInset && offset.y() <= 432);
}

void TestUiScrollView::flickDeceleratesAndComesToRest() {
    // Real animations, so the deceleration is still running when the drag returns; init makes them
    // instant again for the next test.
    Animation::setInstant(false);
    Stage stage;
    QVERIFY(QTest::qWaitForWindowExposed(&stage.window));
    stage.view->setContentSize({320, 20000});

    // 20000 points of content, so the flick cannot reach the end, and fast steps leave speed at
    // the release.
    Finger(stage.view).drag({160, 400}, {160, 200}, 10, 5);

    QVERIFY(stage.view->isDecelerating());
    const qreal released = stage.view->contentOffset().y();
    // At release the offset is exactly the 200 points dragged; any movement after that comes from
    // the deceleration.
    QCOMPARE(released, 200.0);
    QTRY_VERIFY(!stage.view->isDecelerating());
    QVERIFY(stage.view->contentOffset().y() > released);
    // mid(2) skips willBeginDragging and the single folded didScroll of the drag itself.
    QCOMPARE(stage.recorder.events.mid(2),
             QStringList({"didEndDragging:decelerate", "willBeginDecelerating", "didScroll",
                          "didEndDecelerating"}));
    // Each step of the deceleration goes further the same way.
    for (qsizetype index = 1; index < stage.recorder.scrolledTo.size(); ++index)
        QVERIFY(stage.recorder.scrolledTo.at(index).y() >=
                stage.recorder.scrolledTo.at(index - 1).y());
}

void TestUiScrollView::touchStopsADeceleration() {
    Animation::setInstant(false);
    Stage stage;
    QVERIFY(QTest::qWaitForWindowExposed(&stage.window));
    stage.view->setContentSize({320, 20000});
    Finger finger(stage.view);
    finger.drag({160, 400}, {160, 200}, 10, 5);
    QVERIFY(stage.view->isDecelerating());

    // A press while the view is decelerating stops the deceleration at once.
    finger.press({160, 300});

    QVERIFY(!stage.view->isDecelerating());
    QCOMPARE(stage.recorder.events.last(), QStringLiteral("didEndDecelerating"));
    const QPointF stopped = stage.view->contentOffset();
    // Released after resting, so the press and release add no motion of their own.
    finger.release(restingStepMs);
    QCOMPARE(stage.view->contentOffset(), stopped);
}

void TestUiScrollView::decelerationRateSetsHowFarAFlickGoes_data() {
    QTest::addColumn<double>("rate");

    QTest::newRow("normal") << ScrollView::decelerationRateNormal;
    QTest::newRow("fast") << ScrollView::decelerationRateFast;
}

void TestUiScrollView::decelerationRateSetsHowFarAFlickGoes() {
    QFETCH(double, rate);

    Stage stage;
    QVERIFY(QTest::qWaitForWindowExposed(&stage.window));
    stage.view->setContentSize({320, 20000});
    stage.view->setDecelerationRate(rate);

    // 200 points in 55 ms from the press to the release.
    Finger(stage.view).drag({160, 400}, {160, 200}, 10, 5);

    // 200 points over 55 ms gives the release speed. The expected landing is the 200 points
    // dragged plus the geometric series speed × (rate + rate² + …), which sums to speed × rate /
    // (1 − rate). A rate nearer 1 therefore carries the flick further.
    const qreal speed = 200.0 / 55;
    QVERIFY(qAbs(stage.view->contentOffset().y() - (200 + speed * rate / (1 - rate))) < 0.01);
}

void TestUiScrollView::hidingEndsAnOpenDrag() {
    Stage stage;
    QVERIFY(QTest::qWaitForWindowExposed(&stage.window));
    stage.addPages(3, Qt::Horizontal);
    stage.view->setPagingEnabled(true);
    Finger finger(stage.view);
    // A 200-point leftward move, past half of a 320-wide page.
    finger.press({300, 300});
    finger.moveTo({100, 300}, restingStepMs);
    QVERIFY(stage.view->isDragging());

    // Hiding the view in the middle of a drag makes it end the drag itself, before the finger
    // lifts.
    stage.view->hide();

    QVERIFY(!stage.view->isDragging());
    QVERIFY(!stage.view->isTracking());
    // Having passed half a page, the drag ends snapped to page 1, and the third event the delegate
    // hears is didEndDragging with the decelerate flag.
    QCOMPARE(stage.view->contentOffset(), QPointF(320, 0));
    QCOMPARE(stage.recorder.events.mid(2, 1), QStringList({"didEndDragging:decelerate"}));
    // The finger lifts afterwards over a hidden view that is no longer dragging.
    finger.release();
}

void TestUiScrollView::sidewaysDragInsideAVerticalViewMovesTheEnclosingPager() {
    Stage stage;
    QVERIFY(QTest::qWaitForWindowExposed(&stage.window));
    stage.view->setPagingEnabled(true);
    // Two pages wide and exactly as tall as the view, so the outer view can only move sideways.
    stage.view->setContentSize({640, 568});
    // A vertical list filling page 0 of the outer pager.
    auto *list = new ScrollView;
    list->setGeometry(0, 0, 320, 568);
    list->setContentSize({320, 2000});
    Recorder listRecorder;
    list->setDelegate(&listRecorder);
    stage.view->addSubview(list);

    // Mostly sideways, 200 points left against 20 up, so the outer pager takes the drag and the
    // inner list hears nothing.
    Finger(list).drag({300, 300}, {100, 280}, 10, restingStepMs);

    QCOMPARE(stage.view->contentOffset(), QPointF(320, 0));
    QCOMPARE(list->contentOffset(), QPointF(0, 0));
    QVERIFY(listRecorder.events.isEmpty());
    QCOMPARE(stage.recorder.events.first(), QStringLiteral("willBeginDragging"));

    stage.recorder.events.clear();
    stage.view->setContentOffset({0, 0});
    // Now mostly vertical, 300 up against 10 sideways. The list keeps this drag: its offset moves
    // 300 down, and the pager neither moves nor begins dragging.
    Finger(list).drag({150, 400}, {160, 100}, 10, restingStepMs);

    QCOMPARE(list->contentOffset(), QPointF(0, 300));
    QCOMPARE(stage.view->contentOffset(), QPointF(0, 0));
    QVERIFY(!stage.recorder.events.contains(QStringLiteral("willBeginDragging")));
}

void TestUiScrollView::wheelScrolls_data() {
    QTest::addColumn<bool>("paging");
    QTest::addColumn<QSizeF>("contentSize");
    QTest::addColumn<QPointF>("start");
    QTest::addColumn<QList<QPoint>>("turns");
    QTest::addColumn<QPointF>("expected");
    QTest::addColumn<bool>("taken");

    // One notch in the scroll view's terms is the platform's wheel-lines setting times 20 points.
    const qreal notch = QApplication::wheelScrollLines() * 20.0;
    // Angle deltas use 120 per notch, and a negative y moves the content down, as the first row
    // shows.
    const QPoint down(0, -120);
    const QPoint up(0, 120);
    QTest::newRow("a notch down") << false << QSizeF(320, 2000) << QPointF(0, 0)
                                  << QList<QPoint>{down} << QPointF(0, notch) << true;
    QTest::newRow("two notches up") << false << QSizeF(320, 2000) << QPointF(0, 500)
                                    << QList<QPoint>{up, up} << QPointF(0, 500 - 2 * notch) << true;
    QTest::newRow("up at the top stays") << false << QSizeF(320, 2000) << QPointF(0, 0)
                                         << QList<QPoint>{up} << QPointF(0, 0) << true;
    // 1420 plus a notch is clamped to 1432, which is 2000 − 568.
    QTest::newRow("down near the end stops at it")
        << false << QSizeF(320, 2000) << QPointF(0, 1420) << QList<QPoint>{down} << QPointF(0, 1432)
        << true;
    // The content is only wider than the view, so a vertical wheel turn moves it sideways.
    QTest::newRow("plain wheel turns a sideways list")
        << false << QSizeF(2000, 568) << QPointF(0, 0) << QList<QPoint>{down} << QPointF(notch, 0)
        << true;
    // With paging, each notch turns one whole page: two notches go from 0 to 640.
    QTest::newRow("pager turns a page per notch")
        << true << QSizeF(1280, 568) << QPointF(0, 0) << QList<QPoint>{down, down}
        << QPointF(640, 0) << true;
    QTest::newRow("pager turns back") << true << QSizeF(1280, 568) << QPointF(640, 0)
                                      << QList<QPoint>{up} << QPointF(320, 0) << true;
    // A delta of 60 is half a 120 notch and turns no page.
    QTest::newRow("half a notch turns no page")
        << true << QSizeF(1280, 568) << QPointF(0, 0) << QList<QPoint>{QPoint(0, -60)}
        << QPointF(0, 0) << true;
    // Content exactly the view's size leaves nothing to scroll, so the wheel event is refused and
    // can pass to a parent.
    QTest::newRow("content that fits passes the wheel on")
        << false << QSizeF(320, 568) << QPointF(0, 0) << QList<QPoint>{down} << QPointF(0, 0)
        << false;
}

void TestUiScrollView::wheelScrolls() {
    QFETCH(bool, paging);
    QFETCH(QSizeF, contentSize);
    QFETCH(QPointF, start);
    QFETCH(QList<QPoint>, turns);
    QFETCH(QPointF, expected);
    QFETCH(bool, taken);

    Stage stage;
    QVERIFY(QTest::qWaitForWindowExposed(&stage.window));
    stage.view->setPagingEnabled(paging);
    stage.view->setContentSize(contentSize);
    stage.view->setContentOffset(start);

    bool accepted = true;
    // wheel is called before the &&, so every turn is sent even after one was refused, and
    // accepted stays true only if all were taken.
    for (const QPoint &turn : std::as_const(turns))
        accepted = Finger(stage.view).wheel({160, 300}, turn) && accepted;

    QCOMPARE(stage.view->contentOffset(), expected);
    QCOMPARE(accepted, taken);
}

void TestUiScrollView::animatedOffsetArrivesAndTells() {
    // Real animations, so the offset can be seen both before and after the animated run.
    Animation::setInstant(false);
    Stage stage;
    QVERIFY(QTest::qWaitForWindowExposed(&stage.window));
    stage.view->setContentSize({320, 2000});

    stage.view->setContentOffset({0, 600}, true);

    // An animated set leaves the offset where it was until frames run.
    QCOMPARE(stage.view->contentOffset(), QPointF(0, 0));
    QTRY_COMPARE(stage.recorder.events, QStringList({"didScroll", "didEndScrollingAnimation"}));
    QCOMPARE(stage.view->contentOffset(), QPointF(0, 600));
    // More than one reported offset shows the run passed through points in between rather than
    // jumping.
    QVERIFY(stage.recorder.scrolledTo.size() > 1);

    // A jump by code in the middle of a run stops it there without its end call.
    stage.recorder.events.clear();
    stage.view->setContentOffset({0, 0}, true);
    stage.view->setContentOffset({0, 100});
    QCOMPARE(stage.view->contentOffset(), QPointF(0, 100));
    QCoreApplication::processEvents();
    // Processing events lets any leftover frame run, yet only the jump's didScroll is there; the
    // cut-off run sends no didEndScrollingAnimation.
    QCOMPARE(stage.recorder.events, QStringList({"didScroll"}));

    // With animations instant, the run lands and tells at once.
    Animation::setInstant(true);
    stage.recorder.events.clear();
    stage.view->setContentOffset({0, 300}, true);
    QCOMPARE(stage.view->contentOffset(), QPointF(0, 300));
    // The same calls as the animated run, now made before setContentOffset returns.
    QCOMPARE(stage.recorder.events, QStringList({"didScroll", "didEndScrollingAnimation"}));
}

void TestUiScrollView::scrollRectToVisibleMovesTheLeastNeeded_data() {
    QTest::addColumn<QRectF>("rect");
    QTest::addColumn<QPointF>("expected");

    // The view shows 320x568 from (0, 500) of 1000x3000 content.
    QTest::newRow("already visible") << QRectF(10, 600, 50, 50) << QPointF(0, 500);
    // The rect's bottom at 1300 is brought to the view's bottom: 1300 − 568 = 732.
    QTest::newRow("below") << QRectF(10, 1200, 50, 100) << QPointF(0, 732);
    // The rect's top at 100 becomes the view's top.
    QTest::newRow("above") << QRectF(10, 100, 50, 100) << QPointF(0, 100);
    // The right edge at 600 minus the 320-point width gives 280; y stays, since 600 to 650 is
    // already shown.
    QTest::newRow("to the right") << QRectF(500, 600, 100, 50) << QPointF(280, 500);
    // The rect is taller than 568, so it is placed with its top at 900 rather than its bottom in
    // view.
    QTest::newRow("taller than the view shows its top")
        << QRectF(0, 900, 50, 1000) << QPointF(0, 900);
    // Bringing the bottom at 3040 into view would need 2472, but the offset stops at 2432, which
    // is 3000 − 568.
    QTest::newRow("past the end stops at it") << QRectF(0, 2990, 50, 50) << QPointF(0, 2432);
}

void TestUiScrollView::scrollRectToVisibleMovesTheLeastNeeded() {
    QFETCH(QRectF, rect);
    QFETCH(QPointF, expected);

    Stage stage;
    QVERIFY(QTest::qWaitForWindowExposed(&stage.window));
    stage.view->setContentSize({1000, 3000});
    stage.view->setContentOffset({0, 500});

    stage.view->scrollRectToVisible(rect, false);

    QCOMPARE(stage.view->contentOffset(), expected);
}

void TestUiScrollView::resizeKeepsTheContentReachable_data() {
    QTest::addColumn<QSizeF>("contentSize");
    QTest::addColumn<qreal>("topInset");
    QTest::addColumn<QSize>("from");
    QTest::addColumn<QPointF>("start");
    QTest::addColumn<QSize>("to");
    QTest::addColumn<QPointF>("expected");
    QTest::addColumn<QPoint>("dragBy");
    QTest::addColumn<QPointF>("dragged");

    // Each starts at its end (or where code put it) and then drags back towards its start.
    QTest::newRow("grown past content that now fits")
        << QSizeF(320, 500) << 0.0 << QSize(320, 300) << QPointF(0, 200) << QSize(320, 568)
        << QPointF(0, 0) << QPoint(0, 150) << QPointF(0, 0);
    // 1000 − 568 = 432 becomes the largest offset, so 700 is pulled back to it, and a 150-point
    // drag back then lands at 282.
    QTest::newRow("grown, the content still longer")
        << QSizeF(320, 1000) << 0.0 << QSize(320, 300) << QPointF(0, 700) << QSize(320, 568)
        << QPointF(0, 432) << QPoint(0, 150) << QPointF(0, 282);
    // Content 400 high fits in 568, so the offset sits at −44, the top of the inset, and a drag
    // down cannot move it.
    QTest::newRow("grown with a top inset")
        << QSizeF(320, 400) << 44.0 << QSize(320, 300) << QPointF(0, 100) << QSize(320, 568)
        << QPointF(0, -44) << QPoint(0, 150) << QPointF(0, -44);
    // 600 − 320 = 280 becomes the largest offset, and dragging 150 points to the right brings it
    // to 130.
    QTest::newRow("a sideways strip grown wider")
        << QSizeF(600, 100) << 0.0 << QSize(200, 100) << QPointF(400, 0) << QSize(320, 100)
        << QPointF(280, 0) << QPoint(150, 0) << QPointF(130, 0);
    // An offset that code put past the end is left alone by the resize; a null QPoint means no
    // drag follows.
    QTest::newRow("an offset code set past the end stays")
        << QSizeF(320, 500) << 0.0 << QSize(320, 300) << QPointF(0, 400) << QSize(320, 568)
        << QPointF(0, 400) << QPoint() << QPointF(0, 400);
    // Shrinking only raises the largest offset to 1000 − 200 = 800, so 700 stays in range and a
    // 150-point drag moves it to 550.
    QTest::newRow("shrunk keeps its offset")
        << QSizeF(320, 1000) << 0.0 << QSize(320, 300) << QPointF(0, 700) << QSize(320, 200)
        << QPointF(0, 700) << QPoint(0, 150) << QPointF(0, 550);
}

void TestUiScrollView::resizeKeepsTheContentReachable() {
    QFETCH(QSizeF, contentSize);
    QFETCH(qreal, topInset);
    QFETCH(QSize, from);
    QFETCH(QPointF, start);
    QFETCH(QSize, to);
    QFETCH(QPointF, expected);
    QFETCH(QPoint, dragBy);
    QFETCH(QPointF, dragged);

    // The view starts at the window's corner with size `from`.
    Stage stage(QRect(QPoint(0, 0), from));
    QVERIFY(QTest::qWaitForWindowExposed(&stage.window));
    stage.view->setContentSize(contentSize);
    stage.view->setContentInset({0, topInset, 0, 0});
    stage.view->setContentOffset(start);
    // Cleared so the check below sees only a move that the resize made.
    stage.recorder.scrolledTo.clear();

    stage.view->resize(to);

    QCOMPARE(stage.view->contentOffset(), expected);
    // The delegate hears of a move the resize made.
    QCOMPARE(stage.recorder.scrolledTo.value(0, start), expected);
    if (dragBy.isNull())
        return;
    const QPoint middle(to.width() / 2, to.height() / 2);
    // The finger travels dragBy across the middle of the resized view, so the offset moves back by
    // that much unless it is clamped.
    Finger(stage.view).drag(middle - dragBy / 2, middle + dragBy / 2, 10, restingStepMs);
    QCOMPARE(stage.view->contentOffset(), dragged);
}

void TestUiScrollView::subviewsSitInContentCoordinates() {
    Stage stage;
    QVERIFY(QTest::qWaitForWindowExposed(&stage.window));
    stage.view->setContentSize({320, 2000});
    stage.view->setContentInset({160, 0, 160, 0});
    auto *marker = new QWidget;
    marker->setGeometry(40, 700, 20, 20);
    stage.view->addSubview(marker);
    // addSubview keeps the given geometry, since subviews are placed in content coordinates.
    QCOMPARE(marker->geometry(), QRect(40, 700, 20, 20));

    // An x of −160 shows the whole left inset.
    stage.view->setContentOffset({-160, 650});

    // On screen the marker sits at 40 + 160 = 200 across and 700 − 650 = 50 down.
    QCOMPARE(marker->mapTo(stage.view, QPoint(0, 0)), QPoint(200, 50));
    QVERIFY(marker->isVisible());
    // Hit testing agrees: a point 5 in from the marker's corner finds the marker.
    QCOMPARE(stage.window.childAt(stage.view->mapTo(&stage.window, QPoint(205, 55))), marker);
}

void TestUiScrollView::disabledScrollingLeavesTheContentAlone() {
    Stage stage;
    QVERIFY(QTest::qWaitForWindowExposed(&stage.window));
    stage.view->setContentSize({320, 2000});
    stage.view->setScrollEnabled(false);

    // With scrolling off, neither a drag nor a wheel turn changes anything.
    Finger(stage.view).drag({160, 400}, {160, 100}, 10, restingStepMs);
    const bool taken = Finger(stage.view).wheel({160, 300}, {0, -120});

    QCOMPARE(stage.view->contentOffset(), QPointF(0, 0));
    // The refused wheel is left for others, as it is with content that fits.
    QVERIFY(!taken);
    // No delegate calls at all, not even willBeginDragging.
    QVERIFY(stage.recorder.events.isEmpty());
}

void TestUiScrollView::backgroundColorFillsTheView() {
    Stage stage;
    QVERIFY(QTest::qWaitForWindowExposed(&stage.window));
    stage.view->setBackgroundColor(Qt::white);

    // grab renders the view, including its background fill, into an image.
    const QImage seen = stage.view->grab().toImage();

    QCOMPARE(stage.view->backgroundColor(), QColor(Qt::white));
    // Pixels near one corner and at (300, 500), near the far corner, show that the fill covers the
    // whole 320x568 view.
    QCOMPARE(seen.pixelColor(10, 10), QColor(Qt::white));
    QCOMPARE(seen.pixelColor(300, 500), QColor(Qt::white));
}

QTEST_MAIN(TestUiScrollView)
#include "tst_uiscrollview.moc"
