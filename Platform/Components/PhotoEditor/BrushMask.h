#pragma once

#include "BrushStroke.h"

#include <QImage>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

namespace platform {

// Where brush strokes touched an image of a given size: an 8-bit coverage mask (Alpha8,
// 255 inside a stroke, soft at its antialiased rim) of the strokes' bounds only, and where
// that sits on the image.
class BrushMask {
public:
    // Null mask when no stroke reaches into the image, or when memory runs out (*failed).
    static BrushMask paint(const QList<BrushStroke> &strokes, const QSize &size,
                           bool *failed = nullptr);

    bool isEmpty() const { return m_mask.isNull(); }
    const QImage &mask() const { return m_mask; }
    QPoint origin() const { return m_origin; }
    QRect rect() const { return {m_origin, m_mask.size()}; }
    // Coverage at an image point; 0 outside the mask.
    int weightAt(int x, int y) const;

private:
    QImage m_mask;
    QPoint m_origin;
};

} // namespace platform
