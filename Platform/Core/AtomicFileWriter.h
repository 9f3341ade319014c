#pragma once

#include <QByteArray>
#include <QSaveFile>
#include <QString>

namespace platform {

// Replaces a file in one step: the bytes go to a new file beside it, which takes its place
// only once every byte is on the disk; on any failure the file is left as it was. QSaveFile
// alone is not enough: in Qt 6.4 it commits a file whose buffered bytes failed to reach a
// full disk, leaving an empty file in place. Here writes are unbuffered and synced first.
class AtomicFileWriter {
public:
    explicit AtomicFileWriter(const QString &path);

    bool open();
    bool write(const char *data, qint64 size);
    bool write(const QByteArray &data) { return write(data.constData(), data.size()); }
    // Syncs and puts the new file in place. False leaves the target untouched.
    bool commit();
    // Drops what was written; the target stays as it was.
    void cancel();
    // "cannot write PATH: reason" after a failure.
    QString errorString() const { return m_error; }

    static bool writeFile(const QString &path, const QByteArray &data, QString *error = nullptr);

private:
    bool fail();

    QSaveFile m_file;
    QString m_error;
};

} // namespace platform
