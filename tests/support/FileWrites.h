#pragma once

#include <QByteArray>
#include <QString>

// Counts how often a file is put in place while it watches: made, or a new file moved or
// linked over it, as an atomic replacement does (QSaveFile). Linux inotify on the file's folder,
// which is made when missing.
class FileWrites {
public:
    explicit FileWrites(const QString &path);
    ~FileWrites();
    FileWrites(const FileWrites &) = delete;
    FileWrites &operator=(const FileWrites &) = delete;

    bool isWatching() const { return m_fd >= 0; }
    // The writes so far; -1 once the kernel dropped events.
    int count();

private:
    int m_fd = -1;
    QByteArray m_name;
    int m_count = 0;
    bool m_lost = false;
};
