#pragma once

#include <QImage>

namespace platform {

// A soft blur of 32-bit images, close to a Gaussian of about `radius` pixels: three box
// passes each way. Qt offers no blur of an image on its own; this one costs the same at any
// radius, as a large radius is blurred on a reduced copy that is scaled back.
class ImageBlur {
public:
    // Same size and format; the image itself when the radius is below half a pixel, null
    // when memory runs out.
    static QImage blurred(const QImage &image, qreal radius);

private:
    static bool boxBlur(QImage &image, int radius);
};

} // namespace platform
