#pragma once

#include "Codable.h"
#include "PropertyList.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <memory>

namespace platform {

// Writes an object graph as a keyed archive ("$archiver", "$version", "$top", "$objects").
// Objects are QVariant: QString, QByteArray, bool, integers, double, QDateTime,
// QVariantList, QVariantMap, CodablePtr, or an invalid QVariant for nil.
class KeyedArchiver {
public:
    KeyedArchiver();
    ~KeyedArchiver();
    KeyedArchiver(const KeyedArchiver &) = delete;
    KeyedArchiver &operator=(const KeyedArchiver &) = delete;

    void encodeObject(const QVariant &object, const QString &key);
    // Sequential (unkeyed) encoding: keys "$0", "$1", ... in the current object.
    void encodeObject(const QVariant &object);
    void encodeInt32(qint32 value, const QString &key);
    void encodeInt64(qint64 value, const QString &key);
    void encodeBool(bool value, const QString &key);
    void encodeDouble(double value, const QString &key);

    // Ends the top level and returns the archive; nullopt with *error for a value that
    // cannot be archived.
    std::optional<QByteArray> finishEncoding(PropertyList::Format format,
                                             QString *error = nullptr);

    // One object under one key at the top level.
    static std::optional<QByteArray> archivedData(const QVariant &object, const QString &key,
                                                  PropertyList::Format format,
                                                  QString *error = nullptr);

private:
    class Private;
    std::unique_ptr<Private> d;
};

} // namespace platform
