/*
 * Counts, through Linux inotify, how often a file of one name is created in or moved into its
 * folder; count() drains pending events and keeps a running total.
 */
#include "FileWrites.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/inotify.h>
#include <unistd.h>

#include <cstring>

FileWrites::FileWrites(const QString &path) : m_name(QFileInfo(path).fileName().toLocal8Bit()) {
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        return;
    m_fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    // If the folder cannot be watched, the descriptor is closed, so count() reports -1 from then
    // on.
    if (m_fd >= 0 && inotify_add_watch(m_fd, QFile::encodeName(folder).constData(),
                                       IN_CREATE | IN_MOVED_TO) < 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

FileWrites::~FileWrites() {
    if (m_fd >= 0)
        ::close(m_fd);
}

int FileWrites::count() {
    if (m_fd < 0)
        return -1;
    alignas(inotify_event) char buffer[64 * 1024];
    for (;;) {
        const ssize_t size = ::read(m_fd, buffer, sizeof buffer);
        if (size <= 0)
            break;
        for (ssize_t offset = 0; offset < size;) {
            inotify_event event;
            std::memcpy(&event, buffer + offset, sizeof event);
            if (event.mask & IN_Q_OVERFLOW)
                m_lost = true;
            else if (event.len > 0 && m_name == QByteArray(buffer + offset + sizeof event))
                ++m_count;
            offset += ssize_t(sizeof event) + event.len;
        }
    }
    // Once the kernel queue has overflowed, the count stays -1, as events may be missing.
    return m_lost ? -1 : m_count;
}
