#pragma once

#include <QList>
#include <QRect>
#include <QSize>

namespace kelvoservice {

// Grid of a montage: rows of nearly square cells, the extra photos in the upper rows, each
// row's cells sharing its width; a gutter between and around the cells.
class MontageLayout {
public:
    static constexpr int kMaxPhotos = 15;

    // Photos per row, top to bottom, for 1..kMaxPhotos photos; empty for other counts.
    static QList<int> rowCounts(int count);
    // The canvas whose longer side is `longerSide` for `count` photos.
    static QSize canvasSize(int count, int longerSide);
    static int gutter(const QSize &canvas);
    // One cell per photo, in order, row after row, left to right.
    static QList<QRect> cells(int count, const QSize &canvas);
};

} // namespace kelvoservice
