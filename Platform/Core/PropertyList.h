#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <optional>

namespace platform {

// Property lists over libplist. Values map to QVariant: QString, bool, qint64 (integers),
// double (reals), QByteArray (data), QDateTime (dates), QVariantList (arrays) and
// QVariantMap (dictionaries). A UID is a PropertyListUid.
class PropertyList {
public:
    enum class Format { Binary, Xml };

    // Parses binary or XML data; nullopt with *error set when it is not a property list.
    static std::optional<QVariant> fromData(const QByteArray &data, QString *error = nullptr);
    // Encodes a value tree; nullopt with *error set for a value that has no plist form.
    static std::optional<QByteArray> toData(const QVariant &value, Format format,
                                            QString *error = nullptr);

    static std::optional<QVariant> readFile(const QString &path, QString *error = nullptr);
    // Written to a temporary file beside the target, synced, then renamed over it; on
    // failure the target stays as it was.
    static bool writeFile(const QString &path, const QVariant &value, Format format,
                          QString *error = nullptr);
};

} // namespace platform
