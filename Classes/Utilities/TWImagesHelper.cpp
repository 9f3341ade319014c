/*
 * Reads, shrinks and re-encodes photo files with QImageReader and QImageWriter, and writes files
 * only through platform::AtomicFileWriter. resizeFile and makeIconForFileName first check the
 * header with frameAllowed. They then either decode a scaled upright thumbnail through
 * thumbnailJpeg, which refuses cut-off JPEGs, or fall back on recompressFile, which keeps the
 * stored pixels and the APP1 segments; icons may also be a plain copy. shrunkJpeg makes the same
 * test and decoding as resizeFile but hands back the bytes instead of writing them. Helpers report
 * through fail, which fills *error only when one is given and answers false, so checks chain with
 * ||.
 */
#include "TWImagesHelper.h"

#include "Platform/Core/AtomicFileWriter.h"
#include "Platform/Core/Device.h"
#include "Platform/Core/HomeRoot.h"
#include "Platform/Services/AssetRepresentation.h"
#include "Platform/UI/ImageFrameLimit.h"
#include "Platform/UI/JpegStructure.h"
#include "Utilities/Utility.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>

#include <algorithm>
#include <atomic>
#include <cmath>

namespace {

constexpr qint64 kCopyBufferSize = 1048576;
constexpr int kThumbnailQuality = 80;
constexpr int kRecompressQuality = 70;
constexpr int kPhoneIconSide = 170;
constexpr int kPadIconSide = 350;
// 1 January 2001, 00:00 UTC, in milliseconds since the Unix epoch.
constexpr qint64 kReferenceDateMs = 978307200000;

// The last number handed out by tempFileName, shared by every thread; compare-exchange keeps the
// numbers rising.
std::atomic<qint64> g_lastTempNumber{0};

bool fail(QString *error, const QString &message) {
    if (error)
        *error = message;
    return false;
}

// A stored size with its longer side at `side`, the shorter rounded in proportion.
QSize scaledToLongerSide(const QSize &size, int side) {
    // Example: 4000×3000 to side 1200 keeps 1200 wide and gives lround(3000·1200/4000) = 900 high.
    // A 10000×1 strip at side 100 would round to 0 and is held at 1.
    const auto shorter = [&](int value, int longer) {
        return std::max(1, static_cast<int>(std::lround(double(value) * side / longer)));
    };
    if (size.width() >= size.height())
        return QSize(side, shorter(size.height(), size.width()));
    return QSize(shorter(size.width(), size.height()), side);
}

// The decoder accepts a cut-off JPEG and fills the rest with grey; such a photo must not
// replace anything.
bool checkWhole(QImageReader &reader, const QString &path, platform::JpegStructure *structure,
                QString *error) {
    // Only JPEG is checked; other formats pass and leave *structure untouched.
    if (reader.format() != "jpeg")
        return true;
    *structure = platform::JpegStructure::readFile(path);
    if (!structure->isComplete())
        return fail(error, QStringLiteral("%1 is not a whole JPEG image").arg(path));
    return true;
}

// The JPEG file's bytes for `image`, the segments after its header; empty on failure.
QByteArray encodeJpeg(const QImage &image, int quality, const QList<QByteArray> &segments,
                      const QString &path, QString *error) {
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    // Encodes into memory first, so nothing reaches the disk unless encoding worked.
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(quality);
    if (!writer.write(image)) {
        fail(error, QStringLiteral("cannot encode %1: %2").arg(path, writer.errorString()));
        return {};
    }
    buffer.close();
    return platform::JpegStructure::withSegments(data, segments);
}

bool writeJpeg(const QImage &image, int quality, const QList<QByteArray> &segments,
               const QString &path, QString *error) {
    const QByteArray data = encodeJpeg(image, quality, segments, path, error);
    return !data.isEmpty() && platform::AtomicFileWriter::writeFile(path, data, error);
}

// An upright thumbnail of the reader's first image, its longer side `side`, decoded at that
// size straight from the file, as JPEG bytes; empty on failure.
QByteArray thumbnailJpeg(QImageReader &reader, const QString &source, const QSize &stored, int side,
                         QString *error) {
    platform::JpegStructure structure;
    if (!checkWhole(reader, source, &structure, error))
        return {};
    reader.setAutoTransform(true);
    // The longer side is the same whichever way the photo is turned, so scaling from the stored
    // size still gives a longer side of `side` after the turn.
    reader.setScaledSize(scaledToLongerSide(stored, side));
    const QImage thumbnail = reader.read();
    if (thumbnail.isNull()) {
        fail(error, QStringLiteral("cannot decode %1: %2").arg(source, reader.errorString()));
        return {};
    }
    // The pixels are upright now: no orientation tag goes with them.
    return encodeJpeg(thumbnail, kThumbnailQuality, {}, source, error);
}

bool writeThumbnail(QImageReader &reader, const QString &source, const QSize &stored, int side,
                    const QString &target, QString *error) {
    const QByteArray data = thumbnailJpeg(reader, source, stored, side, error);
    return !data.isEmpty() && platform::AtomicFileWriter::writeFile(target, data, error);
}

// Nothing is decoded of an image no camera makes or whose size its header does not tell.
bool frameAllowed(QImageReader &reader, const QString &path, QString *error) {
    QString why;
    // False exactly when the limit refuses, with the limit's reason prefixed by the path.
    return platform::ImageFrameLimit::allows(reader, &why) ||
           fail(error, QStringLiteral("%1: %2").arg(path, why));
}

int longerSide(const QSize &size) {
    return std::max(size.width(), size.height());
}

bool copyWhole(const QString &source, const QString &target, QString *error) {
    QFile input(source);
    if (!input.open(QIODevice::ReadOnly))
        return fail(error, QStringLiteral("cannot read %1: %2").arg(source, input.errorString()));
    // Reads the whole source into memory and writes it in one go.
    return platform::AtomicFileWriter::writeFile(target, input.readAll(), error);
}

} // namespace

bool TWImagesHelper::saveAssetRepresentation(const platform::AssetRepresentation &representation,
                                             const QString &path, QString *error) {
    platform::AtomicFileWriter file(path);
    if (!file.open())
        return fail(error, file.errorString());
    // One buffer is reused for every chunk; Qt::Uninitialized skips zeroing because only the bytes
    // each read reports are written.
    QByteArray buffer(kCopyBufferSize, Qt::Uninitialized);
    // A size of 0 skips the loop, and commit leaves an empty file at path.
    const qint64 size = representation.size();
    qint64 offset = 0;
    while (offset < size) {
        QString why;
        // Each read asks for at most one buffer's worth at offset; a shorter read is fine, since
        // offset advances by what came.
        const qint64 got = representation.getBytes(buffer.data(), offset, buffer.size(), &why);
        // A read that brings nothing would never reach the end.
        if (got <= 0) {
            // cancel drops the partial file so that what path held before stays.
            file.cancel();
            return fail(error, QStringLiteral("copy of %1 stopped at byte %2 of %3: %4")
                                   .arg(representation.filename())
                                   .arg(offset)
                                   .arg(size)
                                   .arg(why));
        }
        if (!file.write(buffer.constData(), got)) {
            file.cancel();
            return fail(error, file.errorString());
        }
        offset += got;
    }
    return file.commit() || fail(error, file.errorString());
}

quint64 TWImagesHelper::resizeFile(const QString &path, qint32 event, QString *error) {
    // side is -1 for an event outside the known range and 0 when there is no network profile.
    const qint32 side = Utility::imageSizeForEvent(event);
    QImageReader reader(path);
    if (!frameAllowed(reader, path, error))
        return 0;
    const QSize stored = reader.size();
    const int longer = longerSide(stored);
    // A size of 0 or less (no network, an unknown event) keeps the pixels.
    if (side > 0 && side < longer) {
        // Source and target are the same path. Example: side 1024 on a 4032×3024 photo writes a
        // 1024×768 JPEG over it.
        if (!writeThumbnail(reader, path, stored, side, path, error))
            return 0;
        return fileSize(path);
    }
    // A photo already at or under side, or one whose event has no size, is only re-encoded, and
    // only when it is over recompressThreshold.
    return recompressFile(path, error);
}

QByteArray TWImagesHelper::shrunkJpeg(const QString &path, qint32 event, QString *error) {
    const qint32 side = Utility::imageSizeForEvent(event);
    QImageReader reader(path);
    if (!frameAllowed(reader, path, error))
        return {};
    const QSize stored = reader.size();
    const int longer = longerSide(stored);
    // The exact negation of resizeFile's shrink test; this return leaves *error as it was.
    if (side <= 0 || longer <= side)
        return {};
    return thumbnailJpeg(reader, path, stored, side, error);
}

quint64 TWImagesHelper::recompressFile(const QString &path, QString *error) {
    const qint64 size = fileSize(path);
    // At or below the threshold the file is not opened; a missing file also gives 0 here, as its
    // size.
    if (size <= recompressThreshold)
        return size;
    QImageReader reader(path);
    platform::JpegStructure structure;
    // The same reader serves the header check, the completeness check and the decode.
    if (!frameAllowed(reader, path, error) || !checkWhole(reader, path, &structure, error))
        return 0;
    // Stored pixels and the EXIF orientation tag go on together, so the photo is turned
    // exactly once when shown.
    reader.setAutoTransform(false);
    const QImage image = reader.read();
    if (image.isNull()) {
        fail(error, QStringLiteral("cannot decode %1: %2").arg(path, reader.errorString()));
        return 0;
    }
    // The APP1 segments that checkWhole read go back into the new file, after its header.
    if (!writeJpeg(image, kRecompressQuality, structure.app1Segments(), path, error))
        return 0;
    return fileSize(path);
}

quint64 TWImagesHelper::makeIconForFileName(const QString &imagePath, const QString &iconPath,
                                            QString *error) {
    const int side = platform::Device::isPad() ? kPadIconSide : kPhoneIconSide;
    QImageReader reader(imagePath);
    if (!frameAllowed(reader, imagePath, error))
        return 0;
    const QSize stored = reader.size();
    // Example: on a phone, a 4000×3000 photo gets a 170×128 icon, while a 160×120 image is copied.
    if (side < longerSide(stored)) {
        if (!writeThumbnail(reader, imagePath, stored, side, iconPath, error))
            return 0;
    } else {
        QString why;
        // recompressFile is called only over the threshold: below it, recompressFile just answers
        // the size, and an empty file's 0 would then read as failure. The photo is re-encoded in
        // place before the copy, so the icon gets the smaller file.
        if ((fileSize(imagePath) > recompressThreshold && recompressFile(imagePath, &why) == 0) ||
            !copyWhole(imagePath, iconPath, &why)) {
            fail(error, why);
            return 0;
        }
    }
    // The image file's size, not the icon's; it reflects any recompression above.
    return fileSize(imagePath);
}

QString TWImagesHelper::tempFileName() {
    const QDir folder(platform::HomeRoot::temporaryDirectory());
    // Creates the temporary folder itself when it is missing.
    folder.mkpath(QStringLiteral("."));
    // now is taken once, so later turns of the loop move on only through last + 1.
    const qint64 now = QDateTime::currentMSecsSinceEpoch() - kReferenceDateMs;
    for (;;) {
        qint64 last = g_lastTempNumber.load();
        // Example: two calls in the same millisecond N get N and N + 1. When another thread has
        // moved the counter, the exchange fails, refreshes last, and number is worked out again.
        qint64 number = std::max(now, last + 1);
        while (!g_lastTempNumber.compare_exchange_weak(last, number))
            number = std::max(now, last + 1);
        const QString path = folder.filePath(QString::number(number) + QStringLiteral(".tmp"));
        // A name already taken on disk costs one more turn with the next number.
        if (!QFileInfo::exists(path))
            return path;
    }
}

qint64 TWImagesHelper::fileSize(const QString &path) {
    const QFileInfo info(path);
    return info.exists() ? info.size() : 0;
}
