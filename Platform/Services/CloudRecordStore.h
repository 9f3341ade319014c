#pragma once

#include "CloudRecord.h"

#include <QList>
#include <QMutex>
#include <QString>
#include <QThreadPool>
#include <QVariant>

#include <functional>

namespace platform {

// A record database shared by the maker's applications of this user: every record is a
// JSON file <root>/<container>/<recordType>/<recordName>.json, written atomically, so
// several processes can query and save at once. The root is "tarnwell/cloud" in the
// user's data folder; the container is the "cloudContainer" setting. Work runs one call
// at a time on a worker thread of the store, which also calls the callbacks.
class CloudRecordStore {
public:
    using QueryCallback =
        std::function<void(const QList<CloudRecord> &records, const QString &error)>;
    using SaveCallback = std::function<void(const QString &error)>;

    static const QString defaultContainer;

    static CloudRecordStore &shared();

    CloudRecordStore();
    // Waits for the calls still queued.
    ~CloudRecordStore();
    CloudRecordStore(const CloudRecordStore &) = delete;
    CloudRecordStore &operator=(const CloudRecordStore &) = delete;

    // Another root folder (tests); empty goes back to the user's data folder.
    void setRoot(const QString &root);
    QString root() const;
    QString container() const;

    // The records of the type whose field equals the value (numbers compare by value),
    // oldest first. A file that cannot be read as a record is skipped.
    void performQuery(const QString &recordType, const QString &field, const QVariant &value,
                      QueryCallback callback);
    // Stores the record, replacing one of the same name; a record without a name gets a new
    // one. The error is empty on success.
    void saveRecord(const CloudRecord &record, SaveCallback callback);

    // Blocks until every queued call has run and called back.
    void waitForPendingCalls();

    // Record types and names are single path components of letters, digits and "_" (names
    // also "-"), so no record can be written outside its folder.
    static bool isValidRecordType(const QString &recordType);
    static bool isValidRecordName(const QString &recordName);

private:
    // The folder of a record type, or empty with *error.
    QString typeFolder(const QString &recordType, QString *error) const;
    QList<CloudRecord> query(const QString &recordType, const QString &field, const QVariant &value,
                             QString *error) const;
    QString save(CloudRecord record) const;

    mutable QMutex m_mutex;
    QString m_root;
    QThreadPool m_pool;
};

} // namespace platform
