#include "StoredPhotos.h"

#include "CameraJpeg.h"

#include "Catalogue/CacheManager.h"

#include <QDir>

QString StoredPhotos::addRecent(const QSize &size, quint32 seed) {
    const QString path = QDir(QDir::tempPath()).filePath(QStringLiteral("recent-%1.jpg").arg(seed));
    if (!CameraJpeg::write(path, CameraJpeg::encode(CameraJpeg::scene(size, 12, seed), 0, 90)))
        return {};
    return CacheManager::addImageAtPathToRecents(path).value_or(QString());
}

void StoredPhotos::addResult(quint32 seed) {
    CacheManager::addToResults(
        CameraJpeg::encode(CameraJpeg::scene(QSize(300, 200), 12, seed), 0, 90));
}
