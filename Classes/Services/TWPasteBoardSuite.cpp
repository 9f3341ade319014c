/*
 * Stores and reads one JSON value on a named pasteboard. saveAttributes() checks the whole map
 * with isJsonValue() before encoding, so a map holding a date, bytes or a non-finite number writes
 * nothing at all rather than an altered value. attributesForName() parses the text back, and
 * resetForName() removes the pasteboard and empties it if it can still be had.
 */
#include "TWPasteBoardSuite.h"

#include "Platform/Services/Pasteboard.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <cmath>

using platform::Pasteboard;

namespace {

// Whether QJsonValue::fromVariant keeps the value whole: JSON has no dates, data or
// non-finite numbers, and would quietly turn them into something else.
bool isJsonValue(const QVariant &value) {
    // Recurses through lists and maps; UnknownType is an invalid QVariant, which becomes JSON
    // null.
    switch (value.typeId()) {
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::QString:
    case QMetaType::QStringList:
        return true;
    case QMetaType::Double:
    case QMetaType::Float:
        return std::isfinite(value.toDouble());
    case QMetaType::QVariantList:
        for (const QVariant &item : value.toList()) {
            if (!isJsonValue(item))
                return false;
        }
        return true;
    case QMetaType::QVariantMap: {
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            if (!isJsonValue(it.value()))
                return false;
        }
        return true;
    }
    default:
        return false;
    }
}

} // namespace

void TWPasteBoardSuite::saveAttributes(const QVariantMap &attributes, const QString &name) {
    const std::shared_ptr<Pasteboard> pasteboard = Pasteboard::withName(name, true);
    if (!pasteboard) {
        qWarning("Pasteboard \"%s\" cannot be made", qPrintable(name));
        return;
    }
    // Set before the JSON check, so rejected attributes still leave a persistent pasteboard with
    // its earlier text.
    pasteboard->setPersistent(true);
    if (!isJsonValue(attributes)) {
        qWarning("Attributes for pasteboard \"%s\" are not JSON; nothing written",
                 qPrintable(name));
        return;
    }
    const QByteArray json =
        QJsonDocument(QJsonObject::fromVariantMap(attributes)).toJson(QJsonDocument::Compact);
    pasteboard->setString(QString::fromUtf8(json));
}

QVariant TWPasteBoardSuite::attributesForName(const QString &name) {
    const std::shared_ptr<Pasteboard> pasteboard = Pasteboard::withName(name, false);
    if (!pasteboard)
        return {};
    const QString text = pasteboard->string();
    if (text.isNull()) {
        Pasteboard::removePasteboardWithName(name);
        return {};
    }
    // A bare value is read as the one element of an array.
    QJsonParseError error{};
    // Example: the text 42 parses as [42] and yields 42; the text 1,2 gives two elements and is
    // rejected; an empty text gives [] and is rejected too, without removing the pasteboard.
    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArray("[") + text.toUtf8() + QByteArray("]"), &error);
    if (error.error != QJsonParseError::NoError || document.array().size() != 1)
        return {};
    return document.array().first().toVariant();
}

void TWPasteBoardSuite::resetForName(const QString &name) {
    Pasteboard::removePasteboardWithName(name);
    if (const std::shared_ptr<Pasteboard> pasteboard = Pasteboard::withName(name, false))
        pasteboard->setString(QString());
}
