/*
 * Resolves resource files inside one folder and lazily reads its Info.plist and JSON localization
 * table, once and under a mutex. pathForResource prefers an idiom-specific file over the plain
 * one, and dataForResource reads whichever it picks. The info and string lookups each call
 * loadTables first.
 */
#include "Bundle.h"

#include "Device.h"
#include "PropertyList.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

namespace platform {

namespace {

// A resource name is one file name inside the bundle folder, never a way out of it.
bool isPlainName(const QString &part) {
    // Rejects separators and any "..", so a name like "a..b" is refused too. An empty part passes,
    // which lets an empty type through.
    return !part.contains(QLatin1Char('/')) && !part.contains(QLatin1Char('\\')) &&
           !part.contains(QLatin1String(".."));
}

} // namespace

Bundle &Bundle::main() {
    // Computed once, on the first call, so a later change to KELVO_BUNDLE is not seen.
    static Bundle bundle([] {
        const QString fromEnvironment = qEnvironmentVariable("KELVO_BUNDLE");
        if (!fromEnvironment.isEmpty())
            return fromEnvironment;
        return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Resources"));
    }());
    return bundle;
}

// Made absolute and cleaned, so a relative path is resolved against the working directory at
// construction and ".." segments collapse.
Bundle::Bundle(const QString &path) : m_path(QDir::cleanPath(QFileInfo(path).absoluteFilePath())) {}

QString Bundle::path() const {
    return m_path;
}

QString Bundle::pathForResource(const QString &name, const QString &type) const {
    if (name.isEmpty() || !isPlainName(name) || !isPlainName(type))
        return {};
    // Without a type the name carries its extension; the idiom goes between the two.
    QString stem = name;
    QString extension = type;
    if (type.isEmpty()) {
        // dot > 0 keeps a name that only starts with a dot, such as ".config", whole. For
        // "icon.png" with no type, stem is "icon" and extension is "png", so a pad tries
        // "icon~ipad.png" and then "icon.png".
        const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
        if (dot > 0) {
            stem = name.left(dot);
            extension = name.mid(dot + 1);
        }
    }
    const QString suffix = extension.isEmpty() ? QString() : QLatin1Char('.') + extension;
    const QString idiom = Device::isPad() ? QStringLiteral("~ipad") : QStringLiteral("~iphone");
    const QDir folder(m_path);
    for (const QString &candidate : {stem + idiom + suffix, stem + suffix}) {
        const QString file = folder.filePath(candidate);
        if (QFileInfo(file).isFile())
            return file;
    }
    return {};
}

QByteArray Bundle::dataForResource(const QString &name, const QString &type) const {
    const QString file = pathForResource(name, type);
    if (file.isEmpty())
        return {};
    QFile resource(file);
    if (!resource.open(QIODevice::ReadOnly)) {
        qWarning("Bundle: cannot read %s: %s", qPrintable(file),
                 qPrintable(resource.errorString()));
        // An unreadable file and a missing one both give empty bytes, as an empty file does.
        return {};
    }
    return resource.readAll();
}

QVariant Bundle::objectForInfoDictionaryKey(const QString &key) const {
    // loadTables takes and releases the mutex itself, so the lock here is taken only afterwards;
    // QMutex is not recursive.
    loadTables();
    QMutexLocker locker(&m_mutex);
    return m_info.value(key);
}

QString Bundle::localizedString(const QString &key) const {
    loadTables();
    QMutexLocker locker(&m_mutex);
    return m_strings.value(key, key);
}

QString Bundle::localized(const char *key) {
    return main().localizedString(QLatin1String(key));
}

void Bundle::loadTables() const {
    QMutexLocker locker(&m_mutex);
    if (m_loaded)
        return;
    // Set before reading, so a missing or broken file is reported once and not retried.
    m_loaded = true;

    const QString infoFile = QDir(m_path).filePath(QStringLiteral("Info.plist"));
    QString error;
    const std::optional<QVariant> info = PropertyList::readFile(infoFile, &error);
    if (info && info->typeId() == QMetaType::QVariantMap)
        m_info = info->toMap();
    else
        qWarning("Bundle: no usable %s: %s", qPrintable(infoFile),
                 qPrintable(info ? QStringLiteral("not a dictionary") : error));

    const QString tableFile = QDir(m_path).filePath(QStringLiteral("Localizable.json"));
    QFile table(tableFile);
    if (!table.open(QIODevice::ReadOnly)) {
        qWarning("Bundle: no localization table %s", qPrintable(tableFile));
        return;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(table.readAll(), &parseError);
    if (!document.isObject()) {
        qWarning("Bundle: %s is not a JSON object: %s", qPrintable(tableFile),
                 qPrintable(parseError.errorString()));
        return;
    }
    const QJsonObject strings = document.object();
    for (auto it = strings.constBegin(); it != strings.constEnd(); ++it) {
        // Non-string values in the table are skipped, so their keys fall back to the key itself.
        if (it.value().isString())
            m_strings.insert(it.key(), it.value().toString());
    }
}

} // namespace platform
