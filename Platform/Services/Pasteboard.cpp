/*
 * Backs the general pasteboard with the GUI clipboard, or with an in-process text when the process
 * has no QGuiApplication. Each named pasteboard is a compact JSON file whose "string" key holds
 * the text, kept in a runtime or a persistent folder. Every file step runs under g_mutex, and
 * writes go through AtomicFileWriter. Pasteboard objects hold only the name, so several objects
 * for one name read and write the same file.
 */
#include "Pasteboard.h"

#include "Platform/Core/AtomicFileWriter.h"
#include "Platform/Core/MainQueue.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeData>
#include <QStandardPaths>
#include <QUrl>

#include <optional>

namespace platform {

namespace {

const QString kFolderName = QStringLiteral("tarnwell-pasteboards");
const QString kStringKey = QStringLiteral("string");
// Leaves room for the file system's 255-byte limit.
constexpr int kMaximumFileNameLength = 200;

// Guards the folder overrides and makes every read-change-write of this process one step;
// other processes see only whole files, as each is replaced by a rename.
QMutex g_mutex;
QString g_runtimeOverride;
QString g_persistentOverride;

struct Location {
    QString path;
    bool persistent = false;
};

// An override set by setStorageDirectories wins; otherwise the folder sits under the standard
// runtime or generic data location. Callers hold g_mutex, which guards the overrides.
QString folder(bool persistent) {
    const QString override = persistent ? g_persistentOverride : g_runtimeOverride;
    if (!override.isEmpty())
        return override;
    const auto location =
        persistent ? QStandardPaths::GenericDataLocation : QStandardPaths::RuntimeLocation;
    return QDir(QStandardPaths::writableLocation(location)).filePath(kFolderName);
}

// Percent-encoding keeps every name distinct and makes "/", "." and ".." harmless.
QString fileNameFor(const QString &name) {
    // "." and "~" are encoded besides every character outside the unreserved set, so ".." becomes
    // "%2E%2E" and "a/b" becomes "a%2Fb". Encoding can triple the length, so the 200-byte limit
    // can refuse a name of far fewer characters.
    const QByteArray encoded = QUrl::toPercentEncoding(name, QByteArray(), ".~");
    if (encoded.isEmpty() || encoded.size() > kMaximumFileNameLength)
        return {};
    return QString::fromLatin1(encoded);
}

QString pathFor(const QString &fileName, bool persistent) {
    return QDir(folder(persistent)).filePath(fileName);
}

std::optional<Location> locate(const QString &fileName) {
    // The persistent folder is looked at first, so a pasteboard found in both folders is read and
    // written in the data folder.
    for (const bool persistent : {true, false}) {
        const QString path = pathFor(fileName, persistent);
        if (QFile::exists(path))
            return Location{path, persistent};
    }
    return std::nullopt;
}

// A file that cannot be read as a pasteboard holds no text.
QJsonObject readContent(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // An unreadable, unparsable or non-object file yields an empty object, which string() reads as
    // no text.
    return QJsonDocument::fromJson(file.readAll()).object();
}

bool writeContent(const QString &path, const QJsonObject &content) {
    const QString directory = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(directory)) {
        qWarning("Pasteboard: cannot make folder %s", qPrintable(directory));
        return false;
    }
    // Only this user's processes share the pasteboards.
    QFile::setPermissions(directory, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QByteArray data = QJsonDocument(content).toJson(QJsonDocument::Compact);
    QString error;
    if (AtomicFileWriter::writeFile(path, data, &error))
        return true;
    qWarning("Pasteboard: %s", qPrintable(error));
    return false;
}

QClipboard *guiClipboard() {
    // Only a QGuiApplication has a clipboard; a plain QCoreApplication, or no application, falls
    // back to m_localText.
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance())
               ? QGuiApplication::clipboard()
               : nullptr;
}

} // namespace

Pasteboard::Pasteboard(const QString &name, bool general) : m_name(name), m_general(general) {}

std::shared_ptr<Pasteboard> Pasteboard::generalPasteboard() {
    // A function-local static, built once even under concurrent first calls, so every caller
    // shares this one object.
    static const std::shared_ptr<Pasteboard> general(
        new Pasteboard(QStringLiteral("general"), true));
    return general;
}

std::shared_ptr<Pasteboard> Pasteboard::withName(const QString &name, bool create) {
    const QString fileName = fileNameFor(name);
    if (fileName.isEmpty())
        return nullptr;
    QMutexLocker locker(&g_mutex);
    // A new pasteboard starts as an empty object in the runtime folder, so it is not persistent
    // until setPersistent moves it. A failed write gives null, as a missing one does.
    if (!locate(fileName)) {
        if (!create || !writeContent(pathFor(fileName, false), {}))
            return nullptr;
    }
    return std::shared_ptr<Pasteboard>(new Pasteboard(name, false));
}

void Pasteboard::removePasteboardWithName(const QString &name) {
    const QString fileName = fileNameFor(name);
    if (fileName.isEmpty())
        return;
    QMutexLocker locker(&g_mutex);
    // Both folders are cleared, since a copy may sit in each; a missing file is ignored.
    for (const bool persistent : {true, false})
        QFile::remove(pathFor(fileName, persistent));
}

void Pasteboard::setStorageDirectories(const QString &runtimeDirectory,
                                       const QString &persistentDirectory) {
    QMutexLocker locker(&g_mutex);
    g_runtimeOverride = runtimeDirectory;
    g_persistentOverride = persistentDirectory;
}

QString Pasteboard::string() const {
    if (m_general) {
        // Without a GUI clipboard the text is m_localText, guarded by the object's own mutex
        // rather than g_mutex.
        if (!guiClipboard()) {
            QMutexLocker locker(&m_mutex);
            return m_localText;
        }
        QString text;
        // The clipboard belongs to the GUI thread.
        MainQueue::sync([&text] {
            const QMimeData *data = guiClipboard()->mimeData();
            // text stays null when the clipboard holds no text, as a named pasteboard without the
            // key reads.
            if (data && data->hasText())
                text = data->text();
        });
        return text;
    }
    QMutexLocker locker(&g_mutex);
    const std::optional<Location> location = locate(fileNameFor(m_name));
    if (!location)
        return {};
    const QJsonValue value = readContent(location->path).value(kStringKey);
    // A missing key or a non-string value reads as a null QString.
    return value.isString() ? value.toString() : QString();
}

void Pasteboard::setString(const QString &text) {
    if (m_general) {
        if (!guiClipboard()) {
            QMutexLocker locker(&m_mutex);
            m_localText = text;
            return;
        }
        MainQueue::sync([&text] {
            if (text.isNull())
                guiClipboard()->clear();
            else
                guiClipboard()->setText(text);
        });
        return;
    }
    QJsonObject content;
    // A null text leaves the key out, which string() reads back as null.
    if (!text.isNull())
        content.insert(kStringKey, text);
    const QString fileName = fileNameFor(m_name);
    QMutexLocker locker(&g_mutex);
    const std::optional<Location> location = locate(fileName);
    // Writing where the pasteboard now sits keeps its persistence; one removed meanwhile is made
    // again in the runtime folder.
    writeContent(location ? location->path : pathFor(fileName, false), content);
}

bool Pasteboard::isPersistent() const {
    if (m_general)
        return true;
    QMutexLocker locker(&g_mutex);
    const std::optional<Location> location = locate(fileNameFor(m_name));
    return location && location->persistent;
}

void Pasteboard::setPersistent(bool persistent) {
    if (m_general)
        return;
    const QString fileName = fileNameFor(m_name);
    QMutexLocker locker(&g_mutex);
    const std::optional<Location> location = locate(fileName);
    if (location && location->persistent == persistent)
        return;
    // A pasteboard removed meanwhile is recreated empty in the wanted folder.
    const QJsonObject content = location ? readContent(location->path) : QJsonObject();
    // The old file goes only once the new one is whole.
    if (writeContent(pathFor(fileName, persistent), content) && location)
        QFile::remove(location->path);
}

} // namespace platform
