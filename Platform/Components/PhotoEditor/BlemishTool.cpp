/*
 * Brush tool that smooths spots. It blurs a region around the painted mask and blends each covered
 * pixel toward the blurred colour by its mask weight. The blur radius follows the largest stroke,
 * so wider brushes draw on wider surroundings.
 */
#include "BlemishTool.h"

#include "BrushMask.h"
#include "BrushStroke.h"
#include "ImageBlur.h"
#include "Pixels.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// The blur reaches past the brush, so the surroundings outweigh the spot under it.
constexpr double reachOverBrush = 1.5;

} // namespace

QString BlemishTool::key() const {
    return QStringLiteral("blemish");
}

QString BlemishTool::title() const {
    return QStringLiteral("Blemish");
}

QString BlemishTool::hint() const {
    return QStringLiteral("Paint over spots to smooth them away");
}

void BlemishTool::drawIcon(QPainter &painter, const QRectF &box) const {
    beginIcon(painter, box);
    painter.translate(12, 12);
    painter.rotate(-45);
    painter.drawRoundedRect(QRectF(-11, -4.5, 22, 9), 4.5, 4.5);
    painter.drawRect(QRectF(-4, -4.5, 8, 9));
    painter.drawPoint(QPointF(-1.5, -1.5));
    painter.drawPoint(QPointF(1.5, 1.5));
}

bool BlemishTool::applyMasked(QImage &image, const BrushMask &mask,
                              const QList<BrushStroke> &strokes) const {
    if (mask.isEmpty())
        return true;
    // The widest stroke sets the blur: a 10-pixel brush gives radius 15 and a margin of 45 pixels.
    double brush = 0;
    for (const BrushStroke &stroke : strokes)
        brush = std::max(brush, stroke.pixelRadius(image.size()));
    const double radius = std::max(1.0, brush * reachOverBrush);
    // Only the touched part and the ring the blur draws from are blurred.
    const int margin = int(std::ceil(radius * 3));
    const QRect area =
        mask.rect().adjusted(-margin, -margin, margin, margin).intersected(image.rect());
    // Only the clipped area is blurred, so patch coordinates are image coordinates minus the
    // area's top-left.
    const QImage patch = ImageBlur::blurred(image.copy(area), radius);
    // A null patch means the blur failed, and the image is left unchanged.
    if (patch.isNull())
        return false;
    const QPoint offset = area.topLeft();
    // Visits only the mask's rectangle. It lies inside the area, because the area is that
    // rectangle grown by the margin and then clipped to the image.
    Pixels::forEach(image, mask.rect(), [&](QRgb &pixel, int x, int y) {
        if (const int weight = mask.weightAt(x, y)) {
            const QRgb soft =
                reinterpret_cast<const QRgb *>(patch.constScanLine(y - offset.y()))[x - offset.x()];
            pixel = Pixels::mix(pixel, soft, weight);
        }
    });
    return true;
}

} // namespace platform
