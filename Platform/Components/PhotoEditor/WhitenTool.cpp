/*
 * Brush tool that whitens what the brush covers. Only pixels inside the mask's area are visited,
 * and each is blended, by its mask weight, toward a version that has lost most of its tint and
 * moved toward white.
 */
#include "WhitenTool.h"

#include "BrushMask.h"
#include "Pixels.h"

#include <QPainter>
#include <QPainterPath>

namespace platform {

QString WhitenTool::key() const {
    return QStringLiteral("whiten");
}

QString WhitenTool::title() const {
    return QStringLiteral("Whiten");
}

QString WhitenTool::hint() const {
    return QStringLiteral("Paint over teeth or eyes to whiten them");
}

void WhitenTool::drawIcon(QPainter &painter, const QRectF &box) const {
    beginIcon(painter, box);
    QPainterPath tooth;
    tooth.moveTo(12, 5);
    tooth.cubicTo(8, 2, 3, 3, 4, 9);
    tooth.cubicTo(5, 14, 6, 22, 8.5, 22);
    tooth.cubicTo(10.5, 22, 10, 15, 12, 15);
    tooth.cubicTo(14, 15, 13.5, 22, 15.5, 22);
    tooth.cubicTo(18, 22, 19, 14, 20, 9);
    tooth.cubicTo(21, 3, 16, 2, 12, 5);
    painter.drawPath(tooth);
}

bool WhitenTool::applyMasked(QImage &image, const BrushMask &mask,
                             const QList<BrushStroke> &) const {
    // An empty mask changes nothing and still reports success.
    if (mask.isEmpty())
        return true;
    Pixels::forEachMasked(image, mask.mask(), mask.origin(), [](QRgb &pixel, int weight) {
        const int r = qRed(pixel), g = qGreen(pixel), b = qBlue(pixel);
        const int grey = Pixels::luminance(r, g, b);
        // A quarter of the tint is kept; then 30% of the way to white.
        auto whitened = [grey](int value) {
            // Worked example for r=200, g=180, b=120: grey is 179. Red becomes 179+21/4=184, then
            // 184+71*3/10=205. Green becomes 179, then 201. Blue becomes 165, then 192. At full
            // weight the pixel becomes (205, 201, 192).
            const int kept = grey + (value - grey) / 4;
            return kept + (255 - kept) * 3 / 10;
        };
        pixel =
            Pixels::mix(pixel, Pixels::rgb(pixel, whitened(r), whitened(g), whitened(b)), weight);
    });
    return true;
}

} // namespace platform
