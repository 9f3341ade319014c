/*
 * Colour tool: saturation and warmth sliders from -100 to 100, both 0 by default, and a pass over
 * every pixel that scales each channel's distance from the pixel's luminance and then adds a fixed
 * shift per channel.
 */
#include "ColorTool.h"

#include "Pixels.h"

#include <QPainter>
#include <QPainterPath>

namespace platform {

namespace {

const QString saturationKey = QStringLiteral("saturation");
const QString warmthKey = QStringLiteral("warmth");

} // namespace

QString ColorTool::key() const {
    return QStringLiteral("color");
}

QString ColorTool::title() const {
    return QStringLiteral("Color");
}

void ColorTool::drawIcon(QPainter &painter, const QRectF &box) const {
    beginIcon(painter, box);
    QPainterPath drop;
    drop.moveTo(12, 2);
    drop.cubicTo(16, 8, 19, 11, 19, 15);
    drop.cubicTo(19, 19, 16, 22, 12, 22);
    drop.cubicTo(8, 22, 5, 19, 5, 15);
    drop.cubicTo(5, 11, 8, 8, 12, 2);
    painter.drawPath(drop);
    painter.drawArc(QRectF(8, 12, 8, 7), 180 * 16, 90 * 16);
}

QList<PhotoEditControl> ColorTool::controls() const {
    return {PhotoEditControl::slider(saturationKey, QStringLiteral("Saturation"), -100, 100),
            PhotoEditControl::slider(warmthKey, QStringLiteral("Warmth"), -100, 100)};
}

QVariantMap ColorTool::defaults() const {
    return {{saturationKey, 0}, {warmthKey, 0}};
}

bool ColorTool::changesImage(const QVariantMap &parameters) const {
    return parameters.value(saturationKey).toInt() != 0 || parameters.value(warmthKey).toInt() != 0;
}

bool ColorTool::apply(QImage &image, const QVariantMap &parameters) const {
    // In 1/256ths: saturation scales each channel's distance from the pixel's grey; warmth
    // moves red and a little green up and blue down, by up to 30 levels.
    const int saturation = 256 + parameters.value(saturationKey).toInt() * 256 / 100;
    const int warmth = parameters.value(warmthKey).toInt();
    // Warmth 100 shifts red +30, green +6 and blue -30; warmth -50 gives -15, -3 and +15. Integer
    // division truncates, so green stays unshifted until warmth reaches 17 either way.
    const int redShift = warmth * 30 / 100;
    const int greenShift = warmth * 6 / 100;
    const int blueShift = -warmth * 30 / 100;
    Pixels::forEach(image, image.rect(), [=](QRgb &pixel, int, int) {
        const int r = qRed(pixel), g = qGreen(pixel), b = qBlue(pixel);
        const int grey = Pixels::luminance(r, g, b);
        // Factor 256 (saturation 0) keeps each channel; 0 (saturation -100) sets all three to
        // grey; 512 (saturation 100) doubles the distance, so red 150 over grey 100 becomes 200.
        pixel = Pixels::rgb(pixel, grey + ((r - grey) * saturation >> 8) + redShift,
                            grey + ((g - grey) * saturation >> 8) + greenShift,
                            grey + ((b - grey) * saturation >> 8) + blueShift);
    });
    return true;
}

} // namespace platform
