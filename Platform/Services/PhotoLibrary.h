#pragma once

#include "PhotoAlbum.h"
#include "PhotoAsset.h"
#include "PhotoLibraryError.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <functional>
#include <optional>

namespace platform {

class Image;

// The device's photo library: a folder holding the saved-photos album ("Saved Photos")
// and the photo-stream albums ("Photo Stream/<album>"). A photo's time of addition is its
// file's modification time. Every answer comes through a completion that runs later on a
// worker thread, never inside the call that asked.
class PhotoLibrary {
public:
    using AlbumsCompletion = std::function<void(const QList<PhotoAlbum> &albums,
                                                const std::optional<PhotoLibraryError> &error)>;
    // No asset and no error: the URL names no photo of the library.
    using AssetCompletion = std::function<void(const std::optional<PhotoAsset> &asset,
                                               const std::optional<PhotoLibraryError> &error)>;
    // The new photo's asset URL, or an empty URL with the error.
    using WriteCompletion =
        std::function<void(const QUrl &assetUrl, const std::optional<PhotoLibraryError> &error)>;

    // A library at defaultRootPath().
    PhotoLibrary();
    explicit PhotoLibrary(const QString &rootPath);

    // "Kelvo Library" in the user's pictures folder unless another folder was set.
    static QString defaultRootPath();
    // Empty puts back the pictures folder.
    static void setDefaultRootPath(const QString &path);
    // While set, every request fails with AccessDenied, as when the user refused access.
    static void setAccessDenied(bool denied);
    static bool isAccessDenied();

    QString rootPath() const { return m_rootPath; }
    QString savedPhotosPath() const;
    QString photoStreamPath() const;

    // The asset URL of the photo that file is, when it is one of this library's photos;
    // empty otherwise. Any thread.
    QUrl assetUrlForFile(const QString &path) const;

    // The albums of the given types: the saved-photos album (also while it has no folder
    // yet), then the photo-stream albums by name.
    void enumerateAlbums(PhotoAlbum::Types types, AlbumsCompletion completion) const;
    // The photo of an asset URL that this library handed out.
    void assetForUrl(const QUrl &url, AssetCompletion completion) const;
    // Adds a still image to the saved-photos album as a JPEG, upright, with the metadata's
    // entries kept as text. A new photo never replaces another.
    void writeImageToSavedPhotosAlbum(const Image &image, const QVariantMap &metadata,
                                      WriteCompletion completion) const;
    // Adds encoded image data (GIF, JPEG, PNG ...) to the saved-photos album unchanged.
    // Data that holds no readable image fails with InvalidData.
    void writeImageDataToSavedPhotosAlbum(const QByteArray &data, WriteCompletion completion) const;
    // Removes the private copies that saves cut short (the process ended mid-write) left in
    // the saved-photos album; they are never listed. A copy that a running writer still holds
    // (another instance with the same home) stays. Called once at start-up, before any save of
    // this run.
    void removeUnfinishedWrites() const;

private:
    QString m_rootPath;
};

} // namespace platform
