/*
 * Describes one photo file, reading the image afresh through QImageReader on each call for its
 * size and text entries.
 */
#include "PhotoAsset.h"

#include <QImageReader>

namespace platform {

PhotoAsset::PhotoAsset(const QString &filePath, const QDateTime &dateAdded)
    : m_filePath(filePath), m_dateAdded(dateAdded) {}

QUrl PhotoAsset::url() const {
    return QUrl::fromLocalFile(m_filePath);
}

QSize PhotoAsset::dimensions() const {
    QImageReader reader(m_filePath);
    // Turning off auto-transform reports the stored size, so an orientation tag does not swap
    // width and height.
    reader.setAutoTransform(false);
    const QSize size = reader.size();
    return size.isValid() ? size : QSize();
}

QVariantMap PhotoAsset::metadata() const {
    QImageReader reader(m_filePath);
    QVariantMap entries;
    for (const QString &key : reader.textKeys()) {
        // Entries with an empty key are skipped; each value is the reader's text for that key.
        if (!key.isEmpty())
            entries.insert(key, reader.text(key));
    }
    return entries;
}

AssetRepresentation PhotoAsset::defaultRepresentation() const {
    return AssetRepresentation(m_filePath);
}

} // namespace platform
