#pragma once

#include "Platform/Core/Codable.h"
#include "RemoteBanner.h"

#include <QByteArray>
#include <QDateTime>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <array>
#include <functional>
#include <memory>
#include <optional>

// The remote configuration: promotion banner settings, the logo requirement, the premium
// group's description, the sharing hashtags and the reminder list the push service
// delivers. One shared object, loaded at start-up from the cached archive
// "remote_settings" or else the bundle's "defaultSettings", and refreshed from the
// configuration service's file when the application becomes active. Fetched values live
// in memory only. Readers are safe on any thread; fetching runs on the main thread.
class RemoteSettings : public QObject, public platform::Codable {
    Q_OBJECT

public:
    using Clock = std::function<QDateTime()>;
    // Told, on the caller's thread, that a new reminder list has been stored.
    using LocalNotificationsObserver = std::function<void()>;

    static const QString archiveKey;
    static const QString defaultSettingsResource;
    static const QString configurationPath;
    static const QString configurationEvent;
    // A fetch is not repeated within this many seconds, unless the network was lost.
    static constexpr qint64 fetchIntervalSeconds = 21600;
    static constexpr double fetchTimeoutSeconds = 20.0;
    // A reminder list keeps at most this many entries: as many reminders as a phone keeps
    // scheduled for one application; a pushed or stored list beyond it is cut, with a warning.
    static constexpr qsizetype maxLocalNotifications = 64;

    // The default banners; no hashtags.
    RemoteSettings();
    ~RemoteSettings() override;

    // The shared object, loaded once.
    static std::shared_ptr<RemoteSettings> remoteSetting();
    // Makes the shared object and lets it check its file at every activation, for the rest
    // of the process. Later calls do nothing.
    static void startMonitoring();
    // Loads an object as remoteSetting() does the first time: the cached archive, else the
    // bundle's default settings, else (neither readable) the defaults.
    static std::shared_ptr<RemoteSettings> loadSettings();
    // Lets archives make "RemoteSettings" objects; safe to call again.
    static void registerArchiveClass();
    // The observer of new reminder lists (the local reminders); empty removes it.
    static void setLocalNotificationsObserver(LocalNotificationsObserver observer);

    QString mirellePostDownloadStrategy() const;
    qint64 mirellePostDownloadStartTime() const;
    qint64 mirellePostDownloadSeqTime() const;
    QString mirelleProcessingStrategy() const;
    qint64 mirelleProcessingStartTime() const;
    qint64 mirelleProcessingSeqTime() const;
    QString premiumProcessingStrategy() const;
    qint64 premiumProcessingStartTime() const;
    qint64 premiumProcessingSeqTime() const;
    QString teaserProcessingStrategy() const;
    qint64 teaserProcessingStartTime() const;
    qint64 teaserProcessingSeqTime() const;
    bool logoRequired() const;
    // Language code to text.
    QVariantMap deluxeDescription() const;
    // Template key (title lower-cased, spaces as "_") to hashtag text.
    QVariantMap hashTags() const;
    bool localNotificationLoaded() const;
    QVariantList localNotifications() const;
    QString updateTime() const;
    // When the file was last fetched in this process; invalid before.
    QDateTime lastLoadingDate() const;
    // The HTTP status of the last fetch, 0 without an answer.
    qint64 requestConfigCode() const;

    // From any thread: stores the list as a whole (its first maxLocalNotifications entries),
    // marks the list as delivered and tells the observer. An invalid QVariant, or anything but
    // a list, changes nothing.
    void setLocalNotifications(const QVariant &list);

    // Activation: fetches unless a fetch started less than six hours ago. Without network
    // the time is forgotten and the fetch still tried, so the next activation with network
    // fetches again.
    void checkSettings();
    // Main thread: fetches the file; its answer is read on the main thread.
    void startLoadSettings();
    // What a configuration file sets: its banners (post-download, processing, premium and
    // teaser), the logo requirement, the premium description when it holds one, and its id.
    struct Configuration {
        std::array<RemoteBanner, 4> banners;
        bool logoRequired = false;
        std::optional<QVariantMap> deluxeDescription;
        qint64 configId = 0;
    };
    // Reads a configuration file; nothing for a body that is not a JSON object.
    static std::optional<Configuration> configurationFromData(const QByteArray &data);
    // Applies a configuration file and logs "props_config_requested"; a body that is not a
    // JSON object changes nothing and logs nothing.
    void checkMirelleSettingsFromData(const QByteArray &data);
    void resetMirelleSettings();
    // Takes the hashtags from the bundle's "hashtags.json"; none when it cannot be read.
    void resetHashTags();

    // The time the fetch rule reads; the system clock unless set (an empty function puts it
    // back).
    void setClock(Clock clock);

    QString archiveClassName() const override { return QStringLiteral("RemoteSettings"); }
    void encodeWithCoder(platform::KeyedArchiver &coder) const override;
    void initWithCoder(platform::KeyedUnarchiver &coder) override;

signals:
    // A fetch has been answered (or has failed) and its answer applied.
    void settingsLoaded();

private:
    enum BannerIndex { PostDownload, Processing, Premium, Teaser, BannerCount };

    RemoteBanner banner(BannerIndex index) const;
    QDateTime now() const;
    void finishLoading(int statusCode, bool transportError, const QByteArray &body);

    mutable QMutex m_mutex;
    RemoteBanner m_banners[BannerCount];
    bool m_logoRequired = false;
    QVariantMap m_deluxeDescription;
    QVariantMap m_hashTags;
    bool m_localNotificationLoaded = false;
    QVariantList m_localNotifications;
    QString m_updateTime;
    QDateTime m_lastLoadingDate;
    qint64 m_requestConfigCode = 0;
    Clock m_clock;
};
