/*
 * Brush tool that turns the whole photo grey and keeps colour only where the brush mask has
 * weight. Every pixel of the image is visited, not just the mask's area, and there is no
 * empty-mask shortcut.
 */
#include "SplashTool.h"

#include "BrushMask.h"
#include "Pixels.h"

#include <QPainter>

namespace platform {

QString SplashTool::key() const {
    return QStringLiteral("splash");
}

QString SplashTool::title() const {
    return QStringLiteral("Splash");
}

QString SplashTool::hint() const {
    return QStringLiteral("Paint to bring colour back");
}

void SplashTool::drawIcon(QPainter &painter, const QRectF &box) const {
    beginIcon(painter, box);
    painter.drawEllipse(QPointF(12, 12), 10, 10);
    painter.save();
    painter.setBrush(QColor(0xff6f91));
    painter.drawPie(QRectF(2, 2, 20, 20), 90 * 16, 180 * 16);
    painter.restore();
}

bool SplashTool::applyMasked(QImage &image, const BrushMask &mask,
                             const QList<BrushStroke> &) const {
    Pixels::forEach(image, image.rect(), [&mask](QRgb &pixel, int x, int y) {
        const int grey = Pixels::luminance(pixel);
        const QRgb flat = qRgba(grey, grey, grey, qAlpha(pixel));
        // Weight 0 leaves pure grey and 255 restores the original colour. Values in between blend
        // from grey toward it, so 128 lands about halfway.
        const int weight = mask.weightAt(x, y);
        pixel = weight ? Pixels::mix(flat, pixel, weight) : flat;
    });
    return true;
}

} // namespace platform
