/*
 * Reads byte ranges of one asset file, opening the file afresh on each read and bounding every
 * read by the size taken at construction.
 */
#include "AssetRepresentation.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace platform {

AssetRepresentation::AssetRepresentation(const QString &filePath)
    : m_filePath(filePath), m_size(QFileInfo(filePath).size()) {}

QString AssetRepresentation::filename() const {
    return QFileInfo(m_filePath).fileName();
}

qint64 AssetRepresentation::getBytes(char *buffer, qint64 offset, qint64 length,
                                     QString *error) const {
    // Rejected arguments and offsets at or past the end answer 0 without setting *error.
    if (!buffer || offset < 0 || length <= 0 || offset >= m_size)
        return 0;
    // Opened per read so that any thread may read and a replaced file is seen as it is.
    QFile file(m_filePath);
    if (!file.open(QIODevice::ReadOnly) || !file.seek(offset)) {
        if (error)
            *error = file.errorString();
        return 0;
    }
    // The read is capped by the size taken at construction: size 100, offset 90, length 50 reads
    // at most 10 bytes.
    const qint64 got = file.read(buffer, std::min(length, m_size - offset));
    if (got < 0) {
        if (error)
            *error = file.errorString();
        return 0;
    }
    // Zero bytes here means the file is now shorter than when the representation was made.
    if (got == 0 && error)
        *error = QStringLiteral("%1 ends before byte %2").arg(m_filePath).arg(offset);
    return got;
}

} // namespace platform
