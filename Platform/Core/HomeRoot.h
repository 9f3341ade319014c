#pragma once

#include <QString>
#include <QStringList>

namespace platform {

// Where the application keeps its data. With a root (--home DIR or KELVO_HOME) everything
// lives below it: Library/Caches, Documents, tmp, Library/Preferences, Pictures. Without
// one the user's standard locations are used.
class HomeRoot {
public:
    // Reads "--home DIR" (or "--home=DIR") from the arguments, else KELVO_HOME. Answers false
    // with *error for "--home" without a folder; the root is then left as it was.
    static bool configure(const QStringList &arguments, QString *error = nullptr);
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
