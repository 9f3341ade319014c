/*
 * Brush tool that darkens red pupils. Only pixels inside the brush mask's area are visited. Each
 * pixel that passes a redness test is blended toward the same colour with red replaced by the mean
 * of green and blue, in proportion to its mask weight.
 */
#include "RedeyeTool.h"

#include "BrushMask.h"
#include "Pixels.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace platform {

QString RedeyeTool::key() const {
    return QStringLiteral("redeye");
}

QString RedeyeTool::title() const {
    return QStringLiteral("Redeye");
}

QString RedeyeTool::hint() const {
    return QStringLiteral("Paint over red eyes");
}

void RedeyeTool::drawIcon(QPainter &painter, const QRectF &box) const {
    beginIcon(painter, box);
    QPainterPath eye;
    eye.moveTo(1, 12);
    eye.quadTo(12, 1, 23, 12);
    eye.quadTo(12, 23, 1, 12);
    painter.drawPath(eye);
    painter.save();
    painter.setBrush(QColor(0xe53935));
    painter.drawEllipse(QPointF(12, 12), 4, 4);
    painter.restore();
}

bool RedeyeTool::applyMasked(QImage &image, const BrushMask &mask,
                             const QList<BrushStroke> &) const {
    // An empty mask changes nothing, and the call still counts as success.
    if (mask.isEmpty())
        return true;
    Pixels::forEachMasked(image, mask.mask(), mask.origin(), [](QRgb &pixel, int weight) {
        const int r = qRed(pixel), g = qGreen(pixel), b = qBlue(pixel);
        // Skips pixels whose red is under 50 or under 1.4 times the larger of green and blue. For
        // example, r=200, g=60, b=40 passes (2000 is not below 840) and moves toward (50, 60, 40).
        if (r < 50 || r * 10 < std::max(g, b) * 14)
            return;
        pixel = Pixels::mix(pixel, qRgba((g + b) / 2, g, b, qAlpha(pixel)), weight);
    });
    return true;
}

} // namespace platform
