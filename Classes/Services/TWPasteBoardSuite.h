#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>

// Marks shared with the maker's other applications: named persistent pasteboards whose
// only content is a compact JSON text.
class TWPasteBoardSuite {
public:
    TWPasteBoardSuite() = delete;

    // Makes the pasteboard persistent (creating it when missing) and sets its text to the
    // attributes as JSON. Attributes that JSON cannot hold write nothing.
    static void saveAttributes(const QVariantMap &attributes, const QString &name);
    // The decoded JSON (an object or a bare value), or an invalid QVariant when there is no
    // pasteboard, it holds no text (the pasteboard is then removed) or its text is not
    // JSON (the pasteboard is then left alone).
    static QVariant attributesForName(const QString &name);
    // Removes the pasteboard; one that can still be had is emptied.
    static void resetForName(const QString &name);
};
