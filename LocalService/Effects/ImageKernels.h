#pragma once

#include <QImage>
#include <QSize>

#include <vector>

namespace kelvoservice {

// Pixel loops shared by the effects. Colour images here are always Format_RGB32; the loops
// walk scan lines, never pixel()/setPixel(), so a 1600 px photo stays well under a second.
class ImageKernels {
public:
    // One 8-bit value per pixel, row after row (grey levels, edge strengths).
    struct Plane {
        int width = 0;
        int height = 0;
        std::vector<quint8> values;

        quint8 *row(int y) { return values.data() + std::size_t(y) * std::size_t(width); }
        const quint8 *row(int y) const {
            return values.data() + std::size_t(y) * std::size_t(width);
        }
    };

    // Opaque RGB32 copy; transparent parts are laid over white, as a photo print would be.
    static QImage toRgb32(const QImage &image);
    // Smooth scale so the longer side is exactly `side` pixels (aspect kept).
    static QImage scaledToLongerSide(const QImage &image, int side);
    // Smooth scale that covers `size` completely, centred, the overflow cut off.
    static QImage coverScaled(const QImage &image, const QSize &size);

    // Box blur of the given radius in both directions (clamped at the edges).
    static QImage blurred(const QImage &image, int radius);
    static Plane blurred(const Plane &plane, int radius);

    static Plane luminance(const QImage &image);
    // Sobel gradient magnitude, 255 for a hard black-to-white step.
    static Plane edges(const Plane &plane);

    // `amount` 0 gives `from`, 1 gives `to`; both must have the same size.
    static QImage blended(const QImage &from, const QImage &to, double amount);

    static int luma(QRgb rgb) {
        return (qRed(rgb) * 299 + qGreen(rgb) * 587 + qBlue(rgb) * 114 + 500) / 1000;
    }
    static int clampByte(int value) { return value < 0 ? 0 : (value > 255 ? 255 : value); }
    static int clampByte(double value) {
        return value <= 0.0 ? 0 : (value >= 255.0 ? 255 : int(value + 0.5));
    }
};

} // namespace kelvoservice
