/*
 * Tool that paints a typed caption on the photo. The text is collapsed to single spaces and turned
 * into a path by CaptionPath, centred on the fractional x, y. That path is stroked with a
 * contrasting pen first and then filled in the chosen colour over it, so only the outer half of
 * the stroke stays visible. This is why the pen is twice outlineShare of the letter height wide.
 */
#include "TextTool.h"

#include "CaptionPath.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace platform {

namespace {

const QString textKey = QStringLiteral("text");
const QString colourKey = QStringLiteral("colour");
const QString sizeKey = QStringLiteral("size");
const QString xKey = QStringLiteral("x");
const QString yKey = QStringLiteral("y");

// The outline's width as a share of the letters' height.
constexpr double outlineShare = 0.05;

} // namespace

QString TextTool::key() const {
    return QStringLiteral("text");
}

QString TextTool::title() const {
    return QStringLiteral("Text");
}

QString TextTool::hint() const {
    return QStringLiteral("Type a caption, then drag it into place");
}

void TextTool::drawIcon(QPainter &painter, const QRectF &box) const {
    beginIcon(painter, box);
    painter.drawPolyline(QPolygonF({QPointF(4, 7), QPointF(4, 3), QPointF(20, 3), QPointF(20, 7)}));
    painter.drawLine(QPointF(12, 3), QPointF(12, 21));
    painter.drawLine(QPointF(8.5, 21), QPointF(15.5, 21));
}

QList<PhotoEditControl> TextTool::controls() const {
    return {PhotoEditControl::text(textKey, QStringLiteral("Type a caption")),
            PhotoEditControl::colour(colourKey, QStringLiteral("Colour")),
            PhotoEditControl::slider(sizeKey, QStringLiteral("Size"), 3, 40)};
}

QVariantMap TextTool::defaults() const {
    return {{textKey, QString()},
            {colourKey, QColor(Qt::white)},
            {sizeKey, 12},
            {xKey, 0.5},
            {yKey, 0.5}};
}

bool TextTool::check(const QVariantMap &parameters, QString *error) const {
    // Only x and y are checked here; text, colour and size pass unchecked.
    return checkFractions(parameters, {xKey, yKey}, error);
}

bool TextTool::changesImage(const QVariantMap &parameters) const {
    // Uses trimmed() while apply uses simplified(). Both leave an all-whitespace caption empty, so
    // the two agree on when nothing is drawn.
    return !parameters.value(textKey).toString().trimmed().isEmpty();
}

bool TextTool::apply(QImage &image, const QVariantMap &parameters) const {
    const QString text = parameters.value(textKey).toString().simplified();
    if (text.isEmpty())
        return true;
    // For example, size 12 on a 4000x3000 photo gives letters 360 pixels high and a 36-pixel pen,
    // of which 18 pixels show outside the fill.
    const double height =
        parameters.value(sizeKey).toInt() / 100.0 * std::min(image.width(), image.height());
    const QPainterPath letters =
        CaptionPath::centred(text, height,
                             QPointF(parameters.value(xKey).toDouble() * image.width(),
                                     parameters.value(yKey).toDouble() * image.height()));
    const QColor colour = parameters.value(colourKey).value<QColor>();
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Colours with lightness above 0.6 get a translucent dark outline; darker colours get a
    // translucent light one.
    painter.setPen(
        QPen(colour.lightnessF() > 0.6 ? QColor(0, 0, 0, 170) : QColor(255, 255, 255, 200),
             height * outlineShare * 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(letters);
    // The fill comes after the stroke so it covers the stroke's inner half.
    painter.fillPath(letters, colour);
    return true;
}

} // namespace platform
