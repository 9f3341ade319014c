/*
 * Tests the image effect pipeline piece by piece and through EffectRenderer, which takes an
 * EffectRequest to a RenderedEffect. The pieces are PhotoCrop for crop text and quarter turns,
 * ImageEffects for the named looks, MontageLayout for arranging several photos, CaptionPainter for
 * the bottom caption band, CaricatureWarp for face distortions and GifWriter for animated output.
 * The helpers at the top paint synthetic photos whose colours make misplacement, blur or a wrong
 * hue measurable. They also compare images by mean channel difference or by channel means. Most
 * checks assert properties such as size, palette or where light falls, and exact pixel equality is
 * required where the renderer must match a direct PhotoCrop or effect call.
 */
#include "Effects/CaptionPainter.h"
#include "Effects/CaricatureWarp.h"
#include "Effects/EffectRenderer.h"
#include "Effects/GifWriter.h"
#include "Effects/ImageEffects.h"
#include "Effects/ImageKernels.h"
#include "Effects/MontageLayout.h"
#include "Effects/PhotoCrop.h"
#include "TestHome.h"

#include <QBuffer>
#include <QFontMetrics>
#include <QImageReader>
#include <QPainter>
#include <QtTest>

#include <cmath>
#include <functional>

using namespace kelvoservice;

using RequestChange = std::function<void(EffectRequest &)>;
// Lets QTest data columns carry the request-editing lambdas used by badInputGivesClearError.
Q_DECLARE_METATYPE(RequestChange)

namespace {

// A photo with four flat quadrants: red, green / blue, yellow.
QImage quadrants(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.fillRect(0, 0, width / 2, height / 2, Qt::red);
    // The right and bottom parts use width - width / 2 so odd sizes leave no unpainted column: for
    // width 201 the halves are 100 and 101.
    painter.fillRect(width / 2, 0, width - width / 2, height / 2, Qt::green);
    painter.fillRect(0, height / 2, width / 2, height - height / 2, Qt::blue);
    painter.fillRect(width / 2, height / 2, width - width / 2, height - height / 2, Qt::yellow);
    return image;
}

// Every pixel a different colour, so a misplaced pixel shows.
QImage coordinates(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        // Format_RGB32 holds one QRgb per pixel, so a scan line can be addressed as a QRgb array.
        auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        // Red and green carry x and y modulo 256, and blue packs the 256-blocks as 16 * (x / 256)
        // + y / 256, so pixels stay distinct while both sides are under 4096; for example, (300,
        // 10) becomes (44, 10, 16).
        for (int x = 0; x < width; ++x)
            row[x] = qRgb(x % 256, y % 256, (x / 256) * 16 + (y / 256));
    }
    return image;
}

// Colourful gradients with shapes: edges, flat areas and every hue.
QImage scene(int width = 240, int height = 180) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        // Integer division keeps every channel in range: at width 240 and x = 239, red is 40 + 179
        // = 219.
        for (int x = 0; x < width; ++x)
            row[x] = qRgb(40 + 180 * x / width, 60 + 150 * y / height, 200 - 150 * x / width);
    }
    QPainter painter(&image);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(250, 250, 240));
    // With the default 240 x 180 the ellipse is centred at (60, 72) and the dark box spans x 132
    // to 204 and y 90 to 153; mono, night and other tests sample those two points.
    painter.drawEllipse(QRectF(width * 0.1, height * 0.2, width * 0.3, height * 0.4));
    painter.setBrush(QColor(20, 30, 40));
    painter.drawRect(QRectF(width * 0.55, height * 0.5, width * 0.3, height * 0.35));
    return image;
}

// A simple face in the upper middle of the photo, where the caricatures look for one.
QImage portrait(int width = 240, int height = 300) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            row[x] = qRgb(90 + 60 * x / width, 120, 160 + 60 * y / height);
    }
    // Sizes scale with the shorter side s; at the default 240 x 300 the face is centred at (120,
    // 135) with radii 79.2 by 100.8.
    const double s = std::min(width, height);
    const double cx = width * 0.5;
    const double cy = height * 0.45;
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(60, 40, 30), s * 0.01));
    painter.setBrush(QColor(230, 190, 160));
    // Skin red is 230, while the background's red never exceeds 149, so a red threshold of 200
    // separates the face from the background.
    painter.drawEllipse(QPointF(cx, cy), s * 0.33, s * 0.42);
    painter.setBrush(Qt::white);
    // The brush returns to white after each iris so the second eye's white is drawn white too.
    for (double side : {-1.0, 1.0}) {
        painter.drawEllipse(QPointF(cx + side * 0.15 * s, cy - 0.08 * s), s * 0.07, s * 0.04);
        painter.setBrush(QColor(40, 80, 140));
        painter.drawEllipse(QPointF(cx + side * 0.15 * s, cy - 0.08 * s), s * 0.025, s * 0.025);
        painter.setBrush(Qt::white);
    }
    painter.setBrush(QColor(190, 140, 120));
    painter.drawEllipse(QPointF(cx, cy + 0.04 * s), s * 0.04, s * 0.07);
    painter.setBrush(QColor(170, 40, 50));
    painter.drawRect(QRectF(cx - 0.13 * s, cy + 0.17 * s, 0.26 * s, 0.04 * s));
    return image;
}

QImage solid(int width, int height, const QColor &color) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

QRgb at(const QImage &image, int x, int y) {
    // Unchecked: callers keep x and y inside the image and pass an image with 32 bits per pixel.
    return reinterpret_cast<const QRgb *>(image.constScanLine(y))[x];
}

// Mean absolute channel difference between two images of one size.
double difference(const QImage &a, const QImage &b) {
    // Converting both removes format differences; only p's size is walked, so the two images must
    // have the same size.
    const QImage p = a.convertToFormat(QImage::Format_RGB32);
    const QImage q = b.convertToFormat(QImage::Format_RGB32);
    double sum = 0;
    for (int y = 0; y < p.height(); ++y) {
        for (int x = 0; x < p.width(); ++x) {
            const QRgb u = at(p, x, y), v = at(q, x, y);
            sum += std::abs(qRed(u) - qRed(v)) + std::abs(qGreen(u) - qGreen(v)) +
                   std::abs(qBlue(u) - qBlue(v));
        }
    }
    // The result is in channel units: images that differ by 30 in one channel everywhere give 30 *
    // 1 / 3 = 10.
    return sum / (3.0 * p.width() * p.height());
}

struct Means {
    double r = 0, g = 0, b = 0;
};

Means means(const QImage &image) {
    Means m;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = at(image, x, y);
            m.r += qRed(p);
            m.g += qGreen(p);
            m.b += qBlue(p);
        }
    }
    // The product is taken in double so large images cannot overflow an int.
    const double n = double(image.width()) * image.height();
    return {m.r / n, m.g / n, m.b / n};
}

// Every photo gets an empty crop text and no rotation; a size of 0 is left for the renderer to
// replace with its default.
EffectRequest collage(const QList<QImage> &images, int size = 200) {
    EffectRequest request;
    request.resultSize = size;
    for (const QImage &image : images)
        request.photos.append(EffectPhoto{image, QString(), 0.0});
    return request;
}

EffectRequest caricature(int type,
                         EffectRequest::Method method = EffectRequest::Method::Caricature) {
    // Size 300 equals the portrait's longer side, so the result keeps the photo's 240 x 300 and
    // can be compared with it pixel by pixel.
    EffectRequest request = collage({portrait()}, 300);
    request.method = method;
    request.caricatureType = type;
    return request;
}

RenderedEffect rendered(const EffectRequest &request) {
    QString error;
    const std::optional<RenderedEffect> result = EffectRenderer::render(request, &error);
    // qFatal ends the whole run, because the checks that follow would be meaningless without a
    // result.
    if (!result)
        qFatal("render failed: %s", qPrintable(error));
    return *result;
}

} // namespace

class EffectsTest : public QObject {
    Q_OBJECT

private slots:
    void cropAndTurnPlaceQuadrants_data();
    void cropAndTurnPlaceQuadrants();
    void cropFractionsReferToTheUnturnedPhoto_data();
    void cropFractionsReferToTheUnturnedPhoto();
    void cropTextIsRead_data();
    void cropTextIsRead();
    void badInputGivesClearError_data();
    void badInputGivesClearError();
    void resultLongerSideIsRequestedSize_data();
    void resultLongerSideIsRequestedSize();
    void everyEffectKeepsSizeAndChangesPhoto_data();
    void everyEffectKeepsSizeAndChangesPhoto();
    void unknownEffectIsRefused();
    void monoIsGrey();
    void sepiaIsWarmBrown();
    void warmAndCoolShiftBalance();
    void posterizeUsesFourLevels();
    void mosaicBlocksAreFlat();
    void vignetteDarkensCornersOnly();
    void neonLeavesFlatAreasDark();
    void halftoneDrawsDotsOnPaper();
    void tintColoursTheLook_data();
    void tintColoursTheLook();
    void nightDarkensAndLightsTheBrightParts();
    void glowSpreadsTheLights();
    void filmFadesAndLeaksLight();
    void drawingsPutLinesOnTheirGround_data();
    void drawingsPutLinesOnTheirGround();
    void pencilsDrawInThePhotosColours();
    void oilFlattensAreasAndKeepsEdges();
    void frameBorderHasFrameColor_data();
    void frameBorderHasFrameColor();
    void montageCellsTileCanvas_data();
    void montageCellsTileCanvas();
    void montageOfFourShowsEachPhotoInItsCell();
    void captionIsDrawnInBottomBand();
    void longCaptionShrinksThenElides();
    void blankCaptionDrawsNothing();
    void caricatureTypesChangeFaceDifferently();
    void randomCombinationIsDeterministic();
    void caricatureAmountZeroIsPhoto();
    void caricatureOptionsChangeResult();
    void gifHasFramesDelaysAndLoops();
    void gifRefusesBadFrames_data();
    void gifRefusesBadFrames();
    void gifWriteReplacesFileWhole();
    void animatedCollagePulsesEffect_data();
    void animatedCollagePulsesEffect();
    void animatedCaricatureMorphs();
    void stillResultEncodesJpeg();

private:
    TestHome m_home;
};

void EffectsTest::cropAndTurnPlaceQuadrants_data() {
    QTest::addColumn<QString>("rect");
    QTest::addColumn<double>("rotation");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QList<QColor>>("corners"); // top left, top right, bottom left, bottom right

    const QColor r(Qt::red), g(Qt::green), b(Qt::blue), y(Qt::yellow);
    // Each row gives the crop text, the turn in degrees, the expected size and the corner colours
    // of the turned 200 x 100 quadrants photo. A quarter turn is clockwise, so the bottom-left
    // blue comes to the top left.
    QTest::newRow("upright") << "" << 0.0 << QSize(200, 100) << QList<QColor>{r, g, b, y};
    QTest::newRow("quarter") << "" << 90.0 << QSize(100, 200) << QList<QColor>{b, r, y, g};
    QTest::newRow("half") << "" << 180.0 << QSize(200, 100) << QList<QColor>{y, b, g, r};
    QTest::newRow("three quarters") << "" << 270.0 << QSize(100, 200) << QList<QColor>{g, y, r, b};
    // -90 must land exactly where 270 does.
    QTest::newRow("minus quarter is three quarters")
        << "" << -90.0 << QSize(100, 200) << QList<QColor>{g, y, r, b};
    QTest::newRow("full turn") << "" << 360.0 << QSize(200, 100) << QList<QColor>{r, g, b, y};
    QTest::newRow("right half") << "(0.5,0,1,1)" << 0.0 << QSize(100, 100)
                                << QList<QColor>{g, g, y, y};
    // Fractions select from the unturned photo first: the left half is red over blue, and a
    // clockwise turn puts blue on the left and red on the right.
    QTest::newRow("left half turned") << "(0.000000,0.000000,0.500000,1.000000)" << 90.0
                                      << QSize(100, 100) << QList<QColor>{b, r, b, r};
    // The top half is 200 x 50 with red left and green right; three quarter turns make it 50 x 200
    // with green on top.
    QTest::newRow("top half turned back")
        << "(0,0,1,0.5)" << 270.0 << QSize(50, 200) << QList<QColor>{g, g, r, r};
    QTest::newRow("bottom right quarter upside down")
        << "(0.5,0.5,1,1)" << 180.0 << QSize(100, 50) << QList<QColor>{y, y, y, y};
}

void EffectsTest::cropAndTurnPlaceQuadrants() {
    QFETCH(QString, rect);
    QFETCH(double, rotation);
    QFETCH(QSize, size);
    QFETCH(QList<QColor>, corners);

    QString error;
    const std::optional<PhotoCrop> crop = PhotoCrop::fromTask(rect, rotation, &error);
    QVERIFY2(crop, qPrintable(error));
    const QImage result = crop->apply(quadrants(200, 100));
    QCOMPARE(result.size(), size);
    // w and h are the last column and row, so the four extreme corners are sampled.
    const int w = result.width() - 1, h = result.height() - 1;
    QCOMPARE(QColor(at(result, 0, 0)), corners[0]);
    QCOMPARE(QColor(at(result, w, 0)), corners[1]);
    QCOMPARE(QColor(at(result, 0, h)), corners[2]);
    QCOMPARE(QColor(at(result, w, h)), corners[3]);

    // The renderer places the photo the same way (no effect, size kept).
    EffectRequest request = collage({quadrants(200, 100)}, std::max(size.width(), size.height()));
    request.photos[0].cropRect = rect;
    request.photos[0].rotation = rotation;
    QCOMPARE(rendered(request).image(), result);
}

void EffectsTest::cropFractionsReferToTheUnturnedPhoto_data() {
    QTest::addColumn<QString>("rect");
    QTest::addColumn<int>("turns");
    QTest::addColumn<QRect>("turnedRect"); // the same crop in the turned photo

    // A 400 x 300 photo cropped on screen, after the turn, and sent as unturned fractions.
    QTest::newRow("upright") << "(0.100000,0.100000,0.600000,0.600000)" << 0
                             << QRect(40, 30, 200, 150);
    // Fractions 0.1 to 0.6 across and 0.4 to 0.9 down of the 400 x 300 photo are columns 40 to 240
    // and rows 120 to 270. A clockwise turn into 300 x 400 maps them to x from 300 - 270 = 30 and
    // y from 40, which gives (30, 40, 150, 200).
    QTest::newRow("quarter") << "(0.100000,0.400000,0.600000,0.900000)" << 1
                             << QRect(30, 40, 150, 200);
    QTest::newRow("half") << "(0.400000,0.400000,0.900000,0.900000)" << 2
                          << QRect(40, 30, 200, 150);
    QTest::newRow("three quarters")
        << "(0.400000,0.100000,0.900000,0.600000)" << 3 << QRect(30, 40, 150, 200);
}

void EffectsTest::cropFractionsReferToTheUnturnedPhoto() {
    QFETCH(QString, rect);
    QFETCH(int, turns);
    QFETCH(QRect, turnedRect);

    const QImage photo = coordinates(400, 300);
    // The reference turns the photo with QTransform and then cuts the rect; coordinates() makes
    // any misplaced pixel fail the comparison.
    const QImage turned = photo.transformed(QTransform().rotate(90.0 * turns));
    const std::optional<PhotoCrop> crop = PhotoCrop::fromTask(rect, 90.0 * turns);
    QVERIFY(crop);
    QCOMPARE(crop->quarterTurns(), turns);
    QCOMPARE(crop->apply(photo), turned.copy(turnedRect));
}

void EffectsTest::cropTextIsRead_data() {
    QTest::addColumn<QString>("rect");
    QTest::addColumn<QList<double>>("ratios"); // the slot's listed ratios
    QTest::addColumn<int>("turns");
    QTest::addColumn<QSize>("photo");
    QTest::addColumn<QRectF>("fractions");

    // Rows give the crop text, the slot's ratios, the quarter turns, the photo size the fractions
    // are read against, and the expected fractions of the unturned photo.
    const QSize photo(400, 300);
    const QList<double> square{1.0};
    QTest::newRow("empty is whole photo") << "" << square << 0 << photo << QRectF(0, 0, 1, 1);
    QTest::newRow("six decimals") << "(0.250000,0.125000,0.750000,1.000000)" << square << 0 << photo
                                  << QRectF(QPointF(0.25, 0.125), QPointF(0.75, 1.0));
    QTest::newRow("spaces") << " ( 0.1, 0.2 , 0.3,0.4 ) " << QList<double>{} << 0 << photo
                            << QRectF(QPointF(0.1, 0.2), QPointF(0.3, 0.4));
    // A stray of 1e-6 past an edge is clamped to it instead of being refused as lying outside.
    QTest::newRow("rounding past the edge is clamped")
        << "(-0.000001,0.000000,1.000001,1.000000)" << QList<double>{} << 0 << photo
        << QRectF(0, 0, 1, 1);
    // A photo never framed on the crop screen: cut around its middle as the crop screen would
    // frame it, with the listed ratio nearest the photo's own as shown (turned).
    const QString neverFramed = "(0.000000,0.000000,0.000000,0.000000)";
    // A square cut of a 400 x 300 photo is 300 wide, 0.75 of the width, centred from 0.125 to
    // 0.875.
    QTest::newRow("never framed, square slot")
        << neverFramed << square << 0 << photo << QRectF(QPointF(0.125, 0), QPointF(0.875, 1));
    // Ratio 0.5 on a height of 300 gives a width of 150, which is 0.375 of 400, centred from
    // 0.3125 to 0.6875.
    QTest::newRow("never framed, tall slot of a wide photo")
        << neverFramed << QList<double>{0.5} << 0 << photo
        << QRectF(QPointF(0.3125, 0), QPointF(0.6875, 1));
    // Ratio 2 keeps the full 300 width and a height of 150, half the photo, centred from 0.25 to
    // 0.75.
    QTest::newRow("never framed, wide slot of a square photo")
        << neverFramed << QList<double>{2.0} << 0 << QSize(300, 300)
        << QRectF(QPointF(0, 0.25), QPointF(1, 0.75));
    // 4/3 equals 400 / 300, so nothing is cut.
    QTest::newRow("never framed, the photo's own ratio")
        << neverFramed << QList<double>{4.0 / 3.0} << 0 << photo << QRectF(0, 0, 1, 1);
    QTest::newRow("never framed, slot without a ratio")
        << neverFramed << QList<double>{} << 0 << photo << QRectF(0, 0, 1, 1);
    // The short form (0,0,0,0) also means never framed; a square on 300 x 600 keeps 300 of 600
    // rows, from 0.25 to 0.75.
    QTest::newRow("never framed, short form") << "(0,0,0,0)" << square << 0 << QSize(300, 600)
                                              << QRectF(QPointF(0, 0.25), QPointF(1, 0.75));
    // 1.3333 is nearest the photo's 4:3 and cuts so little that the whole photo is within the 1e-4
    // tolerance.
    QTest::newRow("never framed, several ratios: the nearest")
        << neverFramed << QList<double>{1.0, 0.75, 1.3333} << 0 << photo << QRectF(0, 0, 1, 1);
    // 450 x 300 is 1.5, exactly 0.5 from both 2.0 and 1.0; choosing the later 1.0 gives a width of
    // 300 / 450, centred from 1/6 to 5/6.
    QTest::newRow("never framed, equally near: the later one")
        << neverFramed << QList<double>{2.0, 1.0} << 0 << QSize(450, 300)
        << QRectF(QPointF(1.0 / 6, 0), QPointF(5.0 / 6, 1));
    // Turned a quarter, the 4:3 photo shows as 3:4, which its tall ratio frames whole.
    QTest::newRow("never framed, turned: the ratio is the shown photo's")
        << neverFramed << QList<double>{0.75} << 1 << photo << QRectF(0, 0, 1, 1);
    // Three turns also show the photo as 3:4, so 0.75 is nearest and frames it whole.
    QTest::newRow("never framed, turned, several ratios")
        << neverFramed << QList<double>{1.0, 1.3333, 0.75} << 3 << photo << QRectF(0, 0, 1, 1);
    // Shown 2:1 after the turn and cut to 3:2 there: three quarters of the stored height.
    QTest::newRow("never framed, turned, cut in stored terms")
        << neverFramed << QList<double>{1.5} << 1 << QSize(300, 600)
        << QRectF(QPointF(0, 0.125), QPointF(1, 0.875));
}

void EffectsTest::cropTextIsRead() {
    QFETCH(QString, rect);
    QFETCH(QList<double>, ratios);
    QFETCH(int, turns);
    QFETCH(QSize, photo);
    QFETCH(QRectF, fractions);

    QString error;
    const std::optional<PhotoCrop> crop = PhotoCrop::fromTask(rect, 90.0 * turns, &error, ratios);
    QVERIFY2(crop, qPrintable(error));
    QCOMPARE(crop->quarterTurns(), turns);
    // Fractions of the listed ratios (printed with four decimals) stray by that much.
    const QRectF read = crop->fractions(photo);
    QVERIFY2(qAbs(read.left() - fractions.left()) < 1e-4 &&
                 qAbs(read.top() - fractions.top()) < 1e-4 &&
                 qAbs(read.right() - fractions.right()) < 1e-4 &&
                 qAbs(read.bottom() - fractions.bottom()) < 1e-4,
             qPrintable(QStringLiteral("%1,%2 %3x%4")
                            .arg(read.x())
                            .arg(read.y())
                            .arg(read.width())
                            .arg(read.height())));
    // Each fractional edge is rounded, and right and bottom become inclusive by subtracting 1:
    // 0.125 to 0.875 of 400 gives columns 50 through 349.
    const QRect pixels(
        QPoint(qRound(fractions.left() * photo.width()), qRound(fractions.top() * photo.height())),
        QPoint(qRound(fractions.right() * photo.width()) - 1,
               qRound(fractions.bottom() * photo.height()) - 1));
    QCOMPARE(crop->pixelRect(photo), pixels);
}

void EffectsTest::badInputGivesClearError_data() {
    QTest::addColumn<RequestChange>("change");
    QTest::addColumn<QString>("expected");

    using Method = EffectRequest::Method;
    // Each row edits a one-photo request built from scene() and names a fragment the error must
    // contain; messages count photos from 1.
    QTest::newRow("null photo") << RequestChange([](EffectRequest &r) {
        r.photos[0].image = QImage();
    }) << "photo 1: the photo is empty";
    QTest::newRow("null second photo") << RequestChange([](EffectRequest &r) {
        r.photos.append(EffectPhoto{QImage(), QString(), 0.0});
    }) << "photo 2: the photo is empty";
    QTest::newRow("no photos") << RequestChange([](EffectRequest &r) { r.photos.clear(); })
                               << "no photos";
    // Copies the first photo until there are 16, which must be refused.
    QTest::newRow("too many photos") << RequestChange([](EffectRequest &r) {
        while (r.photos.size() < 16)
            r.photos.append(r.photos.first());
    }) << "16 photos are more than a montage takes";
    // Equal or reversed edges give no area; edges beyond 0 to 1 lie outside the photo.
    QTest::newRow("zero width crop") << RequestChange([](EffectRequest &r) {
        r.photos[0].cropRect = QStringLiteral("(0.5,0.2,0.5,0.8)");
    }) << "has no area";
    QTest::newRow("zero height crop at the corner") << RequestChange([](EffectRequest &r) {
        r.photos[0].cropRect = QStringLiteral("(0,0,1,0)");
    }) << "has no area";
    QTest::newRow("upside-down crop") << RequestChange([](EffectRequest &r) {
        r.photos[0].cropRect = QStringLiteral("(0.1,0.8,0.9,0.2)");
    }) << "has no area";
    QTest::newRow("crop past the right edge") << RequestChange([](EffectRequest &r) {
        r.photos[0].cropRect = QStringLiteral("(0.1,0.1,1.5,0.9)");
    }) << "lies outside the photo";
    QTest::newRow("negative crop") << RequestChange([](EffectRequest &r) {
        r.photos[0].cropRect = QStringLiteral("(-0.2,0.1,0.5,0.9)");
    }) << "lies outside the photo";
    QTest::newRow("three numbers") << RequestChange([](EffectRequest &r) {
        r.photos[0].cropRect = QStringLiteral("(0.1,0.1,0.5)");
    }) << "is not four numbers";
    QTest::newRow("not numbers") << RequestChange([](EffectRequest &r) {
        r.photos[0].cropRect = QStringLiteral("(a,b,c,d)");
    }) << "not a number";
    // NaN is refused with the same message as text that is not a number.
    QTest::newRow("nan in crop") << RequestChange([](EffectRequest &r) {
        r.photos[0].cropRect = QStringLiteral("(nan,0,1,1)");
    }) << "not a number";
    QTest::newRow("rotation 45") << RequestChange([](EffectRequest &r) {
        r.photos[0].rotation = 45.0;
    }) << "rotation 45 is not a multiple of 90";
    // 90.5 is refused too, so only exact multiples of 90 pass.
    QTest::newRow("rotation 90.5")
        << RequestChange([](EffectRequest &r) { r.photos[0].rotation = 90.5; })
        << "not a multiple of 90";
    QTest::newRow("rotation nan") << RequestChange([](EffectRequest &r) {
        r.photos[0].rotation = std::nan("");
    }) << "not a multiple of 90";
    QTest::newRow("unknown effect")
        << RequestChange([](EffectRequest &r) { r.effect = QStringLiteral("sparkle"); })
        << "unknown effect \"sparkle\"";
    QTest::newRow("size too big") << RequestChange([](EffectRequest &r) { r.resultSize = 100000; })
                                  << "result size 100000 is outside";
    QTest::newRow("size too small")
        << RequestChange([](EffectRequest &r) { r.resultSize = 3; }) << "result size 3 is outside";
    // Per the message the valid types are 0 to 14, and the animated method checks the same range.
    QTest::newRow("caricature type 15") << RequestChange([](EffectRequest &r) {
        r.method = Method::Caricature;
        r.caricatureType = 15;
    }) << "caricature type 15 is outside 0..14";
    QTest::newRow("animated caricature type -1") << RequestChange([](EffectRequest &r) {
        r.method = Method::AnimatedCaricature;
        r.caricatureType = -1;
    }) << "caricature type -1";
    // The caricature path validates the crop as well, naming the photo.
    QTest::newRow("caricature with bad crop") << RequestChange([](EffectRequest &r) {
        r.method = Method::Caricature;
        r.photos[0].cropRect = QStringLiteral("(0.3,0.3,0.3,0.3)");
    }) << "photo 1: crop rectangle";
}

void EffectsTest::badInputGivesClearError() {
    QFETCH(RequestChange, change);
    QFETCH(QString, expected);

    // scene() is 240 x 180, and collage asks for a result size of 200 by default.
    EffectRequest request = collage({scene()});
    change(request);
    QString error;
    QVERIFY(!EffectRenderer::render(request, &error));
    QVERIFY2(error.contains(expected), qPrintable(error));
}

void EffectsTest::resultLongerSideIsRequestedSize_data() {
    QTest::addColumn<QSize>("photo");
    QTest::addColumn<int>("rotation");
    QTest::addColumn<int>("requested");
    QTest::addColumn<QSize>("expected");

    // The result's longer side equals the requested size whether shrinking or enlarging: 800 x 600
    // at 400 gives 400 x 300, and 60 x 120 at 300 gives 150 x 300.
    QTest::newRow("landscape shrunk") << QSize(800, 600) << 0 << 400 << QSize(400, 300);
    QTest::newRow("portrait enlarged") << QSize(60, 120) << 0 << 300 << QSize(150, 300);
    // The turn is applied before sizing, so the turned photo's height becomes the side set to 400.
    QTest::newRow("turned landscape") << QSize(800, 600) << 90 << 400 << QSize(300, 400);
    // Size 0 takes kDefaultSize for the longer side; for a 2:1 photo the expected 800 holds only
    // when kDefaultSize is 1600.
    QTest::newRow("no size known takes default")
        << QSize(400, 200) << 0 << 0 << QSize(EffectRenderer::kDefaultSize, 800);
}

void EffectsTest::resultLongerSideIsRequestedSize() {
    QFETCH(QSize, photo);
    QFETCH(int, rotation);
    QFETCH(int, requested);
    QFETCH(QSize, expected);

    EffectRequest request = collage({scene(photo.width(), photo.height())}, requested);
    request.photos[0].rotation = rotation;
    request.effect = QStringLiteral("sepia");
    QCOMPARE(rendered(request).image().size(), expected);
}

void EffectsTest::everyEffectKeepsSizeAndChangesPhoto_data() {
    QTest::addColumn<QString>("effect");
    for (const QString &name : ImageEffects::names())
        QTest::newRow(qPrintable(name)) << name;
}

void EffectsTest::everyEffectKeepsSizeAndChangesPhoto() {
    QFETCH(QString, effect);

    // The odd 201 x 157 size catches effects that assume even sides or whole blocks.
    const QImage photo = scene(201, 157);
    QString error;
    const QImage result = ImageEffects::apply(effect, photo, QColor(), &error);
    QVERIFY2(!result.isNull(), qPrintable(error));
    QCOMPARE(result.size(), photo.size());
    QCOMPARE(result.format(), QImage::Format_RGB32);
    // A mean channel difference above 1.5 requires every listed look to change the photo visibly.
    QVERIFY2(difference(result, photo) > 1.5, qPrintable(effect));
}

void EffectsTest::unknownEffectIsRefused() {
    QString error;
    // Names are case sensitive: "MONO" is unknown although "mono" works.
    QVERIFY(ImageEffects::apply(QStringLiteral("MONO"), scene(), QColor(), &error).isNull());
    QVERIFY(error.contains(QLatin1String("unknown effect")));
    // An empty name counts as known and returns the photo unchanged.
    QVERIFY(ImageEffects::isKnown(QString()));
    QCOMPARE(ImageEffects::apply(QString(), scene()), scene());
}

void EffectsTest::monoIsGrey() {
    const QImage result = ImageEffects::apply(QStringLiteral("mono"), scene());
    for (int y = 0; y < result.height(); ++y) {
        for (int x = 0; x < result.width(); ++x) {
            const QRgb p = at(result, x, y);
            // Every pixel must have equal red, green and blue.
            QVERIFY(qRed(p) == qGreen(p) && qGreen(p) == qBlue(p));
        }
    }
    // Brightness follows the photo: the white ellipse stays light, the dark box dark.
    QVERIFY(qRed(at(result, 60, 72)) > 200);
    QVERIFY(qRed(at(result, 170, 120)) < 60);
}

void EffectsTest::sepiaIsWarmBrown() {
    const QImage photo = scene();
    const QImage result = ImageEffects::apply(QStringLiteral("sepia"), photo);
    for (int y = 0; y < result.height(); ++y) {
        for (int x = 0; x < result.width(); ++x) {
            const QRgb p = at(result, x, y);
            QVERIFY(qRed(p) >= qGreen(p) && qGreen(p) >= qBlue(p));
        }
    }
    // On flat mid grey, red must exceed blue by more than 30, so sepia also colours neutral tones.
    const QRgb mid =
        at(ImageEffects::apply(QStringLiteral("sepia"), solid(4, 4, QColor(128, 128, 128))), 1, 1);
    QVERIFY(qRed(mid) - qBlue(mid) > 30);
}

void EffectsTest::warmAndCoolShiftBalance() {
    const QImage photo = scene();
    const Means before = means(photo);
    const Means warm = means(ImageEffects::apply(QStringLiteral("warm"), photo));
    const Means cool = means(ImageEffects::apply(QStringLiteral("cool"), photo));
    // Warm must raise mean red and lower mean blue by more than 5 each.
    QVERIFY(warm.r > before.r + 5 && warm.b < before.b - 5);
    // Cool is airy as well as blue: lighter overall, the blue gaining most.
    QVERIFY(cool.b - before.b > cool.r - before.r + 10);
    QVERIFY(cool.r + cool.g + cool.b > before.r + before.g + before.b + 30);
}

void EffectsTest::posterizeUsesFourLevels() {
    const QImage result = ImageEffects::apply(QStringLiteral("posterize"), scene());
    QSet<int> levels;
    for (int y = 0; y < result.height(); ++y) {
        for (int x = 0; x < result.width(); ++x) {
            const QRgb p = at(result, x, y);
            levels << qRed(p) << qGreen(p) << qBlue(p);
        }
    }
    // Exactly four levels, 255 / 3 = 85 apart, each appearing somewhere in the result.
    QCOMPARE(levels, (QSet<int>{0, 85, 170, 255}));
}

void EffectsTest::mosaicBlocksAreFlat() {
    const QImage photo = coordinates(160, 120);
    const QImage result = ImageEffects::apply(QStringLiteral("mosaic"), photo);
    // The expected block edge is max(4, height / 40), which is 4 here since 120 / 40 = 3. Each
    // pixel must equal the top-left pixel of its block, and coordinates() makes neighbouring
    // blocks differ.
    const int block = std::max(4, 120 / 40);
    for (int y = 0; y < result.height(); ++y) {
        for (int x = 0; x < result.width(); ++x)
            QCOMPARE(at(result, x, y), at(result, x - x % block, y - y % block));
    }
    QVERIFY(at(result, 0, 0) != at(result, block, 0));
}

void EffectsTest::vignetteDarkensCornersOnly() {
    const QImage photo = solid(200, 100, QColor(200, 200, 200));
    const QImage result = ImageEffects::apply(QStringLiteral("vignette"), photo);
    // On flat grey 200 the centre stays at 198 or more, while both corners fall below 80.
    QVERIFY(qRed(at(result, 100, 50)) >= 198);
    QVERIFY(qRed(at(result, 0, 0)) < 80);
    QVERIFY(qRed(at(result, 199, 99)) < 80);
    // Darkening grows steadily from the centre out.
    QVERIFY(qRed(at(result, 150, 50)) < qRed(at(result, 120, 50)));
    QVERIFY(qRed(at(result, 190, 50)) < qRed(at(result, 150, 50)));
}

void EffectsTest::neonLeavesFlatAreasDark() {
    QImage photo = solid(200, 100, QColor(40, 40, 200));
    QPainter(&photo).fillRect(100, 0, 100, 100, QColor(220, 220, 40));
    const QImage result = ImageEffects::apply(QStringLiteral("neon"), photo);
    // Both flat halves become black; only the step at x = 100 lights up.
    QCOMPARE(at(result, 20, 50), qRgb(0, 0, 0));
    QCOMPARE(at(result, 180, 50), qRgb(0, 0, 0));
    const QRgb edge = at(result, 100, 50);
    QVERIFY(std::max({qRed(edge), qGreen(edge), qBlue(edge)}) > 200);
    // The glow reaches a little past the line and fades, in each side's own hue.
    const QRgb blueGlow = at(result, 96, 50);
    const QRgb yellowGlow = at(result, 103, 50);
    // Four pixels left of the step the glow is bluish and not black; three pixels right it is
    // yellowish and dimmer than the edge.
    QVERIFY(qBlue(blueGlow) > qRed(blueGlow) && qRed(blueGlow) > 0);
    QVERIFY(qRed(yellowGlow) > qBlue(yellowGlow) && qRed(yellowGlow) < qRed(edge));
}

void EffectsTest::halftoneDrawsDotsOnPaper() {
    const QRgb paper = qRgb(250, 248, 240);
    // Any pixel other than the paper colour counts as ink: white must print none, and black must
    // cover every pixel.
    const QImage white = ImageEffects::apply(QStringLiteral("halftone"), solid(180, 90, Qt::white));
    const QImage black = ImageEffects::apply(QStringLiteral("halftone"), solid(180, 90, Qt::black));
    int whiteInk = 0, blackInk = 0;
    for (int y = 0; y < 90; ++y) {
        for (int x = 0; x < 180; ++x) {
            whiteInk += at(white, x, y) != paper;
            blackInk += at(black, x, y) != paper;
        }
    }
    QCOMPARE(whiteInk, 0);
    QCOMPARE(blackInk, 180 * 90);
    // Mid grey: round dots, ink in the cell centre, paper in its corner.
    const QImage grey =
        ImageEffects::apply(QStringLiteral("halftone"), solid(180, 90, QColor(128, 128, 128)));
    QVERIFY(at(grey, 2, 2) != paper);
    QCOMPARE(at(grey, 0, 0), paper);
}

void EffectsTest::tintColoursTheLook_data() {
    QTest::addColumn<QString>("effect");
    for (const QString &name : ImageEffects::names())
        QTest::newRow(qPrintable(name)) << name;
}

// Two templates of one look differ by their tint: the tint shows, towards its own colour.
void EffectsTest::tintColoursTheLook() {
    QFETCH(QString, effect);

    const QImage photo = scene();
    const QImage own = ImageEffects::apply(effect, photo);
    const QImage red = ImageEffects::apply(effect, photo, QColor(220, 40, 40));
    const QImage blue = ImageEffects::apply(effect, photo, QColor(40, 60, 220));
    // Effects that ignore the tint must return the same image for every tint.
    if (!ImageEffects::takesTint(effect)) {
        QCOMPARE(red, own);
        QCOMPARE(blue, own);
        return;
    }
    // The red and blue tints must give clearly different images, and the blue tint's
    // blue-minus-red mean must exceed the red tint's by more than 2.
    QVERIFY2(difference(red, blue) > 1.0, qPrintable(QString::number(difference(red, blue))));
    const Means r = means(red);
    const Means b = means(blue);
    QVERIFY2(b.b - b.r > r.b - r.r + 2,
             qPrintable(QStringLiteral("%1 %2").arg(b.b - b.r).arg(r.b - r.r)));
}

void EffectsTest::nightDarkensAndLightsTheBrightParts() {
    const QImage photo = scene();
    const QImage result = ImageEffects::apply(QStringLiteral("night"), photo);
    const Means before = means(photo);
    const Means after = means(result);
    // The summed channel means must fall below 70% of the photo's, with blue above red by more
    // than 10.
    QVERIFY(after.r + after.g + after.b < (before.r + before.g + before.b) * 0.7);
    QVERIFY(after.b > after.r + 10);
    // The white ellipse shines like a moon; the dark box stays dark.
    QVERIFY(ImageKernels::luma(at(result, 60, 72)) > 180);
    QVERIFY(ImageKernels::luma(at(result, 170, 120)) < 40);
}

void EffectsTest::glowSpreadsTheLights() {
    QImage photo = solid(200, 200, QColor(60, 60, 60));
    // The white square covers 90 to 110; the halo sample at (100, 114) lies just below it on plain
    // grey.
    QPainter(&photo).fillRect(90, 90, 20, 20, Qt::white);
    const QImage result = ImageEffects::apply(QStringLiteral("glow"), photo);
    // Around the light a warm halo, where the photo is plain grey; far off, the scene dims.
    const QRgb halo = at(result, 100, 114);
    QVERIFY2(qRed(halo) > 100 && qRed(halo) > qBlue(halo) + 20, qPrintable(QColor(halo).name()));
    QVERIFY(qRed(at(result, 3, 3)) < 50);
}

void EffectsTest::filmFadesAndLeaksLight() {
    // Averages ImageKernels::luma over an inclusive QRect.
    auto meanLuma = [](const QImage &image, const QRect &area) {
        double sum = 0;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x)
                sum += ImageKernels::luma(at(image, x, y));
        }
        return sum / (area.width() * area.height());
    };
    // The strip of columns 170 to 199 is far from the light leak on the left.
    const QRect right(170, 0, 30, 100);
    const QImage black = ImageEffects::apply(QStringLiteral("film"), solid(200, 100, Qt::black));
    const QImage white = ImageEffects::apply(QStringLiteral("film"), solid(200, 100, Qt::white));
    // Faded: no deep black, no pure white.
    QVERIFY(meanLuma(black, right) > 20);
    QVERIFY(meanLuma(white, right) < 235);
    // The light leaks in warm from the left.
    const QImage grey =
        ImageEffects::apply(QStringLiteral("film"), solid(200, 100, QColor(100, 100, 100)));
    // The left 20 columns must have red above the right strip's by 60 and above their own blue by
    // 40.
    const Means left = means(grey.copy(0, 0, 20, 100));
    const Means far = means(grey.copy(right));
    QVERIFY(left.r > far.r + 60);
    QVERIFY(left.r > left.b + 40);
}

void EffectsTest::drawingsPutLinesOnTheirGround_data() {
    QTest::addColumn<QString>("effect");
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("right");
    // Rows give the grey levels left and right of a step at x = 100, and the exact ground colour
    // expected away from it.
    QTest::addColumn<QColor>("ground");

    // A grey step: flat on both sides, one edge down the middle.
    QTest::newRow("sketch on paper") << "sketch" << 255 << 120 << QColor(255, 253, 246);
    QTest::newRow("ink on paper") << "ink" << 240 << 150 << QColor(252, 250, 245);
    QTest::newRow("charcoal on paper") << "charcoal" << 255 << 150 << QColor(236, 230, 216);
    QTest::newRow("chalk on the board") << "chalk" << 40 << 120 << QColor(38, 60, 48);
    QTest::newRow("blueprint on its paper") << "blueprint" << 40 << 120 << QColor(24, 74, 150);
}

void EffectsTest::drawingsPutLinesOnTheirGround() {
    QFETCH(QString, effect);
    QFETCH(int, left);
    QFETCH(int, right);
    QFETCH(QColor, ground);

    QImage photo = solid(200, 180, QColor(left, left, left));
    QPainter(&photo).fillRect(100, 0, 100, 180, QColor(right, right, right));
    const QImage result = ImageEffects::apply(effect, photo);
    // Away from the edge (and off the blueprint's grid) the ground shows as it is.
    QCOMPARE(QColor(at(result, 10, 10)), ground);
    // The line at the step must differ from the ground's luma by more than 80, whether dark on
    // paper or light on a board.
    const int line = ImageKernels::luma(at(result, 100, 90));
    QVERIFY2(std::abs(line - ImageKernels::luma(ground.rgb())) > 80,
             qPrintable(QString::number(line)));
}

void EffectsTest::pencilsDrawInThePhotosColours() {
    QImage photo = solid(200, 100, QColor(200, 40, 40));
    QPainter(&photo).fillRect(100, 0, 100, 100, QColor(40, 40, 200));
    const QImage result = ImageEffects::apply(QStringLiteral("pencils"), photo);
    // Both samples lie well away from the colour step at x = 100.
    const Means red = means(result.copy(10, 10, 60, 80));
    const Means blue = means(result.copy(130, 10, 60, 80));
    QVERIFY(red.r > red.b + 20);
    QVERIFY(blue.b > blue.r + 20);
    // The edge is drawn more firmly than the flat part.
    const Means edge = means(result.copy(97, 10, 3, 80));
    // The three columns left of the step must be darker overall than the flat red area by more
    // than 15.
    QVERIFY(edge.r + edge.g + edge.b < red.r + red.g + red.b - 15);
}

void EffectsTest::oilFlattensAreasAndKeepsEdges() {
    QImage photo = solid(240, 180, QColor(200, 60, 60));
    QPainter(&photo).fillRect(120, 0, 120, 180, QColor(60, 60, 200));
    const QImage result = ImageEffects::apply(QStringLiteral("oil"), photo);
    // Right beside the edge each side keeps its own colour, where a blur would mix them.
    const QRgb beforeEdge = at(result, 117, 90);
    const QRgb afterEdge = at(result, 122, 90);
    QVERIFY(qRed(beforeEdge) > qBlue(beforeEdge) + 80);
    QVERIFY(qBlue(afterEdge) > qRed(afterEdge) + 80);
    // The paint is livelier than the photo, with brush streaks across the flat part.
    const Means flat = means(result.copy(10, 10, 90, 160));
    QVERIFY(flat.r > 210);
    QSet<QRgb> shades;
    // Samples every third pixel down one column; more than three distinct colours shows streaks
    // rather than a flat fill.
    for (int y = 10; y < 170; y += 3)
        shades.insert(at(result, 50, y));
    QVERIFY(shades.size() > 3);
}

void EffectsTest::frameBorderHasFrameColor_data() {
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QColor>("color");
    QTest::addColumn<int>("photos");

    QTest::newRow("landscape gold") << QSize(300, 200) << QColor(212, 175, 55) << 1;
    QTest::newRow("portrait black") << QSize(150, 400) << QColor(Qt::black) << 1;
    QTest::newRow("montage of three red") << QSize(400, 300) << QColor(200, 0, 0) << 3;
}

void EffectsTest::frameBorderHasFrameColor() {
    QFETCH(QSize, size);
    QFETCH(QColor, color);
    QFETCH(int, photos);

    QList<QImage> images;
    for (int i = 0; i < photos; ++i)
        images.append(scene(size.width(), size.height()));
    // The size equals the photo's longer side; with three photos the renderer builds a montage,
    // and the border goes round the whole canvas.
    EffectRequest request = collage(images, std::max(size.width(), size.height()));
    request.effect = QStringLiteral("mono");
    request.frameColor = color;
    const QImage result = rendered(request).image();
    // The border must be at least 5% of the shorter side, and every sampled pixel in each of its
    // rings, every seventh along each side, must carry the frame colour.
    const int border = ImageEffects::frameWidth(result.size());
    QVERIFY(border >= int(std::min(result.width(), result.height()) * 0.05));
    const int w = result.width(), h = result.height();
    for (int i = 0; i < border; ++i) {
        for (int x = 0; x < w; x += 7) {
            QCOMPARE(QColor(at(result, x, i)), color);
            QCOMPARE(QColor(at(result, x, h - 1 - i)), color);
        }
        for (int y = 0; y < h; y += 7) {
            QCOMPARE(QColor(at(result, i, y)), color);
            QCOMPARE(QColor(at(result, w - 1 - i, y)), color);
        }
    }
    // Inside the border the (grey) photo shows.
    const QPoint centre = MontageLayout::cells(photos, result.size()).first().center();
    const QRgb inside = at(result, centre.x(), centre.y());
    QVERIFY(QColor(inside) != color);
    QVERIFY(qRed(inside) == qGreen(inside) && qGreen(inside) == qBlue(inside));
}

void EffectsTest::montageCellsTileCanvas_data() {
    QTest::addColumn<int>("count");
    // One row for every count from 1 to kMaxPhotos.
    for (int count = 1; count <= MontageLayout::kMaxPhotos; ++count)
        QTest::newRow(qPrintable(QString::number(count))) << count;
}

void EffectsTest::montageCellsTileCanvas() {
    QFETCH(int, count);

    // canvasSize must give a canvas whose longer side is the requested 600.
    const QSize canvas = MontageLayout::canvasSize(count, 600);
    QCOMPARE(std::max(canvas.width(), canvas.height()), 600);
    const QList<QRect> cells = MontageLayout::cells(count, canvas);
    QCOMPARE(cells.size(), count);
    // One cell must cover the whole canvas; with more photos, the summed cell area must reach at
    // least 80% of it.
    int area = 0;
    for (int i = 0; i < count; ++i) {
        QVERIFY(QRect(QPoint(0, 0), canvas).contains(cells[i]));
        // Every cell must be more than 40 px on each side.
        QVERIFY(cells[i].width() > 40 && cells[i].height() > 40);
        // Cells stay near square; a short last row's cells are at most about twice as wide.
        const double ratio = double(cells[i].width()) / cells[i].height();
        QVERIFY2(ratio > 0.45 && ratio < 2.2, qPrintable(QString::number(ratio)));
        for (int j = i + 1; j < count; ++j)
            QVERIFY(!cells[i].intersects(cells[j]));
        area += cells[i].width() * cells[i].height();
    }
    // Only the gutters are left uncovered.
    QVERIFY(area >= canvas.width() * canvas.height() * (count == 1 ? 1.0 : 0.8));
}

void EffectsTest::montageOfFourShowsEachPhotoInItsCell() {
    const QList<QColor> colors{QColor(200, 30, 30), QColor(30, 200, 30), QColor(30, 30, 200),
                               QColor(200, 200, 30)};
    QList<QImage> images;
    for (const QColor &color : colors)
        images.append(solid(120, 90, color));
    // Four 120 x 90 solid photos at size 400; the canvas must be exactly canvasSize(4, 400).
    const QImage result = rendered(collage(images, 400)).image();
    QCOMPARE(result.size(), MontageLayout::canvasSize(4, 400));
    const QList<QRect> cells = MontageLayout::cells(4, result.size());
    QCOMPARE(cells.size(), 4);
    for (int i = 0; i < 4; ++i) {
        const QRect cell = cells[i];
        QCOMPARE(QColor(at(result, cell.center().x(), cell.center().y())), colors[i]);
        // The cell's own corner pixels carry the photo's colour, so photos fill their cells
        // without an inner margin.
        QCOMPARE(QColor(at(result, cell.left(), cell.top())), colors[i]);
        QCOMPARE(QColor(at(result, cell.right(), cell.bottom())), colors[i]);
        // The gutter around the cells is white.
        QCOMPARE(QColor(at(result, cell.left() - 1, cell.top())), QColor(Qt::white));
    }
    // Cells follow the photo order, row by row.
    QVERIFY(cells[0].top() == cells[1].top() && cells[0].left() < cells[1].left());
    // The third cell lies below the first, so a new row has begun by the third photo.
    QVERIFY(cells[2].top() > cells[0].top());
}

void EffectsTest::captionIsDrawnInBottomBand() {
    EffectRequest request = collage({scene(400, 300)}, 400);
    const QImage plain = rendered(request).image();
    request.caption = QStringLiteral("Summer in the hills");
    const QImage captioned = rendered(request).image();

    // The band must touch the bottom edge and be at least 30 px tall but under a quarter of the
    // height.
    const QRect band = CaptionPainter::band(plain.size());
    QCOMPARE(band.bottom(), plain.height() - 1);
    QVERIFY(band.height() >= 30 && band.height() < plain.height() / 4);
    // Everything above the band must be identical pixel for pixel.
    QCOMPARE(captioned.copy(0, 0, 400, band.top()), plain.copy(0, 0, 400, band.top()));
    QVERIFY(difference(captioned.copy(band), plain.copy(band)) > 10.0);
    // White glyphs are drawn on the darkened band.
    int light = 0;
    // Along the band's middle row, more than five pixels with red above 220 count as white glyphs.
    for (int x = 0; x < 400; ++x)
        light += qRed(at(captioned, x, band.center().y())) > 220;
    QVERIFY(light > 5);
}

void EffectsTest::longCaptionShrinksThenElides() {
    const QSize size(400, 300);
    // 92% of 400 is 368 px, the width the elided text must fit.
    const int limit = int(size.width() * 0.92);
    const QString shortText = QStringLiteral("Hi");
    const QString mediumText = QStringLiteral("A caption that needs a smaller font here");
    // Sixty copies of "word " make 300 characters, too long at any font size.
    const QString longText = QString(QStringLiteral("word ")).repeated(60);

    const int full = CaptionPainter::fontPixelSize(shortText, size);
    const int medium = CaptionPainter::fontPixelSize(mediumText, size);
    const int tiny = CaptionPainter::fontPixelSize(longText, size);
    // The font shrinks for the medium text and at least as much for the long one, yet never to 0,
    // and the medium text still fits without eliding.
    QVERIFY(medium < full);
    QVERIFY(tiny <= medium && tiny > 0);
    QCOMPARE(CaptionPainter::fittedText(mediumText, size), mediumText);

    const QString fitted = CaptionPainter::fittedText(longText, size);
    // The elided text must end with U+2026, the ellipsis character.
    QVERIFY(fitted.endsWith(QChar(0x2026)));
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(tiny);
    QVERIFY(QFontMetrics(font).horizontalAdvance(fitted) <= limit);

    // Line breaks do not make a second line below the band.
    QImage image = scene(400, 300);
    const QImage before = image;
    // Five lines of text must still leave every pixel above the band unchanged.
    QVERIFY(CaptionPainter::draw(image, QStringLiteral("one\ntwo\nthree\nfour\nfive")));
    const QRect band = CaptionPainter::band(size);
    QCOMPARE(image.copy(0, 0, 400, band.top()), before.copy(0, 0, 400, band.top()));
}

void EffectsTest::blankCaptionDrawsNothing() {
    QImage image = scene();
    const QImage before = image;
    QString error;
    // Whitespace-only text returns true and leaves the image identical.
    QVERIFY(CaptionPainter::draw(image, QStringLiteral("  \n "), &error));
    QCOMPARE(image, before);
}

void EffectsTest::caricatureTypesChangeFaceDifferently() {
    const QImage photo = portrait();
    QList<QImage> results;
    // Every type from 0 to kTypeCount - 1 must keep the size and change the portrait, and every
    // pair of types must differ by more than 0.5.
    for (int type = 0; type < CaricatureWarp::kTypeCount; ++type) {
        const QImage result = rendered(caricature(type)).image();
        QCOMPARE(result.size(), photo.size());
        QVERIFY2(difference(result, photo) > 1.0, qPrintable(QString::number(type)));
        results.append(result);
    }
    for (int a = 0; a < results.size(); ++a) {
        for (int b = a + 1; b < results.size(); ++b) {
            QVERIFY2(difference(results[a], results[b]) > 0.5,
                     qPrintable(QStringLiteral("types %1 and %2").arg(a).arg(b)));
        }
    }
    // Bulb head enlarges the top: the face's upper outline moves up.
    const QImage bulb = results[11];
    const int x = photo.width() / 2;
    // Walks the middle column from the top to the first pixel with red above 200, which only skin
    // reaches; the bulb result must find it more than 5 rows higher.
    auto firstSkin = [x](const QImage &image) {
        for (int y = 0; y < image.height(); ++y) {
            if (qRed(at(image, x, y)) > 200)
                return y;
        }
        return -1;
    };
    QVERIFY(firstSkin(bulb) < firstSkin(photo) - 5);
}

void EffectsTest::randomCombinationIsDeterministic() {
    // Two calls with type 0 on the same photo must give identical images, so the chosen
    // combination does not vary between calls.
    const QImage first = CaricatureWarp::apply(portrait(), 0);
    QCOMPARE(CaricatureWarp::apply(portrait(), 0), first);
    QVERIFY(difference(first, portrait()) > 1.0);
}

void EffectsTest::caricatureAmountZeroIsPhoto() {
    const QImage photo = portrait();
    // Amount 0 returns the photo unchanged for every type, while type 15 or a null photo gives a
    // null image.
    for (int type = 0; type < CaricatureWarp::kTypeCount; ++type)
        QCOMPARE(CaricatureWarp::apply(photo, type, 0.0), photo);
    QVERIFY(CaricatureWarp::apply(photo, 15).isNull());
    QVERIFY(CaricatureWarp::apply(QImage(), 1).isNull());
}

void EffectsTest::caricatureOptionsChangeResult() {
    const QImage plain = rendered(caricature(1)).image();

    EffectRequest cartoon = caricature(1);
    cartoon.cartoon = true;
    const QImage drawn = rendered(cartoon).image();
    QCOMPARE(drawn.size(), plain.size());
    QVERIFY(difference(drawn, plain) > 2.0);
    // Colours are quantized: five levels a channel, less where outlines darken them.
    QSet<int> reds;
    for (int y = 0; y < drawn.height(); ++y) {
        for (int x = 0; x < drawn.width(); ++x)
            reds << qRed(at(drawn, x, y));
    }
    // Fewer than 120 distinct red values over the whole image.
    QVERIFY(reds.size() < 120);

    EffectRequest portraitCrop = caricature(1);
    // With cropPortrait the 240 x 300 portrait becomes a 300 x 300 result.
    portraitCrop.cropPortrait = true;
    const QImage face = rendered(portraitCrop).image();
    QCOMPARE(face.size(), QSize(300, 300));
    // The square's side is 204, and (240 - 204) / 2 = 18 centres it across the width.
    QCOMPARE(CaricatureWarp::portraitRect(QSize(240, 300)), QRect(18, 24, 204, 204));
}

void EffectsTest::gifHasFramesDelaysAndLoops() {
    const QList<QImage> frames{quadrants(64, 48), solid(64, 48, QColor(10, 120, 200)),
                               scene(64, 48)};
    // Delays are in milliseconds and all multiples of 10, since GIF stores delays in hundredths of
    // a second.
    const QList<int> delays{100, 250, 40};
    QString error;
    const QByteArray gif = GifWriter::encode(frames, delays, &error);
    QVERIFY2(!gif.isEmpty(), qPrintable(error));
    // GIF89a is the header version that carries the animation extensions.
    QVERIFY(gif.startsWith("GIF89a"));

    QBuffer buffer;
    buffer.setData(gif);
    QImageReader reader(&buffer, "gif");
    QCOMPARE(reader.imageCount(), 3);
    // QImageReader reports -1 for an animation that loops forever.
    QCOMPARE(reader.loopCount(), -1);
    QList<QImage> decoded;
    for (int i = 0; i < 3; ++i) {
        decoded.append(reader.read().convertToFormat(QImage::Format_RGB32));
        // The delay to wait after the frame just read.
        QCOMPARE(reader.nextImageDelay(), delays[i]);
        QCOMPARE(decoded.last().size(), QSize(64, 48));
    }
    // Few colours come through exactly; a gradient closely.
    QCOMPARE(decoded[0], frames[0]);
    QCOMPARE(at(decoded[1], 10, 10), qRgb(10, 120, 200));
    QVERIFY(difference(decoded[2], frames[2]) < 4.0);
}

void EffectsTest::gifRefusesBadFrames_data() {
    QTest::addColumn<QList<QImage>>("frames");
    QTest::addColumn<QList<int>>("delays");
    QTest::addColumn<QString>("expected");

    const QImage frame = solid(20, 20, Qt::red);
    QTest::newRow("no frames") << QList<QImage>{} << QList<int>{} << "at least one frame";
    // Each row names a fragment the error must contain; an empty byte array signals the failure.
    QTest::newRow("null frame") << QList<QImage>{frame, QImage()} << QList<int>{10, 10}
                                << "frame is empty";
    QTest::newRow("sizes differ") << QList<QImage>{frame, solid(21, 20, Qt::red)}
                                  << QList<int>{10, 10} << "differ in size";
    QTest::newRow("delays missing")
        << QList<QImage>{frame, frame} << QList<int>{10} << "2 frames but 1 delays";
}

void EffectsTest::gifRefusesBadFrames() {
    QFETCH(QList<QImage>, frames);
    QFETCH(QList<int>, delays);
    QFETCH(QString, expected);

    QString error;
    QVERIFY(GifWriter::encode(frames, delays, &error).isEmpty());
    QVERIFY2(error.contains(expected), qPrintable(error));
}

void EffectsTest::gifWriteReplacesFileWhole() {
    const QString path = m_home.path() + QStringLiteral("/result.gif");
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("previous result");
    old.close();

    QString error;
    // Frames of different sizes fail, and the file must keep its previous bytes.
    QVERIFY(
        !GifWriter::write(path, {solid(8, 8, Qt::red), solid(9, 8, Qt::red)}, {10, 10}, &error));
    QFile kept(path);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("previous result"));
    kept.close();

    QVERIFY2(
        GifWriter::write(path, {solid(8, 8, Qt::red), solid(8, 8, Qt::blue)}, {10, 10}, &error),
        qPrintable(error));
    QImageReader reader(path);
    QCOMPARE(reader.imageCount(), 2);
    // After success the directory holds only result.gif, so no temporary file is left beside it.
    QCOMPARE(QDir(m_home.path()).entryList(QDir::Files), QStringList{"result.gif"});
}

void EffectsTest::animatedCollagePulsesEffect_data() {
    QTest::addColumn<QString>("effect");
    QTest::addColumn<QString>("caption");
    QTest::newRow("sepia") << "sepia"
                           << "";
    // An empty effect must still produce moving frames.
    QTest::newRow("no effect sweeps a light") << ""
                                              << "";
    QTest::newRow("neon with caption") << "neon"
                                       << "Night";
}

void EffectsTest::animatedCollagePulsesEffect() {
    QFETCH(QString, effect);
    QFETCH(QString, caption);

    EffectRequest request = collage({scene(), scene()}, 160);
    request.effect = effect;
    request.caption = caption;
    const QImage still = rendered(request).image();
    // The same request is rendered still and animated, so the last frame can be compared with the
    // still result.
    request.animated = true;
    const RenderedEffect animation = rendered(request);

    QVERIFY(animation.isAnimated());
    QCOMPARE(animation.frames().size(), EffectRenderer::kAnimationFrames);
    QCOMPARE(animation.delays().size(), animation.frames().size());
    QCOMPARE(animation.mimeType(), QStringLiteral("image/gif"));
    QCOMPARE(animation.fileSuffix(), QStringLiteral("gif"));
    // The last frame is the still result; the others move.
    QCOMPARE(animation.image(), still);
    // Consecutive frames must differ.
    for (int i = 1; i < animation.frames().size(); ++i)
        QVERIFY(animation.frames()[i] != animation.frames()[i - 1]);

    QString error;
    // The encoded bytes must read back as a GIF with kAnimationFrames frames that loops forever.
    const QByteArray gif = animation.encode(80, &error);
    QVERIFY2(!gif.isEmpty(), qPrintable(error));
    QBuffer buffer;
    buffer.setData(gif);
    QImageReader reader(&buffer);
    QCOMPARE(reader.format(), QByteArray("gif"));
    QCOMPARE(reader.imageCount(), EffectRenderer::kAnimationFrames);
    QCOMPARE(reader.loopCount(), -1);
}

void EffectsTest::animatedCaricatureMorphs() {
    const RenderedEffect still = rendered(caricature(9));
    const RenderedEffect morph = rendered(caricature(9, EffectRequest::Method::AnimatedCaricature));
    QVERIFY(!still.isAnimated());
    QVERIFY(morph.isAnimated());
    QVERIFY(morph.frames().size() >= 6);
    // The morph starts at the untouched portrait, ends at the still caricature, and its distance
    // from the photo never decreases.
    QCOMPARE(morph.frames().first(), portrait());
    QCOMPARE(morph.image(), still.image());
    // Each frame moves further from the photo.
    double previous = 0.0;
    for (const QImage &frame : morph.frames()) {
        const double distance = difference(frame, portrait());
        QVERIFY(distance >= previous);
        previous = distance;
    }
    QBuffer buffer;
    // Quality 0 still encodes every frame.
    buffer.setData(morph.encode(0));
    QCOMPARE(QImageReader(&buffer).imageCount(), int(morph.frames().size()));
}

void EffectsTest::stillResultEncodesJpeg() {
    EffectRequest request = collage({scene(400, 300)}, 400);
    request.effect = QStringLiteral("oil");
    const RenderedEffect result = rendered(request);
    QCOMPARE(result.mimeType(), QStringLiteral("image/jpeg"));
    QCOMPARE(result.fileSuffix(), QStringLiteral("jpg"));

    QString error;
    // Quality 95 and 20 both encode, and the lower one must be smaller.
    const QByteArray high = result.encode(95, &error);
    const QByteArray low = result.encode(20, &error);
    QVERIFY(!high.isEmpty() && !low.isEmpty());
    QVERIFY(low.size() < high.size());
    // A quality the profile does not know (0) takes the default, not the worst.
    QCOMPARE(result.encode(0), result.encode(RenderedEffect::kDefaultQuality));
    QImage decoded = QImage::fromData(high, "JPEG");
    QCOMPARE(decoded.size(), QSize(400, 300));

    const QImage thumb = QImage::fromData(result.encodeThumbnail(100, 80), "JPEG");
    // Fitting 400 x 300 into 100 x 80 keeps 4:3: an 80 height would need 106.7 columns, so the
    // width limits it to 100 x 75.
    QCOMPARE(thumb.size(), QSize(100, 75));
}

QTEST_MAIN(EffectsTest)
#include "tst_effects.moc"
