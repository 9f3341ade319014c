/*
 * Keeps the one shared remote configuration and keeps it current. loadSettings builds the object
 * from the cached archive, else the bundle's default archive, else the built-in defaults, and
 * startMonitoring runs checkSettings at each activation. checkSettings limits fetches by time and
 * network; startLoadSettings waits for the event log's request text before sending the GET;
 * finishLoading records the status and then either resets the banners or applies the parsed file,
 * and emits settingsLoaded. Every field is read and written under m_mutex, while the reminder
 * observer sits behind its own mutex so it can be called with no lock held.
 */
#include "RemoteSettings.h"

#include "Catalogue/CacheManager.h"
#include "Platform/Core/ArchiveClassRegistry.h"
#include "Platform/Core/AsyncHttpClient.h"
#include "Platform/Core/Bundle.h"
#include "Platform/Core/HttpRequest.h"
#include "Platform/Core/KeyedArchiver.h"
#include "Platform/Core/KeyedUnarchiver.h"
#include "Platform/Core/NotificationCenter.h"
#include "Platform/Core/ServiceSettings.h"
#include "Platform/UI/Application.h"
#include "ServiceContext.h"
#include "TWAnalitic.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

#include <cmath>
#include <mutex>
#include <optional>

namespace {

// Archive keys shared by encodeWithCoder and initWithCoder; if one changes, values stored under
// the old text are no longer found.
const QString kUpdateTimeKey = QStringLiteral("kUpdateTimeKey");
const QString kHashTagsKey = QStringLiteral("kHashTags");
const QString kLogoRequiredKey = QStringLiteral("kLogoRequired");
const QString kLocalNotificationsLoadedKey = QStringLiteral("kLocalNotificationsLoaded");
const QString kLocalNotificationsKey = QStringLiteral("kLocalNotifications");

// Each banner's three archive keys plus its member name in the configuration file.
struct BannerKeys {
    QString strategy;
    QString startTime;
    QString seqTime;
    // The banner's object in the configuration file.
    QString member;
};

// Indexed by BannerIndex in the encoder, the decoder and configurationFromData, so the rows must
// stay in the enum's order: post-download, processing, premium, teaser.
const BannerKeys kBannerKeys[] = {
    {QStringLiteral("kMirellePostDownloadStrategy"),
     QStringLiteral("kMirellePostDownloadStartTime"), QStringLiteral("kMirellePostDownloadSeqTime"),
     QStringLiteral("mirelle_banner_postdownload")},
    {QStringLiteral("kMirelleProcessingStrategy"), QStringLiteral("kMirelleProcessingStartTime"),
     QStringLiteral("kMirelleProcessingSeqTime"), QStringLiteral("mirelle_banner_processing")},
    {QStringLiteral("kPremiumProcessingStrategy"), QStringLiteral("kPremiumProcessingStartTime"),
     QStringLiteral("kPremiumProcessingSeqTime"), QStringLiteral("platinum_banner_processing")},
    {QStringLiteral("kTeaserProcessingStrategy"), QStringLiteral("kTeaserProcessingStartTime"),
     QStringLiteral("kTeaserProcessingSeqTime"), QStringLiteral("teaser_processing")},
};

// Guards only g_observer, so the observer can be swapped or copied without touching any settings
// object's m_mutex.
QMutex g_observerMutex;
RemoteSettings::LocalNotificationsObserver g_observer;

// A number, or a text that reads as one; fractions are cut toward zero. Anything else, and
// a number no 64-bit integer holds, is taken as absent.
std::optional<qint64> integerValue(const QJsonValue &value) {
    double number = 0;
    if (value.isDouble()) {
        number = value.toDouble();
    } else if (value.isString()) {
        const QString text = value.toString().trimmed();
        bool ok = false;
        if (const qint64 whole = text.toLongLong(&ok); ok)
            return whole;
        // E.g. "12.7" becomes 12 and "-3.9" becomes -3 after the cut toward zero; "abc" is absent.
        number = text.toDouble(&ok);
        if (!ok)
            return std::nullopt;
    } else {
        return std::nullopt;
    }
    // 2^63: the first double beyond qint64.
    constexpr double limit = 9223372036854775808.0;
    // Rejects NaN, infinities and anything outside [-2^63, 2^63), because converting those to
    // qint64 is undefined; -2^63 itself fits and passes.
    if (!std::isfinite(number) || number >= limit || number < -limit)
        return std::nullopt;
    // An integer too large for a double stays exact.
    return value.isDouble() ? value.toInteger(qint64(std::trunc(number)))
                            : qint64(std::trunc(number));
}

// A missing or non-object member gives an empty RemoteBanner; inside an object each unreadable
// count is -1, e.g. {"strategy":"seq","1st_time_on":"2"} gives seq, 2, -1.
RemoteBanner bannerFrom(const QJsonValue &value) {
    if (!value.isObject())
        return {};
    const QJsonObject object = value.toObject();
    RemoteBanner banner;
    const QJsonValue strategy = object.value(QStringLiteral("strategy"));
    // A non-text strategy stays null, and encodeWithCoder then leaves it out of the archive.
    if (strategy.isString())
        banner.strategy = strategy.toString();
    banner.startTime = integerValue(object.value(QStringLiteral("1st_time_on"))).value_or(-1);
    banner.seqTime = integerValue(object.value(QStringLiteral("seq_rate"))).value_or(-1);
    return banner;
}

// The archive's values are checked as strictly as the rest of the application's archives:
// a value of another kind refuses the archive, and the next location is tried.
QVariant decodeTyped(platform::KeyedUnarchiver &coder, const QString &key, QMetaType::Type type,
                     const char *kind) {
    const QVariant value = coder.decodeObject(key);
    // An absent key returns an invalid value without failing the coder, so callers treat invalid
    // as missing; after an earlier failure every value is invalid too.
    if (!value.isValid() || coder.hasFailed())
        return {};
    // The type must match exactly: e.g. a number stored under a text key fails the whole coder,
    // which initWithCoder sees through hasFailed.
    if (value.typeId() != type) {
        coder.failWithError(QStringLiteral("\"%1\" is not %2").arg(key, QLatin1String(kind)));
        return {};
    }
    return value;
}

// A list as long as a phone keeps scheduled for one application; the rest is dropped.
QVariantList cutReminderList(QVariantList reminders) {
    // E.g. 70 entries keep entries 0 to 63; a list of 64 or fewer comes back unchanged.
    if (reminders.size() > RemoteSettings::maxLocalNotifications) {
        qWarning("RemoteSettings: a reminder list of %lld entries is cut to its first %lld",
                 qlonglong(reminders.size()), qlonglong(RemoteSettings::maxLocalNotifications));
        reminders.resize(RemoteSettings::maxLocalNotifications);
    }
    return reminders;
}

int networkStatus() {
    const ServiceContext *context = ServiceContext::current();
    // Without a ServiceContext the status is 0 (no network), so checkSettings never remembers a
    // fetch time then.
    return context ? context->networkStatus() : 0;
}

QUrl configurationUrl(const QString &requestInfo) {
    QUrl url = platform::ServiceSettings::shared().baseUrl(
        platform::ServiceSettings::Service::Configuration);
    QString path = url.path();
    // Every trailing slash is dropped, so a base path "/api/" gives
    // "/api/ioslumatic/pro_conf.json" with no double slash.
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    url.setPath(path + RemoteSettings::configurationPath);
    // Replaces any query the base URL carried with the request text.
    url.setQuery(requestInfo);
    return url;
}

QString eventLabel(qint64 status, qint64 configId) {
    // E.g. status 200 and id 17 give "200&value1=17"; a transport failure logs the id as 0.
    return QStringLiteral("%1&value1=%2").arg(status).arg(configId);
}

} // namespace

const QString RemoteSettings::archiveKey = QStringLiteral("remote_settings");
const QString RemoteSettings::defaultSettingsResource = QStringLiteral("defaultSettings");
const QString RemoteSettings::configurationPath = QStringLiteral("/ioslumatic/pro_conf.json");
const QString RemoteSettings::configurationEvent = QStringLiteral("props_config_requested");

RemoteSettings::RemoteSettings() {
    // Fetch answers are delivered to this object, on the main thread, wherever it was made.
    if (QCoreApplication *app = QCoreApplication::instance(); app && thread() != app->thread())
        moveToThread(app->thread());
    // Every object starts with the default banners; an archive or a fetched file replaces them
    // later.
    resetMirelleSettings();
}

RemoteSettings::~RemoteSettings() = default;

std::shared_ptr<RemoteSettings> RemoteSettings::remoteSetting() {
    // A function-local static: loadSettings runs once, on first use, even with concurrent callers,
    // and every caller shares that object for the rest of the process.
    static const std::shared_ptr<RemoteSettings> shared = loadSettings();
    return shared;
}

void RemoteSettings::startMonitoring() {
    static std::once_flag once;
    std::call_once(once, [] {
        const std::shared_ptr<RemoteSettings> settings = remoteSetting();
        // The handler keeps only a raw pointer; the object stays alive because the static in
        // remoteSetting holds it.
        platform::NotificationCenter::defaultCenter().addObserver(
            settings.get(), platform::Application::didBecomeActiveNotification, nullptr,
            [target = settings.get()](const platform::Notification &) { target->checkSettings(); });
    });
}

std::shared_ptr<RemoteSettings> RemoteSettings::loadSettings() {
    // Registered first, so that both the cache and the bundle archive can make RemoteSettings
    // objects.
    registerArchiveClass();
    const QVariant cached = CacheManager::getObjectForKey(archiveKey, true);
    // Any other kind of object in the cache falls through to the bundle.
    if (auto settings =
            std::dynamic_pointer_cast<RemoteSettings>(cached.value<platform::CodablePtr>()))
        return settings;

    QString error;
    const QByteArray data =
        platform::Bundle::main().dataForResource(defaultSettingsResource, QString());
    const std::optional<QVariant> bundled =
        platform::KeyedUnarchiver::unarchivedObject(data, archiveKey, &error);
    if (bundled) {
        if (auto settings =
                std::dynamic_pointer_cast<RemoteSettings>(bundled->value<platform::CodablePtr>()))
            return settings;
        // Set only when the bundle archive decodes to something else; when decoding fails, error
        // keeps the unarchiver's own text.
        error = QStringLiteral("it holds another kind of object");
    }
    // Without any archive the application still runs on the defaults.
    qWarning("RemoteSettings: the bundle's default settings cannot be read (%s); using the "
             "defaults",
             qPrintable(error));
    auto settings = std::make_shared<RemoteSettings>();
    // Only this path loads hashtags explicitly; an archive without them gets them in
    // initWithCoder.
    settings->resetHashTags();
    return settings;
}

void RemoteSettings::registerArchiveClass() {
    static std::once_flag once;
    std::call_once(once, [] {
        platform::ArchiveClassRegistry::shared().registerClass<RemoteSettings>(
            QStringLiteral("RemoteSettings"));
    });
}

void RemoteSettings::setLocalNotificationsObserver(LocalNotificationsObserver observer) {
    QMutexLocker locker(&g_observerMutex);
    g_observer = std::move(observer);
}

RemoteBanner RemoteSettings::banner(BannerIndex index) const {
    // Copies one banner under the lock; reading its strategy and counts through separate getters
    // can mix two files if a fetch lands between the calls.
    QMutexLocker locker(&m_mutex);
    return m_banners[index];
}

QString RemoteSettings::mirellePostDownloadStrategy() const {
    return banner(PostDownload).strategy;
}
qint64 RemoteSettings::mirellePostDownloadStartTime() const {
    return banner(PostDownload).startTime;
}
qint64 RemoteSettings::mirellePostDownloadSeqTime() const {
    return banner(PostDownload).seqTime;
}
QString RemoteSettings::mirelleProcessingStrategy() const {
    return banner(Processing).strategy;
}
qint64 RemoteSettings::mirelleProcessingStartTime() const {
    return banner(Processing).startTime;
}
qint64 RemoteSettings::mirelleProcessingSeqTime() const {
    return banner(Processing).seqTime;
}
QString RemoteSettings::premiumProcessingStrategy() const {
    return banner(Premium).strategy;
}
qint64 RemoteSettings::premiumProcessingStartTime() const {
    return banner(Premium).startTime;
}
qint64 RemoteSettings::premiumProcessingSeqTime() const {
    return banner(Premium).seqTime;
}
QString RemoteSettings::teaserProcessingStrategy() const {
    return banner(Teaser).strategy;
}
qint64 RemoteSettings::teaserProcessingStartTime() const {
    return banner(Teaser).startTime;
}
qint64 RemoteSettings::teaserProcessingSeqTime() const {
    return banner(Teaser).seqTime;
}

bool RemoteSettings::logoRequired() const {
    QMutexLocker locker(&m_mutex);
    return m_logoRequired;
}

QVariantMap RemoteSettings::deluxeDescription() const {
    QMutexLocker locker(&m_mutex);
    return m_deluxeDescription;
}

QVariantMap RemoteSettings::hashTags() const {
    QMutexLocker locker(&m_mutex);
    return m_hashTags;
}

bool RemoteSettings::localNotificationLoaded() const {
    QMutexLocker locker(&m_mutex);
    return m_localNotificationLoaded;
}

QVariantList RemoteSettings::localNotifications() const {
    QMutexLocker locker(&m_mutex);
    return m_localNotifications;
}

QString RemoteSettings::updateTime() const {
    QMutexLocker locker(&m_mutex);
    return m_updateTime;
}

QDateTime RemoteSettings::lastLoadingDate() const {
    QMutexLocker locker(&m_mutex);
    return m_lastLoadingDate;
}

qint64 RemoteSettings::requestConfigCode() const {
    QMutexLocker locker(&m_mutex);
    return m_requestConfigCode;
}

void RemoteSettings::setLocalNotifications(const QVariant &list) {
    // Checked before any lock: a map or an invalid QVariant returns without touching the stored
    // list or the loaded flag.
    if (list.typeId() != QMetaType::QVariantList)
        return;
    const QVariantList reminders = cutReminderList(list.toList());
    {
        QMutexLocker locker(&m_mutex);
        m_localNotifications = reminders;
        m_localNotificationLoaded = true;
    }
    // Copied under g_observerMutex and called with no lock held, so the observer can call
    // localNotifications(), which takes m_mutex.
    LocalNotificationsObserver observer;
    {
        QMutexLocker locker(&g_observerMutex);
        observer = g_observer;
    }
    if (observer)
        observer();
}

void RemoteSettings::checkSettings() {
    // Read before taking the lock because now() takes m_mutex itself and QMutex is not recursive.
    const QDateTime current = now();
    const bool online = networkStatus() != 0;
    {
        QMutexLocker locker(&m_mutex);
        if (!online)
            m_lastLoadingDate = QDateTime();
        // E.g. a fetch at 09:00 blocks activations until 15:00 (21600 s); the absolute difference
        // also lets a clock set back by more than six hours fetch again.
        if (m_lastLoadingDate.isValid() &&
            std::abs(m_lastLoadingDate.secsTo(current)) <= fetchIntervalSeconds)
            return;
        // An attempt without network is not remembered: it fails, and the next activation
        // with network has to fetch.
        if (online)
            m_lastLoadingDate = current;
    }
    // Started outside the lock, because the answer ends in finishLoading, which takes m_mutex.
    startLoadSettings();
}

void RemoteSettings::startLoadSettings() {
    // The request carries the event log's shared identifier, which the keychain may still be
    // looking up: the request waits for it, the main thread does not.
    TWAnalitic::requestInfoString(this, [this](const QString &requestInfo) {
        // Built inside the callback because the URL's query is the request text, known only now.
        platform::HttpRequest request("GET", configurationUrl(requestInfo));
        request.ignoresLocalCache = true;
        request.timeoutSeconds = fetchTimeoutSeconds;
        platform::AsyncHttpClient::shared().send(
            request,
            [this](const platform::HttpResponse &response) {
                // finishLoading receives the status, whether the transport failed, and the body.
                finishLoading(response.statusCode, response.hasError(), response.body);
            },
            this);
    });
}

void RemoteSettings::finishLoading(int statusCode, bool transportError, const QByteArray &body) {
    {
        QMutexLocker locker(&m_mutex);
        // Stored first, so checkMirelleSettingsFromData logs this fetch's status together with the
        // file's id.
        m_requestConfigCode = statusCode;
    }
    // A transport failure puts only the banners back to their defaults; logo, description and
    // hashtags stay. An HTTP error with a body still goes to parsing, so e.g. a 404 page that is
    // not a JSON object changes nothing and logs nothing.
    if (transportError) {
        resetMirelleSettings();
        TWAnalitic::sendAction(configurationEvent, eventLabel(statusCode, 0));
    } else {
        checkMirelleSettingsFromData(body);
    }
    // Emitted on every path, including a body that could not be parsed.
    emit settingsLoaded();
}

std::optional<RemoteSettings::Configuration>
RemoteSettings::configurationFromData(const QByteArray &data) {
    const QJsonDocument document = QJsonDocument::fromJson(data);
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject root = document.object();

    Configuration configuration;
    for (int index = 0; index < BannerCount; ++index)
        configuration.banners[index] = bannerFrom(root.value(kBannerKeys[index].member));
    const QJsonValue logo =
        root.value(QStringLiteral("branding")).toObject().value(QStringLiteral("by_default"));
    // Only a JSON true counts; a missing "branding" object or the string "true" gives false.
    configuration.logoRequired = logo.isBool() && logo.toBool();
    if (const QJsonValue description = root.value(QStringLiteral("premium_promo_text"));
        description.isObject()) {
        QVariantMap texts;
        const QJsonObject object = description.toObject();
        for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
            if (it.value().isString())
                texts.insert(it.key(), it.value().toString());
        }
        configuration.deluxeDescription = texts;
    }
    // A missing or unreadable id is logged as 0.
    configuration.configId = integerValue(root.value(QStringLiteral("config_id"))).value_or(0);
    return configuration;
}

void RemoteSettings::checkMirelleSettingsFromData(const QByteArray &data) {
    const std::optional<Configuration> configuration = configurationFromData(data);
    if (!configuration)
        return;
    qint64 status = 0;
    {
        QMutexLocker locker(&m_mutex);
        // The whole file is applied in one locked step, so no reader sees some banners from one
        // file and some from another.
        for (int index = 0; index < BannerCount; ++index)
            m_banners[index] = configuration->banners[index];
        m_logoRequired = configuration->logoRequired;
        if (configuration->deluxeDescription)
            m_deluxeDescription = *configuration->deluxeDescription;
        // The status finishLoading stored for this answer, read under the lock.
        status = m_requestConfigCode;
    }
    TWAnalitic::sendAction(configurationEvent, eventLabel(status, configuration->configId));
}

void RemoteSettings::resetMirelleSettings() {
    const QString seq = QStringLiteral("seq");
    QMutexLocker locker(&m_mutex);
    // Post-download first at 1 and then every 3, processing first at 2 and then every 2; premium
    // and teaser get -1 counts and stay off.
    m_banners[PostDownload] = {seq, 1, 3};
    m_banners[Processing] = {seq, 2, 2};
    m_banners[Premium] = {seq, -1, -1};
    m_banners[Teaser] = {seq, -1, -1};
}

void RemoteSettings::resetHashTags() {
    // The file is read before the lock is taken; a missing or malformed file, or a top level that
    // is not an object, leaves an empty map, and non-text values are skipped.
    const QByteArray data = platform::Bundle::main().dataForResource(QStringLiteral("hashtags"),
                                                                     QStringLiteral("json"));
    const QJsonDocument document = QJsonDocument::fromJson(data);
    QVariantMap tags;
    if (document.isObject()) {
        const QJsonObject object = document.object();
        for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
            if (it.value().isString())
                tags.insert(it.key(), it.value().toString());
        }
    }
    QMutexLocker locker(&m_mutex);
    m_hashTags = tags;
}

void RemoteSettings::setClock(Clock clock) {
    QMutexLocker locker(&m_mutex);
    m_clock = std::move(clock);
}

QDateTime RemoteSettings::now() const {
    // Copied out so the clock runs without m_mutex held; a clock that read these settings would
    // otherwise deadlock.
    Clock clock;
    {
        QMutexLocker locker(&m_mutex);
        clock = m_clock;
    }
    return clock ? clock() : QDateTime::currentDateTimeUtc();
}

void RemoteSettings::encodeWithCoder(platform::KeyedArchiver &coder) const {
    QMutexLocker locker(&m_mutex);
    // A null text is left out instead of being stored as an empty one, so decoding gives an
    // invalid value and then a null text again.
    if (!m_updateTime.isNull())
        coder.encodeObject(m_updateTime, kUpdateTimeKey);
    coder.encodeObject(m_hashTags, kHashTagsKey);
    coder.encodeBool(m_logoRequired, kLogoRequiredKey);
    coder.encodeBool(m_localNotificationLoaded, kLocalNotificationsLoadedKey);
    coder.encodeObject(m_localNotifications, kLocalNotificationsKey);
    for (int index = 0; index < BannerCount; ++index) {
        const RemoteBanner &banner = m_banners[index];
        if (!banner.strategy.isNull())
            coder.encodeObject(banner.strategy, kBannerKeys[index].strategy);
        coder.encodeInt64(banner.startTime, kBannerKeys[index].startTime);
        coder.encodeInt64(banner.seqTime, kBannerKeys[index].seqTime);
    }
}

void RemoteSettings::initWithCoder(platform::KeyedUnarchiver &coder) {
    // Everything is decoded into locals and nothing is stored until hasFailed is checked, so a
    // rejected archive leaves the object as it was built.
    const QVariant updateTime = decodeTyped(coder, kUpdateTimeKey, QMetaType::QString, "a text");
    const QVariant hashTags =
        decodeTyped(coder, kHashTagsKey, QMetaType::QVariantMap, "a dictionary");
    const bool logoRequired = coder.decodeBool(kLogoRequiredKey);
    const bool loaded = coder.decodeBool(kLocalNotificationsLoadedKey);
    const QVariant notifications =
        decodeTyped(coder, kLocalNotificationsKey, QMetaType::QVariantList, "a list");
    QVariant strategies[BannerCount];
    for (int index = 0; index < BannerCount; ++index)
        strategies[index] =
            decodeTyped(coder, kBannerKeys[index].strategy, QMetaType::QString, "a text");
    // The post-download strategy alone decides whether banners were archived; when it is present,
    // all four banners come from the archive, null strategies included.
    const bool countsArchived = strategies[PostDownload].isValid();
    RemoteBanner banners[BannerCount];
    if (countsArchived) {
        for (int index = 0; index < BannerCount; ++index) {
            banners[index].strategy = strategies[index].toString();
            banners[index].startTime = coder.decodeInt64(kBannerKeys[index].startTime);
            banners[index].seqTime = coder.decodeInt64(kBannerKeys[index].seqTime);
        }
    }
    if (coder.hasFailed())
        return;

    // An archive without hashtags takes them from the bundle file, and one without a post-download
    // strategy takes the default banners.
    if (!hashTags.isValid())
        resetHashTags();
    if (!countsArchived)
        resetMirelleSettings();
    // Stored lists get the same 64-entry cut; an absent list becomes empty.
    const QVariantList reminders = cutReminderList(notifications.toList());
    QMutexLocker locker(&m_mutex);
    m_updateTime = updateTime.toString();
    if (hashTags.isValid())
        m_hashTags = hashTags.toMap();
    m_logoRequired = logoRequired;
    m_localNotificationLoaded = loaded;
    m_localNotifications = reminders;
    if (countsArchived) {
        for (int index = 0; index < BannerCount; ++index)
            m_banners[index] = banners[index];
    }
}
