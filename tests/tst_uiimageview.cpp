/*
 * Tests platform::ImageView's drawing on a screen with two device pixels per point, which main
 * sets up before the application starts. Each case builds a Stage: a grey window with a 20-point
 * margin around the view. It grabs the window at device resolution and checks the colours in given
 * areas of the view. It also checks that every pixel outside the view's bounds stays grey. Pixmaps
 * of coloured bands or one-pixel stripes make the placement, cropping, sharpness, repainting and
 * borders visible in the grab.
 */
#include "Platform/UI/ImageView.h"
#include "TestHome.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QtTest>

using platform::ImageView;
using Mode = platform::ImageView::ContentMode;

namespace {

// Window fill; also expected wherever the view draws nothing.
const QColor kBackground(128, 128, 128);
const QColor kRed(255, 0, 0);
const QColor kGreen(0, 255, 0);
const QColor kBlue(0, 0, 255);
const QColor kYellow(255, 255, 0);
// Room round the view, so that drawing past its bounds would show.
constexpr int kMargin = 20;

// Four horizontal bands of equal height, red, green, blue and yellow from the top.
QPixmap bands(QSize pixels, qreal scale) {
    QImage image(pixels, QImage::Format_RGB32);
    const QColor colours[] = {kRed, kGreen, kBlue, kYellow};
    for (int y = 0; y < pixels.height(); ++y) {
        // y * 4 / height gives the band index 0 to 3; for 80 rows, rows 0-19 are red, 20-39 green,
        // 40-59 blue and 60-79 yellow.
        const QRgb colour = colours[y * 4 / pixels.height()].rgb();
        for (int x = 0; x < pixels.width(); ++x)
            image.setPixel(x, y, colour);
    }
    QPixmap pixmap = QPixmap::fromImage(image);
    // With a ratio of 2, an 80 x 160 pixmap is 40 x 80 points.
    pixmap.setDevicePixelRatio(scale);
    return pixmap;
}

// Black and white vertical stripes, each `width` pixels wide, black first.
QPixmap stripes(QSize pixels, int width, qreal scale) {
    QImage image(pixels, QImage::Format_RGB32);
    for (int x = 0; x < pixels.width(); ++x) {
        // For a width of 2, columns 0-1 are black, 2-3 white, and so on.
        const QRgb colour = (x / width) % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
        for (int y = 0; y < pixels.height(); ++y)
            image.setPixel(x, y, colour);
    }
    QPixmap pixmap = QPixmap::fromImage(image);
    pixmap.setDevicePixelRatio(scale);
    return pixmap;
}

// A view of the given size with a grey margin round it.
struct Stage {
    // The view is a child of the window and sits margin points in from its top left.
    explicit Stage(QSize viewSize) : view(&window) {
        window.setAutoFillBackground(true);
        QPalette palette = window.palette();
        palette.setColor(QPalette::Window, kBackground);
        window.setPalette(palette);
        window.resize(viewSize + QSize(2 * kMargin, 2 * kMargin));
        view.setGeometry(QRect(QPoint(kMargin, kMargin), viewSize));
    }

    // The window as drawn, in device pixels.
    QImage drawn() { return window.grab().toImage().convertToFormat(QImage::Format_RGB32); }

    // Declared before view, so the window exists when view is given it as parent and is destroyed
    // after view.
    QWidget window;
    ImageView view;
};

// Allows up to 3 per channel for rounding in smoothing and blending.
bool near(const QColor &a, const QColor &b) {
    return std::abs(a.red() - b.red()) <= 3 && std::abs(a.green() - b.green()) <= 3 &&
           std::abs(a.blue() - b.blue()) <= 3;
}

QString describe(const QColor &colour, QPoint at) {
    return QStringLiteral("%1 at %2,%3").arg(colour.name()).arg(at.x()).arg(at.y());
}

} // namespace

// An area of the view and the colour expected inside it.
struct Area {
    // In the view's coordinates.
    QRect rect;
    QColor colour;
};
// Needed for QList<Area> to serve as a QTest data column.
Q_DECLARE_METATYPE(QList<Area>)

enum class Change { NewPixmap, NoPixmap, OtherMode };
Q_DECLARE_METATYPE(Change)

class TestUiImageView : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void modesDrawWhereTheyShould_data();
    void modesDrawWhereTheyShould();
    void drawsAtScreenDensity_data();
    void drawsAtScreenDensity();
    void changesRepaint_data();
    void changesRepaint();
    void borderLiesOverTheImage_data();
    void borderLiesOverTheImage();

private:
    TestHome m_home;
};

void TestUiImageView::initTestCase() {
    // The whole test runs as on a high-density screen (see main()).
    QCOMPARE(ImageView().devicePixelRatioF(), 2.0);
}

void TestUiImageView::modesDrawWhereTheyShould_data() {
    QTest::addColumn<QPixmap>("pixmap");
    QTest::addColumn<Mode>("mode");
    QTest::addColumn<QSize>("viewSize");
    QTest::addColumn<QList<Area>>("areas");

    // A tall image, 40 x 80 points: four bands 20 points high.
    const QPixmap tall = bands(QSize(40, 80), 1);
    // 80 x 160 at ratio 2 is the same 40 x 80 points, so it must draw the same areas.
    const QPixmap tallDense = bands(QSize(80, 160), 2);
    // 40 x 80 fits 80 x 80 at scale 1, centred at x 20..60; bands are 20 high and the 20-point
    // sides stay grey.
    const QList<Area> fitInSquare = {{{20, 0, 40, 20}, kRed},
                                     {{20, 60, 40, 20}, kYellow},
                                     {{0, 0, 20, 80}, kBackground},
                                     {{60, 0, 20, 80}, kBackground}};
    // 40 x 80 centred in 80 x 40 sits 20 points above the top, so the green band fills rows 0..20
    // and the blue band rows 20..40.
    const QList<Area> centreInWide = {{{20, 0, 40, 20}, kGreen},
                                      {{20, 20, 40, 20}, kBlue},
                                      {{0, 0, 20, 40}, kBackground},
                                      {{60, 0, 20, 40}, kBackground}};

    // The height is halved, giving 10-point bands, while the width is doubled to 80.
    QTest::newRow("scale to fill stretches")
        << tall << Mode::ScaleToFill << QSize(80, 40)
        << QList<Area>{{{0, 0, 80, 10}, kRed}, {{0, 30, 80, 10}, kYellow}};
    QTest::newRow("aspect fit letterboxes")
        << tall << Mode::ScaleAspectFit << QSize(80, 80) << fitInSquare;
    QTest::newRow("aspect fit, dense pixmap")
        << tallDense << Mode::ScaleAspectFit << QSize(80, 80) << fitInSquare;
    // The scale is min(80/40, 40/80) = 0.5, giving 20 x 40 centred at x 30..50 with bands 10 high.
    QTest::newRow("aspect fit shrinks") << tall << Mode::ScaleAspectFit << QSize(80, 40)
                                        << QList<Area>{{{30, 0, 20, 10}, kRed},
                                                       {{30, 30, 20, 10}, kYellow},
                                                       {{0, 0, 30, 40}, kBackground},
                                                       {{50, 0, 30, 40}, kBackground}};
    // Twice the size, 80 x 160, centred: the top and bottom bands fall outside.
    QTest::newRow("aspect fill crops top and bottom")
        << tall << Mode::ScaleAspectFill << QSize(80, 80)
        << QList<Area>{{{0, 0, 80, 40}, kGreen}, {{0, 40, 80, 40}, kBlue}};
    // The scale is max(2, 0.5) = 2, giving 80 x 160 set 60 points above the top; green at 40..80
    // lands at -20..20 and blue at 20..60.
    QTest::newRow("aspect fill in a wide view")
        << tall << Mode::ScaleAspectFill << QSize(80, 40)
        << QList<Area>{{{0, 0, 80, 20}, kGreen}, {{0, 20, 80, 20}, kBlue}};
    // Natural size, 40 x 80, with 10 points cut at the left and the right.
    QTest::newRow("aspect fill crops the sides") << tall << Mode::ScaleAspectFill << QSize(20, 80)
                                                 << QList<Area>{{{0, 0, 20, 20}, kRed},
                                                                {{0, 20, 20, 20}, kGreen},
                                                                {{0, 40, 20, 20}, kBlue},
                                                                {{0, 60, 20, 20}, kYellow}};
    // 4 x 800 blown up to 80 x 16000: only the seam of the middle bands shows, at 40, smoothed
    // between the centres of the two source rows, 10 points either side.
    QTest::newRow("aspect fill of a sliver")
        << bands(QSize(4, 800), 1) << Mode::ScaleAspectFill << QSize(80, 80)
        << QList<Area>{{{0, 0, 80, 30}, kGreen}, {{0, 50, 80, 30}, kBlue}};
    // At natural size the image overflows the view vertically and shows only its middle.
    QTest::newRow("center keeps the size") << tall << Mode::Center << QSize(80, 40) << centreInWide;
    QTest::newRow("center, dense pixmap")
        << tallDense << Mode::Center << QSize(80, 40) << centreInWide;
    // With no pixmap only the window's grey shows through, whatever the mode.
    QTest::newRow("no pixmap, scale to fill") << QPixmap() << Mode::ScaleToFill << QSize(80, 80)
                                              << QList<Area>{{{0, 0, 80, 80}, kBackground}};
    QTest::newRow("no pixmap, aspect fill") << QPixmap() << Mode::ScaleAspectFill << QSize(80, 80)
                                            << QList<Area>{{{0, 0, 80, 80}, kBackground}};
    // No areas to check; the outside check then covers the whole 40 x 40 window.
    QTest::newRow("empty view") << tall << Mode::ScaleAspectFill << QSize(0, 0) << QList<Area>();
}

void TestUiImageView::modesDrawWhereTheyShould() {
    QFETCH(QPixmap, pixmap);
    QFETCH(Mode, mode);
    QFETCH(QSize, viewSize);
    QFETCH(QList<Area>, areas);

    Stage stage(viewSize);
    stage.view.setContentMode(mode);
    stage.view.setPixmap(pixmap);
    QCOMPARE(stage.view.contentMode(), mode);
    // The view hands back the very pixmap it was given.
    QCOMPARE(stage.view.pixmap().cacheKey(), pixmap.cacheKey());
    const QImage drawn = stage.drawn();
    const qreal scale = drawn.devicePixelRatio();
    QCOMPARE(scale, 2.0);

    // Inside each area, away from its edges where neighbouring colours are blended.
    for (const Area &area : areas) {
        // Area {20,0,40,20} becomes 22,2 size 36x16, then 42,22 in the window, then 84,44 size
        // 72x32 in device pixels.
        const QRect inner = area.rect.adjusted(2, 2, -2, -2).translated(kMargin, kMargin);
        const QRect pixels(inner.topLeft() * scale, inner.size() * scale);
        for (int y = pixels.top(); y <= pixels.bottom(); ++y) {
            for (int x = pixels.left(); x <= pixels.right(); ++x) {
                const QColor colour = drawn.pixelColor(x, y);
                QVERIFY2(
                    near(colour, area.colour),
                    qPrintable(describe(colour, {x, y}) + " instead of " + area.colour.name()));
            }
        }
    }
    // Nothing is drawn past the bounds.
    const QRect bounds(QPoint(kMargin, kMargin) * scale, viewSize * scale);
    for (int y = 0; y < drawn.height(); ++y) {
        for (int x = 0; x < drawn.width(); ++x) {
            if (bounds.contains(x, y))
                continue;
            const QColor colour = drawn.pixelColor(x, y);
            QVERIFY2(colour == kBackground, qPrintable(describe(colour, {x, y})));
        }
    }
}

void TestUiImageView::drawsAtScreenDensity_data() {
    QTest::addColumn<QPixmap>("pixmap");
    QTest::addColumn<Mode>("mode");

    // Both are 40 x 20 points on screen, that is 80 x 40 device pixels with stripes one
    // device pixel wide; resampling at one pixel per point would blur them to grey.
    QTest::newRow("dense pixmap at its own size") << stripes(QSize(80, 40), 1, 2) << Mode::Center;
    // 160 x 80 fit into 40 x 20 points is 80 x 40 device pixels, which turns 2-pixel stripes into
    // 1.
    QTest::newRow("scaled down") << stripes(QSize(160, 80), 2, 1) << Mode::ScaleAspectFit;
}

void TestUiImageView::drawsAtScreenDensity() {
    QFETCH(QPixmap, pixmap);
    QFETCH(Mode, mode);

    Stage stage(QSize(40, 20));
    stage.view.setContentMode(mode);
    stage.view.setPixmap(pixmap);
    const QImage drawn = stage.drawn();
    const int scale = int(drawn.devicePixelRatio());
    // Ten points down, half way through the 20-point view.
    const int middle = (kMargin + 10) * scale;
    for (int x = kMargin * scale; x < (kMargin + 40) * scale; ++x) {
        // Alternates per device pixel, starting black at the view's left edge.
        const QColor expected = (x - kMargin * scale) % 2 ? QColor(Qt::white) : QColor(Qt::black);
        const QColor colour = drawn.pixelColor(x, middle);
        // A blurred grey, at about half lightness, would miss both black and white by more than
        // 64.
        QVERIFY2(std::abs(colour.lightness() - expected.lightness()) < 64,
                 qPrintable(describe(colour, {x, middle})));
    }
}

void TestUiImageView::changesRepaint_data() {
    QTest::addColumn<Change>("change");
    QTest::newRow("new pixmap") << Change::NewPixmap;
    QTest::newRow("no pixmap") << Change::NoPixmap;
    QTest::newRow("other mode") << Change::OtherMode;
}

void TestUiImageView::changesRepaint() {
    QFETCH(Change, change);

    Stage stage(QSize(80, 80));
    stage.view.setContentMode(Mode::ScaleAspectFit);
    stage.view.setPixmap(bands(QSize(40, 80), 1));
    stage.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&stage.window));
    // Drains the paints that follow exposure, so the counter only sees paints the change causes.
    QCoreApplication::processEvents();

    // What the screen shows is what the view paints: count its paints from here on.
    int paints = 0;
    // Counts Paint events on the view and returns false, so painting still goes ahead.
    struct PaintCounter : QObject {
        int *count;
        explicit PaintCounter(int *c) : count(c) {}
        bool eventFilter(QObject *, QEvent *event) override {
            if (event->type() == QEvent::Paint)
                ++*count;
            return false;
        }
    } counter(&paints);
    stage.view.installEventFilter(&counter);

    switch (change) {
    case Change::NewPixmap:
        stage.view.setPixmap(bands(QSize(20, 20), 1));
        break;
    case Change::NoPixmap:
        stage.view.setPixmap(QPixmap());
        break;
    case Change::OtherMode:
        stage.view.setContentMode(Mode::ScaleAspectFill);
        break;
    }
    // Retried, since a repaint is posted and not done at once.
    QTRY_VERIFY(paints > 0);
    // Removed before counter, which was declared after stage, goes out of scope ahead of the view.
    stage.view.removeEventFilter(&counter);
}

void TestUiImageView::borderLiesOverTheImage_data() {
    QTest::addColumn<qreal>("width");
    QTest::addColumn<bool>("withImage");
    QTest::newRow("one point over an image") << qreal(1) << true;
    QTest::newRow("two points, no image") << qreal(2) << false;
    // A zero width means no grey pixels: the image must start right at the bounds.
    QTest::newRow("none") << qreal(0) << true;
}

void TestUiImageView::borderLiesOverTheImage() {
    QFETCH(qreal, width);
    QFETCH(bool, withImage);
    // Far from every band colour and from the 128 grey, so border pixels can't be mistaken.
    const QColor grey(198, 198, 198);
    Stage stage(QSize(40, 40));
    // The 40 x 40 image fills the 40 x 40 view exactly, so any non-border pixel shows a band.
    stage.view.setContentMode(Mode::ScaleToFill);
    if (withImage)
        stage.view.setPixmap(bands(QSize(40, 40), 1));
    stage.view.setBorder(width, grey);
    const QImage drawn = stage.drawn();
    const int scale = int(drawn.devicePixelRatio());
    // The border's width in device pixels; one point gives 2.
    const int side = int(width * scale);
    const int first = kMargin * scale;
    // The last device pixel inside the bounds: (20 + 40) * 2 - 1 = 119.
    const int last = (kMargin + 40) * scale - 1;
    const int middle = (kMargin + 20) * scale;
    // Along each side, from the bounds inwards: the border, then what lies under it.
    const QList<std::pair<QPoint, QPoint>> sides{{{middle, first}, {0, 1}},
                                                 {{middle, last}, {0, -1}},
                                                 {{first, middle}, {1, 0}},
                                                 {{last, middle}, {-1, 0}}};
    // Steps side pixels inwards from each edge's midpoint, all of which must be grey.
    for (const auto &[edge, inwards] : sides) {
        for (int step = 0; step < side; ++step) {
            const QPoint at = edge + inwards * step;
            QVERIFY2(near(drawn.pixelColor(at), grey),
                     qPrintable(describe(drawn.pixelColor(at), at)));
        }
        const QPoint inside = edge + inwards * side;
        // The first pixel past the border shows a band colour, or the window's grey when there is
        // no image.
        QVERIFY2(!near(drawn.pixelColor(inside), grey),
                 qPrintable(describe(drawn.pixelColor(inside), inside)));
        // Nothing beyond the bounds.
        const QPoint outside = edge - inwards;
        // One step outward from the edge, which must be the margin's grey.
        QVERIFY2(near(drawn.pixelColor(outside), kBackground),
                 qPrintable(describe(drawn.pixelColor(outside), outside)));
    }
}

int main(int argc, char *argv[]) {
    // Two device pixels per point, as on the phones' screens.
    qputenv("QT_SCALE_FACTOR", "2");
    QApplication app(argc, argv);
    TestUiImageView test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_uiimageview.moc"
