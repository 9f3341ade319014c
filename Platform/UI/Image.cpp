/*
 * Decodes images into pixels plus an orientation and a scale, then draws and encodes them as
 * shown. Every decode goes through readImage. It picks the format from the first bytes and asks
 * ImageFrameLimit before reading. It also turns the file's transformation into an Orientation
 * rather than rotating the pixels. The display paths (size, displayedPixels, pixmap, drawInRect)
 * apply orientationTransform on the way out, and jpegData and pngData encode the upright pixels.
 * named() keeps a process-wide cache behind one mutex, which preloadNamed fills ahead of time from
 * another thread.
 */
#include "Image.h"

#include "ImageFrameLimit.h"
#include "Platform/Core/AtomicFileWriter.h"
#include "Platform/Core/Bundle.h"

#include <QBuffer>
#include <QFile>
#include <QHash>
#include <QImageReader>
#include <QImageWriter>
#include <QMutex>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// Quarter turns, mirrored or not, show the stored width as the height.
bool swapsSides(Image::Orientation orientation) {
    return orientation == Image::Left || orientation == Image::Right ||
           orientation == Image::LeftMirrored || orientation == Image::RightMirrored;
}

// The format named by the first bytes, for the formats the application ships and receives;
// empty for any other, which the reader then finds by asking every plugin.
QByteArray formatOf(QIODevice &device) {
    // peek leaves the device where it stands, so the reader still starts at the first byte; twelve
    // bytes reach the end of the longest check, the four at offset 8.
    const QByteArray head = device.peek(12);
    if (head.startsWith("\xFF\xD8\xFF"))
        return "jpeg";
    if (head.startsWith("\x89PNG\r\n\x1A\n"))
        return "png";
    if (head.startsWith("GIF87a") || head.startsWith("GIF89a"))
        return "gif";
    if (head.startsWith("RIFF") && head.mid(8, 4) == "WEBP")
        return "webp";
    return {};
}

Image readImage(QIODevice &device, QString *error) {
    QImageReader reader(&device);
    // A known format loads only its own plugin: guessing loads every image plugin installed,
    // which costs milliseconds at the first read.
    if (const QByteArray format = formatOf(device); !format.isEmpty()) {
        reader.setFormat(format);
        reader.setAutoDetectImageFormat(false);
    }
    // The orientation is kept beside the pixels, as the file has it.
    reader.setAutoTransform(false);
    // The limit is checked before read(), so a header declaring an outsized frame is refused
    // before the decoder allocates for it, with the limit's reason in *error.
    if (!ImageFrameLimit::allows(reader, error))
        return {};
    const QImageIOHandler::Transformations transform = reader.transformation();
    QImage pixels = reader.read();
    if (pixels.isNull()) {
        if (error)
            *error = reader.errorString();
        return {};
    }
    return Image(std::move(pixels), 1.0, Image::orientationForTransformation(transform));
}

QByteArray encode(const QImage &pixels, const char *format, int quality) {
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(quality);
    // A null image writes nothing; either failure gives empty data, which the callers here take as
    // the sign of failure.
    if (pixels.isNull() || !writer.write(pixels))
        return {};
    return data;
}

} // namespace

// A scale of zero or below becomes 1, so size() never divides by zero or flips sign.
Image::Image(QImage pixels, qreal scale, Orientation orientation)
    : m_pixels(std::move(pixels)), m_scale(scale > 0 ? scale : 1.0), m_orientation(orientation) {}

Image Image::named(const QString &fileName) {
    // An empty path means the bundle has no such file; the cache is not touched.
    const QString path = Bundle::main().pathForResource(fileName, QString());
    if (path.isEmpty())
        return {};
    // Tiles ask for the same few badges over and over: each file is decoded once and the
    // copies share its pixels. Keyed by path, so another bundle gets its own images.
    static QMutex mutex;
    static QHash<QString, Image> decoded;
    {
        const QMutexLocker lock(&mutex);
        const auto found = decoded.constFind(path);
        if (found != decoded.cend())
            return *found;
    }
    // Decoded outside the lock, so other threads' lookups do not wait on a decode; two threads may
    // both decode the same file.
    const Image image = fromFile(path);
    // A failed decode is not cached, so each later call for that name tries the file again.
    if (image.isNull())
        return image;
    const QMutexLocker lock(&mutex);
    // A decode that raced this one and won is the one kept, so that every copy shares it.
    const auto kept = decoded.constFind(path);
    return kept != decoded.cend() ? *kept : *decoded.insert(path, image);
}

std::future<void> Image::preloadNamed(const QStringList &fileNames) {
    // The lambda holds its own copy of the list; each result goes only into named()'s cache and is
    // dropped here.
    return std::async(std::launch::async, [fileNames] {
        for (const QString &fileName : fileNames)
            named(fileName);
    });
}

Image Image::fromFile(const QString &path, QString *error) {
    QFile file(path);
    // A file that cannot be opened reports QFile's reason and never reaches the frame limit.
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return {};
    }
    return readImage(file, error);
}

Image Image::fromData(const QByteArray &data, QString *error) {
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    return readImage(buffer, error);
}

Image::Orientation Image::orientationForTransformation(QImageIOHandler::Transformations transform) {
    // The flags hold three bits, so the seven cases and TransformationNone cover every value; None
    // falls to Up.
    switch (transform.toInt()) {
    case QImageIOHandler::TransformationMirror:
        return UpMirrored;
    case QImageIOHandler::TransformationFlip:
        return DownMirrored;
    case QImageIOHandler::TransformationRotate180:
        return Down;
    case QImageIOHandler::TransformationRotate90:
        return Right;
    case QImageIOHandler::TransformationMirrorAndRotate90:
        return RightMirrored;
    case QImageIOHandler::TransformationFlipAndRotate90:
        return LeftMirrored;
    case QImageIOHandler::TransformationRotate270:
        return Left;
    default:
        return Up;
    }
}

QSizeF Image::size() const {
    // Example: 400x300 pixels at scale 2 with orientation Left are 200x150 stored points, shown as
    // 150x200.
    const QSizeF stored = QSizeF(m_pixels.size()) / m_scale;
    return swapsSides(m_orientation) ? stored.transposed() : stored;
}

bool Image::isSameAs(const Image &other) const {
    // cacheKey matches only for copies of one QImage that neither side has changed since; two
    // decodes of the same file never match.
    return m_pixels.cacheKey() == other.m_pixels.cacheKey() && m_scale == other.m_scale &&
           m_orientation == other.m_orientation;
}

QTransform Image::orientationTransform() const {
    const qreal w = m_pixels.width();
    const qreal h = m_pixels.height();
    // Each matrix maps stored (x, y) to shown coordinates, and its translation moves the turned
    // image back to the origin. Right maps (x, y) to (h - y, x), so for 4x3 stored pixels the
    // corner (0, 0) lands at (3, 0) and the shown image is 3 wide and 4 tall.
    switch (m_orientation) {
    case Down:
        return QTransform(-1, 0, 0, -1, w, h);
    case Left:
        return QTransform(0, -1, 1, 0, 0, w);
    case Right:
        return QTransform(0, 1, -1, 0, h, 0);
    case UpMirrored:
        return QTransform(-1, 0, 0, 1, w, 0);
    case DownMirrored:
        return QTransform(1, 0, 0, -1, 0, h);
    case LeftMirrored:
        return QTransform(0, 1, 1, 0, 0, 0);
    case RightMirrored:
        return QTransform(0, -1, -1, 0, h, w);
    case Up:
        break;
    }
    // Up is the identity.
    return {};
}

QImage Image::displayedPixels() const {
    if (m_orientation == Up)
        return m_pixels;
    // Quarter turns and mirrors only move pixels: the result is exact.
    return m_pixels.transformed(orientationTransform());
}

QPixmap Image::pixmap() const {
    // The device pixel ratio is the scale, so a 400-pixel-wide image at scale 2 lays out 200
    // points wide.
    QPixmap pixmap = QPixmap::fromImage(displayedPixels());
    pixmap.setDevicePixelRatio(m_scale);
    return pixmap;
}

void Image::drawInRect(QPainter &painter, const QRectF &target) const {
    const QSizeF shown =
        swapsSides(m_orientation) ? QSizeF(m_pixels.size()).transposed() : QSizeF(m_pixels.size());
    if (isNull() || shown.isEmpty() || target.isEmpty())
        return;
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.translate(target.topLeft());
    // The painter applies the orientation to the stored pixels first and then this scale, which
    // stretches the shown pixels over the target. Example: 400x300 stored as Right shows 300x400,
    // so into a 150x200 target both factors are 0.5.
    painter.scale(target.width() / shown.width(), target.height() / shown.height());
    painter.setTransform(orientationTransform(), true);
    painter.drawImage(QPointF(0, 0), m_pixels);
    painter.restore();
}

QByteArray Image::jpegData(qreal quality) const {
    // Example: 0.856 rounds to 86; 1.2 clamps to 100 and -0.1 to 0.
    const int percent = std::clamp(static_cast<int>(std::lround(quality * 100)), 0, 100);
    return encode(displayedPixels(), "jpeg", percent);
}

QByteArray Image::pngData() const {
    // A quality of -1 leaves the PNG writer its default.
    return encode(displayedPixels(), "png", -1);
}

bool Image::writeJpegFile(const QString &path, qreal quality, QString *error) const {
    const QByteArray data = jpegData(quality);
    // An empty encode fails before the file is touched, so the old file stays as it was.
    if (data.isEmpty()) {
        if (error)
            *error = QStringLiteral("cannot encode a JPEG for %1").arg(path);
        return false;
    }
    return AtomicFileWriter::writeFile(path, data, error);
}

} // namespace platform
