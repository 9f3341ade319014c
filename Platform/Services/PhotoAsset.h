#pragma once

#include "AssetRepresentation.h"

#include <QDateTime>
#include <QSize>
#include <QString>
#include <QUrl>
#include <QVariantMap>

namespace platform {

// One photo of the photo library: a file of one of its albums.
class PhotoAsset {
public:
    PhotoAsset(const QString &filePath, const QDateTime &dateAdded);

    // The file URL by which the library finds the photo again.
    QUrl url() const;
    QString filePath() const { return m_filePath; }
    QDateTime dateAdded() const { return m_dateAdded; }

    // Pixel size of the stored image, as stored (an orientation tag is not applied);
    // empty when the file holds no readable image.
    QSize dimensions() const;
    // The text entries written with the photo.
    QVariantMap metadata() const;
    // The photo's bytes as stored.
    AssetRepresentation defaultRepresentation() const;

private:
    QString m_filePath;
    QDateTime m_dateAdded;
};

} // namespace platform
