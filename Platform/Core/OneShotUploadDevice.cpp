/*
 * Serves a fixed byte array to Qt once: reads advance a position that nothing moves back, while
 * rewinding and writing are refused.
 */
#include "OneShotUploadDevice.h"

#include <algorithm>
#include <cstring>

namespace platform {

OneShotUploadDevice::OneShotUploadDevice(const QByteArray &data, QObject *parent)
    : QIODevice(parent), m_data(data) {
    open(QIODevice::ReadOnly);
}

qint64 OneShotUploadDevice::bytesAvailable() const {
    return m_data.size() - m_position + QIODevice::bytesAvailable();
}

qint64 OneShotUploadDevice::readData(char *data, qint64 maxSize) {
    const qint64 count = std::min(maxSize, qint64(m_data.size()) - m_position);
    // Returning -1 at the end tells QIODevice there is nothing more to read.
    if (count <= 0)
        return -1;
    std::memcpy(data, m_data.constData() + m_position, size_t(count));
    m_position += count;
    return count;
}

qint64 OneShotUploadDevice::writeData(const char *, qint64) {
    return -1;
}

} // namespace platform
