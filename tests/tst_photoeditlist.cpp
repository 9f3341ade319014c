/*
 * Tests the edit list and the tool registry without any screen. Each registered tool is looked up
 * by key, its defaults are merged with test values into a PhotoEditOperation, and the operations
 * are appended to a PhotoEditList that renders them onto a synthetic scene. The render tests check
 * four things: one list replays the same look on a 400x300 and a 1600x1200 copy of the scene, undo
 * removes steps from the end, render returns a new image and leaves its input unchanged, and empty
 * images give an error. The remaining tests check the exact message merged gives when it refuses
 * values.
 */
#include "Platform/Components/PhotoEditor/BrushStroke.h"
#include "Platform/Components/PhotoEditor/PhotoEditList.h"
#include "Platform/Components/PhotoEditor/PhotoEditTool.h"
#include "Platform/Components/PhotoEditor/PhotoEditTools.h"

#include <QPainter>
#include <QtTest>

#include <cmath>

using platform::BrushStroke;
using platform::PhotoEditList;
using platform::PhotoEditOperation;
using platform::PhotoEditTool;
using platform::PhotoEditTools;

namespace {

// A scene with broad areas, edges and colour, so that every tool has something to change.
QImage scene(const QSize &size) {
    // Drawn in a fixed 400x300 coordinate space and scaled to the requested size, so every size
    // shows the same picture; at 1600x1200 the scale is 4 both ways and the disc of radius 60
    // becomes 240 pixels.
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(size.width() / 400.0, size.height() / 300.0);
    QLinearGradient sky(0, 0, 0, 300);
    sky.setColorAt(0, QColor(90, 140, 200));
    sky.setColorAt(1, QColor(210, 190, 150));
    painter.fillRect(QRectF(0, 0, 400, 300), sky);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(200, 60, 50));
    painter.drawEllipse(QPointF(120, 150), 60, 60);
    painter.setBrush(QColor(40, 120, 60));
    painter.drawRect(QRectF(220, 90, 130, 140));
    painter.setBrush(QColor(245, 235, 200));
    painter.drawRect(QRectF(250, 20, 40, 40));
    return image;
}

// Wraps one brush stroke in a one-element list, the form the strokes parameter takes; the default
// colour is an invalid QColor, which the draw tool refuses while splash, redeye, whiten and
// blemish accept it.
QVariant stroke(const QList<QPointF> &points, qreal radius, const QColor &colour = {}) {
    return QVariantList{BrushStroke(points, radius, colour).toVariant()};
}

// Mean difference per channel between two images of one size.
double meanDifference(const QImage &a, const QImage &b) {
    // Both images are converted to RGB32 so scan lines can be read as QRgb arrays; width and
    // height come from the first image only, so the second must be at least as large.
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    qint64 sum = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto *p = reinterpret_cast<const QRgb *>(x.constScanLine(row));
        const auto *q = reinterpret_cast<const QRgb *>(y.constScanLine(row));
        for (int column = 0; column < x.width(); ++column) {
            sum += std::abs(qRed(p[column]) - qRed(q[column])) +
                   std::abs(qGreen(p[column]) - qGreen(q[column])) +
                   std::abs(qBlue(p[column]) - qBlue(q[column]));
        }
    }
    // The sum covers three channels per pixel, so it is divided by three times the pixel count; in
    // a 10-pixel image where one pixel differs by 30 in red only, the result is 30 / 30 = 1.0.
    return double(sum) / (3.0 * x.width() * x.height());
}

// Builds an operation from the tool's defaults with the given values laid over them; when merged
// refuses the values, a default-constructed operation comes back, and replaysAtAnySize detects it
// by its empty tool key. The key must be registered, because the found tool is dereferenced
// without a check.
PhotoEditOperation step(const QString &key, const QVariantMap &values) {
    const PhotoEditTool *tool = PhotoEditTools::find(key);
    const auto parameters = tool->merged(tool->defaults(), values);
    return parameters ? PhotoEditOperation(key, *parameters) : PhotoEditOperation();
}

} // namespace

// Each slot is a QtTest case; a slot ending in _data feeds rows to the slot of the same name
// without the suffix.
class PhotoEditListTest : public QObject {
    Q_OBJECT

private slots:
    void everyToolIsRegistered();
    void replaysAtAnySize_data();
    void replaysAtAnySize();
    void undoTakesTheLastStepBack();
    void renderLeavesTheImageAlone();
    void nothingToRender();
    void refusedParameters_data();
    void refusedParameters();
};

void PhotoEditListTest::everyToolIsRegistered() {
    const QStringList keys = {"enhance",  "focus",     "orientation", "crop",   "color",
                              "lighting", "sharpness", "splash",      "redeye", "whiten",
                              "blemish",  "stickers",  "text",        "draw",   "meme"};
    // The list comparison is element by element, so the registry must give these keys in exactly
    // this order.
    QCOMPARE(PhotoEditTools::keys(), keys);
    for (const QString &key : keys) {
        const PhotoEditTool *tool = PhotoEditTools::find(key);
        QVERIFY(tool);
        QCOMPARE(tool->key(), key);
        // A fresh step is always acceptable.
        QVERIFY2(tool->merged(tool->defaults(), {}).has_value(), qPrintable(key));
    }
    // An unregistered key yields a null pointer rather than some fallback tool.
    QVERIFY(!PhotoEditTools::find(QStringLiteral("frames")));
}

// Points, sizes of strokes and crop edges are fractions of the image, so each row applies
// unchanged to both render sizes.
void PhotoEditListTest::replaysAtAnySize_data() {
    QTest::addColumn<QString>("tool");
    QTest::addColumn<QVariantMap>("values");
    const QVariantList none;
    QTest::newRow("enhance") << "enhance" << QVariantMap{{"strength", 100}};
    QTest::newRow("focus") << "focus" << QVariantMap{{"x", 0.3}, {"y", 0.5}, {"size", 30}};
    QTest::newRow("orientation") << "orientation"
                                 << QVariantMap{{"turns", 1}, {"flipHorizontal", true}};
    QTest::newRow("crop") << "crop"
                          << QVariantMap{
                                 {"left", 0.1}, {"top", 0.2}, {"width", 0.5}, {"height", 0.6}};
    QTest::newRow("color") << "color" << QVariantMap{{"saturation", 60}, {"warmth", -40}};
    QTest::newRow("lighting") << "lighting"
                              << QVariantMap{{"brightness", 30},
                                             {"contrast", 40},
                                             {"highlights", -50},
                                             {"shadows", 50}};
    QTest::newRow("sharpness") << "sharpness" << QVariantMap{{"amount", 80}};
    QTest::newRow("splash") << "splash"
                            << QVariantMap{{"strokes", stroke({{0.2, 0.5}, {0.4, 0.5}}, 0.08)}};
    QTest::newRow("redeye") << "redeye" << QVariantMap{{"strokes", stroke({{0.3, 0.5}}, 0.1)}};
    QTest::newRow("whiten") << "whiten" << QVariantMap{{"strokes", stroke({{0.7, 0.1}}, 0.1)}};
    QTest::newRow("blemish") << "blemish"
                             << QVariantMap{{"strokes", stroke({{0.55, 0.3}, {0.6, 0.4}}, 0.05)}};
    QTest::newRow("stickers") << "stickers"
                              << QVariantMap{{"sticker", "heart"},
                                             {"x", 0.6},
                                             {"y", 0.4},
                                             {"rotation", 30}};
    QTest::newRow("text") << "text"
                          << QVariantMap{{"text", "Hello there"},
                                         {"colour", "#ffc107"},
                                         {"size", 15},
                                         {"y", 0.7}};
    QTest::newRow("draw") << "draw"
                          << QVariantMap{{"strokes", stroke({{0.1, 0.1}, {0.5, 0.9}, {0.9, 0.2}},
                                                            0.02, QColor(0x1e88e5))}};
    QTest::newRow("meme") << "meme" << QVariantMap{{"top", "one does not"}, {"bottom", "simply"}};
}

void PhotoEditListTest::replaysAtAnySize() {
    QFETCH(QString, tool);
    QFETCH(QVariantMap, values);
    // The step must have been accepted, or the empty tool key shows that merged refused the row's
    // values.
    const PhotoEditOperation operation = step(tool, values);
    QVERIFY(!operation.tool().isEmpty());
    PhotoEditList edits;
    edits.append(operation);

    // The preview's copy and the photo it stands for.
    const QImage small = scene(QSize(400, 300));
    const QImage large = scene(QSize(1600, 1200));
    QString error;
    // On failure render returns a null image and writes the reason into error, which is then
    // printed by the check.
    const QImage seen = edits.render(small, &error);
    QVERIFY2(!seen.isNull(), qPrintable(error));
    const QImage rendered = edits.render(large, &error);
    QVERIFY2(!rendered.isNull(), qPrintable(error));

    // The full-size render is what the preview showed, four times larger.
    QVERIFY(std::abs(rendered.width() - 4 * seen.width()) <= 4);
    QVERIFY(std::abs(rendered.height() - 4 * seen.height()) <= 4);
    // Smoothly shrinking the large render to the preview's size must land within 2 levels per
    // channel on average, so a tool's radii, text and blur have to follow the image size rather
    // than fixed pixel counts.
    const QImage shrunk =
        rendered.scaled(seen.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const double difference = meanDifference(shrunk, seen);
    QVERIFY2(difference < 2.0, qPrintable(QString::number(difference)));
    // And the tool did change something.
    if (seen.size() == small.size())
        QVERIFY(meanDifference(seen, small) > 0.2);
}

void PhotoEditListTest::undoTakesTheLastStepBack() {
    const QImage image = scene(QSize(200, 150));
    PhotoEditList edits;
    // Undo on an empty list reports false and changes nothing.
    QVERIFY(!edits.undo());
    edits.append(step(QStringLiteral("color"), {{"saturation", -100}}));
    const QImage grey = edits.render(image);
    edits.append(step(QStringLiteral("orientation"), {{"turns", 1}}));
    // The quarter turn swaps width and height: 200x150 becomes 150x200.
    QCOMPARE(edits.render(image).size(), QSize(150, 200));
    QVERIFY(edits.undo());
    QCOMPARE(edits.size(), 1);
    // Removing the last step restores, pixel for pixel, what the first step alone rendered.
    QCOMPARE(edits.render(image), grey);
    QVERIFY(edits.undo());
    QVERIFY(edits.isEmpty());
    // With no steps left, render gives back an image equal to its input.
    QCOMPARE(edits.render(image), image);
}

void PhotoEditListTest::renderLeavesTheImageAlone() {
    const QImage image = scene(QSize(200, 150));
    // copy() makes a deep copy, so a render that wrote into the pixels the input shares would show
    // up in the final comparison.
    const QImage before = image.copy();
    PhotoEditList edits;
    edits.append(step(QStringLiteral("lighting"), {{"brightness", 80}}));
    edits.append(step(QStringLiteral("draw"), {{"strokes", stroke({{0.5, 0.5}}, 0.2, Qt::red)}}));
    const QImage rendered = edits.render(image);
    QVERIFY(rendered != image);
    QCOMPARE(image, before);
}

void PhotoEditListTest::nothingToRender() {
    PhotoEditList edits;
    edits.append(step(QStringLiteral("color"), {{"warmth", 20}}));
    // Both a null image and a zero-sized one count as no image and get the same message.
    for (const QImage &image : {QImage(), QImage(0, 0, QImage::Format_RGB32)}) {
        QString error;
        QVERIFY(edits.render(image, &error).isNull());
        QCOMPARE(error, QStringLiteral("There is no image to render."));
    }
}

// Each row holds values that merged must refuse and the exact message it must give, naming the
// tool by its display name.
void PhotoEditListTest::refusedParameters_data() {
    QTest::addColumn<QString>("tool");
    QTest::addColumn<QVariantMap>("values");
    QTest::addColumn<QString>("error");
    QTest::newRow("unknown setting")
        << "color" << QVariantMap{{"hue", 10}} << "The Color tool has no setting \"hue\".";
    QTest::newRow("not a number") << "lighting" << QVariantMap{{"contrast", "lots"}}
                                  << "The Lighting tool's \"contrast\" cannot be lots.";
    QTest::newRow("past the slider's end") << "sharpness" << QVariantMap{{"amount", 101}}
                                           << "The Sharpness tool's \"amount\" goes from -100 "
                                              "to 100.";
    QTest::newRow("no such aspect")
        << "crop" << QVariantMap{{"aspect", "5:4"}} << "The Crop tool has no \"5:4\" aspect.";
    // Each edge on its own is in range, but left 0.5 plus width 0.6 reaches 1.1, past the right
    // edge, so the frame as a whole is refused.
    QTest::newRow("frame past the edge") << "crop" << QVariantMap{{"left", 0.5}, {"width", 0.6}}
                                         << "The crop frame must lie inside the image.";
    QTest::newRow("point outside")
        << "focus" << QVariantMap{{"x", 1.5}} << "The Focus tool's \"x\" goes from 0 to 1.";
    QTest::newRow("no such sticker") << "stickers" << QVariantMap{{"sticker", "unicorn"}}
                                     << "The Stickers tool has no \"unicorn\" sticker.";
    QTest::newRow("not a colour name") << "text" << QVariantMap{{"colour", "blurple"}}
                                       << "The Text tool's \"colour\" cannot be blurple.";
    // An invalid QColor gets a different message from an unreadable colour name.
    QTest::newRow("invalid colour")
        << "text" << QVariantMap{{"colour", QColor()}} << "The Text tool's colour is not a colour.";
    // A stroke map with a radius but no points is not accepted as a brush stroke.
    QTest::newRow("stroke without points")
        << "splash" << QVariantMap{{"strokes", QVariantList{QVariantMap{{"radius", 0.1}}}}}
        << "The Splash tool's strokes are not brush strokes.";
    QTest::newRow("stroke without colour")
        << "draw" << QVariantMap{{"strokes", stroke({{0.5, 0.5}}, 0.1)}}
        << "The Draw tool's strokes must be brush strokes with a colour.";
}

void PhotoEditListTest::refusedParameters() {
    QFETCH(QString, tool);
    QFETCH(QVariantMap, values);
    QFETCH(QString, error);
    const PhotoEditTool *found = PhotoEditTools::find(tool);
    QString message;
    // merged returns an empty result on refusal and writes the reason into message.
    QVERIFY(!found->merged(found->defaults(), values, &message));
    QCOMPARE(message, error);
}

QTEST_MAIN(PhotoEditListTest)
#include "tst_photoeditlist.moc"
