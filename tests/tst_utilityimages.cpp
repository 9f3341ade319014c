/*
 * Checks the image helpers in Utility and the images shipped in the built bundle: the logos and
 * sample photos, picking and stamping a logo by picture side, turning and un-mirroring images by
 * orientation, drawing one image in another's corner, and padding images onto square canvases.
 * Inputs are synthetic. Numbered grids encode the values 1 to 6 as colours, so numbersOf can read
 * back where each stored pixel landed. Solid fills are measured with changedArea, opaqueArea and
 * countPixels. initTestCase must run first: it copies the built bundle to a temporary directory
 * and points the bundle variable at the copy, so a test can take a logo away without touching the
 * build, while reference files are still read from the built bundle.
 */
#include "CameraJpeg.h"
#include "Platform/Core/Bundle.h"
#include "Platform/UI/Image.h"
#include "TestHome.h"
#include "UploadProfile.h"
#include "Utilities/Utility.h"

#include <QBuffer>
#include <QColorSpace>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

using platform::Image;

namespace {

using Grid = QList<QList<int>>;

// Pixel k of a numbered image: a colour that names k.
QRgb numberColour(int k) {
    // Each k from 1 to 6 gets a distinct colour, e.g. k = 1 gives (40, 225, 7) and k = 6 gives
    // (240, 75, 7); numbersOf relies on this being one-to-one.
    return qRgb(k * 40, 255 - k * 30, 7);
}

// Width comes from the first row's length and height from the row count, so rows must be non-empty
// and of equal length; each cell is painted with numberColour of its number, e.g. kStored gives a
// 3x2 image.
QImage numbered(const Grid &rows, QImage::Format format = QImage::Format_RGB32) {
    QImage image(int(rows.first().size()), int(rows.size()), format);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, numberColour(rows[y][x]));
    }
    return image;
}

// Reverses numbered: each pixel maps to the k in 1..6 whose colour it matches exactly, or to -1,
// so a blended or recoloured pixel shows up as -1 when grids are compared.
Grid numbersOf(const QImage &image) {
    Grid rows;
    for (int y = 0; y < image.height(); ++y) {
        QList<int> row;
        for (int x = 0; x < image.width(); ++x) {
            int found = -1;
            for (int k = 1; k <= 6; ++k) {
                if (image.pixel(x, y) == numberColour(k))
                    found = k;
            }
            row.append(found);
        }
        rows.append(row);
    }
    return rows;
}

// Three wide and two high, so any quarter turn shows up as a 2-wide, 3-high grid and any mirror as
// a reordered row or column.
const Grid kStored = {{1, 2, 3}, {4, 5, 6}};

QImage solid(const QSize &size, QRgb colour, QImage::Format format = QImage::Format_RGB32) {
    QImage image(size, format);
    image.fill(colour);
    return image;
}

// The smallest rectangle holding every pixel that differs from `background`.
QRect changedArea(const QImage &image, QRgb background) {
    // A null QRect united with a pixel rectangle becomes that rectangle, so the first differing
    // pixel starts the area; with no differing pixel the result stays null.
    QRect area;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != background)
                area = area.united(QRect(x, y, 1, 1));
        }
    }
    return area;
}

// The same scan as changedArea, but it keeps each pixel with alpha above zero, giving the drawn
// extent of a logo or of the painted part of a transparent canvas.
QRect opaqueArea(const QImage &image) {
    QRect area;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) > 0)
                area = area.united(QRect(x, y, 1, 1));
        }
    }
    return area;
}

// Counts pixels exactly equal to colour from top to bottom() and left to right() inclusive; tests
// compare the count with width times height to prove a region is filled throughout.
int countPixels(const QImage &image, const QRect &area, QRgb colour) {
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            count += image.pixel(x, y) == colour ? 1 : 0;
    }
    return count;
}

} // namespace

// Each slot with a _data partner runs once per row that partner adds, and QFETCH reads that row's
// columns by name.
class TestUtilityImages : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void bundleLogos_data();
    void bundleLogos();
    void bundlePhotos_data();
    void bundlePhotos();

    void logoSizeForSide_data();
    void logoSizeForSide();
    void addLogo_data();
    void addLogo();
    void addLogoWithoutLogoFile();

    void rotatedImage_data();
    void rotatedImage();
    void rotatedImageAtScale();
    void fixOrientation_data();
    void fixOrientation();
    void fixOrientationOfCameraPhotos_data();
    void fixOrientationOfCameraPhotos();

    void drawSmallImageInCorner();
    void prepeareImageForSideSize_data();
    void prepeareImageForSideSize();
    void prepeareForInstagram_data();
    void prepeareForInstagram();

private:
    // The bundle as built, read before the variable is redirected; reference logos and photos are
    // read from here so that changes to the copy cannot affect them.
    QString m_builtBundle;
    // The copy that platform::Bundle::main() is pointed at; the directory and its files are
    // removed when the test object is destroyed.
    QTemporaryDir m_bundleCopy;
};

void TestUtilityImages::initTestCase() {
    // Logos come from the main bundle; a copy of the built one lets a test take a logo away.
    m_builtBundle = qEnvironmentVariable("KELVO_BUNDLE");
    // Without the variable there is no bundle to copy, so the whole run stops here.
    QVERIFY(!m_builtBundle.isEmpty());
    QVERIFY(m_bundleCopy.isValid());
    const QDir built(m_builtBundle);
    for (const QString &name : built.entryList(QDir::Files))
        QVERIFY(QFile::copy(built.filePath(name), m_bundleCopy.filePath(name)));
    // Redirects the variable to the copy. The comparison that follows confirms the main bundle now
    // resolves to it, so logo lookups made inside Utility see the copy.
    qputenv("KELVO_BUNDLE", QFile::encodeName(m_bundleCopy.path()));
    QCOMPARE(platform::Bundle::main().path(), QDir(m_bundleCopy.path()).absolutePath());
}

void TestUtilityImages::bundleLogos_data() {
    QTest::addColumn<int>("size");
    // Eleven rows, 1000 to 2500 in steps of 150, one for each logo file.
    for (int size = 1000; size <= 2500; size += 150)
        QTest::addRow("%d.png", size) << size;
}

void TestUtilityImages::bundleLogos() {
    QFETCH(int, size);
    // Opens the built bundle's file, so a logo moved aside in the copy cannot change this check.
    QImageReader reader(QDir(m_builtBundle).filePath(QStringLiteral("%1.png").arg(size)));
    QCOMPARE(reader.format(), QByteArray("png"));
    const QImage logo = reader.read();
    QVERIFY(logo.hasAlphaChannel());
    // About a fifth of N wide, a wordmark lying on a transparent background.
    QVERIFY2(qAbs(logo.width() - size / 5) <= size / 100,
             qPrintable(QString::number(logo.width())));
    // Alongside the width check (e.g. 1000.png must be 200 ± 10 pixels wide, with the actual width
    // printed on failure), a wordmark is low: its height is under half its width.
    QVERIFY(logo.height() < logo.width() / 2);
    // Opposite corners must be fully transparent.
    for (const QPoint corner : {QPoint(0, 0), QPoint(logo.width() - 1, logo.height() - 1)})
        QCOMPARE(qAlpha(logo.pixel(corner)), 0);
    const QRect opaque = opaqueArea(logo);
    // The opaque part spans more than three quarters of the width, so the mark fills the logo
    // rather than sitting in a small patch of it.
    QVERIFY(opaque.width() > logo.width() * 3 / 4);
    // Light letters with a dark rim show on light and dark photos alike.
    int light = 0;
    int dark = 0;
    for (int y = 0; y < logo.height(); ++y) {
        for (int x = 0; x < logo.width(); ++x) {
            const QColor colour = logo.pixelColor(x, y);
            // Light means alpha above 200 and lightness above 200, dark means alpha above 150 and
            // lightness below 80; at least one pixel of each kind must exist.
            light += colour.alpha() > 200 && colour.lightness() > 200 ? 1 : 0;
            dark += colour.alpha() > 150 && colour.lightness() < 80 ? 1 : 0;
        }
    }
    QVERIFY(light > 0 && dark > 0);
}

void TestUtilityImages::bundlePhotos_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("size");
    for (int number = 1; number <= 3; ++number) {
        QTest::addRow("sample %d", number)
            << QStringLiteral("sample_%1.jpg").arg(number) << QSize(1600, 1200);
        QTest::addRow("icon %d", number)
            << QStringLiteral("icon_%1.jpg").arg(number) << QSize(170, 128);
    }
}

void TestUtilityImages::bundlePhotos() {
    QFETCH(QString, name);
    QFETCH(QSize, size);
    QImageReader reader(QDir(m_builtBundle).filePath(name));
    QCOMPARE(reader.format(), QByteArray("jpeg"));
    const QImage photo = reader.read();
    QCOMPARE(photo.size(), size);
    // A scene, not a flat fill.
    QSet<QRgb> colours;
    // Sampling every third pixel keeps the scan short: a 1600x1200 photo gives 534 by 400 samples
    // and a 170x128 icon 57 by 43. More than 500 distinct colours rules out a flat or nearly flat
    // fill.
    for (int y = 0; y < photo.height(); y += 3) {
        for (int x = 0; x < photo.width(); x += 3)
            colours.insert(photo.pixel(x, y));
    }
    QVERIFY2(colours.size() > 500, qPrintable(QString::number(colours.size())));
}

// The rows pin the choice to the nearest logo size in steps of 150, with a midpoint going up: 1075
// lies halfway between 1000 and 1150 and yields 1150, 1224 is 74 from 1150 and 76 from 1300 and
// yields 1150. Sides below 1000, including 0 and negative, give 1000, and sides above 2500,
// including one beyond 32-bit range, give 2500.
void TestUtilityImages::logoSizeForSide_data() {
    QTest::addColumn<qint64>("side");
    QTest::addColumn<int>("logo");
    QTest::newRow("0") << qint64(0) << 1000;
    QTest::newRow("500") << qint64(500) << 1000;
    QTest::newRow("1074") << qint64(1074) << 1000;
    QTest::newRow("1075 tie takes the larger") << qint64(1075) << 1150;
    QTest::newRow("1224") << qint64(1224) << 1150;
    QTest::newRow("1225") << qint64(1225) << 1300;
    QTest::newRow("1600") << qint64(1600) << 1600;
    QTest::newRow("2424") << qint64(2424) << 2350;
    QTest::newRow("2425") << qint64(2425) << 2500;
    QTest::newRow("3000") << qint64(3000) << 2500;
    QTest::newRow("negative") << qint64(-5) << 1000;
    QTest::newRow("huge") << (qint64(1) << 40) << 2500;
}

void TestUtilityImages::logoSizeForSide() {
    QFETCH(qint64, side);
    QFETCH(int, logo);
    QCOMPARE(Utility::logoSizeForSide(side), logo);
}

// Columns are the picture's pixel size and scale, the logo file expected, and the factor it is
// drawn at. The factor is the longer side in points over the logo size: 500 / 1000 = 0.5, 3000 /
// 2500 = 1.2, and 1000x600 pixels at scale 2 is 500x300 points, so 0.5 again.
void TestUtilityImages::addLogo_data() {
    QTest::addColumn<QSize>("pixels");
    QTest::addColumn<qreal>("scale");
    QTest::addColumn<int>("logo");
    QTest::addColumn<qreal>("factor");
    QTest::newRow("side 500: half-size 1000") << QSize(500, 300) << 1.0 << 1000 << 0.5;
    QTest::newRow("side 1225: 1300") << QSize(800, 1225) << 1.0 << 1300 << 1225.0 / 1300;
    QTest::newRow("side 3000: 2500 at 1.2") << QSize(3000, 1000) << 1.0 << 2500 << 1.2;
    QTest::newRow("scale 2, side 500 points") << QSize(1000, 600) << 2.0 << 1000 << 0.5;
}

void TestUtilityImages::addLogo() {
    QFETCH(QSize, pixels);
    QFETCH(qreal, scale);
    QFETCH(int, logo);
    QFETCH(qreal, factor);
    const QRgb grey = qRgb(127, 127, 127);
    // A flat grey picture, so every pixel the logo touches stands out against it.
    const Image image(solid(pixels, grey), scale);

    const Image stamped = Utility::addLogoToImage(image);
    // The stamped image comes back at scale 1 with one pixel per point, e.g. 1000x600 at scale 2
    // becomes 500x300.
    const QSize points = (QSizeF(pixels) / scale).toSize();
    QCOMPARE(stamped.pixels().size(), points);
    QCOMPARE(stamped.scale(), 1.0);

    // The logo's drawn part, scaled by the factor, against the bottom-right corner.
    const QImage logoImage(QDir(m_builtBundle).filePath(QStringLiteral("%1.png").arg(logo)));
    // Where the whole logo would sit when scaled by the factor and aligned to the bottom-right
    // corner; e.g. on a 500x300 picture a logo 200 pixels wide at factor 0.5 starts at x = 500 -
    // 100 = 400.
    const QRectF logoRect(QPointF(points.width() - logoImage.width() * factor,
                                  points.height() - logoImage.height() * factor),
                          QSizeF(logoImage.size()) * factor);
    // Transparent parts of the logo leave the grey as it is, so the expected change is the logo's
    // opaque area mapped through the same offset and factor.
    const QRect opaque = opaqueArea(logoImage);
    const QRectF expected(logoRect.topLeft() + QPointF(opaque.topLeft()) * factor,
                          QSizeF(opaque.size()) * factor);
    const QRect changed = changedArea(stamped.pixels(), grey);
    // The tolerance grows with the factor, 2.5 pixels at factor 0.5 and 3.2 at 1.2, since each
    // logo pixel covers more output pixels when enlarged.
    const qreal slack = 2 + factor;
    // Adding 1 to QRect's right() and bottom() turns its inclusive edges into the exclusive edges
    // that QRectF::right() and bottom() give.
    QVERIFY2(qAbs(changed.left() - expected.left()) <= slack &&
                 qAbs(changed.top() - expected.top()) <= slack &&
                 qAbs(changed.right() + 1 - expected.right()) <= slack &&
                 qAbs(changed.bottom() + 1 - expected.bottom()) <= slack,
             qPrintable(QStringLiteral("changed %1,%2 %3x%4, expected %5,%6 %7x%8")
                            .arg(changed.x())
                            .arg(changed.y())
                            .arg(changed.width())
                            .arg(changed.height())
                            .arg(expected.x())
                            .arg(expected.y())
                            .arg(expected.width())
                            .arg(expected.height())));
}

void TestUtilityImages::addLogoWithoutLogoFile() {
    const QString logo = m_bundleCopy.filePath(QStringLiteral("1000.png"));
    const QString aside = logo + QStringLiteral(".aside");
    // Moves the size-1000 logo aside in the copy; a 400x300 picture has side 400, which picks
    // 1000, so addLogoToImage finds no logo file.
    QVERIFY(QFile::rename(logo, aside));
    const QImage pixels = CameraJpeg::scene(QSize(400, 300), 0);
    const Image stamped = Utility::addLogoToImage(Image(pixels));
    // The logo is put back before any check, so a failing comparison, which returns from the slot
    // at once, cannot leave the copy without it.
    QVERIFY(QFile::rename(aside, logo));

    QCOMPARE(stamped.pixels().size(), pixels.size());
    // Without a logo the pixels come back unchanged; converting to RGB32 makes the comparison in
    // one pixel format.
    QCOMPARE(stamped.pixels().convertToFormat(QImage::Format_RGB32), pixels);
}

// The orientation argument is a turn code: 0 and codes above 3 leave the image as it is, 1 is half
// a turn, 2 counter-clockwise and 3 clockwise. In the last two rows the stored pixels are first
// put as shown and then turned, e.g. shown Right and then turned clockwise adds up to half a turn
// of the stored grid.
void TestUtilityImages::rotatedImage_data() {
    QTest::addColumn<int>("shownAs");
    QTest::addColumn<qint64>("orientation");
    QTest::addColumn<Grid>("expected");
    QTest::newRow("0: the image itself") << int(Image::Up) << qint64(0) << kStored;
    QTest::newRow("1: half a turn") << int(Image::Up) << qint64(1) << Grid{{6, 5, 4}, {3, 2, 1}};
    QTest::newRow("2: counter-clockwise")
        << int(Image::Up) << qint64(2) << Grid{{3, 6}, {2, 5}, {1, 4}};
    QTest::newRow("3: clockwise") << int(Image::Up) << qint64(3) << Grid{{4, 1}, {5, 2}, {6, 3}};
    QTest::newRow("unknown: the image itself") << int(Image::Up) << qint64(4) << kStored;
    // The image is turned as it is shown.
    QTest::newRow("shown right, turned clockwise")
        << int(Image::Right) << qint64(3) << Grid{{6, 5, 4}, {3, 2, 1}};
    QTest::newRow("shown mirrored, counter-clockwise")
        << int(Image::UpMirrored) << qint64(2) << Grid{{1, 4}, {2, 5}, {3, 6}};
}

void TestUtilityImages::rotatedImage() {
    QFETCH(int, shownAs);
    QFETCH(qint64, orientation);
    QFETCH(Grid, expected);
    const Image image(numbered(kStored), 1.0, Image::Orientation(shownAs));
    const Image turned = Utility::rotatedImage(image, orientation);
    // For codes that change nothing the result must satisfy isSameAs with the input, and nothing
    // else is checked.
    if (orientation == 0 || orientation > 3) {
        QVERIFY(turned.isSameAs(image));
        return;
    }
    // Turned results come back upright and at scale 1, whatever orientation the input was shown
    // with.
    QCOMPARE(turned.orientation(), Image::Up);
    QCOMPARE(turned.scale(), 1.0);
    QCOMPARE(numbersOf(turned.pixels()), expected);
}

void TestUtilityImages::rotatedImageAtScale() {
    // 20x10 points at scale 2: the turned canvas is 10x20 points at scale 1.
    const QRgb red = qRgb(255, 0, 0);
    // Code 3 turns clockwise: 40x20 pixels at scale 2 is 20x10 points, which turned becomes 10x20
    // pixels at scale 1.
    const Image turned = Utility::rotatedImage(Image(solid(QSize(40, 20), red), 2.0), 3);
    QCOMPARE(turned.pixels().size(), QSize(10, 20));
    QCOMPARE(turned.scale(), 1.0);
    // All 200 pixels are red, so the shrink to one pixel per point left no empty strip.
    QCOMPARE(countPixels(turned.pixels(), turned.pixels().rect(), red), 200);
}

// The eight orientations applied to kStored, plus two rows checking that the pixel format
// survives. Up mirrored reverses each row, down mirrored swaps top and bottom, left mirrored swaps
// rows with columns, and right mirrored does so across the other diagonal.
void TestUtilityImages::fixOrientation_data() {
    QTest::addColumn<int>("orientation");
    QTest::addColumn<int>("format");
    QTest::addColumn<Grid>("expected");
    const int rgb = QImage::Format_RGB32;
    QTest::newRow("up") << int(Image::Up) << rgb << kStored;
    QTest::newRow("down") << int(Image::Down) << rgb << Grid{{6, 5, 4}, {3, 2, 1}};
    QTest::newRow("left") << int(Image::Left) << rgb << Grid{{3, 6}, {2, 5}, {1, 4}};
    QTest::newRow("right") << int(Image::Right) << rgb << Grid{{4, 1}, {5, 2}, {6, 3}};
    QTest::newRow("up mirrored") << int(Image::UpMirrored) << rgb << Grid{{3, 2, 1}, {6, 5, 4}};
    QTest::newRow("down mirrored") << int(Image::DownMirrored) << rgb << Grid{{4, 5, 6}, {1, 2, 3}};
    QTest::newRow("left mirrored")
        << int(Image::LeftMirrored) << rgb << Grid{{1, 4}, {2, 5}, {3, 6}};
    QTest::newRow("right mirrored")
        << int(Image::RightMirrored) << rgb << Grid{{6, 3}, {5, 2}, {4, 1}};
    QTest::newRow("right, keeps an alpha format")
        << int(Image::Right) << int(QImage::Format_ARGB32) << Grid{{4, 1}, {5, 2}, {6, 3}};
    QTest::newRow("left mirrored, keeps 24-bit RGB")
        << int(Image::LeftMirrored) << int(QImage::Format_RGB888) << Grid{{1, 4}, {2, 5}, {3, 6}};
}

void TestUtilityImages::fixOrientation() {
    QFETCH(int, orientation);
    QFETCH(int, format);
    QFETCH(Grid, expected);
    QImage pixels = numbered(kStored, QImage::Format(format));
    // A colour space other than the default, so the checks can see it carried over into the
    // result.
    pixels.setColorSpace(QColorSpace::DisplayP3);
    const Image image(pixels, 1.0, Image::Orientation(orientation));

    const Image fixed = Utility::fixOrientationOfImage(image);
    // An upright image needs no work and must satisfy isSameAs with the input; the checks after
    // this hold for every row.
    if (orientation == Image::Up)
        QVERIFY(fixed.isSameAs(image));
    QCOMPARE(fixed.orientation(), Image::Up);
    QCOMPARE(fixed.scale(), 1.0);
    // size() is the shown size in points and already accounts for the orientation, so it matches
    // before and after, e.g. the 3x2 grid shown Left is 2x3 both times.
    QCOMPARE(fixed.size(), image.size());
    QCOMPARE(fixed.pixels().format(), QImage::Format(format));
    QCOMPARE(fixed.pixels().colorSpace(), QColorSpace(QColorSpace::DisplayP3));
    QCOMPARE(numbersOf(fixed.pixels()), expected);
}

// One row for each of the eight EXIF orientation values.
void TestUtilityImages::fixOrientationOfCameraPhotos_data() {
    QTest::addColumn<int>("exif");
    for (int exif = 1; exif <= 8; ++exif)
        QTest::addRow("exif %d", exif) << exif;
}

void TestUtilityImages::fixOrientationOfCameraPhotos() {
    QFETCH(int, exif);
    const QImage upright = CameraJpeg::scene(QSize(120, 90), 0);
    QString error;
    // The upright scene is encoded as a JPEG carrying that EXIF value and loaded back as an Image;
    // on failure the loader's error text is printed.
    const Image photo = Image::fromData(CameraJpeg::encode(upright, exif, 95), &error);
    QVERIFY2(!photo.isNull(), qPrintable(error));
    // Loading keeps the stored pixels and names their orientation.
    QCOMPARE(photo.pixels().size(), CameraJpeg::sensorPixels(upright, exif).size());
    // size() is the shown size, so it equals the upright 120x90 even when the stored pixels are
    // turned a quarter, as EXIF values 5 to 8 are, and pixels() is 90x120.
    QCOMPARE(photo.size(), QSizeF(upright.size()));

    const Image fixed = Utility::fixOrientationOfImage(photo);
    QCOMPARE(fixed.pixels().size(), upright.size());
    // Beyond the size, the fixed pixels must pass CameraJpeg's own test for an upright scene.
    QVERIFY(CameraJpeg::isUpright(fixed.pixels()));
}

void TestUtilityImages::drawSmallImageInCorner() {
    const QRgb blue = qRgb(0, 0, 255);
    const QRgb red = qRgb(255, 0, 0);
    // 20x15 points at scale 2; the small image is 5x4 points at scale 1.
    const Image big(solid(QSize(40, 30), blue), 2.0);
    const Image small(solid(QSize(5, 4), red));

    // The small image comes first, the big one second.
    const Image drawn = Utility::drawSmallImageInCornerOfBigImage(small, big);
    // The result keeps the big image's scale and pixel size; the small 5x4 points become 10x8
    // pixels at the top-left, and all 80 of them are red.
    QCOMPARE(drawn.scale(), 2.0);
    QCOMPARE(drawn.pixels().size(), QSize(40, 30));
    QCOMPARE(changedArea(drawn.pixels(), blue), QRect(0, 0, 10, 8));
    QCOMPARE(countPixels(drawn.pixels(), QRect(0, 0, 10, 8), red), 80);
}

// canvas is the expected pixel size, the side times the scale, and drawn is the pixel rectangle
// the centred image covers. E.g. 100x50 on side 60 starts at x = (60 - 100) / 2 = -20, so only 60
// pixels show, and at y = (60 - 50) / 2 = 5. At scale 2, side 50 gives a 100x100 canvas and 80x40
// starts at (10, 30). An invalid canvas marks rows whose result must be null.
void TestUtilityImages::prepeareImageForSideSize_data() {
    QTest::addColumn<QSize>("pixels");
    QTest::addColumn<qreal>("scale");
    QTest::addColumn<qreal>("side");
    QTest::addColumn<QSize>("canvas");
    QTest::addColumn<QRect>("drawn");
    QTest::newRow("smaller image, centred")
        << QSize(40, 20) << 1.0 << 60.0 << QSize(60, 60) << QRect(10, 20, 40, 20);
    QTest::newRow("larger image, cut at the edges")
        << QSize(100, 50) << 1.0 << 60.0 << QSize(60, 60) << QRect(0, 5, 60, 50);
    QTest::newRow("scale 2 keeps its scale")
        << QSize(80, 40) << 2.0 << 50.0 << QSize(100, 100) << QRect(10, 30, 80, 40);
    QTest::newRow("no side") << QSize(40, 20) << 1.0 << 0.0 << QSize() << QRect();
    QTest::newRow("no image") << QSize() << 1.0 << 60.0 << QSize() << QRect();
}

void TestUtilityImages::prepeareImageForSideSize() {
    QFETCH(QSize, pixels);
    QFETCH(qreal, scale);
    QFETCH(qreal, side);
    QFETCH(QSize, canvas);
    QFETCH(QRect, drawn);
    const QRgb red = qRgb(255, 0, 0);
    // An invalid pixel size stands for no image, giving a null Image.
    const Image image = pixels.isValid() ? Image(solid(pixels, red), scale) : Image();

    const Image square = Utility::prepeareImageForSideSize(image, side);
    if (!canvas.isValid()) {
        QVERIFY(square.isNull());
        return;
    }
    QCOMPARE(square.pixels().size(), canvas);
    QCOMPARE(square.scale(), scale);
    QCOMPARE(square.size(), QSizeF(side, side));
    // The canvas is transparent outside the drawn rectangle, since the opaque area must equal it
    // exactly, and every pixel inside is red.
    QCOMPARE(opaqueArea(square.pixels()), drawn);
    QCOMPARE(countPixels(square.pixels(), drawn, red), drawn.width() * drawn.height());
}

// The picture is centred on a square canvas as wide as its longer side, e.g. 60x30 on a 60x60
// canvas starts at y = (60 - 30) / 2 = 15.
void TestUtilityImages::prepeareForInstagram_data() {
    QTest::addColumn<QSize>("pixels");
    QTest::addColumn<QRect>("drawn");
    QTest::newRow("landscape") << QSize(60, 30) << QRect(0, 15, 60, 30);
    QTest::newRow("portrait") << QSize(20, 50) << QRect(15, 0, 20, 50);
    QTest::newRow("square") << QSize(32, 32) << QRect(0, 0, 32, 32);
}

void TestUtilityImages::prepeareForInstagram() {
    QFETCH(QSize, pixels);
    QFETCH(QRect, drawn);
    const QRgb red = qRgb(255, 0, 0);
    const Image square = Utility::prepeareForInstagramImage(Image(solid(pixels, red)));
    const int side = std::max(pixels.width(), pixels.height());
    QCOMPARE(square.pixels().size(), QSize(side, side));
    QCOMPARE(square.scale(), 1.0);
    // The padding must be opaque black: changedArea compares against qRgb(0, 0, 0), which a
    // transparent pixel does not match.
    QCOMPARE(changedArea(square.pixels(), qRgb(0, 0, 0)), drawn);
    QCOMPARE(countPixels(square.pixels(), drawn, red), drawn.width() * drawn.height());
}

QTEST_MAIN(TestUtilityImages)
#include "tst_utilityimages.moc"
