#pragma once

#include <QHash>
#include <QMutex>
#include <QString>
#include <QVariant>
#include <QVariantMap>

namespace platform {

// The application's read-only resources: a folder (KELVO_BUNDLE, else "Resources" beside
// the executable) holding Info.plist, the localization table and every resource file.
class Bundle {
public:
    static Bundle &main();

    explicit Bundle(const QString &path);
    QString path() const;

    // "name~iphone.type" / "name~ipad.type" for the current idiom when present, else
    // "name.type"; empty when neither exists. An empty type means the name is whole.
    QString pathForResource(const QString &name, const QString &type) const;
    QByteArray dataForResource(const QString &name, const QString &type) const;

    // Info.plist values ("CFBundleVersion", "CFBundleShortVersionString", ...).
    QVariant objectForInfoDictionaryKey(const QString &key) const;

    // English text for a key of the default table; the key itself when it is missing.
    QString localizedString(const QString &key) const;
    // The main bundle's text for a key.
    static QString localized(const char *key);

private:
    void loadTables() const;

    QString m_path;
    mutable QMutex m_mutex;
    mutable bool m_loaded = false;
    mutable QVariantMap m_info;
    mutable QHash<QString, QString> m_strings;
};

} // namespace platform
