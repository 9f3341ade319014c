/*
 * Tests the screen-view tracker against a local HTTP service fixture. Views queue in memory
 * through sendScreenView and go out as form-encoded POSTs to the analytics address in the shared
 * service settings, either on dispatch() or on an interval timer; they stay queued when delivery
 * fails. The injected clock returns m_now, so each test moves time by hand and the qt field, the
 * wait from queueing to sending, has an exact expected value. startService points the shared
 * settings at the fixture and sets a tracking id, and tests that need no service skip it. The last
 * test posts bodies by hand to check that the fixture itself refuses incomplete views.
 */
#include "LocalServiceFixture.h"
#include "TestHome.h"

#include "FormBody.h"
#include "Platform/Components/ScreenViewTracker.h"
#include "Platform/Components/TrackedViewController.h"
#include "Platform/Core/HttpRequest.h"
#include "Platform/Core/ServiceSettings.h"
#include "Platform/Core/SyncHttpClient.h"
#include "Platform/Core/UserDefaults.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/Window.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QtTest>

#include <memory>

using platform::ScreenView;
using platform::ScreenViewTracker;

namespace {

const QString kCollect = QStringLiteral("/collect");
// Tracking id that startService sets; every request's tid field is compared against it.
const QString kTrackingId = QStringLiteral("KV-20260310-1");
// Fixed start for the injected clock, so every wait time is computed from known values.
const QDateTime kStart(QDate(2026, 3, 10), QTime(9, 30), Qt::UTC);

// Returns the decoded form field, or the marker <missing>, so an absent field fails a comparison
// visibly instead of matching an empty value.
QString field(const ServiceRequest &request, const char *name) {
    return QString::fromUtf8(FormBody::parse(request.body).value(name).value_or("<missing>"));
}

// Splits the raw body without decoding, so the list shows field order and count exactly as sent;
// an encoded & inside a value stays inside its pair.
QStringList fieldNames(const ServiceRequest &request) {
    QStringList names;
    for (const QByteArray &pair : request.body.split('&'))
        names.append(QString::fromLatin1(pair.left(pair.indexOf('='))));
    return names;
}

QStringList screenNames(const QList<ServiceRequest> &requests) {
    QStringList names;
    for (const ServiceRequest &request : requests)
        names.append(field(request, "cd"));
    return names;
}

QStringList pendingNames(const ScreenViewTracker &tracker) {
    QStringList names;
    for (const ScreenView &view : tracker.pendingViews())
        names.append(view.screenName);
    return names;
}

// A service settings file with the analytics service at `address`; the rest as the bundle has.
bool writeAnalyticsSettings(const QString &file, const QString &address) {
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    const QJsonObject object{{QStringLiteral("analytics"), address}};
    // write returns -1 on failure, and a serialized JSON object is never empty, so a result above
    // zero marks success.
    return out.write(QJsonDocument(object).toJson()) > 0;
}

// A screen made only to be counted.
class CountedScreen : public platform::TrackedViewController {};

} // namespace

class TestScreenViewTracker : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void dispatchSendsEveryViewOnceOldestFirst();
    void valuesArePercentEncoded_data();
    void valuesArePercentEncoded();
    void basePathOfTheSettingsIsFollowed_data();
    void basePathOfTheSettingsIsFollowed();
    void undeliveredViewsWaitForTheNextDispatch_data();
    void undeliveredViewsWaitForTheNextDispatch();
    void unreachableServiceKeepsTheViews();
    void refusedViewIsSettled();
    void intervalDispatchesWithoutBeingAsked();
    void trackingIdGatesAndResetsTheQueue();
    void queueKeepsTheNewestViews();
    void dispatchWhileSendingSendsNothingTwice();
    void clientIdIsKeptPerInstallation();
    void namedScreensAreCountedWhenTheyAppear();
    void serviceRefusesIncompleteViews_data();
    void serviceRefusesIncompleteViews();

private:
    // Fails before any view can go to the bundled address if the fixture cannot start or cannot
    // take over the shared settings; the tracking id is set only after both succeed.
    bool startService(const QString &settingsFile = QString());

    std::unique_ptr<TestHome> m_home;
    std::unique_ptr<LocalServiceFixture> m_service;
    std::unique_ptr<ScreenViewTracker> m_tracker;
    // Value returned by the tracker's clock; reset to kStart before each test and advanced by
    // hand.
    QDateTime m_now;
};

void TestScreenViewTracker::initTestCase() {
    // The clock is static and captures this; the test object outlives every test, and init resets
    // the value it reads.
    ScreenViewTracker::setClock([this] { return m_now; });
}

void TestScreenViewTracker::init() {
    m_now = kStart;
    m_home = std::make_unique<TestHome>();
    // A new tracker per test, so queues and timers never carry over between tests.
    m_tracker = std::make_unique<ScreenViewTracker>();
}

void TestScreenViewTracker::cleanup() {
    // The tracker is destroyed before the service and the home it sends to and reads from.
    m_tracker.reset();
    m_service.reset();
    m_home.reset();
}

bool TestScreenViewTracker::startService(const QString &settingsFile) {
    m_service = std::make_unique<LocalServiceFixture>(settingsFile);
    if (!m_service->isRunning()) {
        qWarning("%s", qPrintable(m_service->errorString()));
        return false;
    }
    QString error;
    if (!m_service->useForSharedSettings(&error)) {
        qWarning("%s", qPrintable(error));
        return false;
    }
    m_tracker->setTrackingId(kTrackingId);
    return true;
}

void TestScreenViewTracker::dispatchSendsEveryViewOnceOldestFirst() {
    QVERIFY(startService());
    m_tracker->sendScreenView(QStringLiteral("Home"));
    m_now = m_now.addMSecs(1500);
    m_tracker->sendScreenView(QStringLiteral("Select photo"));
    m_now = m_now.addMSecs(2500);
    m_tracker->sendScreenView(QStringLiteral("Crop"));
    QCOMPARE(pendingNames(*m_tracker), QStringList({"Home", "Select photo", "Crop"}));
    // Queueing alone sends nothing.
    QVERIFY(m_service->requests(kCollect).isEmpty());

    m_tracker->dispatch();
    QVERIFY(m_service->waitForRequests(kCollect, 3));
    QTRY_VERIFY(!m_tracker->isDispatching());
    const QList<ServiceRequest> sent = m_service->requests(kCollect);
    QCOMPARE(screenNames(sent), QStringList({"Home", "Select photo", "Crop"}));
    // qt is the clock at dispatch minus each view's time: the views were queued at 0, 1500 and
    // 4000 ms with the clock at 4000, giving 4000, 2500 and 0.
    const QStringList waits = {"4000", "2500", "0"};
    for (int i = 0; i < sent.size(); ++i) {
        const ServiceRequest &request = sent[i];
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
        // Exactly these six fields, in this order, in every request.
        QCOMPARE(fieldNames(request), QStringList({"v", "tid", "cid", "t", "cd", "qt"}));
        QCOMPARE(field(request, "v"), QStringLiteral("1"));
        QCOMPARE(field(request, "tid"), kTrackingId);
        QCOMPARE(field(request, "cid"), ScreenViewTracker::clientId());
        QCOMPARE(field(request, "t"), QStringLiteral("screenview"));
        QCOMPARE(field(request, "qt"), waits[i]);
    }
    QVERIFY(m_tracker->pendingViews().isEmpty());

    // Sent views are not sent again.
    m_tracker->dispatch();
    // A view queued after a completed round goes out on its own in the next round.
    m_tracker->sendScreenView(QStringLiteral("result"));
    m_tracker->dispatch();
    QVERIFY(m_service->waitForRequests(kCollect, 4));
    QTRY_VERIFY(!m_tracker->isDispatching());
    QCOMPARE(screenNames(m_service->requests(kCollect)),
             QStringList({"Home", "Select photo", "Crop", "result"}));
}

void TestScreenViewTracker::valuesArePercentEncoded_data() {
    QTest::addColumn<QString>("screenName");
    QTest::addColumn<QString>("trackingId");
    QTest::newRow("spaces") << "Save and share" << kTrackingId;
    // Unencoded, this value would add cd and qt fields of its own.
    QTest::newRow("field separators") << "a&cd=Forged&qt=1" << kTrackingId;
    QTest::newRow("plus and percent") << "1+1=%20" << kTrackingId;
    QTest::newRow("not ASCII") << QStringLiteral("Caf\u00e9 \u00e0 Paris") << kTrackingId;
    // The tracking id is encoded the same way as the screen name.
    QTest::newRow("tracking id with separators") << "Home"
                                                 << "KV&tid=other";
}

void TestScreenViewTracker::valuesArePercentEncoded() {
    QFETCH(QString, screenName);
    QFETCH(QString, trackingId);
    QVERIFY(startService());
    m_tracker->setTrackingId(trackingId);
    m_tracker->sendScreenView(screenName);
    m_tracker->dispatch();
    QVERIFY(m_service->waitForRequests(kCollect, 1));
    const ServiceRequest request = m_service->requests(kCollect).first();
    // Nothing a value holds can end it early or add a field.
    QCOMPARE(fieldNames(request), QStringList({"v", "tid", "cid", "t", "cd", "qt"}));
    // The raw body must hold the percent-encoded form between separators, not merely decode back
    // to the name.
    QVERIFY(request.body.contains("&cd=" + QUrl::toPercentEncoding(screenName) + '&'));
    QCOMPARE(field(request, "cd"), screenName);
    QCOMPARE(field(request, "tid"), trackingId);
}

void TestScreenViewTracker::basePathOfTheSettingsIsFollowed_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("path");
    // Base addresses with and without a folder and trailing slash; /collect is joined to the base
    // path with exactly one slash in every case.
    QTest::newRow("bare host") << "http://127.0.0.1:1"
                               << "/collect";
    QTest::newRow("bare host with slash") << "http://127.0.0.1:1/"
                                          << "/collect";
    QTest::newRow("folder") << "http://127.0.0.1:1/stats"
                            << "/stats/collect";
    QTest::newRow("folder with slash") << "http://127.0.0.1:1/stats/"
                                       << "/stats/collect";
}

void TestScreenViewTracker::basePathOfTheSettingsIsFollowed() {
    QFETCH(QString, address);
    QFETCH(QString, path);
    QTemporaryDir folder;
    const QString settings = folder.filePath(QStringLiteral("settings.json"));
    QVERIFY(writeAnalyticsSettings(settings, address));
    QVERIFY(startService(settings));
    m_tracker->sendScreenView(QStringLiteral("About"));
    m_tracker->dispatch();
    QVERIFY(m_service->waitForRequests(path, 1));
    QTRY_VERIFY(!m_tracker->isDispatching());
    // Answered by the service's route, so the view is settled.
    QVERIFY(m_tracker->pendingViews().isEmpty());
    // Exactly one request in total, so no request went to any other path.
    QCOMPARE(m_service->requests().size(), 1);
}

void TestScreenViewTracker::undeliveredViewsWaitForTheNextDispatch_data() {
    QTest::addColumn<int>("fault");
    QTest::newRow("server error") << 503;
    QTest::newRow("dropped connection") << 0;
    QTest::newRow("cut short") << -1;
}

void TestScreenViewTracker::undeliveredViewsWaitForTheNextDispatch() {
    QFETCH(int, fault);
    QVERIFY(startService());
    // A positive fault is answered with that HTTP status, zero drops the connection and a negative
    // value cuts the response short.
    const ScriptedResponse failure = fault > 0    ? ScriptedResponse::answer(fault)
                                     : fault == 0 ? ScriptedResponse::dropped()
                                                  : ScriptedResponse::cutShort();
    m_service->script(kCollect, failure);
    m_tracker->sendScreenView(QStringLiteral("Home"));
    m_tracker->sendScreenView(QStringLiteral("Category"));
    m_tracker->dispatch();
    // Only one request arrives, because Home fails and Category is never tried.
    QVERIFY(m_service->waitForRequests(kCollect, 1));
    QTRY_VERIFY(!m_tracker->isDispatching());
    // The round stops at the first failure; nothing is lost and the order holds.
    QCOMPARE(pendingNames(*m_tracker), QStringList({"Home", "Category"}));

    m_service->clearScripts();
    m_service->clearRequests();
    // Home was queued at kStart, so after 30 s its qt on the retry is 30000.
    m_now = m_now.addSecs(30);
    m_tracker->dispatch();
    QVERIFY(m_service->waitForRequests(kCollect, 2));
    QTRY_VERIFY(!m_tracker->isDispatching());
    const QList<ServiceRequest> sent = m_service->requests(kCollect);
    QCOMPARE(screenNames(sent), QStringList({"Home", "Category"}));
    // The wait counts from the view, not from the first try.
    QCOMPARE(field(sent.first(), "qt"), QStringLiteral("30000"));
    QVERIFY(m_tracker->pendingViews().isEmpty());
}

void TestScreenViewTracker::unreachableServiceKeepsTheViews() {
    // Binds a free port and closes it again, so nothing listens there when the tracker connects.
    QTcpServer closed;
    QVERIFY(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();
    QTemporaryDir folder;
    const QString settings = folder.filePath(QStringLiteral("settings.json"));
    QVERIFY(writeAnalyticsSettings(settings, QStringLiteral("http://127.0.0.1:%1").arg(port)));
    // Loads the settings directly, with no fixture, so the tracker's target is the closed port.
    QVERIFY(platform::ServiceSettings::shared().load(settings));
    m_tracker->setTrackingId(kTrackingId);
    m_tracker->sendScreenView(QStringLiteral("Crop"));
    m_tracker->dispatch();
    // dispatch returns before the connection fails, so the flag is already set here.
    QVERIFY(m_tracker->isDispatching());
    QTRY_VERIFY(!m_tracker->isDispatching());
    QCOMPARE(pendingNames(*m_tracker), QStringList({"Crop"}));

    // Once the service is back the view goes out.
    QVERIFY(startService());
    m_tracker->dispatch();
    QVERIFY(m_service->waitForRequests(kCollect, 1));
    QTRY_VERIFY(m_tracker->pendingViews().isEmpty());
    QCOMPARE(screenNames(m_service->requests(kCollect)), QStringList({"Crop"}));
}

void TestScreenViewTracker::refusedViewIsSettled() {
    QVERIFY(startService());
    // Only the first request is answered with 400; later ones get the fixture's normal answer.
    m_service->script(kCollect, ScriptedResponse::answer(400).only(1));
    m_tracker->sendScreenView(QStringLiteral("Settings"));
    m_tracker->sendScreenView(QStringLiteral("About"));
    m_tracker->dispatch();
    QVERIFY(m_service->waitForRequests(kCollect, 2));
    QTRY_VERIFY(!m_tracker->isDispatching());
    // A refused view would be refused again: it is not kept, and the next one still goes.
    QCOMPARE(screenNames(m_service->requests(kCollect)), QStringList({"Settings", "About"}));
    QVERIFY(m_tracker->pendingViews().isEmpty());
}

void TestScreenViewTracker::intervalDispatchesWithoutBeingAsked() {
    QVERIFY(startService());
    // A 0.05 s interval sends the queued view without any call to dispatch().
    m_tracker->setDispatchInterval(0.05);
    m_tracker->sendScreenView(QStringLiteral("processing"));
    QVERIFY(m_service->waitForRequests(kCollect, 1));
    QCOMPARE(screenNames(m_service->requests(kCollect)), QStringList({"processing"}));
    QTRY_VERIFY(m_tracker->pendingViews().isEmpty());

    // Without an interval only dispatch() sends.
    m_tracker->setDispatchInterval(0);
    m_tracker->sendScreenView(QStringLiteral("result"));
    // 200 ms is four times the old interval, long enough for a leftover timer to have fired.
    QTest::qWait(200);
    QCOMPARE(m_service->requests(kCollect).size(), 1);
    QCOMPARE(pendingNames(*m_tracker), QStringList({"result"}));
}

void TestScreenViewTracker::trackingIdGatesAndResetsTheQueue() {
    QVERIFY(startService());
    // With no tracking id, a view is dropped rather than queued, so dispatch has nothing to send.
    m_tracker->setTrackingId(QString());
    m_tracker->sendScreenView(QStringLiteral("Home"));
    m_tracker->dispatch();
    QVERIFY(m_tracker->pendingViews().isEmpty());

    m_tracker->setTrackingId(kTrackingId);
    m_tracker->sendScreenView(QStringLiteral("Category"));
    // Changing the id clears views queued under the old one, so Category is never sent.
    m_tracker->setTrackingId(QStringLiteral("KV-other"));
    QVERIFY(m_tracker->pendingViews().isEmpty());
    m_tracker->sendScreenView(QStringLiteral("Crop"));
    m_tracker->dispatch();
    QVERIFY(m_service->waitForRequests(kCollect, 1));
    QTRY_VERIFY(!m_tracker->isDispatching());
    const QList<ServiceRequest> sent = m_service->requests(kCollect);
    QCOMPARE(screenNames(sent), QStringList({"Crop"}));
    QCOMPARE(field(sent.first(), "tid"), QStringLiteral("KV-other"));
}

void TestScreenViewTracker::queueKeepsTheNewestViews() {
    // No service is needed, only a tracking id so that views are queued.
    m_tracker->setTrackingId(kTrackingId);
    const int extra = 5;
    for (int i = 0; i < ScreenViewTracker::maximumQueuedViews + extra; ++i)
        m_tracker->sendScreenView(QString::number(i));
    const QList<ScreenView> pending = m_tracker->pendingViews();
    // Queueing maximumQueuedViews + 5 views drops the five oldest, 0 to 4, so the queue starts at
    // 5 and ends at the last number queued.
    QCOMPARE(pending.size(), ScreenViewTracker::maximumQueuedViews);
    QCOMPARE(pending.first().screenName, QString::number(extra));
    QCOMPARE(pending.last().screenName,
             QString::number(ScreenViewTracker::maximumQueuedViews + extra - 1));
}

void TestScreenViewTracker::dispatchWhileSendingSendsNothingTwice() {
    QVERIFY(startService());
    // The first answer is held back 300 ms, so the later dispatch calls land while a round is
    // still running.
    m_service->script(kCollect, ScriptedResponse::delayed(300).only(1));
    m_tracker->sendScreenView(QStringLiteral("Home"));
    m_tracker->dispatch();
    QVERIFY(m_tracker->isDispatching());
    m_tracker->sendScreenView(QStringLiteral("Category"));
    m_tracker->dispatch();
    m_tracker->dispatch();
    // Calls made while dispatching neither send nor drop anything: both views still wait.
    QCOMPARE(pendingNames(*m_tracker), QStringList({"Home", "Category"}));
    QVERIFY(m_service->waitForRequests(kCollect, 2));
    QTRY_VERIFY(!m_tracker->isDispatching());
    // Category goes out after Home, and Home is sent only once.
    QCOMPARE(screenNames(m_service->requests(kCollect)), QStringList({"Home", "Category"}));
}

void TestScreenViewTracker::clientIdIsKeptPerInstallation() {
    const QString first = ScreenViewTracker::clientId();
    QVERIFY(!QUuid(first).isNull());
    QCOMPARE(ScreenViewTracker::clientId(), first);
    // Kept on disk, so the next launch sends the same one.
    const platform::UserDefaults reread(platform::UserDefaults::standard().filePath());
    QCOMPARE(reread.stringForKey(ScreenViewTracker::clientIdKey), first);

    // A new test home stands for a fresh installation, and clientId there gives a different id.
    TestHome otherInstallation;
    QVERIFY(ScreenViewTracker::clientId() != first);
}

void TestScreenViewTracker::namedScreensAreCountedWhenTheyAppear() {
    // Tracked view controllers report to the shared tracker, not to m_tracker.
    ScreenViewTracker &shared = ScreenViewTracker::shared();
    shared.setTrackingId(kTrackingId);
    auto named = std::make_shared<CountedScreen>();
    named->setScreenName(QStringLiteral("Category"));
    auto unnamed = std::make_shared<CountedScreen>();
    auto navigation = std::make_shared<platform::NavigationController>(named);
    platform::Window window;
    window.setRootViewController(navigation);
    window.makeKeyAndVisible();
    // The root appears only once the window is exposed, so the first view is queued after this
    // wait.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(pendingNames(shared), QStringList({"Category"}));

    navigation->pushViewController(unnamed, false);
    // Popping back makes the named root appear again.
    navigation->popViewController(false);
    // Each appearance counts, the unnamed screen's none.
    QCOMPARE(pendingNames(shared), QStringList({"Category", "Category"}));
    // Clearing the id also clears the shared queue, so these views do not reach later tests.
    shared.setTrackingId(QString());
}

void TestScreenViewTracker::serviceRefusesIncompleteViews_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");
    // The fixture answers 200 only to a complete screenview body; each row below leaves out or
    // breaks one part.
    QTest::newRow("complete") << QByteArray("v=1&tid=KV&cid=c1&t=screenview&cd=Home&qt=0") << 200;
    QTest::newRow("no screen name") << QByteArray("v=1&tid=KV&cid=c1&t=screenview&qt=0") << 400;
    QTest::newRow("empty tracking id")
        << QByteArray("v=1&tid=&cid=c1&t=screenview&cd=Home&qt=0") << 400;
    QTest::newRow("not a screen view")
        << QByteArray("v=1&tid=KV&cid=c1&t=event&cd=Home&qt=0") << 400;
    QTest::newRow("empty body") << QByteArray() << 400;
}

void TestScreenViewTracker::serviceRefusesIncompleteViews() {
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    QVERIFY(startService());
    platform::HttpRequest request("POST", m_service->url(kCollect));
    request.setHeader("Content-Type", "application/x-www-form-urlencoded");
    request.body = body;
    // Sent synchronously, without the tracker, to test the fixture's own checks.
    QCOMPARE(platform::SyncHttpClient::send(request).statusCode, status);
    // Refused bodies are still recorded, byte for byte.
    QCOMPARE(m_service->requests(kCollect).size(), 1);
    QCOMPARE(m_service->requests(kCollect).first().body, body);
}

QTEST_MAIN(TestScreenViewTracker)
#include "tst_screenviewtracker.moc"
