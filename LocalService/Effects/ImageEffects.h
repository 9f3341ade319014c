#pragma once

#include <QColor>
#include <QImage>
#include <QString>
#include <QStringList>

namespace kelvoservice {

// The catalogue's named looks, each a whole-image effect on an RGB32 image of any size.
class ImageEffects {
public:
    // "mono", "sepia", "sketch", "oil", "popart", "posterize", "vignette", "neon", "mosaic",
    // "warm", "cool", "halftone".
    static QStringList names();
    // An empty name is known: it leaves the photo as it is.
    static bool isKnown(const QString &name);
    // The effect, same size as the input; a null image and `error` set for an unknown name.
    static QImage apply(const QString &name, const QImage &image, QString *error = nullptr);

    // A border of frameWidth() pixels in `color` painted over the image's outer band.
    static QImage withFrame(const QImage &image, const QColor &color);
    static int frameWidth(const QSize &size);

    // Cartoon rendering: smoothed, colour-quantized areas with dark outlines.
    static QImage cartoon(const QImage &image);
    // A bright diagonal band centred at `position` (0 left edge .. 1 right edge).
    static QImage glint(const QImage &image, double position);
};

} // namespace kelvoservice
