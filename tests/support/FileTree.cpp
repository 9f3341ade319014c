/*
 * Lists every file under a folder tree, sorted so that results compare stably; the relative
 * variant rewrites each path against the root.
 */
#include "FileTree.h"

#include <QDir>
#include <QDirIterator>

QStringList FileTree::filesBelow(const QString &root) {
    QStringList files;
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    files.sort();
    return files;
}

QStringList FileTree::relativeFilesBelow(const QString &root) {
    QStringList files = filesBelow(root);
    const QDir top(root);
    for (QString &file : files)
        file = top.relativeFilePath(file);
    return files;
}
