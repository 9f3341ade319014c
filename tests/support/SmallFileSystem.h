#pragma once

#include <QString>
#include <QTemporaryDir>

// A small tmpfs mounted on a temporary folder, to see what happens when a disk fills up.
// Mounting needs CAP_SYS_ADMIN; without it isMounted() is false and errorString() says why.
class SmallFileSystem {
public:
    explicit SmallFileSystem(qint64 bytes);
    ~SmallFileSystem();
    SmallFileSystem(const SmallFileSystem &) = delete;
    SmallFileSystem &operator=(const SmallFileSystem &) = delete;

    bool isMounted() const { return m_mounted; }
    QString errorString() const { return m_error; }
    QString path() const { return m_dir.path(); }

    // Writes a file named `name` until no byte more fits. False when the disk never filled.
    bool fill(const QString &name);

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
    QString m_error;
};
