#pragma once

#include "Platform/Core/Codable.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>

// A record written under any class name with hand-picked keys and value kinds, for
// archives that the application's own classes would never write (missing keys, odd
// types, out-of-range numbers).
class ArchiveRecord : public platform::Codable {
public:
    enum class Kind { Object, Int32, Int64, Bool };

    explicit ArchiveRecord(const QString &className) : m_className(className) {}

    ArchiveRecord &set(const QString &key, Kind kind, const QVariant &value);

    QString archiveClassName() const override { return m_className; }
    void encodeWithCoder(platform::KeyedArchiver &coder) const override;
    void initWithCoder(platform::KeyedUnarchiver &) override {}

    // The stored fields of the first object of that class in an archive, as written
    // (references left as they are); empty when there is none.
    static QVariantMap storedFields(const QByteArray &archive, const QString &className);

private:
    struct Field {
        QString key;
        Kind kind;
        QVariant value;
    };
    QString m_className;
    QList<Field> m_fields;
};
