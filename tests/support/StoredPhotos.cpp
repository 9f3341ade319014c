/*
 * Makes test JPEGs from a seed and hands them to the image store's recent and result lists. The
 * same seed and size always give the same scene.
 */
#include "StoredPhotos.h"

#include "CameraJpeg.h"

#include "Catalogue/CacheManager.h"

#include <QTemporaryDir>

QString StoredPhotos::addRecent(const QSize &size, quint32 seed) {
    // The store moves the file into its own folder.
    const QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("recent-%1.jpg").arg(seed));
    if (!folder.isValid() ||
        !CameraJpeg::write(path, CameraJpeg::encode(CameraJpeg::scene(size, 12, seed), 0, 90)))
        return {};
    // An empty string when the store returns no name.
    return CacheManager::addImageAtPathToRecents(path).value_or(QString());
}

void StoredPhotos::addResult(quint32 seed, const QSize &size) {
    CacheManager::addToResults(CameraJpeg::encode(CameraJpeg::scene(size, 12, seed), 0, 90));
}
