/*
 * Rasterises brush strokes into an Alpha8 coverage mask that covers only the strokes' bounds
 * clipped to the image. The origin it records maps mask pixels back to image coordinates.
 */
#include "BrushMask.h"

#include <QPainter>

namespace platform {

BrushMask BrushMask::paint(const QList<BrushStroke> &strokes, const QSize &size, bool *failed) {
    if (failed)
        *failed = false;
    QRectF bounds;
    for (const BrushStroke &stroke : strokes) {
        // One extra pixel beyond the radius leaves room for the antialiased rim.
        const qreal reach = stroke.pixelRadius(size) + 1;
        bounds |= stroke.path(size).boundingRect().adjusted(-reach, -reach, reach, reach);
    }
    // Strokes that lie wholly outside the image leave an empty area and return a null mask with
    // failed still false.
    const QRect area = bounds.toAlignedRect().intersected(QRect(QPoint(0, 0), size));
    BrushMask result;
    if (area.isEmpty())
        return result;
    QImage mask(area.size(), QImage::Format_Alpha8);
    if (mask.isNull()) {
        if (failed)
            *failed = true;
        return result;
    }
    mask.fill(0);
    QPainter painter(&mask);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(-area.topLeft());
    for (const BrushStroke &stroke : strokes) {
        const qreal radius = stroke.pixelRadius(size);
        const QPainterPath path = stroke.path(size);
        // A one-point path draws nothing with a pen, so a single tap is painted as a filled disc
        // instead.
        if (path.elementCount() == 1) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(Qt::black);
            painter.drawEllipse(path.elementAt(0), radius, radius);
        } else {
            painter.setBrush(Qt::NoBrush);
            // The pen width is the stroke's diameter; round caps and joins make the ends and
            // corners match the disc of a tap.
            painter.setPen(QPen(Qt::black, 2 * radius, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            painter.drawPath(path);
        }
    }
    painter.end();
    result.m_mask = mask;
    result.m_origin = area.topLeft();
    return result;
}

int BrushMask::weightAt(int x, int y) const {
    if (!rect().contains(x, y))
        return 0;
    // Alpha8 stores one byte per pixel, so the column indexes the scanline directly.
    return m_mask.constScanLine(y - m_origin.y())[x - m_origin.x()];
}

} // namespace platform
