/*
 * Wraps a render result. More than one frame counts as an animation and encodes as a GIF through
 * GifWriter; otherwise the last frame is encoded as a JPEG. The thumbnail is always a JPEG of the
 * last frame, shrunk first when it is larger than the limit.
 */
#include "RenderedEffect.h"

#include "GifWriter.h"
#include "ImageKernels.h"

#include <QBuffer>

#include <algorithm>
#include <utility>

namespace kelvoservice {

namespace {

QByteArray jpeg(const QImage &image, int quality, QString *error) {
    // Quality outside 1..100 falls back to kDefaultQuality, 80.
    if (quality < 1 || quality > 100)
        quality = RenderedEffect::kDefaultQuality;
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    // A null image, as from an empty frame list, reports the same error as a failed save.
    if (image.isNull() || !image.save(&buffer, "JPEG", quality)) {
        if (error)
            *error = QStringLiteral("JPEG encoding failed");
        return {};
    }
    return data;
}

} // namespace

RenderedEffect::RenderedEffect(QList<QImage> frames, QList<int> delaysMs)
    : m_frames(std::move(frames)), m_delays(std::move(delaysMs)) {}

QString RenderedEffect::mimeType() const {
    return isAnimated() ? QStringLiteral("image/gif") : QStringLiteral("image/jpeg");
}

QString RenderedEffect::fileSuffix() const {
    return isAnimated() ? QStringLiteral("gif") : QStringLiteral("jpg");
}

QByteArray RenderedEffect::encode(int quality, QString *error) const {
    if (isAnimated())
        return GifWriter::encode(m_frames, m_delays, error);
    return jpeg(image(), quality, error);
}

QByteArray RenderedEffect::encodeThumbnail(int longerSide, int quality, QString *error) const {
    QImage still = image();
    if (longerSide > 0 && std::max(still.width(), still.height()) > longerSide)
        still = ImageKernels::scaledToLongerSide(still, longerSide);
    return jpeg(still, quality, error);
}

} // namespace kelvoservice
