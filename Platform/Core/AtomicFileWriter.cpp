/*
 * Wraps QSaveFile so that a failure at any step leaves the target untouched. Writes go unbuffered,
 * commit() syncs before putting the new file in place, and every failure records "cannot write
 * PATH: reason" for errorString().
 */
#include "AtomicFileWriter.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace platform {

AtomicFileWriter::AtomicFileWriter(const QString &path) : m_file(path) {}

bool AtomicFileWriter::open() {
    // Unbuffered: every failed write is seen by the commit.
    return m_file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || fail();
}

bool AtomicFileWriter::write(const char *data, qint64 size) {
    qint64 done = 0;
    // A short write is continued from where it stopped, so 10 bytes written as 4 then 6 succeed. A
    // write that returns 0 or -1 fails.
    while (done < size) {
        const qint64 written = m_file.write(data + done, size - done);
        if (written <= 0)
            return fail();
        done += written;
    }
    return true;
}

bool AtomicFileWriter::commit() {
    if (!m_file.isOpen()) {
        m_error = QStringLiteral("cannot write %1: not open").arg(m_file.fileName());
        return false;
    }
    // A disk that allocates late reports being full only here.
    if (::fsync(m_file.handle()) != 0) {
        // The reason is read before cancel(), which may change errno.
        const QString reason = QString::fromLocal8Bit(std::strerror(errno));
        cancel();
        m_error = QStringLiteral("cannot write %1: %2").arg(m_file.fileName(), reason);
        return false;
    }
    return m_file.commit() || fail();
}

void AtomicFileWriter::cancel() {
    if (!m_file.isOpen())
        return;
    m_file.cancelWriting();
    // After cancelWriting(), commit() closes the file and discards it instead of replacing the
    // target.
    m_file.commit();
}

bool AtomicFileWriter::writeFile(const QString &path, const QByteArray &data, QString *error) {
    AtomicFileWriter writer(path);
    const bool written = writer.open() && writer.write(data) && writer.commit();
    if (!written) {
        writer.cancel();
        if (error)
            *error = writer.errorString();
    }
    return written;
}

bool AtomicFileWriter::fail() {
    m_error = QStringLiteral("cannot write %1: %2").arg(m_file.fileName(), m_file.errorString());
    return false;
}

} // namespace platform
