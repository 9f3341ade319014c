/*
 * Encodes images into in-memory file bytes through QImage::save on a QBuffer; solid() fills a
 * plain RGB32 image with one colour and hands it to of().
 */
#include "EncodedImage.h"

#include <QBuffer>

QByteArray EncodedImage::of(const QImage &image, const char *format, int quality) {
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, quality);
    return data;
}

QByteArray EncodedImage::solid(const QSize &size, const QColor &colour, const char *format,
                               int quality) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return of(image, format, quality);
}
