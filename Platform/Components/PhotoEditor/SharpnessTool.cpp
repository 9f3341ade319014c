#include "SharpnessTool.h"

#include "ImageBlur.h"
#include "Pixels.h"

#include <QPainter>

#include <algorithm>

namespace platform {

namespace {

const QString amountKey = QStringLiteral("amount");

// The unsharp mask's radius as a fraction of the shorter side, and never below a pixel.
constexpr double radiusShare = 0.0012;

} // namespace

QString SharpnessTool::key() const {
    return QStringLiteral("sharpness");
}

QString SharpnessTool::title() const {
    return QStringLiteral("Sharpness");
}

void SharpnessTool::drawIcon(QPainter &painter, const QRectF &box) const {
    beginIcon(painter, box);
    painter.drawPolygon(QPolygonF({QPointF(12, 2), QPointF(22, 21), QPointF(2, 21)}));
    painter.drawLine(QPointF(12, 8), QPointF(12, 21));
}

QList<PhotoEditControl> SharpnessTool::controls() const {
    return {PhotoEditControl::slider(amountKey, QStringLiteral("Amount"), -100, 100)};
}

QVariantMap SharpnessTool::defaults() const {
    return {{amountKey, 0}};
}

bool SharpnessTool::changesImage(const QVariantMap &parameters) const {
    return parameters.value(amountKey).toInt() != 0;
}

bool SharpnessTool::apply(QImage &image, const QVariantMap &parameters) const {
    const int amount = parameters.value(amountKey).toInt();
    const double radius = std::max(1.0, radiusShare * std::min(image.width(), image.height()));
    const QImage soft = ImageBlur::blurred(image, radius);
    if (soft.isNull())
        return false;
    // Each pixel moves away from its blurred self by up to 1.2 times the difference when
    // sharpening, or onto it when softening; in 1/256ths.
    const int weight = amount > 0 ? amount * 307 / 100 : amount * 256 / 100;
    Pixels::forEach(image, image.rect(), [&](QRgb &pixel, int x, int y) {
        const QRgb blurred = reinterpret_cast<const QRgb *>(soft.constScanLine(y))[x];
        auto channel = [weight](int value, int blurredValue) {
            return value + ((value - blurredValue) * weight >> 8);
        };
        pixel = Pixels::rgb(pixel, channel(qRed(pixel), qRed(blurred)),
                            channel(qGreen(pixel), qGreen(blurred)),
                            channel(qBlue(pixel), qBlue(blurred)));
    });
    return true;
}

} // namespace platform
