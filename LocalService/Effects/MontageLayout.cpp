/*
 * Computes a montage grid. rowCounts spreads the photos over about the square root of their count
 * in rows. canvasSize fits the longer side to that grid's rows and widest row. cells cuts the
 * canvas into rectangles separated by a gutter tied to the shorter side. Both of the latter call
 * rowCounts, so a count outside 1..kMaxPhotos gives an empty size or list.
 */
#include "MontageLayout.h"

#include <algorithm>
#include <cmath>

namespace kelvoservice {

QList<int> MontageLayout::rowCounts(int count) {
    if (count < 1 || count > kMaxPhotos)
        return {};
    // Seven photos: the square root is about 2.65, giving 3 rows of 7 / 3 = 2, and the remainder 1
    // goes to the first row, so 3, 2, 2.
    const int rows = std::max(1, int(std::lround(std::sqrt(double(count)))));
    QList<int> counts(rows, count / rows);
    for (int i = 0; i < count % rows; ++i)
        ++counts[i];
    return counts;
}

QSize MontageLayout::canvasSize(int count, int longerSide) {
    const QList<int> counts = rowCounts(count);
    if (counts.isEmpty() || longerSide <= 0)
        return {};
    // The widest row sets the columns; 3, 2, 2 gives 3 columns by 3 rows, a square canvas.
    const int columns = *std::max_element(counts.cbegin(), counts.cend());
    const int rows = int(counts.size());
    if (columns >= rows)
        return QSize(longerSide,
                     std::max(1, int(std::lround(double(longerSide) * rows / columns))));
    return QSize(std::max(1, int(std::lround(double(longerSide) * columns / rows))), longerSide);
}

int MontageLayout::gutter(const QSize &canvas) {
    // 1.5% of the shorter side, at least 2 pixels; a 1200-pixel side gives 18.
    return std::max(2, int(std::lround(std::min(canvas.width(), canvas.height()) * 0.015)));
}

QList<QRect> MontageLayout::cells(int count, const QSize &canvas) {
    const QList<int> counts = rowCounts(count);
    if (counts.isEmpty() || canvas.isEmpty())
        return {};
    if (count == 1)
        return {QRect(QPoint(0, 0), canvas)};
    const int g = gutter(canvas);
    const int rows = int(counts.size());
    // Split the free length into `parts` pieces, the first ones a pixel longer when needed.
    auto edges = [g](int length, int parts) {
        QList<int> starts;
        // The free length is at least `parts`, so each piece keeps a pixel even when the gutters
        // take the whole length.
        const int free = std::max(parts, length - (parts + 1) * g);
        int position = g;
        for (int i = 0; i < parts; ++i) {
            const int piece = free / parts + (i < free % parts ? 1 : 0);
            starts.append(position);
            position += piece + g;
        }
        // A final start after the last piece lets every cell's extent be the next start minus the
        // gutter minus its own start.
        starts.append(position);
        return starts;
    };
    QList<QRect> result;
    const QList<int> ys = edges(canvas.height(), rows);
    for (int row = 0; row < rows; ++row) {
        const QList<int> xs = edges(canvas.width(), counts[row]);
        for (int column = 0; column < counts[row]; ++column) {
            result.append(QRect(xs[column], ys[row], xs[column + 1] - g - xs[column],
                                ys[row + 1] - g - ys[row]));
        }
    }
    return result;
}

} // namespace kelvoservice
