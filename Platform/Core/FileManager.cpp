/*
 * Moves files without ever overwriting. moveItem() first tries an exclusive rename. Only when
 * source and destination lie on different file systems (EXDEV) does it fall back to copyAcross().
 * That function copies into a temporary file beside the destination, syncs it, and moves it into
 * place with the same exclusive rename. Failures travel as errno values from renameNoReplace() and
 * become text through setError(), which ignores a null error pointer.
 */
#include "FileManager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace platform {

namespace {

void setError(QString *error, const QString &text) {
    if (error)
        *error = text;
}

// rename() without replacing: fails with EEXIST when the destination is there.
int renameNoReplace(const QString &source, const QString &destination) {
    const QByteArray from = QFile::encodeName(source);
    const QByteArray to = QFile::encodeName(destination);
    // RENAME_NOREPLACE checks and renames in one kernel step, so no other process can create the
    // destination in between.
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    // EINVAL or ENOSYS mean the flag or the call is unsupported; any other errno, such as EEXIST
    // or EXDEV, is the caller's answer.
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // A file system without renameat2 flags: a hard link is just as exclusive.
    if (::link(from.constData(), to.constData()) != 0)
        return errno;
    ::unlink(from.constData());
    return 0;
}

FileManager::MoveResult copyAcross(const QString &source, const QString &destination,
                                   QString *error) {
    QFile input(source);
    if (!input.open(QIODevice::ReadOnly)) {
        setError(error, input.errorString());
        return FileManager::MoveResult::Failed;
    }
    // Made in the destination's folder so that the final rename stays on one file system; Qt
    // replaces XXXXXX with a unique suffix.
    QTemporaryFile output(QFileInfo(destination).dir().filePath(QStringLiteral(".move-XXXXXX")));
    if (!output.open()) {
        setError(error, output.errorString());
        return FileManager::MoveResult::Failed;
    }
    // Reads in blocks of 1 MiB; a count of 0 marks the end of the file.
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    for (;;) {
        const qint64 count = input.read(buffer.data(), buffer.size());
        if (count < 0) {
            setError(error, input.errorString());
            return FileManager::MoveResult::Failed;
        }
        if (count == 0)
            break;
        if (output.write(buffer.constData(), count) != count) {
            setError(error, output.errorString());
            return FileManager::MoveResult::Failed;
        }
    }
    // Synced before the rename so that the destination name never points at a partly written file.
    if (!output.flush() || ::fsync(output.handle()) != 0) {
        setError(error, output.errorString());
        return FileManager::MoveResult::Failed;
    }
    output.close();
    const int failure = renameNoReplace(output.fileName(), destination);
    // On this return and on the failure below, auto-removal is still on, so the temporary copy is
    // deleted and the source is untouched.
    if (failure == EEXIST)
        return FileManager::MoveResult::DestinationExists;
    if (failure != 0) {
        setError(error, QString::fromLocal8Bit(std::strerror(failure)));
        return FileManager::MoveResult::Failed;
    }
    // Turned off so that the destructor leaves alone the file now renamed into place.
    output.setAutoRemove(false);
    QFile::remove(source);
    return FileManager::MoveResult::Moved;
}

} // namespace

FileManager::MoveResult FileManager::moveItem(const QString &source, const QString &destination,
                                              QString *error) {
    const int failure = renameNoReplace(source, destination);
    if (failure == 0)
        return MoveResult::Moved;
    if (failure == EEXIST)
        return MoveResult::DestinationExists;
    if (failure == EXDEV)
        return copyAcross(source, destination, error);
    setError(error, QString::fromLocal8Bit(std::strerror(failure)));
    return MoveResult::Failed;
}

} // namespace platform
