/*
 * Draws the editor's button icons as stroked line art. Each public function supplies a drawing in
 * a 24-unit square. One helper renders that drawing into a normal pixmap and a faint disabled one
 * at the screen's pixel ratio.
 */
#include "PhotoEditorIcons.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <functional>

namespace platform {

namespace {

constexpr int side = 24;

// A 24x24 icon drawn in `colour` at normal and, for the disabled state, faint.
QIcon drawn(const QColor &colour, const std::function<void(QPainter &)> &draw) {
    QIcon icon;
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    // Two passes, one per icon mode; the disabled pass draws at alpha 80 of 255, about a third.
    for (const auto &[mode, alpha] : {std::pair{QIcon::Normal, 255}, {QIcon::Disabled, 80}}) {
        // The pixmap holds side times ratio pixels, 48x48 at ratio 2, and its device pixel ratio
        // lets the drawing keep using 24 units.
        QPixmap pixmap(QSize(side, side) * ratio);
        pixmap.setDevicePixelRatio(ratio);
        // Cleared first, since a new pixmap's contents are undefined.
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor pen = colour;
        pen.setAlpha(alpha);
        painter.setPen(QPen(pen, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        draw(painter);
        painter.end();
        icon.addPixmap(pixmap, mode);
    }
    return icon;
}

} // namespace

QIcon PhotoEditorIcons::apply(const QColor &colour) {
    return drawn(colour, [](QPainter &painter) {
        // A check mark.
        painter.drawPolyline(QPolygonF({QPointF(4, 12.5), QPointF(9.5, 18), QPointF(20, 6)}));
    });
}

QIcon PhotoEditorIcons::discard(const QColor &colour) {
    return drawn(colour, [](QPainter &painter) {
        // A cross.
        painter.drawLine(QPointF(6, 6), QPointF(18, 18));
        painter.drawLine(QPointF(18, 6), QPointF(6, 18));
    });
}

QIcon PhotoEditorIcons::undo(const QColor &colour) {
    return drawn(colour, [](QPainter &painter) {
        QPainterPath path;
        path.moveTo(5, 10);
        path.lineTo(15, 10);
        path.cubicTo(22, 10, 22, 20, 15, 20);
        path.lineTo(9, 20);
        painter.drawPath(path);
        painter.drawPolyline(QPolygonF({QPointF(9, 5.5), QPointF(4.5, 10), QPointF(9, 14.5)}));
    });
}

} // namespace platform
