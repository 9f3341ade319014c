/*
 * Focus tool: apply blurs a copy of the whole image once, then keeps each pixel sharp inside the
 * chosen reach of the point, takes the blurred pixel beyond the fade and blends the two in
 * between. outline reports that reach and whether the shape is a circle or a band.
 */
#include "FocusTool.h"

#include "ImageBlur.h"
#include "Pixels.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

const QString shapeKey = QStringLiteral("shape");
const QString xKey = QStringLiteral("x");
const QString yKey = QStringLiteral("y");
const QString sizeKey = QStringLiteral("size");
const QString blurKey = QStringLiteral("blur");
const QString radial = QStringLiteral("radial");
const QString linear = QStringLiteral("linear");

// The sharp area's reach for "size" 100, and the blur's radius for "blur" 100, as fractions
// of the shorter side; the blur fades in over a further half of the sharp reach.
constexpr double largestReach = 0.6;
constexpr double largestBlur = 0.025;
constexpr double fade = 0.5;

} // namespace

QString FocusTool::key() const {
    return QStringLiteral("focus");
}

QString FocusTool::title() const {
    return QStringLiteral("Focus");
}

QString FocusTool::hint() const {
    return QStringLiteral("Tap or drag on the photo to place the sharp area");
}

void FocusTool::drawIcon(QPainter &painter, const QRectF &box) const {
    beginIcon(painter, box);
    painter.drawEllipse(QPointF(12, 12), 9, 9);
    painter.drawEllipse(QPointF(12, 12), 4, 4);
    painter.drawLine(QPointF(12, 1), QPointF(12, 4));
    painter.drawLine(QPointF(12, 20), QPointF(12, 23));
    painter.drawLine(QPointF(1, 12), QPointF(4, 12));
    painter.drawLine(QPointF(20, 12), QPointF(23, 12));
}

QList<PhotoEditControl> FocusTool::controls() const {
    return {PhotoEditControl::choice(shapeKey, QStringLiteral("Shape"), {radial, linear},
                                     {QStringLiteral("Radial"), QStringLiteral("Linear")}),
            PhotoEditControl::slider(sizeKey, QStringLiteral("Size"), 5, 100),
            PhotoEditControl::slider(blurKey, QStringLiteral("Blur"), 0, 100)};
}

QVariantMap FocusTool::defaults() const {
    return {{shapeKey, radial}, {xKey, 0.5}, {yKey, 0.5}, {sizeKey, 35}, {blurKey, 50}};
}

// Size 35 gives 0.35 × 0.6 / 2 = 0.105 of the shorter side, the same inner radius apply uses.
PhotoEditTool::Outline FocusTool::outline(const QVariantMap &parameters, qreal *reach) const {
    *reach = parameters.value(sizeKey).toInt() / 100.0 * largestReach / 2;
    return parameters.value(shapeKey).toString() == linear ? Outline::Band : Outline::Circle;
}

bool FocusTool::changesImage(const QVariantMap &parameters) const {
    return parameters.value(blurKey).toInt() > 0;
}

bool FocusTool::check(const QVariantMap &parameters, QString *error) const {
    return checkFractions(parameters, {xKey, yKey}, error);
}

bool FocusTool::apply(QImage &image, const QVariantMap &parameters) const {
    const double shorter = std::min(image.width(), image.height());
    // Blur 50 on a 3000-pixel shorter side gives a radius of 0.5 × 0.025 × 3000 = 37.5 pixels;
    // blur 0 yields a radius below 0.5, which ImageBlur returns unchanged.
    const QImage blurred = ImageBlur::blurred(image, parameters.value(blurKey).toInt() / 100.0 *
                                                         largestBlur * shorter);
    // A null result means the blur failed; the image is still untouched at this point.
    if (blurred.isNull())
        return false;
    const bool band = parameters.value(shapeKey).toString() == linear;
    const double cx = parameters.value(xKey).toDouble() * image.width();
    const double cy = parameters.value(yKey).toDouble() * image.height();
    const double inner = parameters.value(sizeKey).toInt() / 100.0 * largestReach * shorter / 2;
    // Size 35 on 3000 pixels gives an inner radius of 315 and an outer one of 472.5.
    const double outer = inner * (1 + fade);
    Pixels::forEach(image, image.rect(), [&](QRgb &pixel, int x, int y) {
        const double dy = y + 0.5 - cy;
        // Distances run from pixel centres; a band ignores x, so it measures only the vertical
        // distance to the point.
        const double dx = band ? 0 : x + 0.5 - cx;
        const double squared = dx * dx + dy * dy;
        // Inside the sharp reach the pixel is kept without reading the blurred image.
        if (squared <= inner * inner)
            return;
        const QRgb soft = reinterpret_cast<const QRgb *>(blurred.constScanLine(y))[x];
        if (squared >= outer * outer) {
            pixel = soft;
            return;
        }
        const double t = (std::sqrt(squared) - inner) / (outer - inner);
        // t runs from 0 at the inner edge to 1 at the outer; the smoothstep t²(3 − 2t) eases in
        // and out, so halfway the weight is 0.5 of 255, giving 127.
        pixel = Pixels::mix(pixel, soft, int(t * t * (3 - 2 * t) * 255));
    });
    return true;
}

} // namespace platform
