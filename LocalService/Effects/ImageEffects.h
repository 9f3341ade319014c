#pragma once

#include <QColor>
#include <QImage>
#include <QString>
#include <QStringList>

namespace kelvoservice {

// The catalogue's named looks, each a whole-image effect on an RGB32 image of any size. Many
// looks take a tint, the colour they are toned with, so templates that share a look still
// look their own: mono prints toned in that colour, sketch and ink draw in it, neon glows in
// it, warm and cool grade towards it, night and glow light the picture with it, film leaks
// it in, vignette fades to it, mosaic joins its tiles with it, halftone prints its dots in it,
// blueprint, chalk and charcoal draw on paper or board of that colour.
class ImageEffects {
public:
    // "mono", "sepia", "sketch", "oil", "popart", "posterize", "vignette", "neon", "mosaic",
    // "warm", "cool", "halftone", "night", "glow", "film", "blueprint", "chalk", "charcoal",
    // "ink", "pencils".
    static QStringList names();
    // An empty name is known: it leaves the photo as it is.
    static bool isKnown(const QString &name);
    // Whether the look takes a tint (see above); false for an unknown name.
    static bool takesTint(const QString &name);
    // The effect, same size as the input; an invalid tint gives the look's own colour. A null
    // image and `error` set for an unknown name.
    static QImage apply(const QString &name, const QImage &image, const QColor &tint = QColor(),
                        QString *error = nullptr);

    // A border of frameWidth() pixels in `color` painted over the image's outer band.
    static QImage withFrame(const QImage &image, const QColor &color);
    static int frameWidth(const QSize &size);

    // Cartoon rendering: smoothed, colour-quantized areas with dark outlines.
    static QImage cartoon(const QImage &image);
    // A bright diagonal band centred at `position` (0 left edge .. 1 right edge).
    static QImage glint(const QImage &image, double position);
};

} // namespace kelvoservice
