/*
 * Keeps uploaded photos as files in the uploads folder of the data directory. store sniffs the
 * format from the bytes, makes the folder if needed and writes the data under a fresh random name.
 * filePath maps such a name back to a file, but only when the name has the shape randomName makes
 * and the file exists. The static checks let a route refuse an upload before storing it.
 */
#include "UploadStore.h"

#include "Platform/Core/AtomicFileWriter.h"
#include "Platform/UI/ImageFrameLimit.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QRandomGenerator>
#include <QRegularExpression>

namespace {

// 16 bytes from the system generator, hex-encoded in lowercase, give the 32 digits that
// isValidName expects.
QString randomName() {
    quint32 words[4];
    QRandomGenerator::system()->fillRange(words);
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char *>(words), sizeof(words)).toHex());
}

} // namespace

UploadStore::UploadStore(const QString &dataDirectory)
    : m_directory(QDir(dataDirectory).filePath(QStringLiteral("uploads"))) {}

QString UploadStore::directory() const {
    return m_directory;
}

std::optional<QString> UploadStore::store(const QByteArray &data, QString *error) const {
    const QString extension = extensionFor(data);
    if (extension.isEmpty()) {
        if (error)
            *error = QStringLiteral("the file is not a JPEG, PNG or GIF image");
        return std::nullopt;
    }
    if (!QDir().mkpath(m_directory)) {
        if (error)
            *error = QStringLiteral("cannot make the uploads folder");
        return std::nullopt;
    }
    // A new name is made on each call, so uploading the same bytes twice keeps two files.
    const QString name = randomName() + QLatin1Char('.') + extension;
    QString reason;
    if (!platform::AtomicFileWriter::writeFile(QDir(m_directory).filePath(name), data, &reason)) {
        if (error)
            *error = QStringLiteral("cannot keep the upload: %1").arg(reason);
        return std::nullopt;
    }
    return name;
}

// The shape is checked before the join, so a name holding "/" or ".." never reaches the file
// system; after that an existing regular file is required.
QString UploadStore::filePath(const QString &name) const {
    if (!isValidName(name))
        return {};
    const QString path = QDir(m_directory).filePath(name);
    return QFileInfo(path).isFile() ? path : QString();
}

bool UploadStore::isValidName(const QString &name) {
    static const QRegularExpression pattern(QStringLiteral("^[0-9a-f]{32}\\.(jpg|png|gif)$"));
    return pattern.match(name).hasMatch();
}

// Only the content decides: a PNG sent as "img.jpg" gets "png". imageFormat's "jpeg" is shortened
// to "jpg" to match isValidName.
QString UploadStore::extensionFor(const QByteArray &data) {
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    const QByteArray format = QImageReader::imageFormat(&buffer);
    if (format == "jpeg")
        return QStringLiteral("jpg");
    if (format == "png" || format == "gif")
        return QString::fromLatin1(format);
    return {};
}

// The bytes are only opened in a QImageReader here; the decision and any *error come from
// ImageFrameLimit::allows.
bool UploadStore::hasDecodableFrame(const QByteArray &data, QString *error) {
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    return platform::ImageFrameLimit::allows(reader, error);
}
