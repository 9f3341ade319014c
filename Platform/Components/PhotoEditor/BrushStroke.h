#pragma once

#include <QColor>
#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QSize>
#include <QVariant>

#include <optional>

namespace platform {

// One stroke of a brush: where the finger went, as fractions of the image, how far the brush
// reaches from it, as a fraction of the image's shorter side, and its colour (for drawing).
// In a step's parameters a stroke is a map: "points" (a list of points), "radius", "colour".
class BrushStroke {
public:
    BrushStroke() = default;
    BrushStroke(QList<QPointF> points, qreal radius, QColor colour = {});

    // The radius a panel's brush slider (1 to 100) gives.
    static qreal radiusForBrush(int brush);

    QList<QPointF> points() const { return m_points; }
    void addPoint(const QPointF &point) { m_points.append(point); }
    qreal radius() const { return m_radius; }
    QColor colour() const { return m_colour; }

    QVariant toVariant() const;
    // nullopt for anything but a map with at least one point inside the image and a radius
    // above 0 and at most 1.
    static std::optional<BrushStroke> fromVariant(const QVariant &value);
    // The strokes of a "strokes" parameter; nullopt when one of them is not a stroke.
    static std::optional<QList<BrushStroke>> listFromVariant(const QVariant &value);

    // The stroke's centre line on an image of `size`, in pixels.
    QPainterPath path(const QSize &size) const;
    // Its radius there, in pixels.
    qreal pixelRadius(const QSize &size) const;

private:
    QList<QPointF> m_points;
    qreal m_radius = 0;
    QColor m_colour;
};

} // namespace platform
