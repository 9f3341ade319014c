/*
 * Writes a crash report in two phases. prepare() runs while the process is sound: it builds the
 * report path, its ".tmp" sibling and the header text into fixed char buffers, then publishes them
 * through m_ready. begin(), writeText, writeNumber and finish() only read those buffers and call
 * open, write, fsync, close and rename, so they allocate nothing. A writer calls begin(), writes
 * to the descriptor it returns, then passes that descriptor to finish(). Two slots let a later
 * prepare() fill one while a handler may be reading the other.
 */
#include "CrashReportFile.h"

#include "Platform/Core/HomeRoot.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace platform {

namespace {

// Needs room for the terminator too, so text exactly capacity bytes long is refused and the target
// is left untouched.
bool copyInto(char *target, int capacity, const QByteArray &text) {
    if (text.size() >= capacity)
        return false;
    std::memcpy(target, text.constData(), size_t(text.size()));
    target[text.size()] = '\0';
    return true;
}

} // namespace

QString CrashReportFile::reportsDirectory() {
    return QDir(HomeRoot::cachesDirectory()).filePath(QStringLiteral("CrashReports"));
}

bool CrashReportFile::prepare(const QString &prefix, const QString &applicationKey,
                              QString *error) {
    const QString folder = reportsDirectory();
    if (!QDir().mkpath(folder)) {
        if (error)
            *error = QStringLiteral("cannot make the crash report folder %1").arg(folder);
        return false;
    }
    const QDateTime started = QDateTime::currentDateTime();
    const QString name = QStringLiteral("%1-%2-%3.log")
                             .arg(prefix, started.toString(QStringLiteral("yyyyMMdd-HHmmss")))
                             .arg(qint64(::getpid()));
    const QByteArray path = QFile::encodeName(QDir(folder).filePath(name));
    const QByteArray header = QStringLiteral("Kelvo crash report\napplication key: %1\n"
                                             "process: %2\nstarted: %3\n")
                                  .arg(applicationKey)
                                  .arg(qint64(::getpid()))
                                  .arg(started.toString(Qt::ISODate))
                                  .toUtf8();
    // Picks the slot that is not live: with m_ready at -1 or 1 the new name goes to slot 0, with
    // m_ready at 0 it goes to slot 1.
    const int slot = m_ready.load() == 0 ? 1 : 0;
    if (!copyInto(m_paths[slot], pathCapacity, path) ||
        !copyInto(m_temporaries[slot], pathCapacity, path + ".tmp") ||
        !copyInto(m_headers[slot], headerCapacity, header)) {
        if (error)
            *error = QStringLiteral("the crash report path is too long");
        return false;
    }
    // Published only after all three buffers are complete, so a reader of m_ready never sees a
    // half-written slot.
    m_ready.store(slot);
    return true;
}

QString CrashReportFile::path() const {
    const int slot = m_ready.load();
    return slot < 0 ? QString() : QFile::decodeName(m_paths[slot]);
}

int CrashReportFile::begin() const {
    const int slot = m_ready.load();
    if (slot < 0)
        return -1;
    // Truncates any leftover temporary file; mode 0600 leaves the report readable only by its
    // owner.
    const int fd = ::open(m_temporaries[slot], O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd >= 0)
        writeText(fd, m_headers[slot]);
    return fd;
}

void CrashReportFile::finish(int fd) const {
    // The descriptor is closed even when no report is prepared; the rename only happens when there
    // is a slot.
    const int slot = m_ready.load();
    ::fsync(fd);
    ::close(fd);
    if (slot >= 0)
        ::rename(m_temporaries[slot], m_paths[slot]);
}

void CrashReportFile::writeText(int fd, const char *text) {
    size_t left = std::strlen(text);
    while (left > 0) {
        const ssize_t written = ::write(fd, text, left);
        // Stops at the first write that fails or writes nothing, leaving the rest of the text
        // unwritten.
        if (written <= 0)
            return;
        text += written;
        left -= size_t(written);
    }
}

void CrashReportFile::writeNumber(int fd, long number) {
    // 24 bytes hold the 20 digits of a 64-bit value, a sign and the terminator.
    char digits[24];
    char *end = digits + sizeof digits;
    char *at = end;
    *--at = '\0';
    const bool negative = number < 0;
    // Negates in unsigned arithmetic so the most negative long still has a magnitude; -42 becomes
    // 42, is written as "42" backwards, then gets its '-'.
    unsigned long value =
        negative ? 0UL - static_cast<unsigned long>(number) : static_cast<unsigned long>(number);
    do {
        *--at = char('0' + value % 10);
        value /= 10;
    } while (value != 0);
    if (negative)
        *--at = '-';
    writeText(fd, at);
}

} // namespace platform
