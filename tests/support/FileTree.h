#pragma once

#include <QString>
#include <QStringList>

// What lies in a folder tree, for tests that check nothing was left on disk.
class FileTree {
public:
    FileTree() = delete;

    // Every file below root, hidden ones and sockets included, sorted.
    static QStringList filesBelow(const QString &root);
    // The same, as paths relative to root.
    static QStringList relativeFilesBelow(const QString &root);
};
