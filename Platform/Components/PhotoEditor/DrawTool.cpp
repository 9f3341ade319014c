/*
 * Draw tool: each stroke carries its own colour and radius, and apply paints the strokes in order
 * straight onto the image with antialiasing, so later strokes cover earlier ones.
 */
#include "DrawTool.h"

#include "BrushStroke.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace platform {

namespace {

const QString brushKey = QStringLiteral("brush");
const QString colourKey = QStringLiteral("colour");
const QString strokesKey = QStringLiteral("strokes");

} // namespace

QString DrawTool::key() const {
    return QStringLiteral("draw");
}

QString DrawTool::title() const {
    return QStringLiteral("Draw");
}

QString DrawTool::hint() const {
    return QStringLiteral("Draw on the photo with your finger");
}

void DrawTool::drawIcon(QPainter &painter, const QRectF &box) const {
    beginIcon(painter, box);
    painter.drawPolygon(QPolygonF(
        {QPointF(4, 20), QPointF(5, 15), QPointF(16, 4), QPointF(20, 8), QPointF(9, 19)}));
    painter.drawLine(QPointF(13.5, 6.5), QPointF(17.5, 10.5));
}

QList<PhotoEditControl> DrawTool::controls() const {
    return {PhotoEditControl::colour(colourKey, QStringLiteral("Colour")),
            PhotoEditControl::slider(brushKey, QStringLiteral("Brush size"), 1, 100)};
}

QVariantMap DrawTool::defaults() const {
    return {{brushKey, 15}, {colourKey, QColor(0xe53935)}, {strokesKey, QVariantList()}};
}

bool DrawTool::check(const QVariantMap &parameters, QString *error) const {
    const auto strokes = BrushStroke::listFromVariant(parameters.value(strokesKey));
    // A parsed stroke may lack a colour, which drawing cannot use, so every stroke must also carry
    // a valid colour.
    if (strokes && std::all_of(strokes->cbegin(), strokes->cend(),
                               [](const BrushStroke &s) { return s.colour().isValid(); }))
        return true;
    if (error)
        *error = QStringLiteral("The Draw tool's strokes must be brush strokes with a colour.");
    return false;
}

bool DrawTool::changesImage(const QVariantMap &parameters) const {
    return !parameters.value(strokesKey).toList().isEmpty();
}

bool DrawTool::apply(QImage &image, const QVariantMap &parameters) const {
    const auto strokes = BrushStroke::listFromVariant(parameters.value(strokesKey));
    // No strokes, or strokes that do not parse, leave the image unchanged and still count as
    // success.
    if (!strokes || strokes->isEmpty())
        return true;
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    for (const BrushStroke &stroke : *strokes) {
        const qreal radius = stroke.pixelRadius(image.size());
        const QPainterPath path = stroke.path(image.size());
        // A one-element path is a lone tap: it is filled as a disc of the brush radius instead of
        // being stroked.
        if (path.elementCount() == 1) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(stroke.colour());
            painter.drawEllipse(path.elementAt(0), radius, radius);
            continue;
        }
        // The brush is cleared so the path is only stroked, not also filled with the colour a
        // previous tap left set.
        painter.setBrush(Qt::NoBrush);
        // A pen twice the radius wide reaches the radius on each side of the centre line; round
        // caps and joins give the ends and corners the same round edge.
        painter.setPen(
            QPen(stroke.colour(), 2 * radius, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPath(path);
    }
    return true;
}

} // namespace platform
