#include "HomeRoot.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <unistd.h>

namespace platform {

namespace {

QMutex g_mutex;
QString g_root;

QString root() {
    QMutexLocker locker(&g_mutex);
    return g_root;
}

QString made(const QString &directory) {
    if (!QDir().mkpath(directory))
        qWarning("HomeRoot: cannot make folder %s", qPrintable(directory));
    return directory;
}

QString standardLocation(QStandardPaths::StandardLocation location, const QString &relative = {}) {
    const QString base = QStandardPaths::writableLocation(location);
    return relative.isEmpty() ? base : QDir(base).filePath(relative);
}

// The per-user folder in the shared temporary folder. Its name can be guessed, so one that
// another user made there (or a link) is never used: the caches get a folder instead.
QString sharedTemporaryDirectory() {
    const uid_t uid = getuid();
    const QString directory = QDir(QDir::tempPath()).filePath(QStringLiteral("kelvo-%1").arg(uid));
    QDir().mkdir(directory, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QFileInfo info(directory);
    if (!info.isSymLink() && info.isDir() && info.ownerId() == uid)
        return directory;
    qWarning("HomeRoot: %s is not ours, temporary files go to the caches", qPrintable(directory));
    return made(standardLocation(QStandardPaths::CacheLocation, QStringLiteral("tmp")));
}

// Why the application cannot keep its data in the folder, or nothing when it can. Write access
// is tried, since neither permission bits (root, ACLs) nor a read-only mount show in them.
QString unusableRootReason(const QString &root) {
    if (!QDir().mkpath(root))
        return QFileInfo(root).exists() ? QStringLiteral("it is not a folder")
                                        : QStringLiteral("it cannot be made");
    QTemporaryFile probe(QDir(root).filePath(QStringLiteral(".write-check-XXXXXX")));
    if (!probe.open())
        return QStringLiteral("it cannot be written to (%1)").arg(probe.errorString());
    return QString();
}

} // namespace

bool HomeRoot::configure(const QString &folder, QString *error) {
    const QString root = folder.isEmpty() ? qEnvironmentVariable("KELVO_HOME") : folder;
    if (!root.isEmpty()) {
        const QString reason = unusableRootReason(root);
        if (!reason.isEmpty()) {
            if (error)
                *error = QStringLiteral("cannot use %1 as the home folder: %2")
                             .arg(QDir::toNativeSeparators(root), reason);
            return false;
        }
    }
    setPath(root);
    return true;
}

void HomeRoot::setPath(const QString &root) {
    // Kept absolute so that a later change of the working folder cannot move it.
    const QString absolute =
        root.isEmpty() ? QString() : QDir::cleanPath(QFileInfo(root).absoluteFilePath());
    QMutexLocker locker(&g_mutex);
    g_root = absolute;
}

QString HomeRoot::path() {
    return root();
}

QString HomeRoot::cachesDirectory() {
    const QString base = root();
    return made(base.isEmpty() ? standardLocation(QStandardPaths::CacheLocation)
                               : QDir(base).filePath(QStringLiteral("Library/Caches")));
}

QString HomeRoot::documentsDirectory() {
    const QString base = root();
    return made(base.isEmpty()
                    ? standardLocation(QStandardPaths::AppDataLocation, QStringLiteral("Documents"))
                    : QDir(base).filePath(QStringLiteral("Documents")));
}

QString HomeRoot::temporaryDirectory() {
    const QString base = root();
    return base.isEmpty() ? sharedTemporaryDirectory()
                          : made(QDir(base).filePath(QStringLiteral("tmp")));
}

void HomeRoot::removeTemporaryFolder(const QString &name, const char *what) {
    QDir folder(QDir(temporaryDirectory()).filePath(name));
    if (folder.exists() && !folder.removeRecursively())
        qWarning("HomeRoot: %s are left in %s", what, qPrintable(folder.path()));
}

QString HomeRoot::preferencesDirectory() {
    const QString base = root();
    return made(base.isEmpty()
                    ? standardLocation(QStandardPaths::ConfigLocation, QStringLiteral("kelvo"))
                    : QDir(base).filePath(QStringLiteral("Library/Preferences")));
}

QString HomeRoot::picturesDirectory() {
    const QString base = root();
    return made(base.isEmpty() ? standardLocation(QStandardPaths::PicturesLocation)
                               : QDir(base).filePath(QStringLiteral("Pictures")));
}

} // namespace platform
