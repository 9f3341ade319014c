#pragma once

#include <QMutex>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>

namespace platform {

// The base address of every outside service and every id and key, from one JSON settings
// file: the bundle's "ServiceSettings.json" gives the defaults (kelvo-service on
// 127.0.0.1), and the user's file (under the home root, or one named with --settings)
// overrides them key by key. Secrets never reach logs or error texts.
class ServiceSettings {
public:
    enum class Service {
        Processing,
        Upload,
        Previews,
        Samples,
        EventLog,
        HitCounter,
        Configuration,
        Push,
        ImageSharing,
        Twitter,
        Pinterest,
        Analytics,
        Store,
    };
    enum class Secret {
        ApplicationId,
        SigningKey,
        PushSecret,
        ImageSharingKey,
        AnalyticsTrackingId,
    };

    // Holds the bundle's defaults until configure() or load() applies a file.
    static ServiceSettings &shared();
    // Loads the named file; without one the home root's "ServiceSettings.json" when present.
    // Answers false with *error when the named file is missing or load() fails; the settings
    // are then left as they were.
    static bool configure(const QString &file, QString *error = nullptr);
    // The file configure() uses without "--settings": "ServiceSettings.json" in the home
    // root, or in the preferences folder when there is no root.
    static QString userFilePath();

    // Loads the defaults and then the file (which may be missing); answers false with
    // *error, keeping the earlier settings, for a path that is there but is no regular file
    // (a folder, a FIFO, a device: never opened), a file that is not a JSON object
    // or holds a base address that is not an http(s) URL or a secret that is not text.
    bool load(const QString &userFile, QString *error = nullptr);

    QUrl baseUrl(Service service) const;
    QString secret(Secret secret) const;
    // Any other setting (numbers such as time-outs), invalid when unset.
    QVariant value(const QString &key) const;

    static QString keyFor(Service service);
    static QString keyFor(Secret secret);

private:
    mutable QMutex m_mutex;
    QVariantMap m_values;
};

} // namespace platform
