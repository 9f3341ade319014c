#pragma once

#include <QObject>
#include <QString>

namespace platform {

// Parts of the platform that need large libraries (the web engine, the camera) live in plugins,
// loaded on their first use so that the start pays nothing for them. Main thread.
class Plugins {
public:
    // The folder they are loaded from: the build's plugin folder unless another was set.
    static QString folder();
    // Another folder for the loads that follow; empty puts back the build's. A plugin already
    // loaded stays loaded.
    static void setFolder(const QString &folder);

    // The plugin `name` (a file name without "lib" and ".so") of the folder, loaded on the first
    // call and kept to the end, as the interface it must implement; null, with the loader's
    // reason in `error` (also logged), when it cannot be loaded or does not implement it.
    template <class Interface> static Interface *instance(const QString &name, QString *error) {
        QObject *root = load(name, error);
        auto *found = root ? qobject_cast<Interface *>(root) : nullptr;
        if (root && !found)
            fail(name,
                 QStringLiteral("it does not provide %1")
                     .arg(QLatin1String(qobject_interface_iid<Interface *>())),
                 error);
        return found;
    }

private:
    static QObject *load(const QString &name, QString *error);
    static void fail(const QString &name, const QString &reason, QString *error);
};

} // namespace platform
