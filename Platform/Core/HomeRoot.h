#pragma once

#include <QString>
#include <QStringList>

namespace platform {

// Where the application keeps its data. With a root (--home DIR or KELVO_HOME) everything
// lives below it: Library/Caches, Documents, tmp, Library/Preferences, Pictures. Without
// one the user's standard locations are used.
class HomeRoot {
public:
    // Reads "--home DIR" (or "--home=DIR") from the arguments, else KELVO_HOME.
    static void configure(const QStringList &arguments);
    // Sets the root; empty means the standard locations. Folders are made on demand.
    static void setPath(const QString &root);
    static QString path();

    static QString cachesDirectory();
    static QString documentsDirectory();
    static QString temporaryDirectory();
    static QString preferencesDirectory();
    static QString picturesDirectory();
};

} // namespace platform
