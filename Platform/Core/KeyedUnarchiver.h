#pragma once

#include "Codable.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <memory>
#include <optional>

namespace platform {

// Reads a keyed archive written by KeyedArchiver or by any keyed archiver of the same
// format (UIDs as UID values or as "CF$UID" dictionaries). A malformed or hostile archive
// (cycles, a UID out of range, wrong types, an unknown class) fails with an error; it never
// crashes. After a failure every decode call answers a zero value and the top-level
// helpers answer nullopt.
class KeyedUnarchiver {
public:
    // Objects nested deeper than this are refused; the archiver does not write them either.
    static constexpr int maximumNesting = 256;

    explicit KeyedUnarchiver(const QByteArray &data);
    ~KeyedUnarchiver();
    KeyedUnarchiver(const KeyedUnarchiver &) = delete;
    KeyedUnarchiver &operator=(const KeyedUnarchiver &) = delete;

    bool hasFailed() const;
    QString errorString() const;
    // Marks the archive as refused; decoders call it when a value does not make sense.
    void failWithError(const QString &message);

    bool containsValueForKey(const QString &key) const;
    QVariant decodeObject(const QString &key);
    // Sequential (unkeyed) decoding: "$0", "$1", ... of the current object.
    QVariant decodeObject();
    // Integers out of the type's range, or of another type, fail the archive. A boolean reads
    // as 1 or 0 and an integer as a boolean that is true when it is not 0.
    qint32 decodeInt32(const QString &key);
    qint64 decodeInt64(const QString &key);
    bool decodeBool(const QString &key);
    double decodeDouble(const QString &key);

    // Decodes a list whose every element is a T; a list holding anything else fails.
    template <typename T> QList<std::shared_ptr<T>> decodeListOf(const QString &key);

    // The object under a top-level key, or nullopt with *error set.
    static std::optional<QVariant> unarchivedObject(const QByteArray &data, const QString &key,
                                                    QString *error = nullptr);
    // The first sequentially encoded top-level object.
    static std::optional<QVariant> unarchivedFirstObject(const QByteArray &data,
                                                         QString *error = nullptr);

private:
    class Private;
    std::unique_ptr<Private> d;
};

template <typename T> QList<std::shared_ptr<T>> KeyedUnarchiver::decodeListOf(const QString &key) {
    QList<std::shared_ptr<T>> out;
    const QVariant value = decodeObject(key);
    if (!value.isValid() || hasFailed())
        return out;
    if (value.typeId() != QMetaType::QVariantList) {
        failWithError(QStringLiteral("\"%1\" is not a list").arg(key));
        return {};
    }
    for (const QVariant &element : value.toList()) {
        auto item = std::dynamic_pointer_cast<T>(element.value<CodablePtr>());
        if (!item) {
            failWithError(QStringLiteral("\"%1\" holds an element of another class").arg(key));
            return {};
        }
        out.append(item);
    }
    return out;
}

} // namespace platform
