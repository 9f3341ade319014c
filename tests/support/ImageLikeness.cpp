/*
 * Both measures shrink each picture to a square grey thumbnail, with smooth scaling and aspect
 * ignored, then average the absolute grey differences over squares of it. distance uses the whole
 * 32-pixel square; the local measure takes the worst of the 8-pixel cells of a 64-pixel square.
 */
#include "ImageLikeness.h"

#include <algorithm>
#include <cstdlib>

namespace {

QImage thumbnail(const QImage &image, int side) {
    return image.convertToFormat(QImage::Format_Grayscale8)
        .scaled(side, side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// Mean absolute difference of two grey thumbnails over the square at (left, top).
double meanDifference(const QImage &a, const QImage &b, int left, int top, int side) {
    // At most 1024 pixels differing by 255, which is 261120, well within a long.
    long sum = 0;
    for (int y = top; y < top + side; ++y) {
        const uchar *p = a.constScanLine(y);
        const uchar *q = b.constScanLine(y);
        for (int x = left; x < left + side; ++x)
            sum += std::abs(int(p[x]) - int(q[x]));
    }
    return double(sum) / (side * side);
}

} // namespace

double ImageLikeness::distance(const QImage &a, const QImage &b) {
    constexpr int kSide = 32;
    return meanDifference(thumbnail(a, kSide), thumbnail(b, kSide), 0, 0, kSide);
}

double ImageLikeness::largestLocalDistance(const QImage &a, const QImage &b) {
    constexpr int kSide = 64;
    constexpr int kCell = 8;
    const QImage p = thumbnail(a, kSide);
    const QImage q = thumbnail(b, kSide);
    double largest = 0.0;
    // There are 64 cells of 64 pixels each. One cell that is all black against white scores 255
    // even when everything else matches.
    for (int top = 0; top < kSide; top += kCell) {
        for (int left = 0; left < kSide; left += kCell)
            largest = std::max(largest, meanDifference(p, q, left, top, kCell));
    }
    return largest;
}
