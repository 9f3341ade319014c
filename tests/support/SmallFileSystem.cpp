/*
 * Mounts a tmpfs of a chosen size on a temporary folder, and can then fill that folder's disk to
 * the last byte. If mounting fails, only the error text is kept.
 */
#include "SmallFileSystem.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

SmallFileSystem::SmallFileSystem(qint64 bytes) {
    if (!m_dir.isValid()) {
        m_error = m_dir.errorString();
        return;
    }
    // 65536 bytes give "size=65536,mode=0700": a 64 KiB disk that only the owner can open.
    const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0700";
    if (::mount("tmpfs", QFile::encodeName(m_dir.path()).constData(), "tmpfs", 0,
                options.constData()) != 0) {
        // errno is read straight after mount fails, before anything else can change it.
        m_error = QStringLiteral("cannot mount a tmpfs: %1")
                      .arg(QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    m_mounted = true;
}

SmallFileSystem::~SmallFileSystem() {
    if (m_mounted)
        ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
}

bool SmallFileSystem::fill(const QString &name) {
    // Plain writes: a buffered device would hide which write failed.
    const QByteArray file = QFile::encodeName(QDir(m_dir.path()).filePath(name));
    // O_TRUNC lets a second fill of the same name start again from an empty file.
    const int fd = ::open(file.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0)
        return false;
    const QByteArray chunk(64 * 1024, 'f');
    bool full = false;
    // Writes 64 KiB chunks until one fails, then halves the chunk size, down to single bytes. With
    // 100 bytes free, the large writes fail, the sizes shrink, and only an ENOSPC on a 1-byte
    // write counts as full.
    for (qsizetype size = chunk.size(); size > 0 && !full; size /= 2) {
        for (;;) {
            const ssize_t written = ::write(fd, chunk.constData(), size);
            if (written < 0) {
                full = errno == ENOSPC && size == 1;
                break;
            }
        }
    }
    ::close(fd);
    return full;
}
