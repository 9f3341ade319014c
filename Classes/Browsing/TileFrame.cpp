/*
 * Paints the tile frame: the fill covers the whole widget when it is valid, then a valid border is
 * stroked along the inside of the edges.
 */
#include "TileFrame.h"

#include <QPainter>

TileFrame::TileFrame(QWidget *parent) : QWidget(parent) {}

void TileFrame::setColors(const QColor &fill, const QColor &border) {
    // Unchanged colours return early, so no repaint is asked for.
    if (fill == m_fill && border == m_border)
        return;
    m_fill = fill;
    m_border = border;
    update();
}

void TileFrame::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    if (m_fill.isValid())
        painter.fillRect(rect(), m_fill);
    // No border on an invalid colour or an empty widget, where the adjusted rectangle would have a
    // negative size.
    if (!m_border.isValid() || width() < 1 || height() < 1)
        return;
    painter.setPen(m_border);
    painter.setBrush(Qt::NoBrush);
    // A one-pixel line along the inside of each edge.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}
