#pragma once

#include <QString>

namespace platform {

// Where the application keeps its data. With a root (--home DIR or KELVO_HOME) everything
// lives below it: Library/Caches, Documents, tmp, Library/Preferences, Pictures. Without
// one the user's standard locations are used.
class HomeRoot {
public:
    // The root is `folder` when given, else KELVO_HOME, else none (the standard locations). A
    // root is made when missing and must be a folder this user can write to: false with *error
    // otherwise, the root then left as it was.
    static bool configure(const QString &folder, QString *error = nullptr);
    // Sets the root; empty means the standard locations. Folders are made on demand.
    static void setPath(const QString &root);
    static QString path();

    static QString cachesDirectory();
    static QString documentsDirectory();
    static QString temporaryDirectory();
    // Removes the folder `name` of the temporary folder with all it holds; a warning names
    // `what` when some of it stays.
    static void removeTemporaryFolder(const QString &name, const char *what);
    static QString preferencesDirectory();
    static QString picturesDirectory();
};

} // namespace platform
