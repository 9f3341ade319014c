/*
 * Tests the remote settings object. It covers loading from a cached archive or from the bundle,
 * decoding of archived fields, when and how the object fetches its configuration from the service,
 * how each kind of answer changes what readers see, and its reminder list. Each test gets a fresh
 * event log fixture, a delegate with WiFi simulated at status 2, and a settings object whose clock
 * reads m_now, so activate moves time by setting m_now before checkSettings. Results go through
 * snapshot into one map and are compared with maps built from the default, primed or all-off
 * banner states.
 */
#include "ArchiveRecord.h"
#include "EventLogFixture.h"

#include "Catalogue/CacheManager.h"
#include "Platform/Core/AtomicFileWriter.h"
#include "Platform/Core/Bundle.h"
#include "Platform/Core/KeyedArchiver.h"
#include "Platform/Core/KeyedUnarchiver.h"
#include "Platform/Core/NotificationCenter.h"
#include "Platform/Services/Reachability.h"
#include "Platform/UI/Application.h"
#include "Services/RemoteSettings.h"
#include "Services/TWAnalitic.h"
#include "Shell/kelvoAppDelegate.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtConcurrent>
#include <QtTest>

#include <memory>

using Kind = ArchiveRecord::Kind;

namespace {

using Steps = QList<QPair<int, int>>;

// The path the scripted service answers and counts requests at.
const QString kConfigPath = QStringLiteral("/ioslumatic/pro_conf.json");
// The e_action of the event logged for each configuration answer that is applied.
const QString kEvent = QStringLiteral("props_config_requested");

// Every value a reader can see, in one map that tests compare whole.
QVariantMap snapshot(const RemoteSettings &settings) {
    // Each banner becomes a list of strategy, start and repeat, so a single QCOMPARE of two maps
    // shows every field that differs.
    return {
        {"postDownload", QVariantList{settings.mirellePostDownloadStrategy(),
                                      settings.mirellePostDownloadStartTime(),
                                      settings.mirellePostDownloadSeqTime()}},
        {"processing",
         QVariantList{settings.mirelleProcessingStrategy(), settings.mirelleProcessingStartTime(),
                      settings.mirelleProcessingSeqTime()}},
        {"premium",
         QVariantList{settings.premiumProcessingStrategy(), settings.premiumProcessingStartTime(),
                      settings.premiumProcessingSeqTime()}},
        {"teaser",
         QVariantList{settings.teaserProcessingStrategy(), settings.teaserProcessingStartTime(),
                      settings.teaserProcessingSeqTime()}},
        {"logoRequired", settings.logoRequired()},
        {"deluxeDescription", settings.deluxeDescription()},
        {"hashTags", settings.hashTags()},
        {"localNotificationLoaded", settings.localNotificationLoaded()},
        {"localNotifications", settings.localNotifications()},
        {"updateTime", settings.updateTime()},
    };
}

// Same order as the lists in snapshot: strategy, start, repeat.
QVariantList banner(const QString &strategy, qint64 start, qint64 seq) {
    return {strategy, start, seq};
}

// A banner that is off: a null strategy and -1 for both numbers, which is what an applied answer
// leaves for a banner it lacks.
const QVariantList kOff = banner(QString(), -1, -1);

// The banners applied when no fetch has answered.
QVariantMap withDefaultBanners(QVariantMap state) {
    // Only the four banners are replaced; every other field keeps the value from the given state.
    state["postDownload"] = banner("seq", 1, 3);
    state["processing"] = banner("seq", 2, 2);
    state["premium"] = banner("seq", -1, -1);
    state["teaser"] = banner("seq", -1, -1);
    return state;
}

// The member names a configuration answer uses for a single banner.
QJsonObject bannerJson(const QString &strategy, int start, int seq) {
    return {{"strategy", strategy}, {"1st_time_on", start}, {"seq_rate", seq}};
}

// The configuration every answer test starts from: no value equals a default.
const QJsonObject kPrimed{
    {"mirelle_banner_postdownload", bannerJson("primed", 4, 5)},
    {"mirelle_banner_processing", bannerJson("primed", 6, 7)},
    {"platinum_banner_processing", bannerJson("primed", 8, 9)},
    {"teaser_processing", bannerJson("primed", 10, 11)},
    {"branding", QJsonObject{{"by_default", true}}},
    {"premium_promo_text", QJsonObject{{"en", "Primed"}}},
    {"config_id", 3},
};

// What snapshot reads once kPrimed has been applied. Banners, logo and description come from
// kPrimed. Hashtags, reminders and update time come from initial, because kPrimed carries none of
// them.
QVariantMap primedState(const QVariantMap &initial) {
    QVariantMap state = initial;
    state["postDownload"] = banner("primed", 4, 5);
    state["processing"] = banner("primed", 6, 7);
    state["premium"] = banner("primed", 8, 9);
    state["teaser"] = banner("primed", 10, 11);
    state["logoRequired"] = true;
    state["deluxeDescription"] = QVariantMap{{"en", "Primed"}};
    return state;
}

// The expected hashtags are read straight from the bundle resource; an unreadable file gives an
// empty map.
QVariantMap bundleHashTags() {
    QFile file(platform::Bundle::main().pathForResource("hashtags", "json"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object().toVariantMap();
}

// Encodes an object the way the cache stores it, as a binary property list under archiveKey. A
// failed archive gives empty bytes, which unusableCacheFallsBackToTheBundle rejects with its
// non-empty check.
QByteArray archived(const std::shared_ptr<platform::Codable> &object) {
    return platform::KeyedArchiver::archivedData(QVariant::fromValue(object),
                                                 RemoteSettings::archiveKey,
                                                 platform::PropertyList::Format::Binary)
        .value_or(QByteArray());
}

// An archive with every count; the logo key only when asked for.
std::shared_ptr<ArchiveRecord> archiveWithCounts(const QString &postDownloadStrategy,
                                                 bool withLogoKey = true) {
    // The record's class name makes the unarchiver build a RemoteSettings, which initTestCase
    // registers.
    auto record = std::make_shared<ArchiveRecord>("RemoteSettings");
    if (withLogoKey)
        record->set("kLogoRequired", Kind::Bool, true);
    // The counts 21 to 28 are all distinct, so a field read from the wrong key shows up in the
    // comparison.
    record->set("kUpdateTimeKey", Kind::Object, "2030-01-02 03:04:05")
        .set("kMirelleProcessingStrategy", Kind::Object, "custom")
        .set("kMirellePostDownloadStartTime", Kind::Int64, 21)
        .set("kMirellePostDownloadSeqTime", Kind::Int64, 22)
        .set("kMirelleProcessingStartTime", Kind::Int64, 23)
        .set("kMirelleProcessingSeqTime", Kind::Int64, 24)
        .set("kPremiumProcessingStartTime", Kind::Int64, 25)
        .set("kPremiumProcessingSeqTime", Kind::Int64, 26)
        .set("kTeaserProcessingStartTime", Kind::Int64, 27)
        .set("kTeaserProcessingSeqTime", Kind::Int64, 28);
    // A null strategy leaves the key out entirely, which archiveDecoding expects to bring back the
    // default banners.
    if (!postDownloadStrategy.isNull())
        record->set("kMirellePostDownloadStrategy", Kind::Object, postDownloadStrategy);
    return record;
}

// Adds or replaces one key and returns the same record, so calls can nest.
std::shared_ptr<ArchiveRecord> with(std::shared_ptr<ArchiveRecord> record, const QString &key,
                                    Kind kind, const QVariant &value) {
    record->set(key, kind, value);
    return record;
}

// Writes raw bytes where loadSettings looks for its cache, so tests can plant data that saveObject
// would never write.
bool writeCache(const QByteArray &data) {
    return platform::AtomicFileWriter::writeFile(
        CacheManager::mutableDataCacheFilePathForKey(RemoteSettings::archiveKey), data);
}

} // namespace

class TestRemoteSettings : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void bundleDefaultsWithoutCache();
    void cachedArchiveComesFirst();
    void unusableCacheFallsBackToTheBundle_data();
    void unusableCacheFallsBackToTheBundle();
    void archiveDecoding_data();
    void archiveDecoding();

    void fetchRule_data();
    void fetchRule();
    void fetchRequest();
    void answers_data();
    void answers();
    void transportErrorRestoresBannerDefaults_data();
    void transportErrorRestoresBannerDefaults();

    void reminderList();
    void reminderListFromAnotherThread();
    void activationsAreObservedOnce();

private:
    // Fetches now and waits until the answer has been applied.
    bool fetch(RemoteSettings &settings);
    // Activates at the given offset from the test's start with that network status.
    void activate(RemoteSettings &settings, qint64 seconds, int network);
    // Events whose action is kEvent, in the order the log holds them.
    QList<ServiceRequest> configEvents() const;
    QStringList configEventIds() const;
    // Events that arrived besides the known ones (events may arrive in any order).
    QList<ServiceRequest> newConfigEvents(const QStringList &known) const;
    // Waits until every event logged so far has reached the service.
    void settleEvents();

    // Owns the scripted service; cleanup resets it last, after the settings and delegate are gone.
    std::unique_ptr<EventLogFixture> m_log;
    std::unique_ptr<kelvoAppDelegate> m_delegate;
    // A private instance, separate from the shared one that activationsAreObservedOnce uses.
    std::shared_ptr<RemoteSettings> m_settings;
    QDateTime m_start;
    // The value the settings' clock returns; activate moves it relative to m_start.
    QDateTime m_now;
};

void TestRemoteSettings::initTestCase() {
    // With backends off, only simulated statuses decide what the delegate's monitors report.
    platform::Reachability::setRealBackendsEnabled(false);
    // Registered once, so both loadSettings and the unarchiver can rebuild RemoteSettings from an
    // archive.
    RemoteSettings::registerArchiveClass();
}

void TestRemoteSettings::init() {
    m_log = std::make_unique<EventLogFixture>();
    QVERIFY2(m_log->isReady(), qPrintable(m_log->errorString()));
    m_delegate = std::make_unique<kelvoAppDelegate>(platform::Bundle::main());
    platform::Application::shared().setDelegate(m_delegate.get());
    m_delegate->startReachability();
    // Status 2 makes every fetch count as over WiFi, which fetchRequest checks in the request's
    // network item.
    m_delegate->wifiReach()->setSimulatedStatus(2);
    m_start = QDateTime(QDate(2026, 3, 10), QTime(9, 0), Qt::UTC);
    m_now = m_start;
    m_settings = std::make_shared<RemoteSettings>();
    // The lambda reads m_now each time it is called, so later changes to m_now are seen.
    m_settings->setClock([this] { return m_now; });
}

void TestRemoteSettings::cleanup() {
    m_settings.reset();
    platform::Application::shared().setDelegate(nullptr);
    m_delegate.reset();
    // Cleared because reminderList installs an observer that captures a local variable.
    RemoteSettings::setLocalNotificationsObserver({});
    m_log.reset();
}

bool TestRemoteSettings::fetch(RemoteSettings &settings) {
    // The spy exists before the load starts, so an early settingsLoaded is not missed. wait
    // returns false after 10 seconds without the signal.
    QSignalSpy loaded(&settings, &RemoteSettings::settingsLoaded);
    settings.startLoadSettings();
    return loaded.wait(10000);
}

void TestRemoteSettings::activate(RemoteSettings &settings, qint64 seconds, int network) {
    m_now = m_start.addSecs(seconds);
    m_delegate->wifiReach()->setSimulatedStatus(network);
    QSignalSpy loaded(&settings, &RemoteSettings::settingsLoaded);
    settings.checkSettings();
    // A fetch that started is waited for, so the next step begins with nothing in flight.
    if (settings.lastLoadingDate() == m_now || network == 0)
        QVERIFY(loaded.wait(10000));
}

QList<ServiceRequest> TestRemoteSettings::newConfigEvents(const QStringList &known) const {
    QList<ServiceRequest> found;
    for (const ServiceRequest &request : configEvents()) {
        // Matched by event id rather than by position, because events may arrive in any order.
        if (!known.contains(EventLogFixture::item(request, "event_id")))
            found.append(request);
    }
    return found;
}

QStringList TestRemoteSettings::configEventIds() const {
    QStringList ids;
    for (const ServiceRequest &request : configEvents())
        ids.append(EventLogFixture::item(request, "event_id"));
    return ids;
}

QList<ServiceRequest> TestRemoteSettings::configEvents() const {
    QList<ServiceRequest> found;
    for (const ServiceRequest &request : m_log->events()) {
        if (EventLogFixture::item(request, "e_action") == kEvent)
            found.append(request);
    }
    return found;
}

void TestRemoteSettings::settleEvents() {
    const quint32 marker = TWAnalitic::sendAction(QStringLiteral("marker"));
    TWAnalitic::waitForPendingEvents();
    // Checking for the marker makes the test fail here, instead of reading a log that is still
    // filling.
    QVERIFY(m_log->event(marker));
}

// With no cache and no fetch, every value comes from the bundle. Nothing has been loaded, so
// lastLoadingDate is invalid and the request code is 0.
void TestRemoteSettings::bundleDefaultsWithoutCache() {
    const std::shared_ptr<RemoteSettings> settings = RemoteSettings::loadSettings();
    QVERIFY(settings);
    const QVariantMap expected = withDefaultBanners({
        {"logoRequired", true},
        {"deluxeDescription", QVariantMap()},
        {"hashTags", bundleHashTags()},
        {"localNotificationLoaded", false},
        {"localNotifications", QVariantList()},
        {"updateTime", "2024-05-01 00:00:00"},
    });
    QCOMPARE(snapshot(*settings), expected);
    QVERIFY(settings->hashTags().contains("pencil_sketch"));
    QVERIFY(!settings->lastLoadingDate().isValid());
    QCOMPARE(settings->requestConfigCode(), 0);
}

// Round trip: a fetched object carrying reminders is saved through CacheManager, and a later
// loadSettings returns it instead of the bundle defaults.
void TestRemoteSettings::cachedArchiveComesFirst() {
    const std::shared_ptr<RemoteSettings> fetched = RemoteSettings::loadSettings();
    m_log->service().script(kConfigPath,
                            ScriptedResponse::answer(200, QJsonDocument(kPrimed).toJson()));
    QVERIFY(fetch(*fetched));
    fetched->setLocalNotifications(QVariantList{QVariantMap{{"id", "r1"}, {"hours", 1.5}}});
    QVERIFY(CacheManager::saveObject(QVariant::fromValue<platform::CodablePtr>(fetched),
                                     RemoteSettings::archiveKey, true));

    const std::shared_ptr<RemoteSettings> loaded = RemoteSettings::loadSettings();
    QVariantMap expected = primedState({
        {"hashTags", bundleHashTags()},
        {"localNotificationLoaded", true},
        {"localNotifications", QVariantList{QVariantMap{{"id", "r1"}, {"hours", 1.5}}}},
        {"updateTime", "2024-05-01 00:00:00"},
    });
    // The description is not part of the archive.
    expected["deluxeDescription"] = QVariantMap();
    QCOMPARE(snapshot(*loaded), expected);
}

// Each row is cache data that loadSettings cannot use. The check expects the bundle's update time
// and the default post-download start of 1.
void TestRemoteSettings::unusableCacheFallsBackToTheBundle_data() {
    QTest::addColumn<QByteArray>("cache");
    QTest::newRow("not an archive") << QByteArray("remote settings, but not archived");
    QTest::newRow("another object")
        << platform::KeyedArchiver::archivedData(QStringLiteral("text"), RemoteSettings::archiveKey,
                                                 platform::PropertyList::Format::Binary)
               .value_or(QByteArray());
    // The logo key is left out of the base record, so the only logo entry is the text one.
    QTest::newRow("logo requirement as text")
        << archived(with(archiveWithCounts("seq", false), "kLogoRequired", Kind::Object, "yes"));
    QTest::newRow("hashtags as a list")
        << archived(with(archiveWithCounts("seq"), "kHashTags", Kind::Object, QVariantList{1}));
    QTest::newRow("count as text")
        << archived(with(archiveWithCounts("seq"), "kTeaserProcessingSeqTime", Kind::Object, "3"));
}

void TestRemoteSettings::unusableCacheFallsBackToTheBundle() {
    QFETCH(QByteArray, cache);
    QVERIFY(!cache.isEmpty());
    QVERIFY(writeCache(cache));
    const std::shared_ptr<RemoteSettings> settings = RemoteSettings::loadSettings();
    // Both values come from the bundle defaults; withDefaultBanners shows that the post-download
    // start is 1.
    QCOMPARE(settings->updateTime(), QStringLiteral("2024-05-01 00:00:00"));
    QCOMPARE(settings->mirellePostDownloadStartTime(), 1);
}

// Each row gives an archive, the snapshot expected from it, and a warning that must appear, or an
// empty string for none. Fields that the archives do not set come from the bundle; the update time
// comes from the archive.
void TestRemoteSettings::archiveDecoding_data() {
    QTest::addColumn<QByteArray>("archive");
    QTest::addColumn<QVariantMap>("expected");
    QTest::addColumn<QString>("warning");

    const QVariantMap base{
        {"logoRequired", true},
        {"deluxeDescription", QVariantMap()},
        {"hashTags", bundleHashTags()},
        {"localNotificationLoaded", false},
        {"localNotifications", QVariantList()},
        {"updateTime", "2030-01-02 03:04:05"},
    };

    QVariantMap counted = base;
    counted["postDownload"] = banner("later", 21, 22);
    counted["processing"] = banner("custom", 23, 24);
    // The record has no strategy keys for premium or teaser, so those decode as null while their
    // counts come through.
    counted["premium"] = banner(QString(), 25, 26);
    counted["teaser"] = banner(QString(), 27, 28);
    QTest::newRow("counts with a post-download strategy")
        << archived(archiveWithCounts("later")) << counted << QString();

    // Without a post-download strategy, all four banners fall back to the defaults and the
    // archived counts are dropped.
    QTest::newRow("no post-download strategy: default banners")
        << archived(archiveWithCounts(QString())) << withDefaultBanners(base) << QString();

    QVariantMap emptyTags = counted;
    emptyTags["hashTags"] = QVariantMap();
    QTest::newRow("empty hashtags are kept")
        << archived(with(archiveWithCounts("later"), "kHashTags", Kind::Object, QVariantMap()))
        << emptyTags << QString();

    QVariantMap reminders = counted;
    reminders["localNotificationLoaded"] = true;
    reminders["localNotifications"] = QVariantList{QVariantMap{{"id", "a"}}};
    // Without the logo key the requirement reads false, unlike the bundle's true.
    reminders["logoRequired"] = false;
    QTest::newRow("reminders and no logo key")
        << archived(with(with(archiveWithCounts("later", false), "kLocalNotificationsLoaded",
                              Kind::Bool, true),
                         "kLocalNotifications", Kind::Object,
                         QVariantList{QVariantMap{{"id", "a"}}}))
        << reminders << QString();

    // A list kept from an earlier run is held to the same limit as a pulled one.
    QVariantList stored;
    for (int index = 0; index < 100; ++index)
        stored.append(QVariantMap{{"id", QString::number(index)}, {"hours", 1}});
    QVariantMap cut = reminders;
    // 100 stored entries are cut to the first maxLocalNotifications, and the expected warning
    // names both counts.
    cut["localNotifications"] = stored.mid(0, RemoteSettings::maxLocalNotifications);
    QTest::newRow("a stored list beyond the limit is cut")
        << archived(with(with(archiveWithCounts("later", false), "kLocalNotificationsLoaded",
                              Kind::Bool, true),
                         "kLocalNotifications", Kind::Object, stored))
        << cut
        << QStringLiteral("RemoteSettings: a reminder list of 100 entries is cut to its "
                          "first 64");
}

void TestRemoteSettings::archiveDecoding() {
    QFETCH(QByteArray, archive);
    QFETCH(QVariantMap, expected);
    QFETCH(QString, warning);
    if (!warning.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, qPrintable(warning));
    QString error;
    const std::optional<QVariant> object =
        platform::KeyedUnarchiver::unarchivedObject(archive, RemoteSettings::archiveKey, &error);
    QVERIFY2(object, qPrintable(error));
    const auto settings =
        std::dynamic_pointer_cast<RemoteSettings>(object->value<platform::CodablePtr>());
    QVERIFY(settings);
    QCOMPARE(snapshot(*settings), expected);
}

// Each row gives the network status at each step and the total requests after that step. Traces:
// 600 seconds later is within six hours, so the total stays 1; 21601 exceeds 21600, so it rises to
// 2. An offline step makes an attempt that counts as a request, and the next online step fetches
// again even within six hours.
void TestRemoteSettings::fetchRule_data() {
    // Each step: seconds from the first activation, and the network status then.
    QTest::addColumn<Steps>("steps");
    QTest::addColumn<QList<int>>("fetches");
    QTest::newRow("ten minutes apart fetch once") << Steps{{0, 2}, {600, 2}} << QList<int>{1, 1};
    QTest::newRow("six hours is still within") << Steps{{0, 1}, {21600, 1}} << QList<int>{1, 1};
    QTest::newRow("six hours and a second fetches again")
        << Steps{{0, 2}, {21601, 2}, {21700, 2}} << QList<int>{1, 2, 2};
    QTest::newRow("offline attempts, and the next online activation fetches")
        << Steps{{0, 2}, {600, 0}, {1200, 2}, {1800, 2}} << QList<int>{1, 2, 3, 3};
    QTest::newRow("every offline activation attempts")
        << Steps{{0, 0}, {60, 0}} << QList<int>{1, 2};
    // The distance is taken without sign: -600 is 600 seconds from the load at 0, while -21601 is
    // more than six hours away and fetches.
    QTest::newRow("a clock set back counts the distance")
        << Steps{{0, 2}, {-600, 2}, {-21601, 2}} << QList<int>{1, 1, 2};
}

void TestRemoteSettings::fetchRule() {
    QFETCH(Steps, steps);
    QFETCH(QList<int>, fetches);
    for (qsizetype i = 0; i < steps.size(); ++i) {
        activate(*m_settings, steps[i].first, steps[i].second);
        // Stops at the first failed step so that later steps do not add misleading failures.
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(m_log->service().requests(kConfigPath).size(), fetches[i]);
    }
    // One more fetch: any request started by the steps above has arrived before it.
    QVERIFY(fetch(*m_settings));
    QCOMPARE(m_log->service().requests(kConfigPath).size(), fetches.last() + 1);
}

void TestRemoteSettings::fetchRequest() {
    // The session finds its cloud identity in the background; the request carries it only
    // once it is known.
    TWAnalitic::createSession();
    // The request carries the identity only once it is known, so the test waits for it before
    // activating.
    QTRY_VERIFY(!TWAnalitic::shared()->cloudUnifiedId().isEmpty());
    activate(*m_settings, 0, 2);
    const QList<ServiceRequest> requests = m_log->service().requests(kConfigPath);
    QCOMPARE(requests.size(), 1);
    const ServiceRequest &request = requests.first();
    QCOMPARE(request.method, QByteArray("GET"));
    // The query must be exactly the fixture's request info.
    QCOMPARE(request.query, EventLogFixture::requestInfo());
    QCOMPARE(EventLogFixture::item(request, "network"), QStringLiteral("wifi"));
    QCOMPARE(request.header("Cache-Control"), QByteArray("no-cache"));
    // The last loading date records the activation time, and the code records the answer's status.
    QCOMPARE(m_settings->lastLoadingDate(), m_start);
    QCOMPARE(m_settings->requestConfigCode(), 200);
}

void TestRemoteSettings::answers_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    // Changes to the primed state; none with "unchanged".
    QTest::addColumn<QVariantMap>("changes");
    QTest::addColumn<bool>("unchanged");
    // The event's status and configuration number.
    QTest::addColumn<QStringList>("event");

    const auto json = [](const QJsonObject &object) { return QJsonDocument(object).toJson(); };
    // An applied answer turns off every banner it lacks and clears the logo requirement, but keeps
    // the description unless the answer gives a new one.
    const QVariantMap allOff{{"postDownload", kOff},
                             {"processing", kOff},
                             {"premium", kOff},
                             {"teaser", kOff},
                             {"logoRequired", false}};
    const auto off = [&allOff](const QVariantMap &changes) {
        QVariantMap merged = allOff;
        for (auto it = changes.cbegin(); it != changes.cend(); ++it)
            merged[it.key()] = it.value();
        return merged;
    };

    QTest::newRow("full file")
        << 200
        << json({{"mirelle_banner_postdownload", bannerJson("seq", 1, 2)},
                 {"mirelle_banner_processing", bannerJson("random", 3, 4)},
                 {"platinum_banner_processing", bannerJson("seq", 5, 6)},
                 {"teaser_processing", bannerJson("seq", 7, 8)},
                 {"branding", QJsonObject{{"by_default", true}}},
                 {"premium_promo_text", QJsonObject{{"en", "New"}, {"de", "Neu"}}},
                 {"config_id", 42}})
        << QVariantMap{{"postDownload", banner("seq", 1, 2)},
                       {"processing", banner("random", 3, 4)},
                       {"premium", banner("seq", 5, 6)},
                       {"teaser", banner("seq", 7, 8)},
                       {"logoRequired", true},
                       {"deluxeDescription", QVariantMap{{"en", "New"}, {"de", "Neu"}}}}
        << false << QStringList{"200", "42"};
    // The status does not decide whether the body is used: a JSON object body is applied even with
    // 500, and the status is still recorded.
    QTest::newRow("error status with a JSON body is applied")
        << 500 << json({{"mirelle_banner_processing", bannerJson("seq", 2, 2)}, {"config_id", 9}})
        << off({{"processing", banner("seq", 2, 2)}}) << false << QStringList{"500", "9"};
    // A missing seq_rate becomes -1, and the start is kept.
    QTest::newRow("start without repeat turns the banner off")
        << 200
        << json({{"mirelle_banner_processing",
                  QJsonObject{{"strategy", "seq"}, {"1st_time_on", 3}}}})
        << off({{"processing", banner("seq", 3, -1)}}) << false << QStringList{"200", "0"};
    // Trace: "5" gives 5, 2.9 gives 2, -2.9 gives -2, " 7 " gives 7 and "12" gives 12. A missing
    // strategy is null.
    QTest::newRow("numbers as text and fractions")
        << 200
        << json({{"mirelle_banner_postdownload",
                  QJsonObject{{"strategy", "x"}, {"1st_time_on", "5"}, {"seq_rate", 2.9}}},
                 {"platinum_banner_processing",
                  QJsonObject{{"1st_time_on", -2.9}, {"seq_rate", " 7 "}}},
                 {"config_id", "12"}})
        << off({{"postDownload", banner("x", 5, 2)}, {"premium", banner(QString(), -2, 7)}})
        << false << QStringList{"200", "12"};
    // Members of the wrong kind count as absent: every banner is off, the logo is off and the
    // configuration number is 0.
    QTest::newRow("members of the wrong kind are absent")
        << 200
        << json({{"mirelle_banner_postdownload", QJsonArray{1, 2}},
                 {"teaser_processing",
                  QJsonObject{{"strategy", 5}, {"1st_time_on", true}, {"seq_rate", "soon"}}},
                 {"branding", QJsonObject{{"by_default", "yes"}}},
                 {"premium_promo_text", "plain text"},
                 {"config_id", QJsonObject()}})
        << off({}) << false << QStringList{"200", "0"};
    QTest::newRow("empty object: banners and logo off, description kept")
        << 200 << QByteArray("{}") << off({}) << false << QStringList{"200", "0"};
    QTest::newRow("description entries that are not texts are dropped")
        << 200 << json({{"premium_promo_text", QJsonObject{{"en", "Only"}, {"fr", 5}}}})
        << off({{"deluxeDescription", QVariantMap{{"en", "Only"}}}}) << false
        << QStringList{"200", "0"};
    // In rows marked unchanged, the body is not a JSON object. The state stays whole and no event
    // is logged, yet the status is still recorded.
    QTest::newRow("page instead of JSON")
        << 200 << QByteArray("<html>busy</html>") << QVariantMap() << true << QStringList();
    QTest::newRow("not found with a text body")
        << 404 << QByteArray("No configuration file\n") << QVariantMap() << true << QStringList();
    QTest::newRow("array at the top")
        << 200 << QByteArray("[{\"config_id\": 1}]") << QVariantMap() << true << QStringList();
    QTest::newRow("bare value") << 200 << QByteArray("42") << QVariantMap() << true
                                << QStringList();
    QTest::newRow("empty body") << 204 << QByteArray() << QVariantMap() << true << QStringList();
}

void TestRemoteSettings::answers() {
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QVariantMap, changes);
    QFETCH(bool, unchanged);
    QFETCH(QStringList, event);

    // The primed answer comes first, so any change a later answer makes stands out from values
    // that differ from every default.
    m_log->service().script(kConfigPath,
                            ScriptedResponse::answer(200, QJsonDocument(kPrimed).toJson()));
    QVERIFY(fetch(*m_settings));
    // primedState over the current snapshot keeps the hashtags, reminders and update time that
    // kPrimed does not set.
    const QVariantMap primed = primedState(snapshot(*m_settings));
    QCOMPARE(snapshot(*m_settings), primed);
    settleEvents();
    // Ids taken now, so that only the event of the second fetch is counted below.
    const QStringList eventsBefore = configEventIds();

    // Cleared so that the second answer replaces the first instead of queuing behind it.
    m_log->service().clearScripts();
    m_log->service().script(kConfigPath, ScriptedResponse::answer(status, body));
    QVERIFY(fetch(*m_settings));

    QVariantMap expected = primed;
    for (auto it = changes.cbegin(); it != changes.cend(); ++it)
        expected[it.key()] = it.value();
    QCOMPARE(snapshot(*m_settings), expected);
    QCOMPARE(m_settings->requestConfigCode(), status);

    settleEvents();
    const QList<ServiceRequest> events = newConfigEvents(eventsBefore);
    if (unchanged) {
        QCOMPARE(events.size(), 0);
        return;
    }
    QCOMPARE(events.size(), 1);
    // e_value carries the answer's status and value1 the configuration number.
    QCOMPARE(EventLogFixture::item(events.first(), "e_value"), event[0]);
    QCOMPARE(EventLogFixture::item(events.first(), "value1"), event[1]);
}

// Two transport failures: no answer at all, recorded as status 0, and an answer cut short,
// recorded as 200. In the second, the body's configuration number 77 is never used, so value1 is
// 0.
void TestRemoteSettings::transportErrorRestoresBannerDefaults_data() {
    QTest::addColumn<bool>("cutShort");
    QTest::addColumn<int>("status");
    QTest::newRow("dropped connection") << false << 0;
    QTest::newRow("answer cut short") << true << 200;
}

void TestRemoteSettings::transportErrorRestoresBannerDefaults() {
    QFETCH(bool, cutShort);
    QFETCH(int, status);
    m_log->service().script(kConfigPath,
                            ScriptedResponse::answer(200, QJsonDocument(kPrimed).toJson()));
    QVERIFY(fetch(*m_settings));
    const QVariantMap primed = snapshot(*m_settings);
    QCOMPARE(primed, primedState(primed));
    settleEvents();
    const QStringList eventsBefore = configEventIds();

    m_log->service().clearScripts();
    m_log->service().script(
        kConfigPath, cutShort ? ScriptedResponse::cutShort(ServiceResponse::make(
                                    200, QJsonDocument(QJsonObject{{"config_id", 77}}).toJson(),
                                    "application/json"))
                              : ScriptedResponse::dropped());
    QVERIFY(fetch(*m_settings));

    // The logo requirement, description and hashtags stay as they were.
    QCOMPARE(snapshot(*m_settings), withDefaultBanners(primed));
    QCOMPARE(m_settings->requestConfigCode(), status);
    settleEvents();
    const QList<ServiceRequest> events = newConfigEvents(eventsBefore);
    QCOMPARE(events.size(), 1);
    QCOMPARE(EventLogFixture::item(events.first(), "e_value"), QString::number(status));
    QCOMPARE(EventLogFixture::item(events.first(), "value1"), QStringLiteral("0"));
}

void TestRemoteSettings::reminderList() {
    int told = 0;
    RemoteSettings::setLocalNotificationsObserver([&told] { ++told; });

    // Inputs that are not lists are ignored: the observer is not called and the list does not
    // count as loaded.
    m_settings->setLocalNotifications(QVariant());
    m_settings->setLocalNotifications(QVariantMap{{"id", "not a list"}});
    QCOMPARE(told, 0);
    QVERIFY(!m_settings->localNotificationLoaded());
    QCOMPARE(m_settings->localNotifications(), QVariantList());

    const QVariantList list{QVariantMap{{"id", "r1"}, {"hours", 0}, {"badge", 1}},
                            QVariantMap{{"id", "r2"}, {"text", "Come back"}}};
    m_settings->setLocalNotifications(list);
    QCOMPARE(told, 1);
    QVERIFY(m_settings->localNotificationLoaded());
    QCOMPARE(m_settings->localNotifications(), list);

    // An empty list is still a list: it marks the reminders loaded and notifies the observer.
    m_settings->setLocalNotifications(QVariantList());
    QCOMPARE(told, 2);
    QVERIFY(m_settings->localNotificationLoaded());
    QCOMPARE(m_settings->localNotifications(), QVariantList());

    // A list as long as a phone keeps is kept whole; a longer one is cut, with a warning.
    QVariantList pushed;
    for (int index = 0; index < 3000; ++index)
        pushed.append(QVariantMap{{"id", QString::number(index)}, {"hours", 1}});
    const QVariantList kept = pushed.mid(0, RemoteSettings::maxLocalNotifications);
    // A list exactly maxLocalNotifications long is kept whole.
    m_settings->setLocalNotifications(kept);
    QCOMPARE(m_settings->localNotifications(), kept);
    QTest::ignoreMessage(QtWarningMsg,
                         "RemoteSettings: a reminder list of 3000 entries is cut to its first 64");
    m_settings->setLocalNotifications(pushed);
    // Both of the last two calls notified, the cut one included, which brings the count from 2 to
    // 4.
    QCOMPARE(told, 4);
    QCOMPARE(m_settings->localNotifications(), kept);
}

void TestRemoteSettings::reminderListFromAnotherThread() {
    // Lists are replaced whole: a reader sees one list or another, never a mix.
    const QVariantList first{QVariantMap{{"id", "a"}}, QVariantMap{{"id", "a"}}};
    const QVariantList second{QVariantMap{{"id", "b"}}, QVariantMap{{"id", "b"}},
                              QVariantMap{{"id", "b"}}};
    // The writer alternates 2000 times; the last pass has i of 1999, which is odd, so the final
    // list is first.
    QFuture<void> writer = QtConcurrent::run([&] {
        for (int i = 0; i < 2000; ++i)
            m_settings->setLocalNotifications(i % 2 ? first : second);
    });
    while (!writer.isFinished()) {
        const QVariantList seen = m_settings->localNotifications();
        // The two lists have different lengths, so a mix of them would match neither.
        QVERIFY(seen.isEmpty() || seen == first || seen == second);
    }
    QVERIFY(m_settings->localNotificationLoaded());
    QCOMPARE(m_settings->localNotifications(), first);
}

void TestRemoteSettings::activationsAreObservedOnce() {
    // A second call must not add another observer: one activation below may cause only one load.
    RemoteSettings::startMonitoring();
    RemoteSettings::startMonitoring();
    const std::shared_ptr<RemoteSettings> shared = RemoteSettings::remoteSetting();
    QCOMPARE(RemoteSettings::remoteSetting(), shared);

    // Activations come from the application's own state changes, as the desktop drives them.
    platform::Application &application = platform::Application::shared();
    using State = platform::Application::State;
    // Entering Inactive first makes the next Active a change of state.
    application.enterState(State::Inactive);
    QSignalSpy loaded(shared.get(), &RemoteSettings::settingsLoaded);
    application.enterState(State::Active);
    // The first activation fetches for the shared instance.
    QVERIFY(loaded.wait(10000));
    // Observed once, and the second activation lies within six hours of the first.
    application.enterState(State::Background);
    application.enterState(State::Active);
    // Fetching through m_settings adds the second request and lets the event loop run, so a second
    // load of the shared instance would have shown by now.
    QVERIFY(fetch(*m_settings));
    QCOMPARE(loaded.size(), 1);
    QCOMPARE(m_log->service().requests(kConfigPath).size(), 2);
}

QTEST_MAIN(TestRemoteSettings)
#include "tst_remotesettings.moc"
