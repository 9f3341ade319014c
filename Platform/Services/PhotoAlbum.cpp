/*
 * Stores an album's type, name, folder and photo list exactly as given.
 */
#include "PhotoAlbum.h"

namespace platform {

PhotoAlbum::PhotoAlbum(Type type, const QString &name, const QString &folderPath,
                       const QList<PhotoAsset> &assets)
    : m_type(type), m_name(name), m_folderPath(folderPath), m_assets(assets) {}

} // namespace platform
