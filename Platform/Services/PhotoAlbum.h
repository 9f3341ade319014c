#pragma once

#include "PhotoAsset.h"

#include <QFlags>
#include <QList>
#include <QString>

namespace platform {

// One album of the photo library as it was when the library listed it: its photos,
// newest first by the time they were added.
class PhotoAlbum {
public:
    enum Type {
        SavedPhotos = 0x1,
        PhotoStream = 0x2,
    };
    Q_DECLARE_FLAGS(Types, Type)

    PhotoAlbum(Type type, const QString &name, const QString &folderPath,
               const QList<PhotoAsset> &assets);

    Type type() const { return m_type; }
    QString name() const { return m_name; }
    QString folderPath() const { return m_folderPath; }
    qsizetype numberOfAssets() const { return m_assets.size(); }
    // Newest first.
    const QList<PhotoAsset> &assets() const { return m_assets; }

private:
    Type m_type;
    QString m_name;
    QString m_folderPath;
    QList<PhotoAsset> m_assets;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(PhotoAlbum::Types)

} // namespace platform
