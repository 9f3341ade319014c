/*
 * Shared pixel routines: conversion to opaque RGB32, two smooth scalings, a box blur for colour
 * images and for 8-bit planes, a grey plane with its Sobel edge plane, and a linear blend of two
 * images. Each colour routine first passes its input through toRgb32, so the loops can read every
 * scan line as QRgb values. Both blurs go through one helper. It makes a horizontal pass into a
 * packed temporary buffer, then a vertical pass into the destination, with reads past an edge
 * taking the edge pixel.
 */
#include "ImageKernels.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace kelvoservice {

namespace {

// Box blur over rows of interleaved bytes: the first `used` of every `channels` bytes are
// blurred, the others copied. Running sums keep the cost independent of the radius.
void boxBlur(const uchar *src, qsizetype srcStride, uchar *dst, qsizetype dstStride, int width,
             int height, int channels, int used, int radius) {
    // Samples per window; radius 2 averages 5 values.
    const int div = 2 * radius + 1;
    const qsizetype rowBytes = qsizetype(width) * channels;
    // Horizontal results are packed without stride padding, rowBytes per row, so the vertical pass
    // can index any row as y * rowBytes.
    std::vector<uchar> temp(std::size_t(rowBytes) * std::size_t(height));

    for (int y = 0; y < height; ++y) {
        const uchar *in = src + y * srcStride;
        uchar *out = temp.data() + y * rowBytes;
        // Copying the whole row first keeps the unblurred channels, such as RGB32's fourth byte,
        // as they were.
        std::copy(in, in + rowBytes, out);
        for (int c = 0; c < used; ++c) {
            int sum = 0;
            // Prime the window around x = 0; indexes below 0 clamp to the first pixel, so for
            // radius 2 the sum is 3 * in[0] + in[1] + in[2].
            for (int i = -radius; i <= radius; ++i)
                sum += in[std::clamp(i, 0, width - 1) * channels + c];
            for (int x = 0; x < width; ++x) {
                out[x * channels + c] = uchar(sum / div);
                // After storing out[x], slide the window: add the sample entering at x + radius +
                // 1 and drop the one leaving at x - radius, both clamped, so each pixel costs the
                // same whatever the radius.
                sum += in[std::min(x + radius + 1, width - 1) * channels + c] -
                       in[std::max(x - radius, 0) * channels + c];
            }
        }
    }

    // One running column sum per byte of a row, for the vertical pass.
    std::vector<int> sums(std::size_t(rowBytes), 0);
    // Rows above 0 or below height - 1 read the edge row, the same clamping as the horizontal
    // pass.
    auto tempRow = [&](int y) { return temp.data() + std::clamp(y, 0, height - 1) * rowBytes; };
    for (int i = -radius; i <= radius; ++i) {
        const uchar *row = tempRow(i);
        for (qsizetype k = 0; k < rowBytes; ++k)
            sums[std::size_t(k)] += row[k];
    }
    for (int y = 0; y < height; ++y) {
        uchar *out = dst + y * dstStride;
        const uchar *own = tempRow(y);
        const uchar *next = tempRow(y + radius + 1);
        const uchar *last = tempRow(y - radius);
        for (int x = 0; x < width; ++x) {
            for (int c = 0; c < channels; ++c) {
                const qsizetype k = qsizetype(x) * channels + c;
                // Unblurred channels come from the temporary row, which copied them from the
                // source.
                out[k] = c < used ? uchar(sums[std::size_t(k)] / div) : own[k];
            }
        }
        // Move every column window down one row: add the row entering below and drop the one
        // leaving above.
        for (qsizetype k = 0; k < rowBytes; ++k)
            sums[std::size_t(k)] += next[k] - last[k];
    }
}

} // namespace

QImage ImageKernels::toRgb32(const QImage &image) {
    if (image.isNull())
        return {};
    if (image.format() == QImage::Format_RGB32)
        return image;
    if (!image.hasAlphaChannel())
        return image.convertToFormat(QImage::Format_RGB32);
    // Images with alpha are painted over a white fill, so partly transparent pixels blend towards
    // white.
    QImage flat(image.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    QPainter painter(&flat);
    painter.drawImage(0, 0, image);
    painter.end();
    return flat;
}

QImage ImageKernels::scaledToLongerSide(const QImage &image, int side) {
    const QSize size = image.size();
    if (size.isEmpty() || side <= 0)
        return image;
    // The longer side becomes `side` and the shorter one keeps the ratio, rounded and at least 1;
    // 4000x3000 with side 1600 gives 1600x1200. A square takes the first branch. This may enlarge
    // as well as shrink.
    QSize target =
        size.width() >= size.height()
            ? QSize(side,
                    std::max(1, int(std::lround(double(side) * size.height() / size.width()))))
            : QSize(std::max(1, int(std::lround(double(side) * size.width() / size.height()))),
                    side);
    if (target == size)
        return image;
    return image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QImage ImageKernels::coverScaled(const QImage &image, const QSize &size) {
    if (image.isNull() || size.isEmpty())
        return {};
    const QImage scaled =
        image.scaled(size, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    // The expanding scale makes both sides at least the target; the copy keeps the middle. For
    // 400x300 into 200x200 the scale gives about 267x200 and x is 33.
    const int x = (scaled.width() - size.width()) / 2;
    const int y = (scaled.height() - size.height()) / 2;
    return scaled.copy(x, y, size.width(), size.height());
}

QImage ImageKernels::blurred(const QImage &image, int radius) {
    QImage source = toRgb32(image);
    // A radius of 0 or less still returns the RGB32 conversion.
    if (radius <= 0 || source.isNull())
        return source;
    QImage result(source.size(), QImage::Format_RGB32);
    // RGB32 is stored as B, G, R, 0xff bytes: blur the first three.
    boxBlur(source.constBits(), source.bytesPerLine(), result.bits(), result.bytesPerLine(),
            source.width(), source.height(), 4, 3, radius);
    return result;
}

ImageKernels::Plane ImageKernels::blurred(const Plane &plane, int radius) {
    if (radius <= 0 || plane.values.empty())
        return plane;
    Plane result{plane.width, plane.height, std::vector<quint8>(plane.values.size())};
    // Plane rows have no padding, so the stride is the width.
    boxBlur(plane.values.data(), plane.width, result.values.data(), plane.width, plane.width,
            plane.height, 1, 1, radius);
    return result;
}

ImageKernels::Plane ImageKernels::luminance(const QImage &image) {
    // A null image converts to a null image and gives a 0x0 plane.
    const QImage source = toRgb32(image);
    Plane plane{source.width(), source.height(),
                std::vector<quint8>(std::size_t(source.width()) * std::size_t(source.height()))};
    for (int y = 0; y < source.height(); ++y) {
        const auto *in = reinterpret_cast<const QRgb *>(source.constScanLine(y));
        quint8 *out = plane.row(y);
        for (int x = 0; x < source.width(); ++x)
            out[x] = quint8(luma(in[x]));
    }
    return plane;
}

ImageKernels::Plane ImageKernels::edges(const Plane &plane) {
    Plane result{plane.width, plane.height, std::vector<quint8>(plane.values.size(), 0)};
    const int w = plane.width;
    const int h = plane.height;
    for (int y = 0; y < h; ++y) {
        // Neighbours beyond the border repeat the border row or column, so edge pixels see no
        // false step at the frame.
        const quint8 *up = plane.row(std::max(y - 1, 0));
        const quint8 *mid = plane.row(y);
        const quint8 *down = plane.row(std::min(y + 1, h - 1));
        quint8 *out = result.row(y);
        for (int x = 0; x < w; ++x) {
            const int l = std::max(x - 1, 0);
            const int r = std::min(x + 1, w - 1);
            const int gx = (up[r] + 2 * mid[r] + down[r]) - (up[l] + 2 * mid[l] + down[l]);
            const int gy = (down[l] + 2 * down[x] + down[r]) - (up[l] + 2 * up[x] + up[r]);
            // For a black-to-white step gx is 4 * 255 = 1020 and gy 0, and dividing by 4 gives
            // 255.
            out[x] = quint8(std::min(255, (std::abs(gx) + std::abs(gy)) / 4));
        }
    }
    return result;
}

QImage ImageKernels::blended(const QImage &from, const QImage &to, double amount) {
    const QImage a = toRgb32(from);
    const QImage b = toRgb32(to);
    // When the sizes differ, `from` is returned unchanged.
    if (amount <= 0.0 || a.size() != b.size())
        return a;
    if (amount >= 1.0)
        return b;
    // Fixed-point weight in 256ths: amount 0.25 gives 64, and mixing 0 towards 200 gives 0 + (200
    // * 64 >> 8) = 50.
    const int weight = int(std::lround(amount * 256.0));
    QImage result(a.size(), QImage::Format_RGB32);
    for (int y = 0; y < a.height(); ++y) {
        const auto *pa = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const auto *pb = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        auto *out = reinterpret_cast<QRgb *>(result.scanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            auto mix = [weight](int p, int q) { return p + (((q - p) * weight) >> 8); };
            out[x] = qRgb(mix(qRed(pa[x]), qRed(pb[x])), mix(qGreen(pa[x]), qGreen(pb[x])),
                          mix(qBlue(pa[x]), qBlue(pb[x])));
        }
    }
    return result;
}

} // namespace kelvoservice
