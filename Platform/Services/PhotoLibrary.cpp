/*
 * Keeps a photo library as folders under a root path: a saved-photos folder of numbered image
 * files and a photo-stream folder whose subfolders are albums. Listing, lookup and both writes
 * capture the folder paths on the calling thread, run on the global thread pool and call their
 * completion there. A write stores the bytes whole under a hidden name guarded by a lock file,
 * then renames them to the next free IMG_ number; removeUnfinishedWrites clears leftovers of
 * writers that are gone. A process-wide flag makes the asynchronous calls report AccessDenied.
 */
#include "PhotoLibrary.h"

#include "Platform/Core/FileManager.h"
#include "Platform/Core/HomeRoot.h"
#include "Platform/UI/Image.h"
#include "Platform/UI/ImageFrameLimit.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QJsonDocument>
#include <QLockFile>
#include <QMutex>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QThreadPool>
#include <QUuid>

#include <algorithm>
#include <atomic>
#include <unistd.h>

namespace platform {

namespace {

QMutex g_rootMutex;
QString g_defaultRoot;
// Atomic because pool threads read it while another thread may set it.
std::atomic<bool> g_accessDenied{false};

const QString savedPhotosFolder = QStringLiteral("Saved Photos");
const QString photoStreamFolder = QStringLiteral("Photo Stream");
// A new photo is written whole under this prefix before it takes its name; its writer holds a
// lock named after it with this suffix meanwhile.
const QString unfinishedPrefix = QStringLiteral(".write-");
const QString writerLockSuffix = QStringLiteral(".lock");

bool isPhotoFile(const QFileInfo &info) {
    static const QStringList extensions = {"jpg",  "jpeg", "png", "gif",
                                           "webp", "bmp",  "tif", "tiff"};
    // Hidden names are refused, which keeps ".write-" copies and their locks out of every album;
    // symbolic links are refused too, and the extension is matched case-insensitively, so
    // IMG_0001.JPG counts.
    return info.isFile() && !info.isSymLink() && !info.fileName().startsWith(QLatin1Char('.')) &&
           extensions.contains(info.suffix().toLower());
}

// Newest first; photos added within the same clock tick go by their number in the name.
bool addedLater(const PhotoAsset &a, const PhotoAsset &b) {
    if (a.dateAdded() != b.dateAdded())
        return a.dateAdded() > b.dateAdded();
    const QString nameA = QFileInfo(a.filePath()).fileName();
    const QString nameB = QFileInfo(b.filePath()).fileName();
    // On equal times the longer name comes first, then the greater one: IMG_10000.JPG before
    // IMG_9999.JPG, and IMG_0012.JPG before IMG_0009.JPG.
    if (nameA.size() != nameB.size())
        return nameA.size() > nameB.size();
    return nameA > nameB;
}

QList<PhotoAsset> assetsIn(const QString &folder) {
    QList<PhotoAsset> assets;
    // NoSort because the list is sorted below; a missing folder gives an empty album.
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files, QDir::NoSort);
    for (const QFileInfo &entry : entries) {
        if (isPhotoFile(entry))
            assets.append(PhotoAsset(entry.absoluteFilePath(), entry.lastModified()));
    }
    std::sort(assets.begin(), assets.end(), addedLater);
    return assets;
}

// The canonical path of a photo file that sits in one of the albums, wherever `file` points
// through links or ".."; empty for any other file.
QString photoPathIn(const QString &file, const QString &savedPhotos, const QString &photoStream) {
    // canonicalFilePath resolves links and "..", and is empty for a file that does not exist.
    const QString path = QFileInfo(file).canonicalFilePath();
    const QFileInfo canonical(path);
    const QString folder = canonical.absolutePath();
    const QString savedFolder = QFileInfo(savedPhotos).canonicalFilePath();
    const QString streamFolder = QFileInfo(photoStream).canonicalFilePath();
    // Saved photos must sit directly in the saved-photos folder; stream photos exactly one folder
    // deeper, in an album folder of the photo stream. A missing album folder canonicalises to
    // empty and matches nothing.
    const bool inAlbum =
        !path.isEmpty() &&
        ((!savedFolder.isEmpty() && folder == savedFolder) ||
         (!streamFolder.isEmpty() && QFileInfo(folder).absolutePath() == streamFolder));
    return inAlbum && isPhotoFile(canonical) ? path : QString();
}

void runLater(std::function<void()> work) {
    // The work runs on a pool thread, so each completion called inside it runs there, not on the
    // caller's thread.
    QThreadPool::globalInstance()->start(std::move(work));
}

// The saved-photos folder, made when missing, or why photos cannot be added to it.
std::optional<PhotoLibraryError> writableFolder(const QString &folder) {
    if (g_accessDenied)
        return PhotoLibraryError(PhotoLibraryError::AccessDenied);
    // mkpath makes the folder when missing; access then checks that this process may add entries
    // to it, which needs write and search rights.
    if (!QDir().mkpath(folder) || ::access(QFile::encodeName(folder).constData(), W_OK | X_OK) != 0)
        return PhotoLibraryError(PhotoLibraryError::AccessDenied);
    return std::nullopt;
}

// The next free "IMG_<n>.<extension>" name after the highest number in the folder.
QString nextPhotoPath(const QString &folder, const QString &extension) {
    static const QRegularExpression numbered(QStringLiteral("^IMG_(\\d+)\\."));
    qint64 highest = 0;
    const QStringList names = QDir(folder).entryList(QDir::Files);
    for (const QString &name : names) {
        const QRegularExpressionMatch match = numbered.match(name);
        // Any extension counts, so IMG_0007.JPG and IMG_0012.PNG give IMG_0013.<extension>; an
        // empty folder gives IMG_0001. Numbers are padded to four digits and grow past them.
        if (match.hasMatch())
            highest = std::max(highest, match.captured(1).toLongLong());
    }
    return QDir(folder).filePath(
        QStringLiteral("IMG_%1.%2").arg(highest + 1, 4, 10, QLatin1Char('0')).arg(extension));
}

// Writes the bytes as a new photo of the (writable) folder: whole in a private file first,
// then renamed to a free name, so a photo never replaces another and never shows
// half-written. A lock beside the private file is held until it has gone, so that the start of
// another instance with the same home leaves it alone.
QUrl addPhoto(const QString &folder, const QByteArray &bytes, const QString &extension,
              std::optional<PhotoLibraryError> *error) {
    const QString copyPath = QDir(folder).filePath(
        unfinishedPrefix + QUuid::createUuid().toString(QUuid::WithoutBraces));
    // Declared before the file and its guard, so it is destroyed last: the lock is released only
    // after the copy has been renamed or removed.
    QLockFile writing(copyPath + writerLockSuffix);
    if (!writing.tryLock()) {
        *error = PhotoLibraryError(PhotoLibraryError::WriteFailed,
                                   QStringLiteral("cannot lock the photo being written"));
        return {};
    }
    QFile file(copyPath);
    // Every early return below removes the private copy; dismiss() keeps it once it has become the
    // photo.
    auto removeCopy = qScopeGuard([&file] { file.remove(); });
    // NewOnly refuses to open a file that already exists rather than overwrite it.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        *error = PhotoLibraryError(PhotoLibraryError::WriteFailed, file.errorString());
        return {};
    }
    // fsync puts the bytes on disk before the rename, so the named photo is complete.
    if (file.write(bytes) != bytes.size() || !file.flush() || ::fsync(file.handle()) != 0) {
        *error = PhotoLibraryError(PhotoLibraryError::WriteFailed, file.errorString());
        return {};
    }
    file.close();
    for (;;) {
        // The free name is recomputed on each pass, so a number taken by another writer since the
        // last listing is skipped; the loop ends only when the move succeeds or fails otherwise.
        const QString target = nextPhotoPath(folder, extension);
        QString failure;
        switch (FileManager::moveItem(copyPath, target, &failure)) {
        case FileManager::MoveResult::Moved:
            removeCopy.dismiss();
            return QUrl::fromLocalFile(target);
        case FileManager::MoveResult::DestinationExists:
            continue; // Another writer took the number first.
        case FileManager::MoveResult::Failed:
            *error = PhotoLibraryError(PhotoLibraryError::WriteFailed, failure);
            return {};
        }
    }
}

QString textForMetadata(const QVariant &value) {
    if (value.canConvert<QString>())
        return value.toString();
    // Values with no string form, such as maps or lists, are stored as compact JSON, for example
    // {"a":1}.
    return QString::fromUtf8(QJsonDocument::fromVariant(value).toJson(QJsonDocument::Compact));
}

// The extension a file of this data gets, empty when its (first) image cannot be decoded or
// declares a frame no camera makes.
QString extensionForData(const QByteArray &data) {
    QBuffer buffer;
    buffer.setData(data);
    QImageReader reader(&buffer);
    const QByteArray format = reader.format();
    // read() decodes the first image fully, so data with a valid header but a broken body is
    // refused too.
    if (format.isEmpty() || !ImageFrameLimit::allows(reader) || reader.read().isNull())
        return {};
    // Both JPEG spellings give "JPG"; other formats are upper-cased, so "png" gives "PNG".
    if (format == "jpeg" || format == "jpg")
        return QStringLiteral("JPG");
    return QString::fromLatin1(format).toUpper();
}

} // namespace

PhotoLibrary::PhotoLibrary() : PhotoLibrary(defaultRootPath()) {}

PhotoLibrary::PhotoLibrary(const QString &rootPath) : m_rootPath(rootPath) {}

QString PhotoLibrary::defaultRootPath() {
    {
        QMutexLocker locker(&g_rootMutex);
        // The override is read under the mutex, which is released before the pictures folder is
        // asked for.
        if (!g_defaultRoot.isEmpty())
            return g_defaultRoot;
    }
    return QDir(HomeRoot::picturesDirectory()).filePath(QStringLiteral("Kelvo Library"));
}

void PhotoLibrary::setDefaultRootPath(const QString &path) {
    QMutexLocker locker(&g_rootMutex);
    g_defaultRoot = path;
}

void PhotoLibrary::setAccessDenied(bool denied) {
    g_accessDenied = denied;
}

bool PhotoLibrary::isAccessDenied() {
    return g_accessDenied;
}

QString PhotoLibrary::savedPhotosPath() const {
    return QDir(m_rootPath).filePath(savedPhotosFolder);
}

QString PhotoLibrary::photoStreamPath() const {
    return QDir(m_rootPath).filePath(photoStreamFolder);
}

QUrl PhotoLibrary::assetUrlForFile(const QString &path) const {
    const QString photo = photoPathIn(path, savedPhotosPath(), photoStreamPath());
    return photo.isEmpty() ? QUrl() : QUrl::fromLocalFile(photo);
}

void PhotoLibrary::enumerateAlbums(PhotoAlbum::Types types, AlbumsCompletion completion) const {
    // The paths are captured by value here, so the pool thread never touches this object.
    runLater([savedPhotos = savedPhotosPath(), photoStream = photoStreamPath(), types,
              completion = std::move(completion)] {
        // The flag is checked when the work runs, not when it was queued.
        if (g_accessDenied) {
            completion({}, PhotoLibraryError(PhotoLibraryError::AccessDenied));
            return;
        }
        QList<PhotoAlbum> albums;
        if (types.testFlag(PhotoAlbum::SavedPhotos))
            albums.append(PhotoAlbum(PhotoAlbum::SavedPhotos, savedPhotosFolder, savedPhotos,
                                     assetsIn(savedPhotos)));
        if (types.testFlag(PhotoAlbum::PhotoStream)) {
            // Each subfolder of the photo stream becomes one album, in name order, after the
            // saved-photos album; a missing folder adds none.
            const QStringList names =
                QDir(photoStream).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
            for (const QString &name : names) {
                const QString folder = QDir(photoStream).filePath(name);
                albums.append(PhotoAlbum(PhotoAlbum::PhotoStream, name, folder, assetsIn(folder)));
            }
        }
        completion(albums, std::nullopt);
    });
}

void PhotoLibrary::assetForUrl(const QUrl &url, AssetCompletion completion) const {
    runLater([url, savedPhotos = savedPhotosPath(), photoStream = photoStreamPath(),
              completion = std::move(completion)] {
        if (g_accessDenied) {
            completion(std::nullopt, PhotoLibraryError(PhotoLibraryError::AccessDenied));
            return;
        }
        const QString path = photoPathIn(url.isLocalFile() ? url.toLocalFile() : QString(),
                                         savedPhotos, photoStream);
        // A URL outside the albums, or not a file URL, finds no asset but is no error: both values
        // are empty.
        if (path.isEmpty()) {
            completion(std::nullopt, std::nullopt);
            return;
        }
        // dateAdded is the file's modification time, as in the album listings.
        completion(PhotoAsset(path, QFileInfo(path).lastModified()), std::nullopt);
    });
}

void PhotoLibrary::writeImageToSavedPhotosAlbum(const Image &image, const QVariantMap &metadata,
                                                WriteCompletion completion) const {
    runLater([image, metadata, folder = savedPhotosPath(), completion = std::move(completion)] {
        std::optional<PhotoLibraryError> error = writableFolder(folder);
        if (error) {
            completion({}, error);
            return;
        }
        QImage pixels = image.displayedPixels();
        if (pixels.isNull()) {
            completion({}, PhotoLibraryError(PhotoLibraryError::InvalidData));
            return;
        }
        // Each metadata entry is set as a text entry of the image before it is encoded.
        for (auto entry = metadata.cbegin(); entry != metadata.cend(); ++entry)
            pixels.setText(entry.key(), textForMetadata(entry.value()));
        QBuffer encoded;
        encoded.open(QIODevice::WriteOnly);
        // The image is re-encoded as JPEG at quality 90, whatever its source format.
        QImageWriter writer(&encoded, "jpeg");
        writer.setQuality(90);
        if (!writer.write(pixels)) {
            completion({}, PhotoLibraryError(PhotoLibraryError::InvalidData, writer.errorString()));
            return;
        }
        const QUrl url = addPhoto(folder, encoded.data(), QStringLiteral("JPG"), &error);
        completion(url, error);
    });
}

void PhotoLibrary::writeImageDataToSavedPhotosAlbum(const QByteArray &data,
                                                    WriteCompletion completion) const {
    runLater([data, folder = savedPhotosPath(), completion = std::move(completion)] {
        std::optional<PhotoLibraryError> error = writableFolder(folder);
        if (error) {
            completion({}, error);
            return;
        }
        // The bytes are stored unchanged; only their detected format chooses the extension.
        const QString extension = extensionForData(data);
        if (extension.isEmpty()) {
            completion({}, PhotoLibraryError(PhotoLibraryError::InvalidData));
            return;
        }
        const QUrl url = addPhoto(folder, data, extension, &error);
        completion(url, error);
    });
}

void PhotoLibrary::removeUnfinishedWrites() const {
    QDir folder(savedPhotosPath());
    // Hidden is needed because the names start with a dot; the pattern matches both the copies and
    // their lock files.
    const QStringList entries =
        folder.entryList({unfinishedPrefix + QLatin1Char('*')},
                         QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    QSet<QString> copies;
    for (const QString &name : entries)
        copies.insert(name.endsWith(writerLockSuffix) ? name.chopped(writerLockSuffix.size())
                                                      : name);
    for (const QString &name : std::as_const(copies)) {
        QLockFile writer(folder.filePath(name + writerLockSuffix));
        // Only a writer that is gone gives up its lock, however long a live one takes.
        writer.setStaleLockTime(0);
        // tryLock fails while the writer lives; once it succeeds the lock is held here, and its
        // file goes when writer leaves scope.
        if (!writer.tryLock())
            continue;
        // The copy may already be gone, since its writer renamed or removed it before releasing
        // the lock.
        if (folder.exists(name) && !folder.remove(name))
            qWarning("PhotoLibrary: an unfinished photo is left in %s", qPrintable(folder.path()));
    }
}

} // namespace platform
