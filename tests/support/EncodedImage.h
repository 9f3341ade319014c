#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QSize>

// Pictures as the bytes of an image file, for tests that store, upload or hand them over.
class EncodedImage {
public:
    // `image` in `format` ("JPEG", "PNG", ...) at `quality` (-1: the format's default).
    static QByteArray of(const QImage &image, const char *format, int quality = -1);
    // A picture of one colour.
    static QByteArray solid(const QSize &size, const QColor &colour, const char *format,
                            int quality = -1);
};
