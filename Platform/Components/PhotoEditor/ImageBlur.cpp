/*
 * Approximates a wide blur cheaply: the image is shrunk so the remaining radius is about 3 pixels,
 * blurred there by three box passes along rows and down columns, and scaled back up. blurRows
 * works in place while blurColumns writes into a second buffer, and boxBlur swaps the two after
 * each pass.
 */
#include "ImageBlur.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace platform {

namespace {

// The radius left for the box passes after the reduction: enough passes over few pixels to
// smooth away the scaling's steps.
constexpr qreal reducedRadius = 3.0;
constexpr int passes = 3;

// A window's sum over its span, rounded: a truncating mean would darken a little at every
// pass.
int mean(quint32 sum, quint32 scale) {
    return int((quint64(sum) * scale + (1u << 15)) >> 16);
}

// One box pass along each row, in place.
void blurRows(QImage &image, int radius) {
    const int width = image.width();
    const int span = 2 * radius + 1;
    // Scale is 65536 over the span, rounded; span 7 gives 9362, and seven pixels of 200 sum to
    // 1400, which mean turns into (1400 × 9362 + 32768) >> 16 = 200.
    const quint32 scale = ((1u << 16) + quint32(span) / 2) / quint32(span);
    // The row is copied first because the window still needs pixels the pass has already
    // overwritten.
    std::vector<QRgb> line(static_cast<size_t>(width));
    for (int y = 0; y < image.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        std::copy(row, row + width, line.begin());
        // Positions beyond either end repeat the edge pixel, so the window is always full and
        // edges keep their own colour.
        auto at = [&](int x) { return line[size_t(std::clamp(x, 0, width - 1))]; };
        quint32 a = 0, r = 0, g = 0, b = 0;
        for (int x = -radius; x <= radius; ++x) {
            const QRgb p = at(x);
            a += qAlpha(p), r += qRed(p), g += qGreen(p), b += qBlue(p);
        }
        // After writing pixel x the window slides right by one: the pixel entering at x + radius +
        // 1 is added and the one at x − radius dropped.
        for (int x = 0; x < width; ++x) {
            row[x] = qRgba(mean(r, scale), mean(g, scale), mean(b, scale), mean(a, scale));
            const QRgb in = at(x + radius + 1);
            const QRgb out = at(x - radius);
            a += qAlpha(in) - qAlpha(out), r += qRed(in) - qRed(out);
            g += qGreen(in) - qGreen(out), b += qBlue(in) - qBlue(out);
        }
    }
}

// One box pass down the columns, from `source` into `target` (same size and format).
void blurColumns(const QImage &source, QImage &target, int radius) {
    const int width = source.width();
    const int height = source.height();
    const int span = 2 * radius + 1;
    const quint32 scale = ((1u << 16) + quint32(span) / 2) / quint32(span);
    // Four running sums per column let the pass walk down all columns together, one row at a time.
    std::vector<quint32> sums(size_t(width) * 4, 0);
    auto row = [&](int y) {
        return reinterpret_cast<const QRgb *>(source.constScanLine(std::clamp(y, 0, height - 1)));
    };
    for (int y = -radius; y <= radius; ++y) {
        const QRgb *line = row(y);
        for (int x = 0; x < width; ++x) {
            quint32 *sum = &sums[size_t(x) * 4];
            sum[0] += qAlpha(line[x]), sum[1] += qRed(line[x]);
            sum[2] += qGreen(line[x]), sum[3] += qBlue(line[x]);
        }
    }
    for (int y = 0; y < height; ++y) {
        auto *out = reinterpret_cast<QRgb *>(target.scanLine(y));
        const QRgb *in = row(y + radius + 1);
        const QRgb *gone = row(y - radius);
        for (int x = 0; x < width; ++x) {
            quint32 *sum = &sums[size_t(x) * 4];
            out[x] = qRgba(mean(sum[1], scale), mean(sum[2], scale), mean(sum[3], scale),
                           mean(sum[0], scale));
            sum[0] += qAlpha(in[x]) - qAlpha(gone[x]), sum[1] += qRed(in[x]) - qRed(gone[x]);
            sum[2] += qGreen(in[x]) - qGreen(gone[x]), sum[3] += qBlue(in[x]) - qBlue(gone[x]);
        }
    }
}

} // namespace

QImage ImageBlur::blurred(const QImage &image, qreal radius) {
    if (radius < 0.5 || image.isNull())
        return image;
    // Radius 37.5 gives a reduction of 12.5: 4000 by 3000 shrinks to 320 by 240 and is boxed with
    // radius 3. Radii up to 3 blur a full-size copy.
    const qreal reduction = std::max<qreal>(1.0, radius / reducedRadius);
    QImage working = reduction > 1.0
                         ? image.scaled(std::max(1, int(std::ceil(image.width() / reduction))),
                                        std::max(1, int(std::ceil(image.height() / reduction))),
                                        Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                         : image.copy();
    if (working.isNull() || !boxBlur(working, std::max(1, int(std::lround(radius / reduction)))))
        return {};
    if (reduction > 1.0)
        working = working.scaled(image.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return working.isNull() ? QImage() : working.convertToFormat(image.format());
}

bool ImageBlur::boxBlur(QImage &image, int radius) {
    QImage other(image.size(), image.format());
    if (other.isNull())
        return false;
    for (int pass = 0; pass < passes; ++pass) {
        blurRows(image, radius);
        blurColumns(image, other, radius);
        // After the swap the pass's result is back in image and other is free for the next column
        // pass.
        std::swap(image, other);
    }
    return true;
}

} // namespace platform
