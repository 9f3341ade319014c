#pragma once

#include <QMutex>
#include <QString>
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
    };
    enum class Secret {
        ApplicationId,
        SigningKey,
        PushSecret,
        ImageSharingKey,
        AnalyticsTrackingId,
    };

    static ServiceSettings &shared();
    // Reads "--settings FILE" from the arguments; without it the home root's
    // "ServiceSettings.json" is used when present.
    static void configure(const QStringList &arguments);

    // Loads the defaults and then the file (which may be missing); answers false with
    // *error for a file that exists but is not a JSON object.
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
