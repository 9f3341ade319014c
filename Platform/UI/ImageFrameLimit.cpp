/*
 * Runs on a QImageReader before it decodes. It first reads the JPEG headers from the reader's
 * device. It then refuses any image whose header hides its size or declares more than maxPixels,
 * and any JPEG whose headers cannot be parsed or that would hold more than maxWholeImageBytes of
 * coefficients.
 */
#include "ImageFrameLimit.h"

#include "JpegFrameHeader.h"

#include <QImageReader>

namespace platform {

namespace {

bool refuse(QString *error, const QString &why) {
    if (error)
        *error = why;
    return false;
}

} // namespace

bool ImageFrameLimit::allows(QImageReader &reader, QString *error) {
    // A reader given a file name opens it only when it first reads.
    QIODevice *device = reader.device();
    // The JPEG headers are read first, from where the device stands, and the position is put back,
    // so the reader still starts there.
    const JpegFrameHeader jpeg = device && (device->isOpen() || device->open(QIODevice::ReadOnly))
                                     ? JpegFrameHeader::read(*device)
                                     : JpegFrameHeader();
    if (!reader.canRead())
        return refuse(error,
                      QStringLiteral("no image that can be read: %1").arg(reader.errorString()));
    const QSize frame = reader.size();
    // A size known only once decoded could be any.
    if (!frame.isValid() || frame.isEmpty())
        return refuse(error, QStringLiteral("the %1 image does not tell its size in its header")
                                 .arg(QString::fromLatin1(reader.format())));
    // Multiplied in 64 bits because two ints can overflow: 65535x65535 is over 4 billion.
    // 16384x16384 is exactly 2^28 and passes.
    if (qint64(frame.width()) * frame.height() > maxPixels)
        return refuse(error, QStringLiteral("the image declares %1x%2 pixels, more than any camera "
                                            "takes (at most %3)")
                                 .arg(frame.width())
                                 .arg(frame.height())
                                 .arg(maxPixels));
    if (!jpeg.isJpeg())
        return true;
    if (!jpeg.isValid())
        return refuse(error, QStringLiteral("the JPEG image's frame header cannot be read"));
    // Sequential JPEGs with every component in the first scan are not held whole, so only the
    // pixel limit applies to them.
    if (jpeg.buffersWholeImage() && jpeg.wholeImageBytes() > maxWholeImageBytes)
        return refuse(error, QStringLiteral("the JPEG image declares %1x%2 pixels that its decoder "
                                            "keeps whole, %3 MiB, more than any camera photo "
                                            "needs (at most %4 MiB)")
                                 .arg(frame.width())
                                 .arg(frame.height())
                                 .arg(jpeg.wholeImageBytes() >> 20)
                                 .arg(maxWholeImageBytes >> 20));
    return true;
}

} // namespace platform
