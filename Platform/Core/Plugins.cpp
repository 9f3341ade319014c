#include "Plugins.h"

#include <QDir>
#include <QPluginLoader>

namespace platform {

namespace {

QString &chosenFolder() {
    static QString folder;
    return folder;
}

} // namespace

QString Plugins::folder() {
    const QString &chosen = chosenFolder();
    return chosen.isEmpty() ? QStringLiteral(KELVO_PLUGIN_DIR) : chosen;
}

void Plugins::setFolder(const QString &folder) {
    chosenFolder() = folder;
}

QObject *Plugins::load(const QString &name, QString *error) {
    // The loader finds "lib<name>.so". The library stays to the end: what it made (pages,
    // the camera, the engine's own state) may live until the process exits.
    QPluginLoader loader(QDir(folder()).filePath(name));
    loader.setLoadHints(QLibrary::PreventUnloadHint);
    QObject *root = loader.instance();
    if (!root) {
        // The loader names a file it found; one it did not find it does not name.
        fail(name,
             loader.fileName().isEmpty() ? QStringLiteral("there is no plugin %1 in %2")
                                               .arg(name, QDir::toNativeSeparators(folder()))
                                         : loader.errorString(),
             error);
    }
    return root;
}

void Plugins::fail(const QString &name, const QString &reason, QString *error) {
    qWarning("The plugin %s cannot be used: %s", qUtf8Printable(name), qUtf8Printable(reason));
    if (error)
        *error = reason;
}

} // namespace platform
