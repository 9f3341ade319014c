/*
 * Tests HitsInformerManager::sendNotificationWithId against a LocalServiceFixture, which init()
 * installs as the shared service settings so that hits go to kHitPath. Each test gets a fresh
 * TestHome and fixture, which cleanup() resets in reverse order. The tests read back the requests
 * the fixture recorded. They check the id and r values in the query, the method and headers, that
 * failed or unreachable hits are not sent again and do not stop later ones, and that hits from
 * many threads all arrive.
 */
#include "LocalServiceFixture.h"
#include "TestHome.h"

#include "Platform/Core/ServiceSettings.h"
#include "Services/HitsInformerManager.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <QtConcurrent>
#include <QtTest>

#include <cstdlib>
#include <memory>

namespace {

const QString kHitPath = QStringLiteral("/counter/log.php");

// Reads one query item, fully decoded, from a recorded request.
QString item(const ServiceRequest &request, const QString &key) {
    return QUrlQuery(request.query).queryItemValue(key, QUrl::FullyDecoded);
}

// The set of id values among the requests. Duplicates collapse, so a set holding one id can stand
// for any number of identical hits.
QSet<QString> ids(const QList<ServiceRequest> &requests) {
    QSet<QString> found;
    for (const ServiceRequest &request : requests)
        found.insert(item(request, QStringLiteral("id")));
    return found;
}

} // namespace

class TestHitCounter : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void hitRequest_data();
    void hitRequest();
    void hitsCarryTheirOwnRandomNumbers();
    void failedHitsChangeNothing_data();
    void failedHitsChangeNothing();
    void unreachableCounterLosesTheHit();
    void hitsFromManyThreads();

private:
    std::unique_ptr<TestHome> m_home;
    std::unique_ptr<LocalServiceFixture> m_service;
};

void TestHitCounter::init() {
    m_home = std::make_unique<TestHome>();
    m_service = std::make_unique<LocalServiceFixture>();
    QVERIFY2(m_service->isRunning(), qPrintable(m_service->errorString()));
    QString error;
    // Points the shared settings at this fixture; without this step, the hits would go wherever
    // the shared settings name.
    QVERIFY2(m_service->useForSharedSettings(&error), qPrintable(error));
}

void TestHitCounter::cleanup() {
    m_service.reset();
    m_home.reset();
}

void TestHitCounter::hitRequest_data() {
    QTest::addColumn<qint64>("eventId");
    QTest::addColumn<QString>("idText");
    QTest::newRow("add task") << qint64(834) << "834";
    QTest::newRow("tweet posted") << qint64(1706) << "1706";
    QTest::newRow("check-in failed") << qint64(2259) << "2259";
    QTest::newRow("pull failed") << qint64(2496) << "2496";
    QTest::newRow("negative") << qint64(-17) << "-17";
    // More than 32 bits and above 2^53, where a double would lose the last digit, so the text
    // shows the id is formatted as a full integer.
    QTest::newRow("beyond 32 bits") << qint64(9007199254740993) << "9007199254740993";
}

void TestHitCounter::hitRequest() {
    QFETCH(qint64, eventId);
    QFETCH(QString, idText);
    // Seeds, draws the value the next std::rand() will give, then reseeds with the same seed. The
    // hit's r can then equal expectedRandom only if the sender takes its first draw from this same
    // std::rand sequence.
    std::srand(20240501);
    const int expectedRandom = std::rand();
    std::srand(20240501);

    HitsInformerManager::sendNotificationWithId(eventId);

    QVERIFY(m_service->waitForRequests(kHitPath, 1));
    const ServiceRequest hit = m_service->requests(kHitPath).first();
    QCOMPARE(hit.method, QByteArray("GET"));
    QCOMPARE(hit.query, QStringLiteral("id=%1&r=%2").arg(idText).arg(expectedRandom));
    // r must be a plain non-negative decimal without leading zeros.
    QVERIFY(QRegularExpression("^(0|[1-9][0-9]*)$").match(item(hit, "r")).hasMatch());
    // The counter's default cache policy: unlike the configuration request, nothing asks
    // for a fresh answer.
    QVERIFY(hit.header("Cache-Control").isEmpty());
    // Only one request of any path reached the service.
    QCOMPARE(m_service->requests().size(), 1);
}

void TestHitCounter::hitsCarryTheirOwnRandomNumbers() {
    std::srand(77);
    const QSet<QString> expected = {QString::number(std::rand()), QString::number(std::rand())};
    // Guards the test itself: if both draws were equal, the set would hold one value and could not
    // show that each hit draws its own.
    QCOMPARE(expected.size(), 2);
    std::srand(77);

    HitsInformerManager::sendNotificationWithId(834);
    HitsInformerManager::sendNotificationWithId(834);

    QVERIFY(m_service->waitForRequests(kHitPath, 2));
    const QList<ServiceRequest> hits = m_service->requests(kHitPath);
    QCOMPARE(ids(hits), QSet<QString>({"834"}));
    QSet<QString> randoms;
    for (const ServiceRequest &hit : hits)
        randoms.insert(item(hit, "r"));
    QCOMPARE(randoms, expected);
}

void TestHitCounter::failedHitsChangeNothing_data() {
    QTest::addColumn<int>("fault");
    QTest::newRow("error status") << 500;
    QTest::newRow("dropped connection") << 0;
    QTest::newRow("answer cut short") << 1;
}

void TestHitCounter::failedHitsChangeNothing() {
    QFETCH(int, fault);
    // Maps the data column to a scripted failure: 500 gives an error status, 0 a dropped
    // connection, and anything else a cut-short answer.
    const ScriptedResponse failure = fault == 500 ? ScriptedResponse::answer(500, "broken")
                                     : fault == 0 ? ScriptedResponse::dropped()
                                                  : ScriptedResponse::cutShort();
    m_service->script(kHitPath, failure);
    HitsInformerManager::sendNotificationWithId(2258);
    QVERIFY(m_service->waitForRequests(kHitPath, 1));

    // The shared queue goes on: the next hit is sent as usual.
    m_service->clearScripts();
    HitsInformerManager::sendNotificationWithId(2259);
    QTRY_VERIFY(ids(m_service->requests(kHitPath)).contains("2259"));
    // Only these two ids appear. Because ids() is a set, this does not count how often 2258 was
    // sent.
    QCOMPARE(ids(m_service->requests(kHitPath)), QSet<QString>({"2258", "2259"}));
}

void TestHitCounter::unreachableCounterLosesTheHit() {
    // A counter nobody listens at: the hit is lost, and nothing sends it again later.
    QTcpServer closed;
    // Listening and then closing yields a local port where, most likely, nothing listens any more.
    QVERIFY(closed.listen(QHostAddress::LocalHost));
    const quint16 deadPort = closed.serverPort();
    closed.close();
    QTemporaryDir folder;
    const QString settingsFile = folder.filePath("ServiceSettings.json");
    QFile file(settingsFile);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(
        QStringLiteral("{\"hitCounter\": \"http://127.0.0.1:%1/counter\"}").arg(deadPort).toUtf8());
    file.close();
    // The shared settings now name a counter on that dead port.
    QVERIFY(platform::ServiceSettings::shared().load(settingsFile));
    HitsInformerManager::sendNotificationWithId(1707);

    // After switching back to the fixture, the two later hits are awaited one at a time. If 1707
    // had been kept and sent again, it would show up among the ids.
    QVERIFY(m_service->useForSharedSettings());
    HitsInformerManager::sendNotificationWithId(1708);
    QVERIFY(m_service->waitForRequests(kHitPath, 1));
    HitsInformerManager::sendNotificationWithId(1708);
    QVERIFY(m_service->waitForRequests(kHitPath, 2));
    QCOMPARE(ids(m_service->requests(kHitPath)), QSet<QString>({"1708"}));
}

void TestHitCounter::hitsFromManyThreads() {
    constexpr int count = 40;
    QList<qint64> numbers;
    for (int i = 1; i <= count; ++i)
        numbers.append(i);
    // blockingMap makes all 40 calls on the global thread pool before returning, but the requests
    // may arrive later, hence the 20-second wait.
    QtConcurrent::blockingMap(numbers,
                              [](qint64 id) { HitsInformerManager::sendNotificationWithId(id); });

    QVERIFY(m_service->waitForRequests(kHitPath, count, 20000));
    QSet<QString> expected;
    for (qint64 id : numbers)
        expected.insert(QString::number(id));
    QCOMPARE(ids(m_service->requests(kHitPath)), expected);
}

QTEST_GUILESS_MAIN(TestHitCounter)
#include "tst_hitcounter.moc"
