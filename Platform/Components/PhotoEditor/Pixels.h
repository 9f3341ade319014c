#pragma once

#include <QImage>
#include <QRect>
#include <QRgb>

#include <algorithm>

namespace platform {

// Loops and colour arithmetic over 32-bit pixels (the editor's working formats), written
// for speed: the tools run them over whole camera photos. Alpha is left as it is.
class Pixels {
public:
    // Calls f(pixel, x, y) with a reference to each pixel of `area`.
    template <typename F> static void forEach(QImage &image, const QRect &area, F f) {
        const QRect clipped = area.intersected(image.rect());
        for (int y = clipped.top(); y <= clipped.bottom(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = clipped.left(); x <= clipped.right(); ++x)
                f(line[x], x, y);
        }
    }

    // Calls f(pixel, weight) for each pixel under an 8-bit mask (Alpha8) whose top left
    // corner sits at `origin`; pixels the mask leaves at 0 are skipped.
    template <typename F>
    static void forEachMasked(QImage &image, const QImage &mask, const QPoint &origin, F f) {
        const QRect area = QRect(origin, mask.size()).intersected(image.rect());
        for (int y = area.top(); y <= area.bottom(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
            const uchar *weights = mask.constScanLine(y - origin.y());
            for (int x = area.left(); x <= area.right(); ++x) {
                if (const int weight = weights[x - origin.x()])
                    f(line[x], weight);
            }
        }
    }

    static int clamp(int value) { return std::clamp(value, 0, 255); }
    static int luminance(int red, int green, int blue) {
        return (red * 77 + green * 150 + blue * 29) >> 8;
    }
    static int luminance(QRgb pixel) { return luminance(qRed(pixel), qGreen(pixel), qBlue(pixel)); }
    static QRgb rgb(QRgb alphaOf, int red, int green, int blue) {
        return qRgba(clamp(red), clamp(green), clamp(blue), qAlpha(alphaOf));
    }
    // `from` moved toward `to` by weight/255; the alpha stays that of `from`.
    static QRgb mix(QRgb from, QRgb to, int weight) {
        auto channel = [weight](int a, int b) { return a + (((b - a) * weight + 127) / 255); };
        return qRgba(channel(qRed(from), qRed(to)), channel(qGreen(from), qGreen(to)),
                     channel(qBlue(from), qBlue(to)), qAlpha(from));
    }
};

} // namespace platform
