/*
 * Checks the analytics event log end to end: each test stores device, session, keychain and cloud
 * state, starts a session, logs actions and inspects the requests the fixture captured. A fresh
 * EventLogFixture is made for every test row and supplies a controllable clock, a keychain and the
 * captured requests, so rows share no state. Most tests first store a device identifier and
 * disable the cloud store, so the identifiers in a request are known in advance. Expected query
 * strings are built from device values independently of the code under test. Session numbering,
 * first-install dates, push tokens, shared identifiers and thread safety each have their own
 * data-driven test.
 */
#include "EventLogFixture.h"
#include "HeldKeychain.h"

#include "Platform/Core/Bundle.h"
#include "Platform/Core/Device.h"
#include "Platform/Core/HomeRoot.h"
#include "Platform/Core/NotificationCenter.h"
#include "Platform/Core/PropertyList.h"
#include "Platform/Core/UserDefaults.h"
#include "Platform/Services/CloudRecordStore.h"
#include "Platform/Services/Keychain.h"
#include "Platform/Services/Reachability.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/ApplicationDelegate.h"
#include "Services/TWAnalitic.h"
#include "Shell/kelvoAppDelegate.h"
#include "Utilities/KeychainWrapper.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTimer>
#include <QtConcurrent>
#include <QtTest>

#include <memory>
#include <numeric>

using platform::UserDefaults;

namespace {

// Device identifier most tests store before the session starts; both the uuid and the unified id
// of an event are compared with it when no other source supplies one.
const QString kDeviceId = QStringLiteral("3F2504E0-4F89-41D3-9A0C-0305E82C3301");
// Format of stored session times, with one-second precision; sessionRule's last row depends on
// that truncation.
const QString kTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// Every read and write goes to the shared standard store, so each test relies on the fixture
// starting it empty.
UserDefaults &defaults() {
    return UserDefaults::standard();
}

// An installation that has run before, so no first-visit event is logged at launch.
void storeDeviceId(const QString &id = kDeviceId) {
    // The default argument lets newUserPaths and premiumVariant store other identifiers under the
    // same key.
    defaults().setObject(id, QStringLiteral("tarnwell_photo_uuid"));
}

// Percent-encodes the value's UTF-8 bytes and leaves unreserved characters as they are; the result
// is plain ASCII, so Latin-1 decoding loses nothing.
QString encoded(const QString &value) {
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

// The request-info string as the logging service must receive it, built from the values the
// test knows independently of the event log.
QString expectedRequestInfo(const QString &deviceId, const QString &unifiedId,
                            const QString &network, const QString &firstInstallDate) {
    // The version is read from the bundle rather than hard-coded, so the expectation follows
    // whatever the build declares.
    const QString version = platform::Bundle::main()
                                .objectForInfoDictionaryKey("CFBundleShortVersionString")
                                .toString();
    // Parameter order matters because tests compare the whole string. Network and first-install
    // date are inserted unencoded, since both are known to hold only letters or digits.
    return QStringLiteral("country=%1&uuid=%2&lang=%3&app_id=3&app_version=%4&device=%5"
                          "&os_version=%6&network=%7&first_install_date=%8"
                          "&tarnwell_unified_id=%9")
        .arg(encoded(platform::Device::countryCode()), encoded(deviceId),
             encoded(platform::Device::preferredLanguage()), encoded(version),
             encoded(platform::Device::machineName()), encoded(platform::Device::systemVersion()),
             network, firstInstallDate, encoded(unifiedId));
}

// Gives the parameter names in order, so the trailing request-info part can be checked for exact
// keys without comparing device-dependent values.
QStringList keysOf(const QList<QPair<QString, QString>> &items) {
    QStringList keys;
    for (const auto &item : items)
        keys << item.first;
    return keys;
}

// Exact order of the request-info parameters after event_id; any extra or injected key in an event
// makes outsideValuesArriveIntact fail.
const QStringList kInfoKeys = {"country",
                               "uuid",
                               "lang",
                               "app_id",
                               "app_version",
                               "device",
                               "os_version",
                               "network",
                               "first_install_date",
                               "tarnwell_unified_id"};

// Logs "app_become_active" when the application becomes active, as the application's
// delegate does before the activation observers run.
class ActivationLogger : public platform::ApplicationDelegate {
public:
    // Event ids returned for each activation, in order; sessionRule expects one per activation and
    // reads the session of the first.
    QList<quint32> becameActive;

    void applicationDidBecomeActive() override {
        becameActive << TWAnalitic::sendAction(QStringLiteral("app_become_active"));
    }
};

} // namespace

// Each slot with a _data partner runs once per row, and init and cleanup wrap every row.
class TestEventLog : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void eventRequest_data();
    void eventRequest();
    void outsideValuesArriveIntact_data();
    void outsideValuesArriveIntact();
    void unsendableActionIsNotSent_data();
    void unsendableActionIsNotSent();
    void requestInfoString_data();
    void requestInfoString();
    void firstTokenIsKept();
    void cloudIdentifier_data();
    void cloudIdentifier();
    void firstInstallDate_data();
    void firstInstallDate();
    void sessionRule_data();
    void sessionRule();
    void sessionAtLaunch_data();
    void sessionAtLaunch();
    void newUserPaths_data();
    void newUserPaths();
    void sharedKeychainIdentifier_data();
    void sharedKeychainIdentifier();
    void sessionStartsWhileTheKeychainWaits_data();
    void sessionStartsWhileTheKeychainWaits();
    void premiumVariant_data();
    void premiumVariant();
    void configIdOnEvents_data();
    void configIdOnEvents();
    void resignActive_data();
    void resignActive();
    void visibleCellsList_data();
    void visibleCellsList();
    void eventsFromManyThreads();

private:
    // Makes the store unusable, so no identifier comes from it.
    void withoutCloud();
    // Logs the marker event and waits until it, and everything logged before, has arrived.
    void settle();

    // Owned here and rebuilt in init, so clocks, captured requests and stored values never carry
    // over between rows.
    std::unique_ptr<EventLogFixture> m_fixture;
};

void TestEventLog::initTestCase() {
    // Turned off once for the whole run, so network status comes only from simulated values such
    // as those requestInfoString sets.
    platform::Reachability::setRealBackendsEnabled(false);
}

void TestEventLog::init() {
    m_fixture = std::make_unique<EventLogFixture>();
    // Stops the row at once with the fixture's reason if it could not set up its environment.
    QVERIFY2(m_fixture->isReady(), qPrintable(m_fixture->errorString()));
}

void TestEventLog::cleanup() {
    // Returns the application to inactive before the fixture goes, so the next test's first
    // activation is a real transition.
    platform::Application::shared().enterState(platform::Application::State::Inactive);
    m_fixture.reset();
}

// The store's root is pointed at a plain file, so no folder can be made there and no cloud
// identifier is found or saved.
void TestEventLog::withoutCloud() {
    // A file where the store's folder should be.
    const QString blocker = m_fixture->scratchPath(QStringLiteral("not-a-folder"));
    QFile file(blocker);
    // If the file cannot be created the test fails here, because without it the cloud store might
    // still answer.
    QVERIFY(file.open(QIODevice::WriteOnly));
    platform::CloudRecordStore::shared().setRoot(blocker);
}

void TestEventLog::settle() {
    // Events are delivered in order, so once the marker has arrived every earlier event has too;
    // counts taken afterwards are complete.
    const quint32 marker = TWAnalitic::sendAction(QStringLiteral("marker"));
    TWAnalitic::waitForPendingEvents();
    QVERIFY(m_fixture->event(marker));
}

void TestEventLog::eventRequest_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<QVariant>("label");
    QTest::addColumn<QVariant>("currentLabel");
    QTest::addColumn<QString>("valuePart");

    const QString apply = QStringLiteral("effect_apply");
    // Worked example: the label is lower-cased, spaces become underscores, and each value part
    // becomes its own parameter, so "Top Row" arrives as value1=top_row.
    QTest::newRow("label lower-cased with its value parts")
        << QStringLiteral("template_selected_from_category")
        << QVariant(QStringLiteral("Cartoon Face&value1=Top Row&value2=Big Cat")) << QVariant()
        << QStringLiteral("&e_value=cartoon_face&value1=top_row&value2=big_cat");
    QTest::newRow("no label and no current label")
        << apply << QVariant() << QVariant() << QString();
    QTest::newRow("no label takes the current label")
        << apply << QVariant() << QVariant(QStringLiteral("Promo Screen"))
        << QStringLiteral("&e_value=promo_screen");
    QTest::newRow("a given label wins over the current one")
        << apply << QVariant(QStringLiteral("Mine")) << QVariant(QStringLiteral("Current"))
        << QStringLiteral("&e_value=mine");
    // An empty but present label still produces the e_value key, while an absent label with no
    // current label produces none.
    QTest::newRow("an empty label is still a label")
        << apply << QVariant(QString()) << QVariant() << QStringLiteral("&e_value=");
    // The action is checked to go through exactly as given, case and punctuation included.
    QTest::newRow("action sent unchanged")
        << QStringLiteral("Mixed.Case-Action_1~") << QVariant() << QVariant() << QString();
}

void TestEventLog::eventRequest() {
    QFETCH(QString, action);
    QFETCH(QVariant, label);
    QFETCH(QVariant, currentLabel);
    QFETCH(QString, valuePart);
    storeDeviceId();
    withoutCloud();
    // With a device id already stored and no cloud, the session starts at 1 and logs no
    // first-visit event.
    TWAnalitic::createSession();
    if (currentLabel.isValid())
        TWAnalitic::addLabel(currentLabel.toString());

    // An invalid QVariant stands for "no label", passed as nullopt so the current label may take
    // its place.
    const quint32 id = TWAnalitic::sendAction(
        action, label.isValid() ? std::optional<QString>(label.toString()) : std::nullopt);
    const std::optional<ServiceRequest> request = m_fixture->event(id);
    QVERIFY(request);
    QCOMPARE(request->method, QByteArray("GET"));
    QCOMPARE(request->path, QStringLiteral("/log.php"));
    // The whole query is compared, so parameter order, the session index, the event id and the
    // trailing request info must all match. The date string is the one firstInstallDate's first
    // row expects for a launch on 2026-03-10 at 14:05:09.
    QCOMPARE(request->query, QStringLiteral("e_category=common&e_action=") + action + valuePart +
                                 QStringLiteral("&session_idx=1&event_id=") + QString::number(id) +
                                 QLatin1Char('&') +
                                 expectedRequestInfo(kDeviceId, kDeviceId, QStringLiteral("edge"),
                                                     QStringLiteral("20260310020509")));
}

void TestEventLog::outsideValuesArriveIntact_data() {
    QTest::addColumn<QString>("label");
    // Parameter name and decoded value, in order, between e_action and session_idx.
    QTest::addColumn<QStringList>("expected");

    // Characters with meaning in a query must survive inside a single parameter; after decoding,
    // the ampersand stays part of e_value.
    QTest::newRow("ampersand") << QStringLiteral("Rock & Roll")
                               << QStringList{"e_value", "rock_&_roll"};
    QTest::newRow("hash") << QStringLiteral("C# Filter") << QStringList{"e_value", "c#_filter"};
    QTest::newRow("percent and placeholder") << QStringLiteral("100% Fun %e_value% %uid%")
                                             << QStringList{"e_value", "100%_fun_%e_value%_%uid%"};
    QTest::newRow("plus and equals") << QStringLiteral("a+b=c") << QStringList{"e_value", "a+b=c"};
    QTest::newRow("non-ASCII") << QStringLiteral("Größe Ärger 猫")
                               << QStringList{"e_value", "größe_ärger_猫"};
    // Only the &valueN= markers split a label; an ampersand inside "Tom & Jerry#1" stays in
    // value1.
    QTest::newRow("value parts stay parameters of their own")
        << QStringLiteral("Title&value1=Tom & Jerry#1&value2=50% off")
        << QStringList{"e_value", "title", "value1", "tom_&_jerry#1", "value2", "50%_off"};
    // Text shaped like other parameters stays inside e_value, and the key check afterwards proves
    // no second session_idx or uuid appeared.
    QTest::newRow("text that looks like another parameter")
        << QStringLiteral("x&session_idx=99&uuid=evil")
        << QStringList{"e_value", "x&session_idx=99&uuid=evil"};
}

void TestEventLog::outsideValuesArriveIntact() {
    QFETCH(QString, label);
    QFETCH(QStringList, expected);
    storeDeviceId();
    withoutCloud();
    TWAnalitic::createSession();

    const quint32 id = TWAnalitic::sendAction(QStringLiteral("template_selected"), label);
    const std::optional<ServiceRequest> request = m_fixture->event(id);
    QVERIFY(request);
    const QList<QPair<QString, QString>> items = EventLogFixture::decodedItems(*request);
    QList<QPair<QString, QString>> wanted = {{"e_category", "common"},
                                             {"e_action", "template_selected"}};
    // Reads the flat list as name and value pairs; with an odd count the last entry would be
    // dropped.
    for (qsizetype index = 0; index + 1 < expected.size(); index += 2)
        wanted << qMakePair(expected.at(index), expected.at(index + 1));
    wanted << QPair<QString, QString>("session_idx", "1")
           << QPair<QString, QString>("event_id", QString::number(id));
    // The leading items are compared exactly, and the rest may only be the request-info keys in
    // their fixed order.
    QCOMPARE(items.mid(0, wanted.size()), wanted);
    QCOMPARE(keysOf(items.mid(wanted.size())), kInfoKeys);
}

void TestEventLog::unsendableActionIsNotSent_data() {
    QTest::addColumn<QString>("action");
    // Each row holds an empty action or one containing characters the tests treat as not sendable:
    // spaces, query characters or non-ASCII letters.
    QTest::newRow("no action") << QString();
    QTest::newRow("space") << QStringLiteral("effect apply");
    QTest::newRow("ampersand") << QStringLiteral("effect&e_category=x");
    QTest::newRow("hash") << QStringLiteral("effect#1");
    QTest::newRow("non-ASCII") << QStringLiteral("effekt_größe");
}

void TestEventLog::unsendableActionIsNotSent() {
    QFETCH(QString, action);
    storeDeviceId();
    // The last use was long ago: only this event's own time keeps the session.
    defaults().setObject(m_fixture->now().addSecs(-5000).toString(kTimeFormat),
                         QStringLiteral("kSessionTimeKey"));
    // The stored time is 5000 seconds old, beyond the 1800-second gap in sessionRule, so a new
    // session would follow unless an event in this test refreshes the time.
    TWAnalitic::createSession();

    TWAnalitic::sendAction(action, QStringLiteral("label"));
    settle();
    // Only the marker arrived, so the rejected action sent nothing.
    QCOMPARE(m_fixture->events().size(), 1);

    // 100 seconds later is well inside the session gap, so the activation must keep session 1.
    m_fixture->advance(100'000);
    platform::NotificationCenter::defaultCenter().post(
        platform::Application::didBecomeActiveNotification);
    QCOMPARE(TWAnalitic::shared()->sessionID(), 1);
}

void TestEventLog::requestInfoString_data() {
    QTest::addColumn<int>("networkStatus");
    QTest::addColumn<QString>("token");
    QTest::addColumn<QString>("network");
    QTest::addColumn<QString>("suffix");

    const QString edge = QStringLiteral("edge");
    const QString wifi = QStringLiteral("wifi");
    // Statuses 0 and 1 both report "edge" and only 2 reports "wifi", so having no network is sent
    // the same way as cellular.
    QTest::newRow("no network") << 0 << QString() << edge << QString();
    QTest::newRow("cellular") << 1 << QString() << edge << QString();
    QTest::newRow("wifi") << 2 << QString() << wifi << QString();
    // Angle brackets and spaces are removed from the token before it is sent.
    QTest::newRow("push token stripped")
        << 2 << QStringLiteral("<a1b2c3d4 e5f60718 293a4b5c>") << wifi
        << QStringLiteral("&token=a1b2c3d4e5f60718293a4b5c");
    // After stripping, "ab&cd#1=%" is percent-encoded to "ab%26cd%231%3D%25", so the token cannot
    // break the query apart.
    QTest::newRow("push token with query characters") << 1 << QStringLiteral("<ab&cd #1=%>") << edge
                                                      << QStringLiteral("&token=ab%26cd%231%3D%25");
}

void TestEventLog::requestInfoString() {
    QFETCH(int, networkStatus);
    QFETCH(QString, token);
    QFETCH(QString, network);
    QFETCH(QString, suffix);
    storeDeviceId();
    withoutCloud();
    // A real application delegate is used because the request info reads network status and device
    // token from it.
    kelvoAppDelegate delegate(platform::Bundle::main());
    platform::Application::shared().setDelegate(&delegate);
    delegate.startReachability();
    delegate.wifiReach()->setSimulatedStatus(networkStatus);
    delegate.setDeviceToken(token);
    TWAnalitic::createSession();
    // Lets any pending cloud work from the session start finish, so it cannot change the info
    // between the two reads.
    platform::CloudRecordStore::shared().waitForPendingCalls();

    const QString info = EventLogFixture::requestInfo();
    QCOMPARE(info,
             expectedRequestInfo(kDeviceId, kDeviceId, network, QStringLiteral("20260310020509")) +
                 suffix);
    // Events carry the same string.
    const std::optional<ServiceRequest> request =
        m_fixture->event(TWAnalitic::sendAction(QStringLiteral("effect_apply")));
    QVERIFY(request);
    // Events carry the info as their tail, after a separating ampersand.
    QVERIFY(request->query.endsWith(QLatin1Char('&') + info));
}

void TestEventLog::firstTokenIsKept() {
    storeDeviceId();
    withoutCloud();
    kelvoAppDelegate delegate(platform::Bundle::main());
    platform::Application::shared().setDelegate(&delegate);
    TWAnalitic::createSession();
    QVERIFY(!EventLogFixture::requestInfo().contains(QStringLiteral("&token=")));

    // Worked example: "<0a0b 0c0d>" arrives as token=0a0b0c0d.
    delegate.setDeviceToken(QStringLiteral("<0a0b 0c0d>"));
    QVERIFY(EventLogFixture::requestInfo().endsWith(QStringLiteral("&token=0a0b0c0d")));
    // A second, different token is ignored: the first one stays in the info.
    delegate.setDeviceToken(QStringLiteral("<ffff eeee>"));
    QVERIFY(EventLogFixture::requestInfo().endsWith(QStringLiteral("&token=0a0b0c0d")));
    // An empty token removes the parameter again.
    delegate.setDeviceToken(QString());
    QVERIFY(!EventLogFixture::requestInfo().contains(QStringLiteral("&token=")));
}

void TestEventLog::cloudIdentifier_data() {
    // Records other applications saved before: DeviceId and DeviceOrder.
    QTest::addColumn<QVariantList>("stored");
    QTest::addColumn<QString>("expected");

    // With nothing stored the device's own identifier becomes the unified one and is saved as a
    // record of order 0.
    QTest::newRow("first device: its own record is saved") << QVariantList() << kDeviceId;
    QTest::newRow("another application's record")
        << QVariantList{QVariantMap{{"DeviceId", "OTHER APP&DEVICE"}, {"DeviceOrder", 0}}}
        << QStringLiteral("OTHER APP&DEVICE");
    // Records of order 1 are not consulted, so the device's own id wins and is saved at order 0.
    QTest::newRow("only records of another order")
        << QVariantList{QVariantMap{{"DeviceId", "SECOND"}, {"DeviceOrder", 1}}} << kDeviceId;
}

void TestEventLog::cloudIdentifier() {
    QFETCH(QVariantList, stored);
    QFETCH(QString, expected);
    platform::CloudRecordStore &store = platform::CloudRecordStore::shared();
    QStringList errors;
    for (const QVariant &fields : stored) {
        platform::CloudRecord record;
        record.recordType = QStringLiteral("DeviceInfo");
        record.fields = fields.toMap();
        // The callback gets an empty string on success; any error text is collected and fails the
        // test after the wait.
        store.saveRecord(record, [&errors](const QString &error) {
            if (!error.isEmpty())
                errors << error;
        });
    }
    store.waitForPendingCalls();
    QVERIFY2(errors.isEmpty(), qPrintable(errors.join(", ")));
    storeDeviceId();
    // Runs after seeding, so the session finds the records already in the store.
    TWAnalitic::createSession();
    store.waitForPendingCalls();

    QCOMPARE(TWAnalitic::shared()->cloudUnifiedId(), expected);
    const QString info = EventLogFixture::requestInfo();
    // Worked example: "OTHER APP&DEVICE" must end the info as OTHER%20APP%26DEVICE.
    QVERIFY2(info.endsWith(QStringLiteral("&icloud_unified_id=") + encoded(expected)),
             qPrintable(info));

    QList<platform::CloudRecord> firstOrder;
    // Queries records whose DeviceOrder is 0 after the session has run.
    store.performQuery(QStringLiteral("DeviceInfo"), QStringLiteral("DeviceOrder"), 0,
                       [&firstOrder](const QList<platform::CloudRecord> &records, const QString &) {
                           firstOrder = records;
                       });
    store.waitForPendingCalls();
    // Exactly one record means the session saved its own only when none existed, and never added a
    // duplicate.
    QCOMPARE(firstOrder.size(), 1);
    QCOMPARE(firstOrder.first().fields.value("DeviceId").toString(), expected);
}

void TestEventLog::firstInstallDate_data() {
    QTest::addColumn<QDateTime>("launch");
    QTest::addColumn<QString>("expected");
    // The expected strings use a 12-hour hour: 14:05:09 becomes 020509 with no AM or PM marker.
    QTest::newRow("afternoon on the 12-hour clock")
        << QDateTime(QDate(2026, 3, 10), QTime(14, 5, 9)) << QStringLiteral("20260310020509");
    // 00:30 is written with hour 12, giving 123000.
    QTest::newRow("the hour after midnight is 12")
        << QDateTime(QDate(2026, 6, 15), QTime(0, 30, 0)) << QStringLiteral("20260615123000");
    // The year comes from the week-based calendar, so 2027-01-01 is written with 2026 while month
    // and day stay 0101.
    QTest::newRow("new year's day in the old week-based year")
        << QDateTime(QDate(2027, 1, 1), QTime(15, 4, 5)) << QStringLiteral("20260101030405");
    // The reverse edge: 2025-12-29 already falls in week-based 2026.
    QTest::newRow("late December in the new week-based year")
        << QDateTime(QDate(2025, 12, 29), QTime(9, 0, 0)) << QStringLiteral("20261229090000");
}

void TestEventLog::firstInstallDate() {
    QFETCH(QDateTime, launch);
    QFETCH(QString, expected);
    storeDeviceId();
    withoutCloud();
    m_fixture->setNow(launch);
    TWAnalitic::createSession();
    // The value is checked both in the logger's info and in the stored defaults.
    QCOMPARE(TWAnalitic::shared()->info().value("%first_install_date%").toString(), expected);
    QCOMPARE(defaults().stringForKey(QStringLiteral("%first_install_date%")), expected);

    // Written once: a later launch keeps it.
    TWAnalitic::endSession();
    // 40 days is 86,400,000 ms × 40 = 3,456,000,000 ms, past the int range, so the multiplication
    // is done in qint64.
    m_fixture->advance(qint64(86'400'000) * 40);
    TWAnalitic::createSession();
    // The trailing ampersand makes the match cover the whole value, since another parameter
    // follows it.
    QVERIFY(EventLogFixture::requestInfo().contains(QStringLiteral("&first_install_date=") +
                                                    expected + QLatin1Char('&')));
}

void TestEventLog::sessionRule_data() {
    QTest::addColumn<qint64>("lastEventMs");
    QTest::addColumn<qint64>("activationMs");
    QTest::addColumn<qint64>("expected");

    // Times from a whole second; the activation's own "app_become_active" comes first.
    QTest::newRow("1700 s keeps the session") << qint64(0) << qint64(1'700'000) << qint64(1);
    // A gap of exactly 1800 seconds still keeps the session, so the boundary is inclusive.
    QTest::newRow("exactly 1800 s keeps it") << qint64(0) << qint64(1'800'000) << qint64(1);
    QTest::newRow("1900 s starts one") << qint64(0) << qint64(1'900'000) << qint64(2);
    // A gap of many days still raises the index by only one.
    QTest::newRow("days start only one") << qint64(0) << qint64(900'000'000) << qint64(2);
    // A clock set back by more than the gap also counts as a long gap.
    QTest::newRow("clock set back 1900 s") << qint64(0) << qint64(-1'900'000) << qint64(2);
    // The event at 0.9 s is stored at second precision as 0 s, so the gap is 1800.5 s rather than
    // 1799.6 s and a new session starts.
    QTest::newRow("gap from the start of the event's second")
        << qint64(900) << qint64(1'800'500) << qint64(2);
}

void TestEventLog::sessionRule() {
    QFETCH(qint64, lastEventMs);
    QFETCH(qint64, activationMs);
    QFETCH(qint64, expected);
    // No device id is stored here, so the first-visit event is also logged and this session begins
    // as a new user's.
    withoutCloud();
    ActivationLogger delegate;
    platform::Application &application = platform::Application::shared();
    application.setDelegate(&delegate);
    TWAnalitic::createSession();
    m_fixture->advance(lastEventMs);
    // Waiting here makes this event's time the stored last-use time before the clock moves.
    const quint32 before = TWAnalitic::sendAction(QStringLiteral("effect_apply"));
    TWAnalitic::waitForPendingEvents();

    // Moves the clock from the last event to the activation; with a negative activationMs the
    // clock goes back.
    m_fixture->advance(activationMs - lastEventMs);
    // The delegate logs its event, then the activation observers run.
    application.enterState(platform::Application::State::Active);
    const quint32 after = TWAnalitic::sendAction(QStringLiteral("effect_apply"));
    // The next activation, a turn of the main loop later, starts nothing more.
    TWAnalitic::waitForPendingEvents();
    application.enterState(platform::Application::State::Inactive);
    application.enterState(platform::Application::State::Active);
    application.enterState(platform::Application::State::Inactive);
    TWAnalitic::waitForPendingEvents();
    // Two activations must have produced two delegate events.
    QCOMPARE(delegate.becameActive.size(), 2);
    const quint32 becomeActive = delegate.becameActive.first();

    // Both the event before and the delegate's own become-active event keep session 1, because the
    // delegate logs before the observers start a new session.
    for (const quint32 id : {before, becomeActive})
        QCOMPARE(EventLogFixture::item(*m_fixture->event(id), "session_idx"), QStringLiteral("1"));
    QCOMPARE(EventLogFixture::item(*m_fixture->event(after), "session_idx"),
             QString::number(expected));
    QCOMPARE(TWAnalitic::shared()->sessionID(), expected);
    // While the session stays at 1 the stored id is compared with 0; once a new session starts it
    // must hold the new number.
    QCOMPARE(defaults().integerForKey(QStringLiteral("kSessionIdKey")),
             expected == 1 ? 0 : expected);
    // Each event stores the current time, so after the last one the stored time is the clock's
    // present.
    QCOMPARE(defaults().stringForKey(QStringLiteral("kSessionTimeKey")),
             m_fixture->now().toString(kTimeFormat));
}

void TestEventLog::sessionAtLaunch_data() {
    QTest::addColumn<QVariant>("storedSession");
    QTest::addColumn<QString>("storedTime");
    QTest::addColumn<qint64>("atLaunch");
    QTest::addColumn<qint64>("afterActivation");

    const QDateTime launch(QDate(2026, 3, 10), QTime(14, 5, 9));
    // With nothing stored the session starts at 1 and activation keeps it.
    QTest::newRow("first launch") << QVariant() << QString() << qint64(1) << qint64(1);
    QTest::newRow("no time stored") << QVariant(4) << QString() << qint64(4) << qint64(4);
    // A time in a format the parser does not accept is treated like a missing one: the stored
    // session is kept.
    QTest::newRow("time that does not parse")
        << QVariant(4) << QStringLiteral("10.03.2026 14:05") << qint64(4) << qint64(4);
    QTest::newRow("used ten minutes ago")
        << QVariant(4) << launch.addSecs(-600).toString(kTimeFormat) << qint64(4) << qint64(4);
    // 3600 seconds exceeds the 1800-second gap, so the activation moves session 4 to 5.
    QTest::newRow("used an hour ago")
        << QVariant(4) << launch.addSecs(-3600).toString(kTimeFormat) << qint64(4) << qint64(5);
}

void TestEventLog::sessionAtLaunch() {
    QFETCH(QVariant, storedSession);
    QFETCH(QString, storedTime);
    QFETCH(qint64, atLaunch);
    QFETCH(qint64, afterActivation);
    storeDeviceId();
    withoutCloud();
    if (storedSession.isValid())
        defaults().setObject(storedSession, QStringLiteral("kSessionIdKey"));
    if (!storedTime.isEmpty())
        defaults().setObject(storedTime, QStringLiteral("kSessionTimeKey"));
    TWAnalitic::createSession();
    QCOMPARE(TWAnalitic::shared()->sessionID(), atLaunch);

    // Logged before the activation notification, so it must carry the session found at launch.
    const quint32 becomeActive = TWAnalitic::sendAction(QStringLiteral("app_become_active"));
    platform::NotificationCenter::defaultCenter().post(
        platform::Application::didBecomeActiveNotification);
    QCOMPARE(TWAnalitic::shared()->sessionID(), afterActivation);
    QCOMPARE(EventLogFixture::item(*m_fixture->event(becomeActive), "session_idx"),
             QString::number(atLaunch));
}

void TestEventLog::newUserPaths_data() {
    QTest::addColumn<QString>("storedId");
    QTest::addColumn<QString>("olderId");
    QTest::addColumn<bool>("newUser");
    QTest::addColumn<QString>("expectedId");

    QTest::newRow("fresh installation") << QString() << QString() << true << QString();
    // An identifier under the older "uuid" key is taken over, and the launch does not count as a
    // new user.
    QTest::newRow("older identifier is copied") << QString() << QStringLiteral("legacy device 7")
                                                << false << QStringLiteral("legacy device 7");
    QTest::newRow("identifier of an earlier launch")
        << kDeviceId << QString() << false << kDeviceId;
    QTest::newRow("both: the current one wins")
        << kDeviceId << QStringLiteral("legacy") << false << kDeviceId;
}

void TestEventLog::newUserPaths() {
    QFETCH(QString, storedId);
    QFETCH(QString, olderId);
    QFETCH(bool, newUser);
    QFETCH(QString, expectedId);
    withoutCloud();
    if (!storedId.isEmpty())
        storeDeviceId(storedId);
    if (!olderId.isEmpty())
        defaults().setObject(olderId, QStringLiteral("uuid"));

    TWAnalitic::createSession();
    // A second call changes nothing.
    TWAnalitic::createSession();
    settle();

    const QString id = TWAnalitic::uuidStr();
    if (expectedId.isEmpty())
        QVERIFY2(QRegularExpression(QStringLiteral("^[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}$"))
                     .match(id)
                     .hasMatch(),
                 qPrintable(id));
    else
        QCOMPARE(id, expectedId);
    QCOMPARE(defaults().stringForKey(QStringLiteral("tarnwell_photo_uuid")), id);
    // The older key is read but never removed or rewritten.
    QCOMPARE(defaults().stringForKey(QStringLiteral("uuid")), olderId);

    const QList<ServiceRequest> events = m_fixture->events();
    // A new user sends the first-visit event plus the marker, everyone else only the marker.
    QCOMPARE(events.size(), newUser ? 2 : 1);
    for (const ServiceRequest &event : events)
        QCOMPARE(EventLogFixture::item(event, "uuid"), id);
    if (newUser) {
        const auto first = std::find_if(events.cbegin(), events.cend(), [](const auto &event) {
            return EventLogFixture::item(event, "e_action") == "new_user_first_visit";
        });
        QVERIFY(first != events.cend());
        QCOMPARE(EventLogFixture::item(*first, "session_idx"), QStringLiteral("1"));
        // The first-visit event goes out with no label.
        QVERIFY(!QUrlQuery(first->query).hasQueryItem(QStringLiteral("e_value")));
        QCOMPARE(defaults().stringForKey(QStringLiteral("initialAppVersion")),
                 platform::Bundle::main()
                     .objectForInfoDictionaryKey("CFBundleShortVersionString")
                     .toString());
    } else {
        // The initial version is written only for new users.
        QVERIFY(!defaults().hasValueForKey(QStringLiteral("initialAppVersion")));
    }
}

void TestEventLog::sharedKeychainIdentifier_data() {
    QTest::addColumn<QString>("storedId");
    QTest::addColumn<QString>("storedDescription");
    QTest::addColumn<bool>("locked");
    QTest::addColumn<QString>("expectedId");
    QTest::addColumn<QString>("expectedDescription");

    // With nothing in the keychain the device id is stored as the shared one, along with the
    // application's own description.
    QTest::newRow("first of the maker's applications")
        << QString() << QString() << false << kDeviceId << QStringLiteral("Kelvo PRO");
    QTest::newRow("another application came first")
        << QStringLiteral("OTHER-APP ID&1") << QStringLiteral("Other PRO") << false
        << QStringLiteral("OTHER-APP ID&1") << QStringLiteral("Other PRO");
    // A description is written when missing even if an identifier already exists.
    QTest::newRow("identifier without description")
        << QStringLiteral("OTHER") << QString() << false << QStringLiteral("OTHER")
        << QStringLiteral("Kelvo PRO");
    // With the keychain locked the event falls back to the device id, and nothing is written to
    // the keychain.
    QTest::newRow("locked keychain") << QString() << QString() << true << kDeviceId << QString();
}

void TestEventLog::sharedKeychainIdentifier() {
    QFETCH(QString, storedId);
    QFETCH(QString, storedDescription);
    QFETCH(bool, locked);
    QFETCH(QString, expectedId);
    QFETCH(QString, expectedDescription);
    storeDeviceId();
    withoutCloud();
    if (!storedId.isEmpty())
        QVERIFY(
            KeychainWrapper::createKeychainValue(storedId, KeychainWrapper::UnifiedIdIdentifier));
    if (!storedDescription.isEmpty())
        QVERIFY(KeychainWrapper::createKeychainValue(
            storedDescription, KeychainWrapper::UnifiedDescriptionIdentifier));
    m_fixture->keychain().setLocked(locked);

    TWAnalitic::createSession();
    const std::optional<ServiceRequest> request =
        m_fixture->event(TWAnalitic::sendAction(QStringLiteral("effect_apply")));
    QVERIFY(request);
    QCOMPARE(EventLogFixture::item(*request, "tarnwell_unified_id"), expectedId);

    // Unlocked again so the keychain's contents can be read back and checked.
    m_fixture->keychain().setLocked(false);
    const auto text = [](const QString &identifier) {
        return KeychainWrapper::keychainStringFromMatchingIdentifier(identifier)
            .value_or(QString());
    };
    // Under a lock the identifier slot stays empty, while otherwise it holds the id the event
    // carried.
    QCOMPARE(text(KeychainWrapper::UnifiedIdIdentifier), locked ? QString() : expectedId);
    QCOMPARE(text(KeychainWrapper::UnifiedDescriptionIdentifier), expectedDescription);
}

// The keychain may be slow to answer: the session starts without it, and the first event
// carries the identifier it holds once it has answered.
void TestEventLog::sessionStartsWhileTheKeychainWaits_data() {
    QTest::addColumn<bool>("newUser");
    QTest::addColumn<bool>("keychainAnswers");
    QTest::newRow("returning user, late answer") << false << true;
    QTest::newRow("new user, late answer") << true << true;
    QTest::newRow("returning user, the keychain gives up") << false << false;
    QTest::newRow("new user, the keychain gives up") << true << false;
}

// The launch logs its events while the keychain has not answered: none waits on the main
// thread, and once the keychain answers (or gives up, and the device identifier stands in)
// they go out in order, once each.
void TestEventLog::sessionStartsWhileTheKeychainWaits() {
    QFETCH(bool, newUser);
    QFETCH(bool, keychainAnswers);
    if (!newUser)
        storeDeviceId();
    withoutCloud();
    auto keychain = std::make_shared<HeldKeychain>();
    // A keychain that answers only when released, installed before the shared value is stored in
    // it.
    platform::Keychain::shared().setBackend(keychain);
    // Another of the maker's applications stored the shared identifier.
    QVERIFY(KeychainWrapper::createKeychainValue(QStringLiteral("SHARED"),
                                                 KeychainWrapper::UnifiedIdIdentifier));
    // The answer count from before the hold lets the test see whether any lookup was answered
    // during the launch.
    const int answeredBefore = keychain->answered();
    keychain->hold();
    // Releases the keychain if a check ends the test early, so teardown does not wait on a held
    // lookup.
    const auto release = qScopeGuard([&keychain] { keychain->release(); });

    ActivationLogger delegate;
    platform::Application &application = platform::Application::shared();
    application.setDelegate(&delegate);
    TWAnalitic::createSession();
    application.enterState(platform::Application::State::Active);
    TWAnalitic::sendAction(QStringLiteral("effect_apply"), QStringLiteral("Pencil"));

    // The main thread goes on: the next turn of its loop comes before the keychain's answer.
    std::optional<int> answeredMeanwhile;
    // Runs on the next turn of the main loop; if the launch had blocked waiting for the keychain,
    // this would not run before the answer.
    QTimer::singleShot(0, [&] { answeredMeanwhile = keychain->answered(); });
    QTRY_VERIFY(answeredMeanwhile.has_value());
    QCOMPARE(*answeredMeanwhile, answeredBefore);
    // Nothing is sent while the identifier is unknown.
    QVERIFY(m_fixture->events().isEmpty());

    // With false the keychain gives up, and the device identifier must stand in as the unified id.
    keychain->release(keychainAnswers);
    QStringList sent;
    // Read after the release, so a new user's generated id is already in place.
    const QString unifiedId = keychainAnswers ? QStringLiteral("SHARED") : TWAnalitic::uuidStr();
    for (const ServiceRequest &request : m_fixture->eventsSoFar()) {
        sent << EventLogFixture::item(request, QStringLiteral("e_action"));
        QCOMPARE(EventLogFixture::item(request, QStringLiteral("tarnwell_unified_id")), unifiedId);
    }
    QStringList expected{QStringLiteral("app_become_active"), QStringLiteral("effect_apply")};
    if (newUser)
        expected.prepend(QStringLiteral("new_user_first_visit"));
    QCOMPARE(sent, expected);
}

void TestEventLog::premiumVariant_data() {
    QTest::addColumn<QString>("deviceId");
    QTest::addColumn<int>("variant");
    // The variant comes from the first character of the device id: 0 to 4 give 0, 5 to 9 give 1,
    // and hex letters in either case give 2.
    QTest::newRow("0") << QStringLiteral("0AB") << 0;
    QTest::newRow("4") << QStringLiteral("4AB") << 0;
    QTest::newRow("5") << QStringLiteral("5AB") << 1;
    QTest::newRow("7") << QStringLiteral("7F2504E0-4F89-41D3-9A0C-0305E82C3301") << 1;
    QTest::newRow("9") << QStringLiteral("9AB") << 1;
    QTest::newRow("A") << QStringLiteral("A12") << 2;
    QTest::newRow("F") << QStringLiteral("F12") << 2;
    QTest::newRow("lower-case letter") << QStringLiteral("e12") << 2;
}

void TestEventLog::premiumVariant() {
    QFETCH(QString, deviceId);
    QFETCH(int, variant);
    storeDeviceId(deviceId);
    QCOMPARE(TWAnalitic::platinumType(), variant);
    // Fixed for the process, whatever is stored later.
    storeDeviceId(QStringLiteral("8") + deviceId);
    QCOMPARE(TWAnalitic::platinumType(), variant);
}

void TestEventLog::configIdOnEvents_data() {
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("suffix");
    QTest::newRow("none") << QVariant() << QString();
    // The config id is left out of the shared info and appended to each event after it.
    QTest::newRow("number") << QVariant(42) << QStringLiteral("&config_id=42");
    // Query characters in a stored text id are percent-encoded, so it cannot add a network
    // parameter.
    QTest::newRow("text with query characters") << QVariant(QStringLiteral("7&network=wifi"))
                                                << QStringLiteral("&config_id=7%26network%3Dwifi");
}

void TestEventLog::configIdOnEvents() {
    QFETCH(QVariant, stored);
    QFETCH(QString, suffix);
    storeDeviceId();
    withoutCloud();
    if (stored.isValid())
        defaults().setObject(stored, QStringLiteral("kGroupsConfigId"));
    TWAnalitic::createSession();

    const QString info = EventLogFixture::requestInfo();
    QVERIFY(!info.contains(QStringLiteral("config_id")));
    const std::optional<ServiceRequest> request =
        m_fixture->event(TWAnalitic::sendAction(QStringLiteral("effect_apply")));
    QVERIFY(request);
    QVERIFY2(request->query.endsWith(QLatin1Char('&') + info + suffix), qPrintable(request->query));
}

void TestEventLog::resignActive_data() {
    QTest::addColumn<QVariant>("screenName");
    QTest::addColumn<QVariant>("currentLabel");
    QTest::addColumn<QVariant>("expectedLabel");

    // A screen name is lower-cased and its spaces become underscores before it is sent as the
    // label.
    QTest::newRow("named screen") << QVariant(QStringLiteral("Home Screen")) << QVariant()
                                  << QVariant(QStringLiteral("home_screen"));
    QTest::newRow("screen with an empty name takes the current label")
        << QVariant(QString()) << QVariant(QStringLiteral("Promo"))
        << QVariant(QStringLiteral("promo"));
    // A provider returning nullopt means no background event at all; only the marker arrives.
    QTest::newRow("not one of our screens") << QVariant() << QVariant() << QVariant();
}

void TestEventLog::resignActive() {
    QFETCH(QVariant, screenName);
    QFETCH(QVariant, currentLabel);
    QFETCH(QVariant, expectedLabel);
    storeDeviceId();
    withoutCloud();
    // The provider captures the row's value by copy, so it stays valid after this function
    // returns.
    TWAnalitic::setScreenNameProvider([screenName]() -> std::optional<QString> {
        if (!screenName.isValid())
            return std::nullopt;
        return screenName.toString();
    });
    TWAnalitic::createSession();
    TWAnalitic::loadTemplateLists();
    if (currentLabel.isValid())
        TWAnalitic::addLabel(currentLabel.toString());
    // Watching 11 and 12 and then processing 12 should leave 11 in the watched list and 12 in the
    // processed list.
    TWAnalitic::watchTemplateById(11);
    TWAnalitic::watchTemplateById(12);
    TWAnalitic::processTemplateById(12);

    platform::NotificationCenter::defaultCenter().post(
        platform::Application::willResignActiveNotification);
    settle();

    const QList<ServiceRequest> events = m_fixture->events();
    // The background event plus the marker, or only the marker when no screen applies.
    QCOMPARE(events.size(), expectedLabel.isValid() ? 2 : 1);
    if (expectedLabel.isValid()) {
        const auto background = std::find_if(events.cbegin(), events.cend(), [](const auto &e) {
            return EventLogFixture::item(e, "e_action") == "app_enter_background";
        });
        QVERIFY(background != events.cend());
        QCOMPARE(EventLogFixture::item(*background, "e_value"), expectedLabel.toString());
    }
    // The lists are written at every resignation.
    const QDir documents(platform::HomeRoot::documentsDirectory());
    // An unreadable or missing file becomes an empty list and fails the comparison. Entries are
    // read back as 64-bit integers.
    QCOMPARE(platform::PropertyList::readFile(documents.filePath("watchedTemplates"))
                 .value_or(QVariant())
                 .toList(),
             (QVariantList{qint64(11)}));
    QCOMPARE(platform::PropertyList::readFile(documents.filePath("processedTemplates"))
                 .value_or(QVariant())
                 .toList(),
             (QVariantList{qint64(12)}));
}

void TestEventLog::visibleCellsList_data() {
    QTest::addColumn<qreal>("offset");
    QTest::addColumn<qreal>("height");
    // "item top height value" per tile.
    QTest::addColumn<QStringList>("tiles");
    QTest::addColumn<QString>("expected");

    QTest::newRow("no tile") << 0.0 << 500.0 << QStringList() << QString();
    // Results follow the item number, not the order of the tiles or their position.
    QTest::newRow("in item order")
        << 100.0 << 500.0 << QStringList{"3 400 90 Third", "1 110 90 First", "2 250 90 Second"}
        << QStringLiteral("&value1=First&value2=Second&value3=Third");
    // The visible band runs from the offset to offset plus height, here 100 to 600, with strict
    // bounds: a top of 100 does not count, 101 does.
    QTest::newRow("top on the offset does not count")
        << 100.0 << 500.0 << QStringList{"0 100 90 Edge", "1 101 90 In"}
        << QStringLiteral("&value1=In");
    // A tile at 510 with height 90 ends at 600 and is excluded, while 509 ends at 599 and counts.
    QTest::newRow("bottom on the band's end does not count")
        << 100.0 << 500.0 << QStringList{"0 510 90 Edge", "1 509 90 In"}
        << QStringLiteral("&value1=In");
    QTest::newRow("partly visible tiles do not count")
        << 100.0 << 500.0 << QStringList{"0 50 90 Above", "1 550 90 Below", "2 300 90 Whole"}
        << QStringLiteral("&value1=Whole");
    // Values go through without lower-casing or encoding.
    QTest::newRow("values as they are") << 0.0 << 500.0 << QStringList{"5 10 90 Big Cat&Co"}
                                        << QStringLiteral("&value1=Big Cat&Co");
}

void TestEventLog::visibleCellsList() {
    QFETCH(qreal, offset);
    QFETCH(qreal, height);
    QFETCH(QStringList, tiles);
    QFETCH(QString, expected);
    QList<TWAnalitic::VisibleTile> visible;
    for (const QString &tile : tiles) {
        // Fields are item, top, height and label; any spaces in the label are rejoined after the
        // third field.
        const QStringList parts = tile.split(QLatin1Char(' '));
        // The x position and width are fixed, since only the vertical extent decides visibility.
        visible.append({parts[0].toLongLong(),
                        QRectF(0, parts[1].toDouble(), 100, parts[2].toDouble()),
                        parts.mid(3).join(QLatin1Char(' '))});
    }
    QCOMPARE(TWAnalitic::visibleCellsList(offset, height, visible), expected);
}

void TestEventLog::eventsFromManyThreads() {
    storeDeviceId();
    withoutCloud();
    TWAnalitic::createSession();
    QList<int> work(40);
    std::iota(work.begin(), work.end(), 0);
    // Forty calls run on the global thread pool, each setting a label and logging an event, so
    // labels and ids are read and changed concurrently.
    const QList<quint32> ids = QtConcurrent::blockingMapped(work, [](int index) {
        TWAnalitic::addLabel(QStringLiteral("Thread %1").arg(index));
        return TWAnalitic::sendAction(QStringLiteral("effect_apply"),
                                      QStringLiteral("Event %1&value1=#%1").arg(index));
    });
    for (qsizetype index = 0; index < ids.size(); ++index) {
        const std::optional<ServiceRequest> request = m_fixture->event(ids.at(index));
        QVERIFY2(request, qPrintable(QString::number(index)));
        // Each event keeps its own label: "Event 5&value1=#5" arrives as e_value=event_5 and
        // value1=#5, with no mixing between threads.
        QCOMPARE(EventLogFixture::item(*request, "e_value"), QStringLiteral("event_%1").arg(index));
        QCOMPARE(EventLogFixture::item(*request, "value1"), QStringLiteral("#%1").arg(index));
        QCOMPARE(EventLogFixture::item(*request, "uuid"), kDeviceId);
    }
    // The total equals the number of ids, so no event was lost or sent twice.
    QCOMPARE(m_fixture->events().size(), ids.size());
}

// A test main without a GUI application object.
QTEST_GUILESS_MAIN(TestEventLog)
#include "tst_eventlog.moc"
