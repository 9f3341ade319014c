#pragma once

#include <QByteArray>
#include <QString>

namespace platform {
class AssetRepresentation;
} // namespace platform

// Work on image files: asset copies, in-place shrinking and re-encoding of photos, icon
// files, temporary names. A photo is never lost: every write goes to a new file beside its
// target, which takes the target's place only once it is whole; on failure the target is
// left byte for byte as it was and *error says why. An image whose header declares what no
// camera makes, or does not tell its size (platform::ImageFrameLimit), is refused before
// anything is decoded. Any thread.
class TWImagesHelper {
public:
    // Files up to this size are left as they are by recompressFile.
    static constexpr qint64 recompressThreshold = 1048576;

    // Copies the representation's bytes to `path` through one 1 MiB buffer. False when a
    // read brings nothing before the representation's end or the file cannot be written;
    // the path then holds what it held before.
    static bool saveAssetRepresentation(const platform::AssetRepresentation &representation,
                                        const QString &path, QString *error = nullptr);

    // Shrinks a photo in place to the event's size (Utility::imageSizeForEvent): a longer
    // side over the size makes an upright JPEG (quality 0.8) of that longer side; anything
    // else goes through recompressFile, as does every photo when the event has no size. The
    // file's new size; 0 on failure.
    static quint64 resizeFile(const QString &path, qint32 event, QString *error = nullptr);
    // The bytes resizeFile writes when it shrinks the photo at `path` to the event's size,
    // without touching the file. Empty when resizeFile would not shrink it (no size for the
    // event, a longer side not over it) and on failure, which *error then names.
    static QByteArray shrunkJpeg(const QString &path, qint32 event, QString *error = nullptr);
    // Re-encodes a file over recompressThreshold as JPEG at quality 0.7, keeping its pixels as
    // stored and its EXIF and XMP segments, so its orientation stays as it was. The file's
    // size afterwards; 0 on failure.
    static quint64 recompressFile(const QString &path, QString *error = nullptr);
    // Writes the icon of an image file: an upright JPEG (quality 0.8) with a longer side of
    // 350 on the tablet and 170 elsewhere, or, for a smaller image, a copy of the
    // (recompressed) image file. The image file's size; 0 on failure.
    static quint64 makeIconForFileName(const QString &imagePath, const QString &iconPath,
                                       QString *error = nullptr);

    // A new "<number>.tmp" path in the temporary folder, the number the milliseconds since
    // 1 January 2001 UTC; raised past the last name given and past existing files, so that
    // no two callers get the same name.
    static QString tempFileName();
    // The file's size in bytes; 0 when it does not exist.
    static qint64 fileSize(const QString &path);
};
