/*
 * Crop tool: the frame is stored as fractions, so it applies at any resolution. adjusted resets
 * the frame to the largest centred rectangle when the aspect changes; apply turns the fractions
 * into pixels, refits them with fitted and rounds to a whole-pixel rectangle inside the image.
 */
#include "CropTool.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

const QString aspectKey = QStringLiteral("aspect");
const QString leftKey = QStringLiteral("left");
const QString topKey = QStringLiteral("top");
const QString widthKey = QStringLiteral("width");
const QString heightKey = QStringLiteral("height");
const QString freeAspect = QStringLiteral("free");
const QString originalAspect = QStringLiteral("original");
constexpr double slack = 1e-6;

QRectF frameOf(const QVariantMap &parameters) {
    return {parameters.value(leftKey).toDouble(), parameters.value(topKey).toDouble(),
            parameters.value(widthKey).toDouble(), parameters.value(heightKey).toDouble()};
}

} // namespace

QString CropTool::key() const {
    return QStringLiteral("crop");
}

QString CropTool::title() const {
    return QStringLiteral("Crop");
}

QString CropTool::hint() const {
    return QStringLiteral("Drag the corners or move the frame");
}

void CropTool::drawIcon(QPainter &painter, const QRectF &box) const {
    beginIcon(painter, box);
    painter.drawPolyline(QPolygonF({QPointF(6, 1), QPointF(6, 18), QPointF(23, 18)}));
    painter.drawPolyline(QPolygonF({QPointF(1, 6), QPointF(18, 6), QPointF(18, 23)}));
}

QList<PhotoEditControl> CropTool::controls() const {
    return {PhotoEditControl::choice(
        aspectKey, QStringLiteral("Aspect"),
        {freeAspect, originalAspect, QStringLiteral("1:1"), QStringLiteral("3:2"),
         QStringLiteral("2:3"), QStringLiteral("4:3"), QStringLiteral("3:4"),
         QStringLiteral("16:9"), QStringLiteral("9:16")},
        {QStringLiteral("Free"), QStringLiteral("Original"), QStringLiteral("Square"),
         QStringLiteral("3:2"), QStringLiteral("2:3"), QStringLiteral("4:3"), QStringLiteral("3:4"),
         QStringLiteral("16:9"), QStringLiteral("9:16")})};
}

QVariantMap CropTool::defaults() const {
    return {
        {aspectKey, freeAspect}, {leftKey, 0.0}, {topKey, 0.0}, {widthKey, 1.0}, {heightKey, 1.0}};
}

qreal CropTool::aspectRatio(const QString &aspect, const QSizeF &size) {
    // On 4000 by 3000, "original" gives 1.333; "free" has no colon and "3:0" no height, so both
    // give 0.
    if (aspect == originalAspect)
        return size.height() > 0 ? size.width() / size.height() : 0;
    const QStringList sides = aspect.split(QLatin1Char(':'));
    if (sides.size() != 2)
        return 0;
    const double height = sides[1].toDouble();
    return height > 0 ? sides[0].toDouble() / height : 0;
}

qreal CropTool::frameRatio(const QVariantMap &parameters, const QSize &size) const {
    return aspectRatio(parameters.value(aspectKey).toString(), QSizeF(size));
}

QRectF CropTool::fitted(const QRectF &frame, qreal ratio) {
    if (ratio <= 0 || frame.isEmpty())
        return frame;
    QSizeF size = frame.size();
    // A frame wider than the ratio loses width, otherwise height: 100 by 50 at ratio 1 becomes 50
    // by 50, and 40 by 80 becomes 40 by 40.
    if (size.width() / size.height() > ratio)
        size.setWidth(size.height() * ratio);
    else
        size.setHeight(size.width() / ratio);
    QRectF result(QPointF(), size);
    result.moveCenter(frame.center());
    return result;
}

QVariantMap CropTool::adjusted(const QVariantMap &parameters, const QString &key,
                               const QSize &size) const {
    // Only a change of aspect moves the frame; other keys, an empty image or a free aspect return
    // the parameters untouched.
    if (key != aspectKey || size.isEmpty())
        return parameters;
    // A new shape takes the largest frame it can about the image's centre.
    const qreal ratio = aspectRatio(parameters.value(aspectKey).toString(), QSizeF(size));
    if (ratio <= 0)
        return parameters;
    const QRectF pixels = fitted(QRectF(QPointF(), QSizeF(size)), ratio);
    QVariantMap result = parameters;
    // For 1:1 on 4000 by 3000 the square is 3000 wide at x 500, stored as left 0.125, top 0, width
    // 0.75, height 1.
    result.insert(leftKey, pixels.left() / size.width());
    result.insert(topKey, pixels.top() / size.height());
    result.insert(widthKey, pixels.width() / size.width());
    result.insert(heightKey, pixels.height() / size.height());
    return result;
}

bool CropTool::check(const QVariantMap &parameters, QString *error) const {
    if (!checkFractions(parameters, {leftKey, topKey, widthKey, heightKey}, error))
        return false;
    const QRectF frame = frameOf(parameters);
    if (frame.width() <= 0 || frame.height() <= 0 || frame.right() > 1 + slack ||
        frame.bottom() > 1 + slack) {
        if (error)
            *error = QStringLiteral("The crop frame must lie inside the image.");
        return false;
    }
    return true;
}

bool CropTool::changesImage(const QVariantMap &parameters) const {
    const QRectF frame = frameOf(parameters);
    // The aspect plays no part: only a frame differing from the whole image by more than slack is
    // a change.
    return frame.left() > slack || frame.top() > slack || frame.width() < 1 - slack ||
           frame.height() < 1 - slack;
}

bool CropTool::apply(QImage &image, const QVariantMap &parameters) const {
    const QRectF fraction = frameOf(parameters);
    const QRectF frame(fraction.left() * image.width(), fraction.top() * image.height(),
                       fraction.width() * image.width(), fraction.height() * image.height());
    const qreal ratio = aspectRatio(parameters.value(aspectKey).toString(), QSizeF(image.size()));
    int width = std::max(1, int(std::lround(frame.width())));
    int height = std::max(1, int(std::lround(frame.height())));
    // Trace: 4000 by 3000 with fractions 0.1, 0.1, 0.5, 0.5 and 16:9 gives a 2000 by 1500 frame,
    // fitted to 2000 by 1125; height comes from the rounded width, so the shape holds in whole
    // pixels.
    if (ratio > 0) {
        // Whole pixels of exactly that shape, as near to the frame as rounding allows.
        const QRectF shaped = fitted(frame, ratio);
        width = std::max(1, int(std::lround(shaped.width())));
        height = std::max(1, int(std::lround(width / ratio)));
        // Rounding can push the height one past the image when the fit is full height; then the
        // height is the image's and the width follows from it.
        if (height > image.height()) {
            height = image.height();
            width = std::max(1, int(std::lround(height * ratio)));
        }
    }
    width = std::min(width, image.width());
    height = std::min(height, image.height());
    // The cut stays centred on the frame but is clamped inside the image; in the trace the centre
    // 1400, 1050 gives left 400 and top lround(487.5) = 488.
    const int left =
        std::clamp(int(std::lround(frame.center().x() - width / 2.0)), 0, image.width() - width);
    const int top =
        std::clamp(int(std::lround(frame.center().y() - height / 2.0)), 0, image.height() - height);
    image = image.copy(left, top, width, height);
    return !image.isNull();
}

} // namespace platform
