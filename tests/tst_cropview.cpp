/*
 * Tests CropView and its CropFrameView overlay on their own, without a screen controller. A Stage
 * puts a crop view of a chosen size in a shown 800 x 800 window with a minimum size of 99. Tests
 * then set an aspect, a photo and turns, and read back the frame, the scroll view's geometry and
 * the crop rectangle in photo pixels. init makes animations instant before every test, so only the
 * test that turns this off sees animated turns. Expected values are worked out for a 300 x 400
 * view unless a row gives another size.
 */
#include "Platform/UI/Animation.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/ZoomScrollView.h"
#include "Result/CropFrameView.h"
#include "Result/CropView.h"

#include <QtTest>

#include <cmath>

using platform::Animation;
using platform::Image;

namespace {

// A photo of one colour with a red top left corner, so a turn shows where it went.
Image photo(QSize size, QColor color = Qt::blue) {
    QImage pixels(size, QImage::Format_RGB32);
    pixels.fill(color);
    // The red square is at most 8 x 8 and is clipped for photos smaller than that.
    for (int y = 0; y < std::min(8, size.height()); ++y)
        for (int x = 0; x < std::min(8, size.width()); ++x)
            pixels.setPixelColor(x, y, Qt::red);
    return Image(pixels);
}

// Like the screen tests' near, but with a tolerance chosen for each check.
bool within(const QRectF &a, const QRectF &b, double slack) {
    return std::abs(a.x() - b.x()) <= slack && std::abs(a.y() - b.y()) <= slack &&
           std::abs(a.width() - b.width()) <= slack && std::abs(a.height() - b.height()) <= slack;
}

// A readable form of a rectangle, for failure messages.
QString text(const QRectF &r) {
    return QStringLiteral("(%1,%2 %3x%4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// Guards against NaN or infinite results from dividing by a zero size or zoom.
bool finite(const QRectF &r) {
    return std::isfinite(r.x()) && std::isfinite(r.y()) && std::isfinite(r.width()) &&
           std::isfinite(r.height());
}

// A shown window holding a crop view.
class Stage {
public:
    // The view is owned by the window and deleted with it. A minimum size of 99 is the default
    // here; photoCoversTheFrame overrides it for each row.
    explicit Stage(QSize size = {300, 400}) : view(new CropView(&window)) {
        window.resize(800, 800);
        view->resize(size);
        view->setMinimumSize(99);
        window.show();
    }

    QWidget window;
    CropView *view;
};

} // namespace

class TestCropView : public QObject {
    Q_OBJECT

private slots:
    void init() { Animation::setInstant(true); }
    void frameSpansTheNarrowerSide_data();
    void frameSpansTheNarrowerSide();
    void photoCoversTheFrame_data();
    void photoCoversTheFrame();
    void withoutPhotoEverythingIsZero();
    void turnsShowTheTurnedPhoto_data();
    void turnsShowTheTurnedPhoto();
    void animatedTurnEndsLikeAnInstantOne();
    void cropComesBack_data();
    void cropComesBack();
    void cropOfNoSizeChangesNothing();
    void endOfPinchReachesEveryPart();
    void outlineSitsInsideTheFrame_data();
    void outlineSitsInsideTheFrame();
    void outsideOfTheFrameIsDimmed();
};

// The frame keeps its aspect and fits inside the view: in 300 x 400 a 1.5 frame is 300 wide and
// 200 tall, centred at y = (400 - 200) / 2 = 100.
void TestCropView::frameSpansTheNarrowerSide_data() {
    QTest::addColumn<QSize>("viewSize");
    QTest::addColumn<double>("aspect");
    QTest::addColumn<QRectF>("frame");

    QTest::newRow("wide frame") << QSize(300, 400) << 1.5 << QRectF(0, 100, 300, 200);
    // Square: 300 x 300 at y = 50.
    QTest::newRow("square frame") << QSize(300, 400) << 1.0 << QRectF(0, 50, 300, 300);
    // 0.5 is taller than the view's 0.75, so the height binds: 200 x 400 at x = 50.
    QTest::newRow("tall frame") << QSize(300, 400) << 0.5 << QRectF(50, 0, 200, 400);
    QTest::newRow("the view's own shape") << QSize(300, 400) << 0.75 << QRectF(0, 0, 300, 400);
    // A zero aspect or a zero view size gives an empty frame rather than a division by zero.
    QTest::newRow("no aspect") << QSize(300, 400) << 0.0 << QRectF();
    QTest::newRow("no size") << QSize(0, 0) << 1.0 << QRectF();
}

void TestCropView::frameSpansTheNarrowerSide() {
    QFETCH(QSize, viewSize);
    QFETCH(double, aspect);
    QFETCH(QRectF, frame);

    Stage stage(viewSize);
    stage.view->setCropAspect(aspect);
    QCOMPARE(stage.view->cropFrameRect(), frame);
}

// Rows give the photo, the aspect and the minimum size, and expect the image's frame in the scroll
// view at zoom 1, the content size, the starting offset and the largest zoom allowed.
void TestCropView::photoCoversTheFrame_data() {
    QTest::addColumn<QSize>("photoSize");
    QTest::addColumn<double>("aspect");
    QTest::addColumn<qint64>("minimumSize");
    QTest::addColumn<QRectF>("imageFrame");
    QTest::addColumn<QSizeF>("contentSize");
    QTest::addColumn<QPointF>("offset");
    QTest::addColumn<double>("largestZoom");

    // The view is 300 x 400.
    QTest::newRow("wider photo, square frame")
        << QSize(1200, 900) << 1.0 << qint64(99) << QRectF(0, 50, 400, 300) << QSizeF(400, 400)
        << QPointF(50, 0) << 3.0;
    // 900 x 1200 against a 300 x 200 frame: the width binds, giving a 300 x 400 image placed at y
    // 100. A content size of 300 x 600 and an offset of (400 - 200) / 2 = 100 centre the photo.
    QTest::newRow("taller photo, wide frame")
        << QSize(900, 1200) << 1.5 << qint64(99) << QRectF(0, 100, 300, 400) << QSizeF(300, 600)
        << QPointF(0, 100) << 3.0;
    // A 600 x 400 photo fills the 300 x 200 frame exactly, so nothing can move and the offset is
    // 0.
    QTest::newRow("photo of the frame's shape")
        << QSize(600, 400) << 1.5 << qint64(99) << QRectF(0, 100, 300, 200) << QSizeF(300, 400)
        << QPointF(0, 0) << 3.0;
    // 150 x 150 into a 300 x 300 frame: the largest zoom becomes 150 / 99, the photo's side over
    // the minimum size.
    QTest::newRow("small photo") << QSize(150, 150) << 1.0 << qint64(99) << QRectF(0, 50, 300, 300)
                                 << QSizeF(300, 400) << QPointF(0, 0) << 150.0 / 99;
    // It spans fewer pixels than the minimum: it cannot be enlarged, never zoomed in reverse.
    QTest::newRow("small photo, large minimum")
        << QSize(150, 150) << 1.0 << qint64(613) << QRectF(0, 50, 300, 300) << QSizeF(300, 400)
        << QPointF(0, 0) << 1.0;
}

void TestCropView::photoCoversTheFrame() {
    QFETCH(QSize, photoSize);
    QFETCH(double, aspect);
    QFETCH(qint64, minimumSize);
    QFETCH(QRectF, imageFrame);
    QFETCH(QSizeF, contentSize);
    QFETCH(QPointF, offset);
    QFETCH(double, largestZoom);

    Stage stage;
    stage.view->setMinimumSize(minimumSize);
    stage.view->setCropAspect(aspect);
    stage.view->setImage(photo(photoSize));
    platform::ZoomScrollView *scroll = stage.view->scrollView();
    QVERIFY2(within(scroll->zoomingViewFrame(), imageFrame, 0.01),
             qPrintable(text(scroll->zoomingViewFrame())));
    QCOMPARE(scroll->zoomScale(), 1.0);
    QVERIFY(std::abs(scroll->contentSize().width() - contentSize.width()) < 0.01 &&
            std::abs(scroll->contentSize().height() - contentSize.height()) < 0.01);
    QVERIFY((scroll->contentOffset() - offset).manhattanLength() < 0.01);
    QVERIFY2(std::abs(scroll->maximumZoomScale() - largestZoom) < 1e-6,
             qPrintable(QString::number(scroll->maximumZoomScale())));
    // An uncropped photo shows its middle under the frame.
    const QRectF crop = stage.view->cropRect();
    // s is screen units per photo pixel at zoom 1; dividing the offset and the frame size by it
    // gives the crop in photo pixels. In the first row, s = 1/3 turns an offset of 50 and a side
    // of 300 into (150, 0, 900, 900).
    const double s = imageFrame.width() / photoSize.width();
    QVERIFY(within(crop, QRectF(offset / s, stage.view->cropFrameRect().size() / s), 0.01));
}

void TestCropView::withoutPhotoEverythingIsZero() {
    Stage stage;
    // It lays out before its first photo, and before its aspect.
    QCOMPARE(stage.view->cropRect(), QRectF());
    stage.view->setCropAspect(1.5);
    QCOMPARE(stage.view->cropRect(), QRectF());
    stage.view->resize(320, 480);
    QCOMPARE(stage.view->cropRect(), QRectF());
    // Even a turn before any photo leaves the crop empty.
    stage.view->setRotationAngle(1);
    QCOMPARE(stage.view->cropRect(), QRectF());

    // A photo, then a null one: the first stays.
    stage.view->setImage(photo({600, 400}));
    const QRectF crop = stage.view->cropRect();
    QVERIFY(!crop.isEmpty() && finite(crop));
    // A null image is ignored: the photo held and its crop stay.
    stage.view->setImage(Image());
    QVERIFY(stage.view->image().pixels().size() == QSize(600, 400));
    QCOMPARE(stage.view->cropRect(), crop);
}

// A 600 x 400 photo with its red corner at top left, turned clockwise by quarter turns: the shown
// size swaps on odd counts, and the red corner moves to the top right, the bottom right, then the
// bottom left.
void TestCropView::turnsShowTheTurnedPhoto_data() {
    QTest::addColumn<qint32>("turns");
    QTest::addColumn<QSize>("shownSize");
    QTest::addColumn<QPoint>("redCorner");

    QTest::newRow("upright") << 0 << QSize(600, 400) << QPoint(0, 0);
    QTest::newRow("once clockwise") << 1 << QSize(400, 600) << QPoint(399, 0);
    QTest::newRow("twice") << 2 << QSize(600, 400) << QPoint(599, 399);
    QTest::newRow("three times") << 3 << QSize(400, 600) << QPoint(0, 599);
    QTest::newRow("four times is upright") << 4 << QSize(600, 400) << QPoint(0, 0);
}

void TestCropView::turnsShowTheTurnedPhoto() {
    QFETCH(qint32, turns);
    QFETCH(QSize, shownSize);
    QFETCH(QPoint, redCorner);

    Stage stage;
    stage.view->setCropAspect(1.0);
    stage.view->setImage(photo({600, 400}));
    stage.view->scrollView()->setZoomScale(2);
    stage.view->setRotationAngle(turns, true);
    QCOMPARE(stage.view->rotationAngle(), turns);
    const QImage shown = stage.view->imageView()->pixmap().toImage();
    QCOMPARE(shown.size(), shownSize);
    QCOMPARE(shown.pixelColor(redCorner), QColor(Qt::red));
    // The turn starts again from zoom 1, the turned photo covering the frame.
    QCOMPARE(stage.view->scrollView()->zoomScale(), 1.0);
    const QRectF crop = stage.view->cropRect();
    // With a square frame and the turned photo covering it, the crop spans the shown photo's
    // shorter side in pixels: 400 x 400 for 600 x 400 in either orientation.
    const double side = std::min(shownSize.width(), shownSize.height());
    QVERIFY2(within(QRectF(QPointF(), crop.size()), QRectF(0, 0, side, side), 1.0),
             qPrintable(text(crop)));
}

void TestCropView::animatedTurnEndsLikeAnInstantOne() {
    // Reference values: the crop after an instant double turn.
    Stage instant;
    instant.view->setCropAspect(1.5);
    instant.view->setImage(photo({600, 400}));
    instant.view->setRotationAngle(2);
    const QRectF expected = instant.view->cropRect();

    // Turned off for this test only; init turns it back on before the next test.
    Animation::setInstant(false);
    Stage stage;
    stage.view->setCropAspect(1.5);
    stage.view->setImage(photo({600, 400}));
    stage.view->setRotationAngle(1, true);
    // The count is new at once; the old photo turns on the screen in place of the scroll view.
    QCOMPARE(stage.view->rotationAngle(), 1);
    QVERIFY(!stage.view->scrollView()->isVisible());
    // A second turn during the first ends the first at once.
    stage.view->setRotationAngle(2, true);
    QCOMPARE(stage.view->rotationAngle(), 2);
    QTRY_VERIFY_WITH_TIMEOUT(stage.view->scrollView()->isVisible(), 10000);
    // After the animation no ImageView is left as a direct child of the crop view, so the
    // temporary turning picture is gone.
    QCOMPARE(stage.view->findChildren<platform::ImageView *>(Qt::FindDirectChildrenOnly).size(), 0);
    const QImage shown = stage.view->imageView()->pixmap().toImage();
    // Red at (599, 399): the photo ended two turns from upright, so the later request won.
    QCOMPARE(shown.pixelColor(599, 399), QColor(Qt::red));
    // Polled for up to ten seconds, until the image view sits where the scroll view's zooming
    // frame says.
    QTRY_VERIFY_WITH_TIMEOUT(within(QRectF(stage.view->imageView()->geometry()),
                                    stage.view->scrollView()->zoomingViewFrame(), 1.0),
                             10000);
    QVERIFY2(within(stage.view->cropRect(), expected, 1.0),
             qPrintable(text(stage.view->cropRect()) + " " + text(expected)));
}

// Each of the four turn counts is combined with four rows of aspect, zoom, resting place and a
// later view size, sixteen rows in all.
void TestCropView::cropComesBack_data() {
    QTest::addColumn<double>("aspect");
    QTest::addColumn<qint32>("turns");
    QTest::addColumn<double>("zoom");
    // Where the content rests, as fractions of the reachable offsets.
    QTest::addColumn<QPointF>("place");
    QTest::addColumn<QSize>("resizedTo");

    for (qint32 turns = 0; turns < 4; ++turns) {
        const QByteArray turn = QByteArray::number(turns) + " turns, ";
        QTest::newRow(turn + "zoom 1, middle")
            << 1.5 << turns << 1.0 << QPointF(0.5, 0.5) << QSize(320, 480);
        QTest::newRow(turn + "zoom 1.7, top left")
            << 1.0 << turns << 1.7 << QPointF(0, 0) << QSize(280, 300);
        QTest::newRow(turn + "zoom 2.9, bottom right")
            << 0.75 << turns << 2.9 << QPointF(1, 1) << QSize(600, 500);
        QTest::newRow(turn + "zoom 2.2, off centre")
            << 1.3333 << turns << 2.2 << QPointF(0.3, 0.8) << QSize(300, 300);
    }
}

void TestCropView::cropComesBack() {
    QFETCH(double, aspect);
    QFETCH(qint32, turns);
    QFETCH(double, zoom);
    QFETCH(QPointF, place);
    QFETCH(QSize, resizedTo);

    Stage stage;
    stage.view->setCropAspect(aspect);
    stage.view->setImage(photo({1600, 1200}));
    stage.view->setRotationAngle(turns);
    // The user zooms and drags; the end of the pinch opens the content to all of the photo.
    platform::ZoomScrollView *scroll = stage.view->scrollView();
    scroll->setZoomScale(zoom);
    stage.view->scrollViewDidEndZooming(scroll, stage.view->imageView(), zoom);
    const QPointF low = scroll->minimumContentOffset();
    const QPointF high = scroll->maximumContentOffset();
    // The offset is interpolated between the smallest and largest reachable offsets: place 0 is
    // one end, 1 the other and 0.5 the middle.
    scroll->setContentOffset(QPointF(low.x() + (high.x() - low.x()) * place.x(),
                                     low.y() + (high.y() - low.y()) * place.y()));
    const QRectF crop = stage.view->cropRect();
    QVERIFY(!crop.isEmpty() && finite(crop));

    // Another photo's layout, then back: the same part under the frame.
    stage.view->recalcSizes();
    // recalcSizes lays the photo out afresh; setCropRect must then restore zoom and offset so that
    // the same crop reads back within a pixel.
    stage.view->setCropRect(crop);
    QVERIFY2(within(stage.view->cropRect(), crop, 1.0),
             qPrintable(text(stage.view->cropRect()) + " " + text(crop)));

    // A new size keeps the same part of the photo under the new frame.
    stage.view->resize(resizedTo);
    QVERIFY2(within(stage.view->cropRect(), crop, 1.0),
             qPrintable(text(stage.view->cropRect()) + " " + text(crop)));
}

void TestCropView::cropOfNoSizeChangesNothing() {
    Stage stage;
    stage.view->setCropAspect(1.0);
    stage.view->setImage(photo({800, 600}));
    stage.view->scrollView()->setZoomScale(2);
    stage.view->scrollView()->setContentOffset({120, 90});
    // An empty rectangle and rectangles of zero width or zero height are each ignored: zoom and
    // offset keep the values set above.
    for (const QRectF &rect : {QRectF(), QRectF(10, 10, 0, 50), QRectF(10, 10, 50, 0)}) {
        stage.view->setCropRect(rect);
        QCOMPARE(stage.view->scrollView()->zoomScale(), 2.0);
        QCOMPARE(stage.view->scrollView()->contentOffset(), QPointF(120, 90));
    }
}

void TestCropView::endOfPinchReachesEveryPart() {
    Stage stage;
    stage.view->setCropAspect(1.0);
    stage.view->setImage(photo({800, 600}));
    // The spies count the view's start-of-zoom and end-of-zoom signals.
    QSignalSpy started(stage.view, &CropView::zoomingStarted);
    QSignalSpy ended(stage.view, &CropView::zoomingEnded);
    platform::ZoomScrollView *scroll = stage.view->scrollView();
    const QPointF cursor = stage.view->cropFrameRect().center();
    for (int notch = 0; notch < 5; ++notch) {
        // Each notch is one Ctrl wheel step of 120 at the frame's centre, and each counts as a
        // whole pinch that starts and ends once.
        QWheelEvent wheel(cursor, scroll->mapToGlobal(cursor), QPoint(), QPoint(0, 120),
                          Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(scroll, &wheel);
    }
    QCOMPARE(started.count(), 5);
    QCOMPARE(ended.count(), 5);
    // Five notches zoom past 1.5.
    QVERIFY(scroll->zoomScale() > 1.5);
    // The frame can be brought over the photo's far corner, and no further.
    const QRectF frame = stage.view->cropFrameRect();
    // At the largest offset the crop's bottom right reaches the photo's 800 x 600 corner within a
    // pixel; at the smallest its top left reaches (0, 0).
    scroll->setContentOffset(scroll->maximumContentOffset());
    const QRectF crop = stage.view->cropRect();
    QVERIFY2(std::abs(crop.right() - 800) < 1 && std::abs(crop.bottom() - 600) < 1,
             qPrintable(text(crop) + " " + text(frame)));
    scroll->setContentOffset(scroll->minimumContentOffset());
    QVERIFY2(stage.view->cropRect().topLeft().manhattanLength() < 1,
             qPrintable(text(stage.view->cropRect())));
}

// The outline is the frame inset by 2 on each side: the wide 300 x 200 frame at y 100 becomes 296
// x 196 at (2, 102).
void TestCropView::outlineSitsInsideTheFrame_data() {
    QTest::addColumn<QSize>("size");
    QTest::addColumn<double>("aspect");
    QTest::addColumn<QRectF>("outline");

    QTest::newRow("wide") << QSize(300, 400) << 1.5 << QRectF(2, 102, 296, 196);
    // Tall: the 200 x 400 frame at x 50 becomes 196 x 396 at (52, 2).
    QTest::newRow("tall") << QSize(300, 400) << 0.5 << QRectF(52, 2, 196, 396);
    // Between (V - 2) / (U - 2) and V / U the outline spans the width, the frame the height.
    QTest::newRow("narrow band") << QSize(300, 400) << 0.7505
                                 << QRectF(2, (400 - (300 / 0.7505 - 4)) * 0.5, 296,
                                           300 / 0.7505 - 4);
    QTest::newRow("no aspect") << QSize(300, 400) << 0.0 << QRectF();
}

void TestCropView::outlineSitsInsideTheFrame() {
    QFETCH(QSize, size);
    QFETCH(double, aspect);
    QFETCH(QRectF, outline);

    // The overlay is used bare, with no crop view around it.
    CropFrameView overlay;
    overlay.resize(size);
    overlay.show();
    overlay.setAspect(aspect);
    // A tolerance of 1e-9: the outline follows the arithmetic exactly.
    QVERIFY2(within(overlay.cropFrame(), outline, 1e-9), qPrintable(text(overlay.cropFrame())));
    // It follows a new size.
    overlay.resize(size * 2);
    // Growing the overlay grows the outline; skipped for a zero aspect, whose outline stays empty.
    if (aspect > 0)
        QVERIFY(overlay.cropFrame().width() > outline.width());
}

void TestCropView::outsideOfTheFrameIsDimmed() {
    Stage stage;
    stage.view->setCropAspect(1.0);
    // A white 800 x 800 photo in a square frame, so the photo stays white inside the frame and
    // anything darker outside it comes from the dimming.
    stage.view->setImage(photo({800, 800}, Qt::white));
    const QImage shot = stage.view->grab().toImage();
    const QRectF frame = stage.view->cropFrameRect();
    // Inside the frame the photo as it is; above and below it, dimmed; the outline's outer
    // half shows along the frame.
    QCOMPARE(shot.pixelColor(frame.center().toPoint()), QColor(Qt::white));
    // (150, 20) lies above the frame, which in a 300 x 400 view spans y 50 to 350. Its red must be
    // darker than plain white yet well above black.
    const QColor above = shot.pixelColor(150, 20);
    QVERIFY2(above.red() < 240 && above.red() > 150, qPrintable(above.name()));
    // The point 20 above the frame's top is dimmed to the same shade as (150, 20), so the dimming
    // is one flat shade above the frame.
    QCOMPARE(shot.pixelColor(150, int(frame.top()) - 20), above);
}

QTEST_MAIN(TestCropView)
#include "tst_cropview.moc"
