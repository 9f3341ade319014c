/*
 * Tests TapGesture on a view inside a shown window: where taps count, double-tap timing, a single
 * tap waiting for a double to fail, drags, and taps on a button. Stage places the view at (50,
 * 50), 300 square, with a child over its top-left 200 square and a button inside it. Each test
 * attaches gestures to the view, spies on recognized and failed, drives them with Finger, and then
 * reads location().
 */
#include "Finger.h"
#include "Platform/UI/TapGesture.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

using platform::TapGesture;

namespace {

// A shown window with a view (and a child filling part of it, and a button in it) under
// taps, a single and a double tap gesture on the view.
class Stage {
public:
    // The view is a child of the window, and the child and button are children of the view, so all
    // are freed with the window.
    Stage() : view(new QWidget(&window)), child(new QWidget(view)), button(new QPushButton(view)) {
        window.resize(400, 400);
        view->setGeometry(50, 50, 300, 300);
        child->setGeometry(0, 0, 200, 200);
        button->setGeometry(220, 220, 60, 40);
        window.show();
    }

    bool exposed() { return QTest::qWaitForWindowExposed(&window); }

    QWidget window;
    QWidget *view;
    QWidget *child;
    QPushButton *button;
};

} // namespace

class TestTapGesture : public QObject {
    Q_OBJECT

private slots:
    void singleTapAnywhereOnTheView();
    void doubleTapNeedsTwoQuickTaps();
    void singleWaitsForTheDoubleToFail();
    void dragIsNoTap();
    void buttonsKeepTheirTaps();
};

void TestTapGesture::singleTapAnywhereOnTheView() {
    Stage stage;
    TapGesture tap(stage.view);
    QSignalSpy recognized(&tap, &TapGesture::recognized);
    QVERIFY(stage.exposed());
    // The child sits at the view's origin, so the same point is reported in view and child
    // coordinates.
    Finger(stage.child).tap(QPoint(30, 40));
    QCOMPARE(recognized.size(), 1);
    QCOMPARE(tap.location(), QPointF(30, 40));
    QCOMPARE(tap.location(stage.child), QPointF(30, 40));
    Finger(stage.view).tap(QPoint(250, 150));
    QCOMPARE(recognized.size(), 2);
    QCOMPARE(tap.location(), QPointF(250, 150));
    // Outside the view nothing happens.
    Finger(&stage.window).tap(QPoint(10, 10));
    QCOMPARE(recognized.size(), 2);
}

void TestTapGesture::doubleTapNeedsTwoQuickTaps() {
    Stage stage;
    TapGesture tap(stage.view, 2);
    QSignalSpy recognized(&tap, &TapGesture::recognized);
    QSignalSpy failed(&tap, &TapGesture::failed);
    QVERIFY(stage.exposed());
    Finger(stage.view).doubleTap(QPoint(100, 120));
    QCOMPARE(recognized.size(), 1);
    QCOMPARE(tap.location(), QPointF(100, 120));
    QVERIFY(failed.isEmpty());

    // Taps further apart than the double-tap time are two first taps.
    Finger(stage.view).tap(QPoint(100, 120));
    Finger(stage.view).tap(QPoint(100, 120));
    QCOMPARE(recognized.size(), 1);
    // The late second tap makes the first tap's double attempt fail; the second tap starts a new
    // attempt.
    QCOMPARE(failed.size(), 1);
    // The lone last tap fails once its time is up.
    QVERIFY(failed.wait(TapGesture::doubleTapIntervalMs * 10));
    QCOMPARE(recognized.size(), 1);
}

void TestTapGesture::singleWaitsForTheDoubleToFail() {
    Stage stage;
    TapGesture single(stage.view);
    TapGesture twice(stage.view, 2);
    // The single-tap gesture is held back while the double-tap gesture could still recognize.
    single.requireToFail(&twice);
    QSignalSpy singles(&single, &TapGesture::recognized);
    QSignalSpy doubles(&twice, &TapGesture::recognized);
    QVERIFY(stage.exposed());

    Finger(stage.view).doubleTap(QPoint(80, 90));
    QCOMPARE(doubles.size(), 1);
    // Once the double is recognized, the single stops waiting and never fires.
    QVERIFY(!single.isWaiting());
    QVERIFY(!singles.wait(TapGesture::doubleTapIntervalMs * 3));

    Finger(stage.view).tap(QPoint(120, 60));
    // A lone tap leaves the single waiting until the double fails on its timeout.
    QVERIFY(single.isWaiting());
    QVERIFY(singles.isEmpty());
    QVERIFY(singles.wait(TapGesture::doubleTapIntervalMs * 10));
    QCOMPARE(single.location(), QPointF(120, 60));
    QCOMPARE(doubles.size(), 1);
}

void TestTapGesture::dragIsNoTap() {
    Stage stage;
    TapGesture tap(stage.view);
    QSignalSpy recognized(&tap, &TapGesture::recognized);
    QSignalSpy failed(&tap, &TapGesture::failed);
    QVERIFY(stage.exposed());
    // A 40 by 10 point move between press and release fails the tap once.
    Finger(stage.view).drag(QPoint(50, 50), QPoint(90, 60));
    QVERIFY(recognized.isEmpty());
    QCOMPARE(failed.size(), 1);
    // A small wobble is still a tap.
    Finger finger(stage.view);
    finger.press(QPoint(50, 50));
    // A 3 by 2 point move still counts as a tap.
    finger.moveTo(QPoint(53, 52));
    finger.release();
    QCOMPARE(recognized.size(), 1);
}

void TestTapGesture::buttonsKeepTheirTaps() {
    Stage stage;
    TapGesture tap(stage.view);
    QSignalSpy recognized(&tap, &TapGesture::recognized);
    QSignalSpy clicked(stage.button, &QPushButton::clicked);
    QVERIFY(stage.exposed());
    // The button takes the tap as a click, and the view's gesture never sees it.
    Finger(stage.button).tap(QPoint(10, 10));
    QCOMPARE(clicked.size(), 1);
    QVERIFY(recognized.isEmpty());
}

QTEST_MAIN(TestTapGesture)
#include "tst_uitapgesture.moc"
