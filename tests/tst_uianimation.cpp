/*
 * Exercises the platform Animation helpers against a real child widget. animate() takes a
 * duration, a list of property changes built by geometry(), position(), alpha() or scaleFrom(),
 * and an optional completion, and returns a handle to the run that tests false once nothing is
 * left running. Tests move runs forward in three ways: by pausing the handle and setting its time,
 * by Animation::finish(), or by waiting on the event loop. init() builds a fresh, shown parent
 * with a 100 by 100 child and turns instant mode off; cleanup() turns it off again because one
 * data row switches it on.
 */
#include "Platform/UI/Animation.h"
#include "TestHome.h"

#include <QGraphicsBlurEffect>
#include <QtTest>

#include <memory>

using platform::Animation;

class AnimationTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void changesLandAtOnce_data();
    void changesLandAtOnce();
    void runMovesThenCompletes();
    void frameKeepsItsSizeOnTheWay_data();
    void frameKeepsItsSizeOnTheWay();
    void scaleGrowsFromTheCentre();
    void finishLandsARunNow();
    void newChangeTakesOverAProperty();
    void destroyedTargetStillCompletes();
    void alpha();

private:
    // Created before the widgets and released after them in cleanup().
    std::unique_ptr<TestHome> m_home;
    std::unique_ptr<QWidget> m_parent;
    // Child of m_parent, so resetting m_parent deletes it; every test gets a new one.
    QWidget *m_widget = nullptr;
};

void AnimationTest::init() {
    m_home = std::make_unique<TestHome>();
    m_parent = std::make_unique<QWidget>();
    m_parent->resize(400, 400);
    m_widget = new QWidget(m_parent.get());
    m_widget->setGeometry(0, 0, 100, 100);
    m_parent->show();
    // Runs are timed unless a test switches instant mode on itself.
    Animation::setInstant(false);
}

void AnimationTest::cleanup() {
    Animation::setInstant(false);
    m_parent.reset();
    m_home.reset();
}

// Two ways to skip the timer: instant mode with a half-second duration, or a zero duration with
// instant mode off; both rows must give the same result.
void AnimationTest::changesLandAtOnce_data() {
    QTest::addColumn<bool>("instant");
    QTest::addColumn<double>("seconds");
    QTest::newRow("instant switch") << true << 0.5;
    QTest::newRow("no duration") << false << 0.0;
}

// Tests switch animations to instant: the values and the completion are there when
// animate() returns.
void AnimationTest::changesLandAtOnce() {
    QFETCH(bool, instant);
    QFETCH(double, seconds);
    Animation::setInstant(instant);
    int completions = 0;
    const auto run = Animation::animate(
        seconds,
        {Animation::geometry(m_widget, QRect(10, 20, 30, 40)), Animation::alpha(m_widget, 0.25)},
        [&] { ++completions; });
    // No handle comes back when the run already finished inside the call.
    QVERIFY(!run);
    QCOMPARE(completions, 1);
    QCOMPARE(m_widget->geometry(), QRect(10, 20, 30, 40));
    QCOMPARE(Animation::alpha(m_widget), 0.25);
}

void AnimationTest::runMovesThenCompletes() {
    int completions = 0;
    const auto run = Animation::animate(0.2, {Animation::position(m_widget, QPoint(200, 0))},
                                        [&] { ++completions; });
    QVERIFY(run);
    QCOMPARE(completions, 0);
    // Right after animate() the widget has not reached x 200, so the change is timed rather than
    // applied at once.
    QVERIFY(m_widget->x() < 200);
    QTRY_COMPARE(completions, 1);
    QCOMPARE(m_widget->pos(), QPoint(200, 0));
    // The handle may outlive the completion by a turn, so this polls instead of checking once.
    QTRY_VERIFY(!run);
}

void AnimationTest::frameKeepsItsSizeOnTheWay_data() {
    QTest::addColumn<QRect>("from");
    QTest::addColumn<QRect>("to");
    QTest::newRow("up out of sight") << QRect(0, 0, 320, 30) << QRect(0, -30, 320, 30);
    QTest::newRow("back down") << QRect(0, -30, 320, 30) << QRect(0, 0, 320, 30);
    QTest::newRow("sideways from odd places") << QRect(7, 13, 101, 33) << QRect(-94, 13, 101, 33);
    QTest::newRow("growing") << QRect(0, 0, 100, 20) << QRect(0, 0, 300, 60);
}

// Every frame on the way, the run held at each moment in turn.
void AnimationTest::frameKeepsItsSizeOnTheWay() {
    QFETCH(QRect, from);
    QFETCH(QRect, to);
    m_widget->setGeometry(from);
    const int milliseconds = 300;
    const auto run = Animation::animate(milliseconds / 1000.0, {Animation::geometry(m_widget, to)});
    QVERIFY(run);
    // Pausing stops the clock, so only setCurrentTime() moves the frames below.
    run->pause();
    // Halfway in time is halfway in place and in size.
    run->setCurrentTime(milliseconds / 2);
    // Rounded midpoint: in the "growing" row the width is (100+300)/2 = 200 and the height
    // (20+60)/2 = 40; in "up out of sight" y is (0-30)/2 = -15.
    const auto half = [](int start, int end) { return qRound((start + end) / 2.0); };
    QCOMPARE(m_widget->geometry(),
             QRect(half(from.x(), to.x()), half(from.y(), to.y()), half(from.width(), to.width()),
                   half(from.height(), to.height())));
    // Steps of 5 ms from 0 through 300; the size is checked only in rows whose start and end sizes
    // match, where a plain move must never change the size on any frame.
    for (int time = 0; time <= milliseconds; time += 5) {
        run->setCurrentTime(time);
        if (from.size() == to.size())
            QCOMPARE(m_widget->size(), to.size());
    }
    // The loop's last step is 300, the full duration, so the frame is exactly the target.
    QCOMPARE(m_widget->geometry(), to);
    // Ends the paused run so it does not outlive the test.
    Animation::finish(run);
}

void AnimationTest::scaleGrowsFromTheCentre() {
    m_widget->setGeometry(40, 60, 64, 64);
    // scaleFrom() takes only a start factor; the run ends at the frame the widget had before the
    // call.
    const auto run = Animation::animate(0.3, {Animation::scaleFrom(m_widget, 0.1)});
    QVERIFY(run);
    run->pause();
    // It starts a tenth of its size about its centre, and grows back to its frame.
    run->setCurrentTime(0);
    QCOMPARE(m_widget->geometry().center(), QRect(40, 60, 64, 64).center());
    // A tenth of 64 is 6.4, so each side is at most 7 at time 0.
    QVERIFY(m_widget->width() <= 7 && m_widget->height() <= 7);
    run->setCurrentTime(150);
    QVERIFY(m_widget->width() > 7 && m_widget->width() < 64);
    // QRect(40, 60, 64, 64).center() uses integer halves, (40+103)/2 = 71; one pixel of rounding
    // is allowed halfway through.
    QVERIFY(qAbs(m_widget->geometry().center().x() - 71) <= 1);
    Animation::finish(run);
    QCOMPARE(m_widget->geometry(), QRect(40, 60, 64, 64));
}

void AnimationTest::finishLandsARunNow() {
    int completions = 0;
    // Sixty seconds long, so only finish() can have landed the values checked below.
    const auto run = Animation::animate(
        60, {Animation::position(m_widget, QPoint(200, 0)), Animation::alpha(m_widget, 0)},
        [&] { ++completions; });
    Animation::finish(run);
    QCOMPARE(completions, 1);
    QCOMPARE(m_widget->pos(), QPoint(200, 0));
    QCOMPARE(Animation::alpha(m_widget), 0.0);
    // Once is all.
    Animation::finish(run);
    // Gives a queued second completion the chance to show up before the count is checked.
    QCoreApplication::processEvents();
    QCOMPARE(completions, 1);
}

// A property that animates again follows the new change only; the older run completes when
// it has nothing left to move.
void AnimationTest::newChangeTakesOverAProperty() {
    QStringList completed;
    // The first run moves position and alpha; the second takes alpha over, which leaves the first
    // only the position.
    const auto first = Animation::animate(
        60, {Animation::position(m_widget, QPoint(300, 0)), Animation::alpha(m_widget, 0)},
        [&] { completed.append(QStringLiteral("first")); });
    const auto second = Animation::animate(60, {Animation::alpha(m_widget, 1)},
                                           [&] { completed.append(QStringLiteral("second")); });
    QVERIFY(completed.isEmpty());
    // A zero-length change of position takes the first run's last property, so the first
    // completes, before the third's own completion.
    Animation::animate(0, {Animation::position(m_widget, QPoint(5, 5))},
                       [&] { completed.append(QStringLiteral("third")); });
    QCOMPARE(completed, QStringList({"first", "third"}));
    QCOMPARE(m_widget->pos(), QPoint(5, 5));

    // Finishing the second run lands alpha at 1 and calls its completion last.
    Animation::finish(second);
    QCOMPARE(completed, QStringList({"first", "third", "second"}));
    QCOMPARE(Animation::alpha(m_widget), 1.0);
    // Nothing of the first run moves the widget any more.
    QTest::qWait(50);
    QCOMPARE(m_widget->pos(), QPoint(5, 5));
    QTRY_VERIFY(!first);
}

void AnimationTest::destroyedTargetStillCompletes() {
    int completions = 0;
    auto *gone = new QWidget(m_parent.get());
    Animation::animate(0.2, {Animation::position(gone, QPoint(100, 100))}, [&] { ++completions; });
    // Deleting the target mid-run must still let the completion run once.
    delete gone;
    QTRY_COMPARE(completions, 1);

    // A new widget is not taken for the one that went.
    auto *next = new QWidget(m_parent.get());
    int nextCompletions = 0;
    // The new widget may get the freed address; its 60-second run must stay pending until
    // finish().
    const auto nextRun = Animation::animate(60, {Animation::position(next, QPoint(50, 50))},
                                            [&] { ++nextCompletions; });
    QCOMPARE(nextCompletions, 0);
    Animation::finish(nextRun);
    QCOMPARE(nextCompletions, 1);
    QCOMPARE(next->pos(), QPoint(50, 50));
}

void AnimationTest::alpha() {
    QCOMPARE(Animation::alpha(m_widget), 1.0);
    // An opaque widget carries no effect: neither reading alpha nor setting it to 1.0 adds one.
    QVERIFY(!m_widget->graphicsEffect());
    Animation::setAlpha(m_widget, 1.0);
    QVERIFY(!m_widget->graphicsEffect());
    Animation::setAlpha(m_widget, 0.5);
    QCOMPARE(Animation::alpha(m_widget), 0.5);

    // Setting it stops a running change of it.
    Animation::animate(60, {Animation::alpha(m_widget, 0)});
    Animation::setAlpha(m_widget, 0.75);
    // Long enough for the cancelled fade to draw frames if it still ran; alpha must stay at 0.75.
    QTest::qWait(50);
    QCOMPARE(Animation::alpha(m_widget), 0.75);

    // Opaque again, the widget draws without an effect, so the effects inside it draw too;
    // not while a change of its alpha still runs.
    auto *inner = new QWidget(m_widget);
    // The inner widget keeps its own effect whatever its parent's alpha.
    Animation::setAlpha(inner, 0.5);
    Animation::setAlpha(m_widget, 1.0);
    QVERIFY(!m_widget->graphicsEffect());
    QCOMPARE(Animation::alpha(m_widget), 1.0);
    QVERIFY(inner->graphicsEffect());
    Animation::setInstant(true);
    Animation::setAlpha(m_widget, 0);
    // In instant mode the fade from 0 to 1 lands inside animate(), so the effect is gone at once.
    Animation::animate(0.3, {Animation::alpha(m_widget, 1)});
    QVERIFY(!m_widget->graphicsEffect());
    Animation::setInstant(false);
    Animation::setAlpha(m_widget, 0);
    const auto fadeIn = Animation::animate(60, {Animation::alpha(m_widget, 1)});
    QTest::qWait(50);
    // While a timed fade-in runs the widget keeps an effect although its target is opaque; the
    // effect goes once the run finishes, which may take a turn.
    QVERIFY(m_widget->graphicsEffect());
    Animation::finish(fadeIn);
    QTRY_VERIFY(!m_widget->graphicsEffect());
    Animation::setAlpha(m_widget, 1.0);
    const auto fadeOut = Animation::animate(60, {Animation::alpha(m_widget, 0)});
    QTest::qWait(50);
    // A fade-out keeps its effect throughout and ends at alpha 0.
    QVERIFY(m_widget->graphicsEffect());
    Animation::finish(fadeOut);
    QCOMPARE(Animation::alpha(m_widget), 0.0);

    // Another effect stays; the widget's alpha does not change.
    auto *other = new QWidget(m_parent.get());
    other->setGraphicsEffect(new QGraphicsBlurEffect(other));
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(QStringLiteral("another graphics effect")));
    // A widget that already has another effect is left alone, with a warning, and its alpha reads
    // as 1.0.
    Animation::setAlpha(other, 0.5);
    QCOMPARE(Animation::alpha(other), 1.0);
    QVERIFY(qobject_cast<QGraphicsBlurEffect *>(other->graphicsEffect()));
}

QTEST_MAIN(AnimationTest)
#include "tst_uianimation.moc"
