/*
 * Checks a zoomable scroll view through a fixed Stage: a 300 x 200 view in a shown window, holding
 * a 260 x 180 zooming view placed at (20, 10), with a Recorder as delegate that logs the zoom
 * callbacks. Each test drives the view by code, by Ctrl or plain wheel events, or by touch points
 * sent to the window. It then reads back the scale, the zooming view's frame, the content size and
 * offset, and the Recorder's entries. init makes animations finish at once before every test; the
 * animated tests turn that off and wait on real timing.
 */
#include "Platform/UI/Animation.h"
#include "Platform/UI/ScrollViewDelegate.h"
#include "Platform/UI/ZoomScrollView.h"

#include <QtTest>

#include <memory>

using platform::Animation;
using platform::ScrollView;
using platform::ScrollViewDelegate;
using platform::ZoomScrollView;

namespace {

// Writes what the view tells of its zooming, runs of didZoom as one entry.
class Recorder : public ScrollViewDelegate {
public:
    // Entries in the order the view reported them; a user's zoom gesture shows as
    // willBeginZooming, didZoom, didEndZooming.
    QStringList events;
    // Scale and view from the latest didEndZooming; they stay 0 and null until one arrives.
    double endScale = 0;
    QWidget *endView = nullptr;

    void scrollViewWillBeginZooming(ZoomScrollView *, QWidget *) override {
        events.append(QStringLiteral("willBeginZooming"));
    }
    void scrollViewDidZoom(ZoomScrollView *) override {
        if (events.isEmpty() || events.last() != QLatin1String("didZoom"))
            events.append(QStringLiteral("didZoom"));
    }
    void scrollViewDidEndZooming(ZoomScrollView *, QWidget *view, double scale) override {
        events.append(QStringLiteral("didEndZooming"));
        endScale = scale;
        endView = view;
    }
};

// A shown window with a 300 x 200 zoom view whose zooming view sits inside a margin, as a
// photo lies under a crop frame.
class Stage {
public:
    // window is declared before view, so it is built first and can parent the view in this
    // initializer.
    Stage() : view(new ZoomScrollView(&window)), photo(new QWidget) {
        window.resize(400, 400);
        view->setGeometry(0, 0, 300, 200);
        photo->setGeometry(20, 10, 260, 180);
        view->setZoomingView(photo);
        // The content is the photo's frame plus an equal margin on each side: 20 + 260 + 20 by 10
        // + 180 + 10.
        view->setContentSize(QSizeF(300, 200));
        view->setMaximumZoomScale(3);
        view->setDelegate(&recorder);
        window.show();
    }

    // The point of the zooming view, at scale 1, under a point of the view.
    QPointF photoPointUnder(QPointF viewPoint) const {
        // Undoes the scroll, the frame's origin and the scale: at the start, with offset 0 and
        // scale 1, the view point (60, 40) gives (60 - 20, 40 - 10) = (40, 30).
        return (view->contentOffset() + viewPoint - view->zoomingViewFrame().topLeft()) /
               view->zoomScale();
    }

    QWidget window;
    ZoomScrollView *view;
    QWidget *photo;
    Recorder recorder;
};

bool near(QPointF a, QPointF b) {
    // Strictly less than one unit apart on each axis, so anchor points need only agree to within a
    // pixel.
    return std::abs(a.x() - b.x()) < 1.0 && std::abs(a.y() - b.y()) < 1.0;
}

} // namespace

class TestZoomScrollView : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { m_touchScreen.reset(QTest::createTouchDevice()); }
    // Runs before each test, so a test that turns instant animation off cannot leave it off for
    // the next one.
    void init() { Animation::setInstant(true); }
    void zoomStaysWithinScales_data();
    void zoomStaysWithinScales();
    void frameIsSetAtTheShownZoom();
    void ctrlWheelZoomsAboutTheCursor();
    void plainWheelScrolls();
    void pinchZoomsAboutTheFingers();
    void oneFingerDrags();
    void animatedZoomEnds();
    void resizeKeepsZoomAndOffset();
    void zoomToRect_data();
    void zoomToRect();
    void animatedZoomToRect();

private:
    // QTest registers it and leaves it to its maker.
    std::unique_ptr<QPointingDevice> m_touchScreen;
};

void TestZoomScrollView::zoomStaysWithinScales_data() {
    QTest::addColumn<double>("minimum");
    QTest::addColumn<double>("maximum");
    QTest::addColumn<double>("asked");
    QTest::addColumn<double>("scale");

    QTest::newRow("inside") << 1.0 << 3.0 << 2.0 << 2.0;
    QTest::newRow("above the largest") << 1.0 << 3.0 << 5.0 << 3.0;
    QTest::newRow("below the smallest") << 1.0 << 3.0 << 0.5 << 1.0;
    // The minimum wins when the maximum lies below it.
    QTest::newRow("largest below the smallest") << 1.0 << 0.24 << 2.0 << 1.0;
    QTest::newRow("no number") << 1.0 << 3.0 << std::nan("") << 1.0;
}

void TestZoomScrollView::zoomStaysWithinScales() {
    QFETCH(double, minimum);
    QFETCH(double, maximum);
    QFETCH(double, asked);
    QFETCH(double, scale);

    Stage stage;
    stage.view->setMinimumZoomScale(minimum);
    stage.view->setMaximumZoomScale(maximum);
    // A non-zero offset shows that zooming by code leaves the offset where it was.
    stage.view->setContentOffset({5, 5});
    stage.view->setZoomScale(asked);
    QCOMPARE(stage.view->zoomScale(), scale);
    // The zooming view grows from its top left corner; the content reaches its far corner.
    const QRectF frame(20, 10, 260 * scale, 180 * scale);
    QCOMPARE(stage.view->zoomingViewFrame(), frame);
    QCOMPARE(QRectF(stage.photo->geometry()), frame);
    // At scale 1 the content size is not checked; at scale 2 the frame's far corner gives 20 + 520
    // by 10 + 360, that is 540 x 370.
    if (scale != 1.0)
        QCOMPARE(stage.view->contentSize(), QSizeF(frame.right(), frame.bottom()));
    QCOMPARE(stage.view->contentOffset(), QPointF(5, 5));
    // Code tells of the change, never of a user's zoom.
    QCOMPARE(stage.recorder.events, scale != 1.0 ? QStringList{"didZoom"} : QStringList());
}

void TestZoomScrollView::frameIsSetAtTheShownZoom() {
    Stage stage;
    stage.view->setZoomScale(2);
    // Set while zoomed to 2, the size is read at that scale: 600 x 400 is 300 x 200 at scale 1,
    // and the origin is kept as given.
    stage.view->setZoomingViewFrame(QRectF(30, 15, 600, 400));
    QCOMPARE(stage.view->zoomingViewFrame(), QRectF(30, 15, 600, 400));
    stage.view->setZoomScale(1);
    QCOMPARE(stage.view->zoomingViewFrame(), QRectF(30, 15, 300, 200));
    QCOMPARE(stage.photo->geometry(), QRect(30, 15, 300, 200));
}

void TestZoomScrollView::ctrlWheelZoomsAboutTheCursor() {
    Stage stage;
    const QPointF cursor(60, 40);
    const QPointF under = stage.photoPointUnder(cursor);
    for (int notch = 0; notch < 3; ++notch) {
        QWheelEvent wheel(cursor, stage.view->mapToGlobal(cursor), QPoint(), QPoint(0, 120),
                          Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(stage.view, &wheel);
        QVERIFY(wheel.isAccepted());
        // Each notch is a whole zoom on its own, so none is still running between events.
        QVERIFY(!stage.view->isZooming());
    }
    // Each notch multiplies the scale by 1.1, so three give 1.331; a tolerance is used because the
    // product is not exact in floating point.
    QVERIFY(std::abs(stage.view->zoomScale() - 1.331) < 1e-9);
    // The cursor is the anchor: the photo point (40, 30) that was under (60, 40) must still be
    // under it at 1.331.
    QVERIFY2(near(stage.photoPointUnder(cursor), under),
             qPrintable(QStringLiteral("%1,%2")
                            .arg(stage.photoPointUnder(cursor).x())
                            .arg(stage.photoPointUnder(cursor).y())));
    QCOMPARE(stage.recorder.events.mid(0, 3),
             (QStringList{"willBeginZooming", "didZoom", "didEndZooming"}));
    // Three notches give three full triples, because the Recorder merges only didZoom entries that
    // directly follow each other.
    QCOMPARE(stage.recorder.events.size(), 9);
    QCOMPARE(stage.recorder.endScale, stage.view->zoomScale());
    QCOMPARE(stage.recorder.endView, stage.photo);

    // Turning back down zooms out, no further than the smallest scale.
    for (int notch = 0; notch < 6; ++notch) {
        QWheelEvent wheel(cursor, stage.view->mapToGlobal(cursor), QPoint(), QPoint(0, -120),
                          Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(stage.view, &wheel);
    }
    QCOMPARE(stage.view->zoomScale(), 1.0);
}

void TestZoomScrollView::plainWheelScrolls() {
    Stage stage;
    stage.view->setContentSize(QSizeF(300, 600));
    // A downward notch with no modifier scrolls the taller content instead of zooming.
    QWheelEvent wheel(QPointF(100, 100), stage.view->mapToGlobal(QPointF(100, 100)), QPoint(),
                      QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(stage.view, &wheel);
    QCOMPARE(stage.view->zoomScale(), 1.0);
    QVERIFY(stage.view->contentOffset().y() > 0);
    QVERIFY(stage.recorder.events.isEmpty());
}

void TestZoomScrollView::pinchZoomsAboutTheFingers() {
    Stage stage;
    // Touch points go to the window; the view sits at its origin, so window and view coordinates
    // agree.
    QPointingDevice *screen = m_touchScreen.get();
    const QPointF middle(120, 100);
    // The fingers' midpoint; the photo point under it at the start is (120 - 20, 100 - 10) = (100,
    // 90).
    const QPointF under = stage.photoPointUnder(middle);

    QTest::touchEvent(&stage.window, screen).press(0, QPoint(100, 100), &stage.window);
    QTest::touchEvent(&stage.window, screen)
        .move(0, QPoint(100, 100), &stage.window)
        .press(1, QPoint(140, 100), &stage.window);
    QVERIFY(stage.view->isZooming());
    // The fingers spread to twice their distance and slide right together.
    QTest::touchEvent(&stage.window, screen)
        .move(0, QPoint(90, 100), &stage.window)
        .move(1, QPoint(170, 100), &stage.window);
    // Spreading from 40 to 80 apart doubles the scale, while the midpoint moves from 120 to 130.
    QCOMPARE(stage.view->zoomScale(), 2.0);
    // The anchor follows the moved midpoint: (offset + 130 - 20) / 2 = 100 and (offset + 100 - 10)
    // / 2 = 90 hold for an offset near (90, 90).
    QVERIFY(near(stage.photoPointUnder(QPointF(130, 100)), under));
    QCOMPARE(stage.view->contentSize(), QSizeF(540, 370));

    // Lifting one finger ends the zoom though the other stays down, and that lone finger adds no
    // zoom entries.
    QTest::touchEvent(&stage.window, screen)
        .release(0, QPoint(90, 100), &stage.window)
        .stationary(1);
    QVERIFY(!stage.view->isZooming());
    QTest::touchEvent(&stage.window, screen).release(1, QPoint(170, 100), &stage.window);
    QCOMPARE(stage.recorder.events, (QStringList{"willBeginZooming", "didZoom", "didEndZooming"}));
    QCOMPARE(stage.recorder.endScale, 2.0);
    QCOMPARE(stage.view->zoomScale(), 2.0);
}

void TestZoomScrollView::oneFingerDrags() {
    Stage stage;
    stage.view->setZoomScale(2);
    stage.view->setContentOffset({100, 100});
    stage.recorder.events.clear();
    QPointingDevice *screen = m_touchScreen.get();
    // Drag from (150, 100) in five steps of (-10, -6) to (100, 70), a move of 50 left and 30 up.
    QTest::touchEvent(&stage.window, screen).press(0, QPoint(150, 100), &stage.window);
    for (int step = 1; step <= 5; ++step) {
        QTest::touchEvent(&stage.window, screen)
            .move(0, QPoint(150 - 10 * step, 100 - 6 * step), &stage.window);
    }
    QTest::touchEvent(&stage.window, screen).release(0, QPoint(100, 70), &stage.window);
    // Release may leave the content gliding; wait until it stops before reading the offset.
    QTRY_VERIFY(!stage.view->isDecelerating());
    // The content followed the finger left and up, past the start of the drag's slack.
    QVERIFY2(stage.view->contentOffset().x() > 130 && stage.view->contentOffset().y() > 115,
             qPrintable(QStringLiteral("%1,%2")
                            .arg(stage.view->contentOffset().x())
                            .arg(stage.view->contentOffset().y())));
    QCOMPARE(stage.view->zoomScale(), 2.0);
    QVERIFY(stage.recorder.events.isEmpty());
}

void TestZoomScrollView::animatedZoomEnds() {
    Stage stage;
    // With instant animation still on, an animated call lands at once.
    stage.view->setZoomScale(2, true);
    QCOMPARE(stage.view->zoomScale(), 2.0);

    Animation::setInstant(false);
    stage.view->setZoomScale(3, true);
    QVERIFY(stage.view->zoomScale() < 3.0);
    QTRY_COMPARE_WITH_TIMEOUT(stage.view->zoomScale(), 3.0, 10000);
    // 260 times 3 by 180 times 3, from the unchanged origin.
    QCOMPARE(stage.view->zoomingViewFrame(), QRectF(20, 10, 780, 540));
    // A change without animation stops a running one where it asks.
    stage.view->setZoomScale(1, true);
    stage.view->setZoomScale(2);
    // Waits past the animation's full length, so a zoom to 1 still running would have shown by
    // now.
    QTest::qWait(int(ZoomScrollView::zoomAnimationSeconds * 1000) + 100);
    QCOMPARE(stage.view->zoomScale(), 2.0);
}

void TestZoomScrollView::resizeKeepsZoomAndOffset() {
    Stage stage;
    stage.view->setZoomScale(2.5);
    stage.view->setContentOffset({120, 80});
    // Changing both width and height checks that neither scale, offset nor frame is recomputed
    // from the view's size.
    stage.view->resize(200, 300);
    QCOMPARE(stage.view->zoomScale(), 2.5);
    QCOMPARE(stage.view->contentOffset(), QPointF(120, 80));
    QCOMPARE(stage.view->zoomingViewFrame(), QRectF(20, 10, 650, 450));
}

void TestZoomScrollView::zoomToRect_data() {
    QTest::addColumn<QRectF>("rect");
    QTest::addColumn<double>("scale");
    // Where the rect's centre shows in the view; the edges may keep it from the middle.
    QTest::addColumn<QPointF>("centreShown");

    // Half the view's shape about an inner point: twice the size, the point in the middle.
    QTest::newRow("half, inside") << QRectF(60, 40, 150, 100) << 2.0 << QPointF(150, 100);
    // The narrower fit wins: 300 / 100 = 3 across, 200 / 40 = 5 down.
    QTest::newRow("wide rect") << QRectF(80, 70, 100, 40) << 3.0 << QPointF(150, 100);
    // More than the largest scale is the largest.
    QTest::newRow("tiny rect") << QRectF(100, 80, 10, 10) << 3.0 << QPointF(150, 100);
    // At the top left corner the content's edge keeps it from reaching the middle.
    QTest::newRow("corner") << QRectF(-20, -10, 150, 100) << 2.0 << QPointF(130, 90);
    // The whole view at scale 1.
    QTest::newRow("whole") << QRectF(-20, -10, 300, 200) << 1.0 << QPointF(150, 100);
}

void TestZoomScrollView::zoomToRect() {
    QFETCH(QRectF, rect);
    QFETCH(double, scale);
    QFETCH(QPointF, centreShown);
    Stage stage;
    stage.view->zoomToRect(rect);
    QCOMPARE(stage.view->zoomScale(), scale);
    // rect is in the zooming view's own unscaled coordinates: its centre, scaled and moved by the
    // frame's origin, minus the offset, is where it appears in the view.
    const QPointF shown = stage.view->zoomingViewFrame().topLeft() + rect.center() * scale -
                          stage.view->contentOffset();
    QVERIFY2(near(shown, centreShown),
             qPrintable(QStringLiteral("%1,%2").arg(shown.x()).arg(shown.y())));
    // Like a zoom by code: one didZoom if the scale changed, nothing when it stays 1.
    QCOMPARE(stage.recorder.events, scale == 1.0 ? QStringList() : QStringList{"didZoom"});
    // An empty rect does nothing.
    stage.view->zoomToRect(QRectF(10, 10, 0, 5));
    QCOMPARE(stage.view->zoomScale(), scale);
}

void TestZoomScrollView::animatedZoomToRect() {
    Stage stage;
    Animation::setInstant(false);
    const QRectF rect(60, 40, 150, 100);
    stage.view->zoomToRect(rect, true);
    QVERIFY(stage.view->zoomScale() < 2.0);
    QTRY_COMPARE_WITH_TIMEOUT(stage.view->zoomScale(), 2.0, 10000);
    const QPointF shown = stage.view->zoomingViewFrame().topLeft() + rect.center() * 2.0 -
                          stage.view->contentOffset();
    QVERIFY(near(shown, QPointF(150, 100)));
    // A plain zoom takes over from a running one.
    stage.view->zoomToRect(QRectF(-20, -10, 300, 200), true);
    // Issued while the zoom back to the whole view runs; after the animation's full length the
    // plain scale must still hold.
    stage.view->setZoomScale(1.5);
    QTest::qWait(int(ZoomScrollView::zoomAnimationSeconds * 1000) + 100);
    QCOMPARE(stage.view->zoomScale(), 1.5);
}

// A full application is needed for the shown window and its widgets.
QTEST_MAIN(TestZoomScrollView)
#include "tst_uizoomscrollview.moc"
