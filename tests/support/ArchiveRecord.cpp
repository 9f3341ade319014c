/*
 * Writes hand-made keyed-archive records and reads raw fields back out. set() queues key, kind and
 * value in call order, and encodeWithCoder() replays that queue into the archiver. storedFields()
 * parses an archive as a property list and returns the first object whose class record carries the
 * given name.
 */
#include "ArchiveRecord.h"

#include "Platform/Core/KeyedArchiver.h"
#include "Platform/Core/PropertyList.h"
#include "Platform/Core/PropertyListUid.h"

#include <optional>

// Appends without checking for an existing key, so setting a key twice encodes it twice, in order.
ArchiveRecord &ArchiveRecord::set(const QString &key, Kind kind, const QVariant &value) {
    m_fields.append({key, kind, value});
    return *this;
}

void ArchiveRecord::encodeWithCoder(platform::KeyedArchiver &coder) const {
    for (const Field &field : m_fields) {
        switch (field.kind) {
        case Kind::Object:
            coder.encodeObject(field.value, field.key);
            break;
        case Kind::Int32:
            coder.encodeInt32(qint32(field.value.toLongLong()), field.key);
            break;
        case Kind::Int64:
            coder.encodeInt64(field.value.toLongLong(), field.key);
            break;
        case Kind::Bool:
            coder.encodeBool(field.value.toBool(), field.key);
            break;
        }
    }
}

namespace {

// A reference as a UID value or, in XML, as a {"CF$UID": n} dictionary.
std::optional<qint64> uidIndex(const QVariant &value) {
    // Binary archives give a PropertyListUid value, while XML ones give only a one-entry map,
    // which is why both shapes are tried.
    if (value.metaType() == QMetaType::fromType<platform::PropertyListUid>())
        return qint64(value.value<platform::PropertyListUid>().index);
    const QVariantMap map = value.toMap();
    if (map.size() == 1 && map.contains(QStringLiteral("CF$UID")))
        return map.value(QStringLiteral("CF$UID")).toLongLong();
    return std::nullopt;
}

} // namespace

QVariantMap ArchiveRecord::storedFields(const QByteArray &archive, const QString &className) {
    const std::optional<QVariant> root = platform::PropertyList::fromData(archive);
    if (!root)
        return {};
    const QVariantList objects = root->toMap().value(QStringLiteral("$objects")).toList();
    for (const QVariant &object : objects) {
        const QVariantMap fields = object.toMap();
        const auto classIndex = uidIndex(fields.value(QStringLiteral("$class")));
        // A missing, non-reference or out-of-range $class skips the object rather than ending the
        // search; e.g. with three objects, an index of 3 is passed over.
        if (!classIndex || *classIndex < 0 || *classIndex >= objects.size())
            continue;
        const QVariantMap classRecord = objects.at(*classIndex).toMap();
        if (classRecord.value(QStringLiteral("$classname")).toString() == className)
            return fields;
    }
    return {};
}
