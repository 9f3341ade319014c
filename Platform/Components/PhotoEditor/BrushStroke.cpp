/*
 * A brush stroke keeps its points and radius relative to the image, with an optional colour. It
 * converts to pixel paths for any image size and round-trips through QVariant maps. fromVariant
 * accepts only well-formed data, and listFromVariant rejects the whole list when any item fails.
 */
#include "BrushStroke.h"

#include <QVariantList>
#include <QVariantMap>

#include <algorithm>

namespace platform {

BrushStroke::BrushStroke(QList<QPointF> points, qreal radius, QColor colour)
    : m_points(std::move(points)), m_radius(radius), m_colour(std::move(colour)) {}

// Clamps the brush to 1..100, so brush 1 gives 0.0058 and 100 gives 0.085; 0 acts as 1.
qreal BrushStroke::radiusForBrush(int brush) {
    return 0.005 + std::clamp(brush, 1, 100) * 0.0008;
}

QVariant BrushStroke::toVariant() const {
    QVariantList points;
    for (const QPointF &point : m_points)
        points.append(point);
    // An invalid colour is left out, so a stroke without colour reads back without one.
    QVariantMap map{{QStringLiteral("points"), points}, {QStringLiteral("radius"), m_radius}};
    if (m_colour.isValid())
        map.insert(QStringLiteral("colour"), m_colour);
    return map;
}

std::optional<BrushStroke> BrushStroke::fromVariant(const QVariant &value) {
    if (value.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariantMap map = value.toMap();
    BrushStroke stroke;
    bool ok = false;
    stroke.m_radius = map.value(QStringLiteral("radius")).toDouble(&ok);
    if (!ok || stroke.m_radius <= 0 || stroke.m_radius > 1)
        return std::nullopt;
    const QVariant points = map.value(QStringLiteral("points"));
    if (points.typeId() != QMetaType::QVariantList)
        return std::nullopt;
    for (const QVariant &point : points.toList()) {
        // QPoint is accepted as well as QPointF.
        if (point.typeId() != QMetaType::QPointF && point.typeId() != QMetaType::QPoint)
            return std::nullopt;
        const QPointF p = point.toPointF();
        // Written as a negation so NaN coordinates are refused too.
        if (!(p.x() >= 0 && p.x() <= 1 && p.y() >= 0 && p.y() <= 1))
            return std::nullopt;
        stroke.m_points.append(p);
    }
    // A stroke needs at least one point.
    if (stroke.m_points.isEmpty())
        return std::nullopt;
    if (map.contains(QStringLiteral("colour"))) {
        stroke.m_colour = map.value(QStringLiteral("colour")).value<QColor>();
        if (!stroke.m_colour.isValid())
            return std::nullopt;
    }
    return stroke;
}

// All or nothing: one bad stroke rejects the whole list.
std::optional<QList<BrushStroke>> BrushStroke::listFromVariant(const QVariant &value) {
    if (value.typeId() != QMetaType::QVariantList)
        return std::nullopt;
    QList<BrushStroke> strokes;
    for (const QVariant &item : value.toList()) {
        const std::optional<BrushStroke> stroke = fromVariant(item);
        if (!stroke)
            return std::nullopt;
        strokes.append(*stroke);
    }
    return strokes;
}

QPainterPath BrushStroke::path(const QSize &size) const {
    QPainterPath path;
    for (const QPointF &point : m_points) {
        const QPointF at(point.x() * size.width(), point.y() * size.height());
        // The first point starts the path and each later point adds a line, so a one-point stroke
        // yields a single element.
        if (path.elementCount() == 0)
            path.moveTo(at);
        else
            path.lineTo(at);
    }
    return path;
}

qreal BrushStroke::pixelRadius(const QSize &size) const {
    // Scales by the shorter side: radius 0.01 on a 4000×3000 image gives 30 pixels.
    return m_radius * std::min(size.width(), size.height());
}

} // namespace platform
