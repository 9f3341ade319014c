/*
 * Keeps records as one compact JSON file per record under root/container/recordType, named after
 * the record name. Queries and saves run on a private pool of one thread, so calls run one after
 * another in the order they were made, and callbacks run on that thread. A query reads every file
 * of the type, keeps those whose field equals the value and sorts them by a creation stamp stored
 * in each file. A save checks the names and field types, keeps an existing file's stamp and writes
 * through AtomicFileWriter. The container name comes from the service settings, falling back to a
 * default.
 */
#include "CloudRecordStore.h"

#include "Platform/Core/AtomicFileWriter.h"
#include "Platform/Core/ServiceSettings.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUuid>

#include <algorithm>
#include <atomic>

namespace platform {

namespace {

const QString kContainerSetting = QStringLiteral("cloudContainer");
const QString kRecordSuffix = QStringLiteral(".json");
const QString kTypeKey = QStringLiteral("recordType");
const QString kNameKey = QStringLiteral("recordName");
const QString kCreatedKey = QStringLiteral("created");
const QString kFieldsKey = QStringLiteral("fields");

// Only these six types count as numbers; Short, Long and the other widths do not, so they are
// neither stored nor compared as numbers.
bool isNumber(const QVariant &value) {
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

bool isStorable(const QVariant &value) {
    return isNumber(value) || value.typeId() == QMetaType::QString ||
           value.typeId() == QMetaType::Bool;
}

// Numbers compare as doubles, so a stored 3 matches a queried 3.0 whatever numeric type either
// arrives as. Other values must match in type and value, so "1" never matches 1.
bool sameValue(const QVariant &stored, const QVariant &wanted) {
    if (isNumber(stored) && isNumber(wanted))
        return stored.toDouble() == wanted.toDouble();
    return stored.typeId() == wanted.typeId() && stored == wanted;
}

// Creation stamps of this process never repeat, so records saved in one millisecond keep
// the order in which they were saved.
std::atomic<qint64> g_lastCreated{0};

// Two calls at now = 1000 get 1000 and then 1001, and stamps keep rising even if the clock goes
// back. When another thread changed the stamp first, the exchange fails, reloads last, and the
// stamp is worked out again.
qint64 nextCreationStamp() {
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    qint64 last = g_lastCreated.load();
    qint64 stamp = std::max(now, last + 1);
    while (!g_lastCreated.compare_exchange_weak(last, stamp))
        stamp = std::max(now, last + 1);
    return stamp;
}

struct StoredRecord {
    CloudRecord record;
    qint64 created = 0;
};

// The type comes from the caller and the name from the file name without ".json". A file that
// cannot be opened, is not a JSON object or has no fields object answers nullopt.
std::optional<StoredRecord> readRecord(const QString &path, const QString &recordType) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    const QJsonValue fields = document.object().value(kFieldsKey);
    if (!document.isObject() || !fields.isObject())
        return std::nullopt;
    StoredRecord stored;
    stored.record.recordType = recordType;
    stored.record.recordName = QFileInfo(path).completeBaseName();
    stored.record.fields = fields.toObject().toVariantMap();
    // A missing or non-integer stamp reads as 0, so such records sort first.
    stored.created = document.object().value(kCreatedKey).toInteger();
    return stored;
}

} // namespace

const QString CloudRecordStore::defaultContainer = QStringLiteral("iCloud.com.tarnwell.devices");

CloudRecordStore &CloudRecordStore::shared() {
    static CloudRecordStore store;
    return store;
}

CloudRecordStore::CloudRecordStore() {
    // One call at a time keeps a query and the save that follows it in order.
    m_pool.setMaxThreadCount(1);
}

CloudRecordStore::~CloudRecordStore() {
    // Waits for queued calls so no task runs after the store is gone.
    m_pool.waitForDone();
}

void CloudRecordStore::setRoot(const QString &root) {
    QMutexLocker locker(&m_mutex);
    m_root = root;
}

QString CloudRecordStore::root() const {
    QMutexLocker locker(&m_mutex);
    // An empty root falls back to a folder under the generic data location.
    if (!m_root.isEmpty())
        return m_root;
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(QStringLiteral("tarnwell/cloud"));
}

QString CloudRecordStore::container() const {
    const QString configured = ServiceSettings::shared().value(kContainerSetting).toString();
    // A missing or empty setting gives the default container.
    return configured.isEmpty() ? defaultContainer : configured;
}

void CloudRecordStore::performQuery(const QString &recordType, const QString &field,
                                    const QVariant &value, QueryCallback callback) {
    // The callback is optional and runs on the pool's thread.
    m_pool.start([this, recordType, field, value, callback = std::move(callback)] {
        QString error;
        const QList<CloudRecord> records = query(recordType, field, value, &error);
        if (callback)
            callback(records, error);
    });
}

void CloudRecordStore::saveRecord(const CloudRecord &record, SaveCallback callback) {
    m_pool.start([this, record, callback = std::move(callback)] {
        const QString error = save(record);
        if (callback)
            callback(error);
    });
}

void CloudRecordStore::waitForPendingCalls() {
    m_pool.waitForDone();
}

bool CloudRecordStore::isValidRecordType(const QString &recordType) {
    // A letter followed by up to 99 letters, digits or underscores, so 1 to 100 characters with no
    // dot or slash: each type is exactly one folder below the container.
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z][A-Za-z0-9_]{0,99}$"));
    return pattern.match(recordType).hasMatch();
}

bool CloudRecordStore::isValidRecordName(const QString &recordName) {
    // Names may start with a digit and may hold hyphens after the first character, so the
    // 36-character uppercase UUID that save generates fits.
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9_][A-Za-z0-9_-]{0,99}$"));
    return pattern.match(recordName).hasMatch();
}

QString CloudRecordStore::typeFolder(const QString &recordType, QString *error) const {
    static const QRegularExpression containerPattern(
        QStringLiteral("^[A-Za-z0-9][A-Za-z0-9._-]{0,199}$"));
    const QString containerName = container();
    // The container is read from settings and checked on every call. Dots are allowed, as in the
    // default name.
    if (!containerPattern.match(containerName).hasMatch()) {
        *error =
            QStringLiteral("The record container \"%1\" is not a valid name").arg(containerName);
        return {};
    }
    if (!isValidRecordType(recordType)) {
        *error = QStringLiteral("The record type \"%1\" is not a valid name").arg(recordType);
        return {};
    }
    return QDir(root()).filePath(containerName + QLatin1Char('/') + recordType);
}

QList<CloudRecord> CloudRecordStore::query(const QString &recordType, const QString &field,
                                           const QVariant &value, QString *error) const {
    const QString folder = typeFolder(recordType, error);
    if (folder.isEmpty())
        return {};
    QList<StoredRecord> found;
    const QStringList files =
        QDir(folder).entryList({QLatin1Char('*') + kRecordSuffix}, QDir::Files, QDir::Name);
    for (const QString &fileName : files) {
        const QString path = QDir(folder).filePath(fileName);
        // Files whose names fail the pattern are skipped silently, unlike unreadable files, which
        // are logged.
        if (!isValidRecordName(QFileInfo(fileName).completeBaseName()))
            continue;
        const std::optional<StoredRecord> stored = readRecord(path, recordType);
        if (!stored) {
            qWarning("CloudRecordStore: skipping %s, it is not a record", qPrintable(path));
            continue;
        }
        const auto it = stored->record.fields.constFind(field);
        // A record without the field never matches.
        if (it != stored->record.fields.constEnd() && sameValue(*it, value))
            found.append(*stored);
    }
    std::stable_sort(found.begin(), found.end(), [](const StoredRecord &a, const StoredRecord &b) {
        return a.created < b.created;
    });
    QList<CloudRecord> records;
    for (const StoredRecord &stored : std::as_const(found))
        records.append(stored.record);
    return records;
}

QString CloudRecordStore::save(CloudRecord record) const {
    QString error;
    const QString folder = typeFolder(record.recordType, &error);
    if (folder.isEmpty())
        return error;
    if (record.recordName.isEmpty())
        record.recordName = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    if (!isValidRecordName(record.recordName))
        return QStringLiteral("The record name \"%1\" is not a valid name").arg(record.recordName);
    for (auto it = record.fields.constBegin(); it != record.fields.constEnd(); ++it) {
        // One unstorable field refuses the whole save, and nothing is written.
        if (!isStorable(it.value()))
            return QStringLiteral("The field \"%1\" holds a value the store cannot keep")
                .arg(it.key());
    }
    if (!QDir().mkpath(folder))
        return QStringLiteral("Cannot make the record folder %1").arg(folder);

    const QString path = QDir(folder).filePath(record.recordName + kRecordSuffix);
    // A replaced record keeps its place in the order of creation.
    const std::optional<StoredRecord> previous = readRecord(path, record.recordType);
    QJsonObject object;
    object.insert(kTypeKey, record.recordType);
    object.insert(kNameKey, record.recordName);
    // A new record takes the next stamp of this process.
    object.insert(kCreatedKey, previous ? previous->created : nextCreationStamp());
    object.insert(kFieldsKey, QJsonObject::fromVariantMap(record.fields));
    const QByteArray data = QJsonDocument(object).toJson(QJsonDocument::Compact);
    QString reason;
    // An empty error string means the record was written.
    if (AtomicFileWriter::writeFile(path, data, &reason))
        return {};
    return QStringLiteral("Cannot write the record: %1").arg(reason);
}

} // namespace platform
