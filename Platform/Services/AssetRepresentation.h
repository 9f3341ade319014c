#pragma once

#include <QString>

namespace platform {

// The bytes of one photo-library asset, as the photo library hands them out. Backed by the
// asset's file; its size is taken when the representation is made.
class AssetRepresentation {
public:
    explicit AssetRepresentation(const QString &filePath);

    QString filePath() const { return m_filePath; }
    QString filename() const;
    qint64 size() const { return m_size; }

    // Copies up to `length` bytes from `offset` into `buffer`; answers how many. 0 past the
    // end and on a read error, which *error then names. Any thread.
    qint64 getBytes(char *buffer, qint64 offset, qint64 length, QString *error = nullptr) const;

private:
    QString m_filePath;
    qint64 m_size = 0;
};

} // namespace platform
