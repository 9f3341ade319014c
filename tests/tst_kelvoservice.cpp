/*
 * Exercises a local HTTP service that runs in-process through LocalServiceFixture and as its own
 * executable through ServiceProcess. In-process tests send requests with a QNetworkAccessManager
 * and gather them with ServiceReply::collect. Where exact bytes matter, they speak raw HTTP
 * through rawExchange. They check routing by method, path and query, the request record in memory
 * and as JSON lines on disk, scripted answers, and the configuration file kept in the data folder.
 * The executable tests cover stopping on a signal, the data folder, and rejected options. init
 * builds a TestHome, the service and the network manager in that order, and cleanup destroys them
 * in reverse.
 */
#include "ConfigurationStore.h"
#include "HitCounterRoute.h"
#include "LocalServiceFixture.h"
#include "ServiceProcess.h"
#include "ServiceReply.h"
#include "TestHome.h"

#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <memory>
#include <sys/stat.h>

// Needed so that ScriptedResponse can be a QTest data column and be read back with QFETCH.
Q_DECLARE_METATYPE(ScriptedResponse)

namespace {

// The raw answer of one request on a fresh connection, read until the service closes it or
// stays silent for a second.
QByteArray rawExchange(quint16 port, const QByteArray &request) {
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    // A connection that fails within 5 s gives an empty answer, the same as a service that sends
    // nothing.
    if (!socket.waitForConnected(5000))
        return {};
    socket.write(request);
    QByteArray answer;
    // Each wait allows up to one second of silence, so an answer that arrives in several pieces is
    // gathered whole. The final readAll takes whatever came in with the close.
    while (socket.waitForReadyRead(1000))
        answer += socket.readAll();
    return answer + socket.readAll();
}

// Writes the values as indented JSON to settings.json in the folder. The path is returned even
// when writing failed, after a warning.
QString settingsFile(const QString &folder, const QJsonObject &values) {
    const QString path = folder + QStringLiteral("/settings.json");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(values).toJson()) < 0)
        qWarning("cannot write %s", qPrintable(path));
    return path;
}

// A complete event-log query. The routes tell an event apart from a hit by its query, since a hit
// carries id and r instead. event_id lies above the signed 32-bit range.
const QString eventQuery = QStringLiteral(
    "e_category=common&e_action=effect_apply&e_value=home&value1=cats&session_idx=1&event_id="
    "3000000000&country=US&uuid=0F3C&lang=en&app_id=3");

} // namespace

// init gives every case a freshly started service, with an empty request record and no scripts.
class TestKelvoService : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void routesAnswer_data();
    void routesAnswer();
    void sharedBasePathIsToldApartByQuery_data();
    void sharedBasePathIsToldApartByQuery();
    void answersWhileTheTestThreadBlocks();
    void recordsEveryRequest();
    void recordsJsonLines();
    void recordFileIsPrivate_data();
    void recordFileIsPrivate();
    void scriptedAnswers_data();
    void scriptedAnswers();
    void scriptedCountsHandOverInOrder();
    void scriptedDelayHoldsTheAnswer();
    void delayedAnswerToAClientThatGaveUp();
    void droppedConnection();
    void cutShortBody_data();
    void cutShortBody();
    void headAnswerHasNoBody();
    void configurationIsServedAndReplaceable();
    void sharedSettingsPointAtTheFixture();

    void executableStopsCleanlyOnSignal_data();
    void executableStopsCleanlyOnSignal();
    void executableKeepsTheConfigurationInItsDataFolder_data();
    void executableKeepsTheConfigurationInItsDataFolder();
    void executableRejectsBadOptions_data();
    void executableRejectsBadOptions();

private:
    std::unique_ptr<TestHome> m_home;
    std::unique_ptr<LocalServiceFixture> m_service;
    std::unique_ptr<QNetworkAccessManager> m_network;
};

void TestKelvoService::init() {
    m_home = std::make_unique<TestHome>();
    m_service = std::make_unique<LocalServiceFixture>();
    QVERIFY2(m_service->isRunning(), qPrintable(m_service->errorString()));
    m_network = std::make_unique<QNetworkAccessManager>();
}

void TestKelvoService::cleanup() {
    // Reverse of the order in init.
    m_network.reset();
    m_service.reset();
    m_home.reset();
}

// Each route answers only its own request shape. That means an event query on /log.php, a hit
// query on /counter/log.php, and the configuration on /ioslumatic/pro_conf.json. A wrong path,
// query or method gives 404 with the same plain-text type as an unknown path.
void TestKelvoService::routesAnswer_data() {
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("pathAndQuery");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("contentType");

    QTest::newRow("event") << QByteArray("GET") << "/log.php?" + eventQuery << 200
                           << QByteArray("text/plain; charset=utf-8");
    QTest::newRow("hit") << QByteArray("GET") << "/counter/log.php?id=834&r=1804289383" << 200
                         << QByteArray("image/gif");
    QTest::newRow("configuration")
        << QByteArray("GET") << "/ioslumatic/pro_conf.json?country=US&uuid=0F3C&app_id=3" << 200
        << QByteArray("application/json");
    QTest::newRow("hit at the event log's path")
        << QByteArray("GET") << QStringLiteral("/log.php?id=834&r=1") << 404
        << QByteArray("text/plain; charset=utf-8");
    QTest::newRow("event at the hit counter's path")
        << QByteArray("GET") << "/counter/log.php?" + eventQuery << 404
        << QByteArray("text/plain; charset=utf-8");
    QTest::newRow("event posted") << QByteArray("POST") << "/log.php?" + eventQuery << 404
                                  << QByteArray("text/plain; charset=utf-8");
    QTest::newRow("unknown path") << QByteArray("GET") << QStringLiteral("/nowhere") << 404
                                  << QByteArray("text/plain; charset=utf-8");
}

void TestKelvoService::routesAnswer() {
    QFETCH(QByteArray, method);
    QFETCH(QString, pathAndQuery);
    QFETCH(int, status);
    QFETCH(QByteArray, contentType);

    // A POST carries the one-byte body "x", and the other methods carry none.
    const ServiceReply reply = ServiceReply::collect(
        m_network->sendCustomRequest(ServiceReply::requestFor(m_service->url(pathAndQuery)), method,
                                     method == "POST" ? "x" : QByteArray()));
    QCOMPARE(reply.status, status);
    QCOMPARE(reply.contentType, contentType);
    // For a 404 only the status and content type are checked.
    if (status != 200)
        return;
    QCOMPARE(reply.error, QNetworkReply::NoError);
    if (contentType == "image/gif") {
        // A hit's answer must decode as a GIF of exactly one pixel.
        const QImage pixel = QImage::fromData(reply.body, "GIF");
        QCOMPARE(pixel.size(), QSize(1, 1));
    } else if (contentType == "application/json") {
        // The service started in init has not been given another configuration, so it serves the
        // defaults.
        QCOMPARE(QJsonDocument::fromJson(reply.body).object(),
                 ConfigurationStore::defaultConfiguration());
    } else {
        QVERIFY(reply.body.isEmpty());
    }
}

void TestKelvoService::sharedBasePathIsToldApartByQuery_data() {
    QTest::addColumn<QString>("query");
    QTest::addColumn<QByteArray>("contentType");

    QTest::newRow("hit") << QStringLiteral("id=2258&r=7") << QByteArray("image/gif");
    QTest::newRow("event") << eventQuery << QByteArray("text/plain; charset=utf-8");
    QTest::newRow("neither") << QStringLiteral("x=1") << QByteArray("text/plain; charset=utf-8");
}

// The settings put the event log at "/stats/" and the hit counter at "/stats". Both routes
// therefore end at /stats/log.php and are told apart only by their query.
void TestKelvoService::sharedBasePathIsToldApartByQuery() {
    QFETCH(QString, query);
    QFETCH(QByteArray, contentType);

    // Both services at one base address, below a path of their own.
    QTemporaryDir folder;
    const QString file =
        settingsFile(folder.path(), {{"eventLog", "http://127.0.0.1:47810/stats/"},
                                     {"hitCounter", "http://127.0.0.1:47810/stats"}});
    LocalServiceFixture service(file);
    QVERIFY2(service.isRunning(), qPrintable(service.errorString()));

    const ServiceReply reply = ServiceReply::collect(
        m_network->get(ServiceReply::requestFor(service.url("/stats/log.php?" + query))));
    QCOMPARE(reply.contentType, contentType);
    // "x=1" fits neither route, so it gets a 404 with the plain-text type.
    QCOMPARE(reply.status, query == QLatin1String("x=1") ? 404 : 200);
    // The defaults' paths are not served by this instance.
    QCOMPARE(ServiceReply::collect(
                 m_network->get(ServiceReply::requestFor(service.url("/log.php?" + eventQuery))))
                 .status,
             404);
}

void TestKelvoService::answersWhileTheTestThreadBlocks() {
    // A blocking client on the test thread: a service living on this thread would never answer.
    const QByteArray answer =
        rawExchange(m_service->port(), "GET /counter/log.php?id=1707&r=42 HTTP/1.1\r\n"
                                       "Host: 127.0.0.1\r\nConnection: close\r\n\r\n");
    QVERIFY2(answer.startsWith("HTTP/1.1 200 OK\r\n"), answer.constData());
    const QByteArray pixel = HitCounterRoute::pixel();
    // Content-Length must equal the pixel's size, and the answer must end with the blank line
    // followed by exactly the pixel, so no stray bytes follow the body.
    QVERIFY(answer.contains("\r\nContent-Length: " + QByteArray::number(pixel.size()) + "\r\n"));
    QVERIFY(answer.endsWith("\r\n\r\n" + pixel));
}

void TestKelvoService::recordsEveryRequest() {
    QNetworkRequest get = ServiceReply::requestFor(m_service->url("/log.php?" + eventQuery));
    get.setRawHeader("X-Probe", "first");
    ServiceReply::collect(m_network->get(get));
    // Eight bytes, including a NUL and 0xff. The explicit length keeps everything after the NUL,
    // where a C string would stop.
    const QByteArray binary("\x00\xff\x10 body", 8);
    QNetworkRequest post = ServiceReply::requestFor(m_service->url("/upload.php/"));
    post.setHeader(QNetworkRequest::ContentTypeHeader, "application/octet-stream");
    ServiceReply::collect(m_network->post(post, binary));

    const QList<ServiceRequest> requests = m_service->requests();
    QCOMPARE(requests.size(), 2);
    QCOMPARE(requests[0].method, QByteArray("GET"));
    QCOMPARE(requests[0].path, QStringLiteral("/log.php"));
    // The query as sent: the label's extra parameters stay parameters of their own.
    QCOMPARE(requests[0].query, eventQuery);
    QCOMPARE(requests[0].queryItems().queryItemValue("value1"), QStringLiteral("cats"));
    // Looked up in lower case though sent as "X-Probe", so header names are matched without regard
    // to case.
    QCOMPARE(requests[0].header("x-probe"), QByteArray("first"));
    QVERIFY(requests[0].body.isEmpty());
    QVERIFY(requests[0].receivedAt.isValid());

    QCOMPARE(requests[1].method, QByteArray("POST"));
    // The trailing slash is kept, so the path is recorded exactly as sent.
    QCOMPARE(requests[1].path, QStringLiteral("/upload.php/"));
    QVERIFY(requests[1].query.isEmpty());
    QCOMPARE(requests[1].header("Content-Type"), QByteArray("application/octet-stream"));
    QCOMPARE(requests[1].body, binary);
    // Filtering by path returns only the POST.
    QCOMPARE(m_service->requests(QStringLiteral("/upload.php/")).size(), 1);
    // Records are kept in arrival order.
    QVERIFY(requests[0].receivedAt <= requests[1].receivedAt);

    m_service->clearRequests();
    QVERIFY(m_service->requests().isEmpty());
}

// Every request made after recordTo is appended as one JSON line. Each line parses back through
// ServiceRequest::fromJson into the same fields as the in-memory record. The file ends with a
// newline, so splitting gives one empty piece more than there are requests.
void TestKelvoService::recordsJsonLines() {
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("requests.jsonl"));
    QString error;
    QVERIFY2(m_service->recordTo(file, &error), qPrintable(error));

    ServiceReply::collect(
        m_network->get(ServiceReply::requestFor(m_service->url("/log.php?" + eventQuery))));
    QNetworkRequest post = ServiceReply::requestFor(m_service->url("/addtask"));
    post.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
    // Binary bytes with embedded NULs, the case recorded as base64. The form body after it is text
    // and keeps a plain "body" field.
    const QByteArray binary("\x89PNG\r\n\x1a\n\x00\x00", 10);
    ServiceReply::collect(m_network->post(post, binary));
    ServiceReply::collect(m_network->post(post, "app_id=1&data=%3Ctask%3E"));

    QFile lines(file);
    QVERIFY(lines.open(QIODevice::ReadOnly));
    const QList<QByteArray> written = lines.readAll().split('\n');
    const QList<ServiceRequest> kept = m_service->requests();
    QCOMPARE(written.size(), kept.size() + 1);
    QVERIFY(written.last().isEmpty());
    for (qsizetype i = 0; i < kept.size(); ++i) {
        QJsonParseError parseError;
        const QJsonObject object = QJsonDocument::fromJson(written[i], &parseError).object();
        QCOMPARE(parseError.error, QJsonParseError::NoError);
        const ServiceRequest read = ServiceRequest::fromJson(object);
        QCOMPARE(read.method, kept[i].method);
        QCOMPARE(read.path, kept[i].path);
        QCOMPARE(read.query, kept[i].query);
        QCOMPARE(read.headers, kept[i].headers);
        QCOMPARE(read.body, kept[i].body);
        QCOMPARE(read.receivedAt, kept[i].receivedAt);
    }
    // Bytes that are not text are kept exactly, as base64.
    QVERIFY(QJsonDocument::fromJson(written[1]).object().contains("bodyBase64"));
    QCOMPARE(QJsonDocument::fromJson(written[2]).object().value("body").toString(),
             QStringLiteral("app_id=1&data=%3Ctask%3E"));

    // A file inside a folder that does not exist cannot be opened. recordTo returns false and
    // names the path in its error.
    QVERIFY(!m_service->recordTo(folder.filePath("missing/requests.jsonl"), &error));
    QVERIFY2(error.contains("missing/requests.jsonl"), qPrintable(error));
}

// The record holds request headers (tokens, keys): no one but its owner may read it.
void TestKelvoService::recordFileIsPrivate_data() {
    // Each row prepares the file with this mode before recording starts.
    QTest::addColumn<int>("existingMode"); // -1: no file yet
    QTest::newRow("new file") << -1;
    QTest::newRow("existing file others can read") << 0644;
    QTest::newRow("existing file others can write") << 0666;
    QTest::newRow("existing private file") << 0600;
}

void TestKelvoService::recordFileIsPrivate() {
    QFETCH(int, existingMode);
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("requests.jsonl"));
    const QByteArray earlier = "{\"earlier\":1}\n";
    if (existingMode >= 0) {
        QFile existing(file);
        QVERIFY(existing.open(QIODevice::WriteOnly));
        QCOMPARE(existing.write(earlier), earlier.size());
        existing.close();
        // chmod sets the prepared mode exactly, whatever the process umask would have given.
        QVERIFY(::chmod(QFile::encodeName(file).constData(), mode_t(existingMode)) == 0);
    }
    // The widest mask a user might run with, so only the service's own choice counts.
    const mode_t mask = ::umask(0);
    QString error;
    const bool recording = m_service->recordTo(file, &error);
    ::umask(mask);
    QVERIFY2(recording, qPrintable(error));
    ServiceReply::collect(
        m_network->get(ServiceReply::requestFor(m_service->url("/log.php?" + eventQuery))));

    struct stat status {};
    QCOMPARE(::stat(QFile::encodeName(file).constData(), &status), 0);
    // Whatever mode the file had, it must end up readable and writable by its owner only.
    QCOMPARE(int(status.st_mode & 0777), 0600);
    QFile lines(file);
    QVERIFY(lines.open(QIODevice::ReadOnly));
    const QByteArray written = lines.readAll();
    // What the file held is kept; the new request is appended.
    QCOMPARE(written.startsWith(earlier), existingMode >= 0);
    QVERIFY(written.contains("/log.php"));
}

// A script replaces the route's answer for one path. A 500 still delivers its JSON body with
// InternalServerError. A path with no route can be scripted. A 204 has an empty body. delayed(50)
// gives no response of its own, so the route's pixel comes back after the wait.
void TestKelvoService::scriptedAnswers_data() {
    QTest::addColumn<QString>("pathAndQuery");
    QTest::addColumn<ScriptedResponse>("script");
    QTest::addColumn<QNetworkReply::NetworkError>("error");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");

    const QByteArray json = R"({"config_id": 9})";
    QTest::newRow("error status with JSON")
        << QStringLiteral("/ioslumatic/pro_conf.json?uuid=1")
        << ScriptedResponse::answer(500, json, {{"Content-Type", "application/json"}})
        << QNetworkReply::InternalServerError << 500 << json;
    QTest::newRow("not JSON") << QStringLiteral("/ioslumatic/pro_conf.json")
                              << ScriptedResponse::answer(200, "<html>maintenance</html>")
                              << QNetworkReply::NoError << 200
                              << QByteArray("<html>maintenance</html>");
    QTest::newRow("path without a route")
        << QStringLiteral("/getresult?request_id=7")
        << ScriptedResponse::answer(200, "<image_process_response/>") << QNetworkReply::NoError
        << 200 << QByteArray("<image_process_response/>");
    QTest::newRow("empty 204") << QStringLiteral("/counter/log.php?id=834&r=1")
                               << ScriptedResponse::answer(204) << QNetworkReply::NoError << 204
                               << QByteArray();
    QTest::newRow("route's answer after a delay")
        << QStringLiteral("/counter/log.php?id=834&r=1") << ScriptedResponse::delayed(50)
        << QNetworkReply::NoError << 200 << HitCounterRoute::pixel();
}

void TestKelvoService::scriptedAnswers() {
    QFETCH(QString, pathAndQuery);
    QFETCH(ScriptedResponse, script);
    QFETCH(QNetworkReply::NetworkError, error);
    QFETCH(int, status);
    QFETCH(QByteArray, body);

    // Scripts are keyed by the path without its query, so the script applies whatever query
    // follows.
    const QString path = pathAndQuery.section(QLatin1Char('?'), 0, 0);
    m_service->script(path, script);
    // Two rounds show that a script without a count keeps answering.
    for (int round = 0; round < 2; ++round) {
        const ServiceReply reply = ServiceReply::collect(
            m_network->get(ServiceReply::requestFor(m_service->url(pathAndQuery))));
        QCOMPARE(reply.error, error);
        QCOMPARE(reply.status, status);
        QCOMPARE(reply.body, body);
        // Only the answer rows carry a response. Any header they set must reach the client
        // unchanged.
        if (script.response) {
            for (const ServiceResponse::Header &header : script.response->headers)
                QCOMPARE(reply.header(header.first), header.second);
        }
    }
    QCOMPARE(m_service->requests(path).size(), 2);

    m_service->clearScripts();
    const ServiceReply unscripted = ServiceReply::collect(
        m_network->get(ServiceReply::requestFor(m_service->url(pathAndQuery))));
    // After clearScripts the routed paths answer 200 again, while /getresult has no route and
    // gives 404.
    QCOMPARE(unscripted.status, path == QLatin1String("/getresult") ? 404 : 200);
}

void TestKelvoService::scriptedCountsHandOverInOrder() {
    const QString path = QStringLiteral("/ioslumatic/pro_conf.json");
    // Scripts for one path queue up. The first answers twice and then hands over to the second,
    // which answers once, and after that the route answers again.
    m_service->script(path, ScriptedResponse::answer(503, "busy").only(2));
    m_service->script(path, ScriptedResponse::answer(200, "second").only(1));

    QList<int> statuses;
    QList<QByteArray> bodies;
    for (int i = 0; i < 4; ++i) {
        const ServiceReply reply =
            ServiceReply::collect(m_network->get(ServiceReply::requestFor(m_service->url(path))));
        statuses.append(reply.status);
        bodies.append(reply.body);
    }
    QCOMPARE(statuses, QList<int>({503, 503, 200, 200}));
    QCOMPARE(bodies[2], QByteArray("second"));
    // Then the route's own answer again.
    QCOMPARE(QJsonDocument::fromJson(bodies[3]).object(),
             ConfigurationStore::defaultConfiguration());
}

// after(400) holds the scripted answer for 400 ms. waitForRequests makes sure the slow request has
// reached the service before the quick one is sent. Quick finishing first therefore shows that a
// held answer does not stall other requests.
void TestKelvoService::scriptedDelayHoldsTheAnswer() {
    m_service->script(QStringLiteral("/slow"), ScriptedResponse::answer(200, "slow").after(400));

    QNetworkReply *slow = m_network->get(ServiceReply::requestFor(m_service->url("/slow")));
    QVERIFY(m_service->waitForRequests(QStringLiteral("/slow"), 1));
    QNetworkReply *quick =
        m_network->get(ServiceReply::requestFor(m_service->url("/log.php?" + eventQuery)));
    QList<QString> finishedOrder;
    // Connected before collect waits for either reply, so both finished signals are seen in the
    // order they happen.
    connect(slow, &QNetworkReply::finished, this, [&] { finishedOrder.append("slow"); });
    connect(quick, &QNetworkReply::finished, this, [&] { finishedOrder.append("quick"); });

    const ServiceReply slowReply = ServiceReply::collect(slow);
    ServiceReply::collect(quick);
    QCOMPARE(finishedOrder, QList<QString>({"quick", "slow"}));
    QCOMPARE(slowReply.body, QByteArray("slow"));
}

void TestKelvoService::delayedAnswerToAClientThatGaveUp() {
    m_service->script(QStringLiteral("/slow"), ScriptedResponse::answer(200, "late").after(300));
    QNetworkRequest request = ServiceReply::requestFor(m_service->url("/slow"));
    // A 50 ms transfer timeout is well under the 300 ms delay, so the client gives up and sees
    // OperationCanceledError.
    request.setTransferTimeout(50);
    QCOMPARE(ServiceReply::collect(m_network->get(request)).error,
             QNetworkReply::OperationCanceledError);

    // The delayed answer finds its connection gone; the service keeps answering.
    QTest::qWait(400);
    m_service->clearScripts();
    QCOMPARE(ServiceReply::collect(
                 m_network->get(ServiceReply::requestFor(m_service->url("/log.php?" + eventQuery))))
                 .status,
             200);
}

void TestKelvoService::droppedConnection() {
    // A dropped answer closes the connection without sending anything. The client sees status 0
    // with RemoteHostClosedError, but the request is still recorded.
    m_service->script(QStringLiteral("/log.php"), ScriptedResponse::dropped());
    const ServiceReply reply = ServiceReply::collect(
        m_network->get(ServiceReply::requestFor(m_service->url("/log.php?" + eventQuery))));
    QCOMPARE(reply.error, QNetworkReply::RemoteHostClosedError);
    QCOMPARE(reply.status, 0);
    QVERIFY(!m_service->requests(QStringLiteral("/log.php")).isEmpty());

    // On the raw socket not a single byte comes back, not even a status line.
    const QByteArray raw = rawExchange(
        m_service->port(), "GET /log.php?e_category=common HTTP/1.1\r\nHost: x\r\n\r\n");
    QVERIFY2(raw.isEmpty(), raw.constData());
}

// whole is the full body the answer would have had. cutShort with no response applies to the
// route's own body.
void TestKelvoService::cutShortBody_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<ScriptedResponse>("script");
    QTest::addColumn<QByteArray>("whole");

    const QByteArray xml = "<image_process_response><status>OK</status><request_id>77"
                           "</request_id></image_process_response>";
    QTest::newRow("scripted body")
        << QStringLiteral("/addtask")
        << ScriptedResponse::cutShort(ServiceResponse::make(200, xml, "text/xml")) << xml;
    QTest::newRow("route's own body")
        << QStringLiteral("/ioslumatic/pro_conf.json") << ScriptedResponse::cutShort()
        << QJsonDocument(ConfigurationStore::defaultConfiguration()).toJson();
    QTest::newRow("empty body") << QStringLiteral("/addtask")
                                << ScriptedResponse::cutShort(ServiceResponse::make(200, {}))
                                << QByteArray();
}

void TestKelvoService::cutShortBody() {
    QFETCH(QString, path);
    QFETCH(ScriptedResponse, script);
    QFETCH(QByteArray, whole);
    m_service->script(path, script);

    // On the wire: the whole length announced, half the body sent, then the end.
    const QByteArray raw =
        rawExchange(m_service->port(), "GET " + path.toUtf8() + " HTTP/1.1\r\nHost: x\r\n\r\n");
    // The body starts four bytes after the first blank line.
    const qsizetype split = raw.indexOf("\r\n\r\n");
    QVERIFY2(split > 0, raw.constData());
    // The announced length is the whole body's size, but at least 1. An empty body is announced as
    // 1 with nothing sent after the headers. Otherwise only the first half is sent, using integer
    // division.
    QVERIFY2(raw.left(split).contains("\r\nContent-Length: " +
                                      QByteArray::number(qMax<qsizetype>(whole.size(), 1))),
             raw.constData());
    QCOMPARE(raw.mid(split + 4), whole.left(whole.size() / 2));

    // A client sees a failure, never a complete answer.
    const ServiceReply reply =
        ServiceReply::collect(m_network->get(ServiceReply::requestFor(m_service->url(path))));
    QCOMPARE(reply.error, QNetworkReply::RemoteHostClosedError);
    // The client ends with a failure, and its body is shorter than the announced length.
    QVERIFY(reply.body.size() < qMax<qsizetype>(whole.size(), 1));
}

void TestKelvoService::headAnswerHasNoBody() {
    const QByteArray raw = rawExchange(
        m_service->port(), "HEAD /nowhere HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    // A HEAD for an unknown path gets a 404 status line. Its headers end with the blank line and
    // nothing follows, not even a Content-Length of 0.
    QVERIFY2(raw.startsWith("HTTP/1.1 404 Not Found\r\n"), raw.constData());
    QVERIFY2(raw.endsWith("\r\n\r\n"), raw.constData());
    QVERIFY(!raw.contains("\r\nContent-Length: 0\r\n"));

    const ServiceReply reply = ServiceReply::collect(
        m_network->head(ServiceReply::requestFor(m_service->url("/nowhere"))));
    QCOMPARE(reply.status, 404);
    QVERIFY(reply.body.isEmpty());
}

void TestKelvoService::configurationIsServedAndReplaceable() {
    const QUrl url = m_service->url("/ioslumatic/pro_conf.json?country=US");
    const QJsonObject served =
        QJsonDocument::fromJson(
            ServiceReply::collect(m_network->get(ServiceReply::requestFor(url))).body)
            .object();
    QCOMPARE(served, ConfigurationStore::defaultConfiguration());
    // Each banner entry must carry a strategy string and two numbers, so clients reading the
    // defaults find every field they look up.
    for (const char *banner : {"mirelle_banner_postdownload", "mirelle_banner_processing",
                               "platinum_banner_processing", "teaser_processing"}) {
        const QJsonObject object = served.value(banner).toObject();
        QVERIFY2(object.value("strategy").isString(), banner);
        QVERIFY2(object.value("1st_time_on").isDouble(), banner);
        QVERIFY2(object.value("seq_rate").isDouble(), banner);
    }
    QVERIFY(served.value("branding").toObject().value("by_default").isBool());
    QVERIFY(!served.value("premium_promo_text").toObject().value("en").toString().isEmpty());
    QVERIFY(served.value("config_id").isDouble());

    // setConfiguration replaces the whole object, and the next request serves exactly the
    // replacement.
    const QJsonObject replaced{{"config_id", 42}, {"branding", QJsonObject{{"by_default", false}}}};
    QVERIFY(m_service->setConfiguration(replaced));
    QCOMPARE(QJsonDocument::fromJson(
                 ServiceReply::collect(m_network->get(ServiceReply::requestFor(url))).body)
                 .object(),
             replaced);

    // The file in the data folder is what is served, even when edited by hand.
    const QString file = m_service->dataDirectory() + QStringLiteral("/pro_conf.json");
    {
        QFile edited(file);
        QVERIFY(edited.open(QIODevice::WriteOnly | QIODevice::Truncate));
        edited.write("{ not json");
    }
    // The file's bytes are served as they are, even when they are not valid JSON.
    QCOMPARE(ServiceReply::collect(m_network->get(ServiceReply::requestFor(url))).body,
             QByteArray("{ not json"));
    QCOMPARE(m_service->configuration(), QByteArray("{ not json"));

    QVERIFY(QFile::remove(file));
    // Once the file is gone, the configuration route answers 404.
    QCOMPARE(ServiceReply::collect(m_network->get(ServiceReply::requestFor(url))).status, 404);
}

void TestKelvoService::sharedSettingsPointAtTheFixture() {
    QString error;
    // Points the process-wide ServiceSettings at this fixture. The event log and configuration use
    // its base URL, the hit counter uses the base plus "/counter", and secrets keep their default
    // values.
    QVERIFY2(m_service->useForSharedSettings(&error), qPrintable(error));
    using Service = platform::ServiceSettings::Service;
    const platform::ServiceSettings &shared = platform::ServiceSettings::shared();
    QCOMPARE(shared.baseUrl(Service::EventLog), m_service->baseUrl());
    QCOMPARE(shared.baseUrl(Service::Configuration), m_service->baseUrl());
    QCOMPARE(shared.baseUrl(Service::HitCounter).toString(),
             m_service->baseUrl().toString() + QStringLiteral("/counter"));
    // Ids and keys stay those of the defaults.
    QCOMPARE(shared.secret(platform::ServiceSettings::Secret::ApplicationId),
             m_service->settings().secret(platform::ServiceSettings::Secret::ApplicationId));

    QUrl hit = shared.baseUrl(Service::HitCounter);
    hit.setPath(hit.path() + QStringLiteral("/log.php"));
    hit.setQuery(QStringLiteral("id=1706&r=3"));
    QCOMPARE(ServiceReply::collect(m_network->get(ServiceReply::requestFor(hit))).contentType,
             QByteArray("image/gif"));

    // Destroying the fixture must return the shared settings to the event log's default address.
    m_service.reset();
    QCOMPARE(platform::ServiceSettings::shared().baseUrl(Service::EventLog),
             QUrl(QStringLiteral("http://127.0.0.1:47810")));
}

void TestKelvoService::executableStopsCleanlyOnSignal_data() {
    QTest::addColumn<int>("signalNumber");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGINT") << int(SIGINT);
}

void TestKelvoService::executableStopsCleanlyOnSignal() {
    QFETCH(int, signalNumber);
    QTemporaryDir folder;
    const QString record = folder.filePath(QStringLiteral("requests.jsonl"));
    // Port 0 lets the system choose a free port. waitForPort reports the chosen one, or 0 when the
    // service did not start.
    ServiceProcess service({"--port", "0", "--data", folder.filePath("data"), "--record", record});
    const quint16 port = service.waitForPort();
    QVERIFY2(port != 0, service.process().readAllStandardError().constData());

    // A query and body that must not reach the service's own log.
    const QString marker = QStringLiteral("QUERYMARK");
    QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1/log.php?%2&uuid=%3")
                                     .arg(port)
                                     .arg(eventQuery, marker)));
    QCOMPARE(ServiceReply::collect(m_network->get(request)).status, 200);

    ::kill(pid_t(service.process().processId()), signalNumber);
    QVERIFY(service.process().waitForFinished(10000));
    QCOMPARE(service.process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(service.process().exitCode(), 0);
    QVERIFY2(service.output().contains("stopping on signal " + QByteArray::number(signalNumber)),
             service.output().constData());

    // The service logs method, path and status to stderr, but never the query.
    const QByteArray log = service.process().readAllStandardError();
    QVERIFY2(log.contains("GET /log.php -> 200"), log.constData());
    QVERIFY2(!log.contains(marker.toUtf8()), log.constData());

    QFile lines(record);
    QVERIFY(lines.open(QIODevice::ReadOnly));
    const QList<QByteArray> written = lines.readAll().split('\n');
    // One line plus the empty piece after the final newline, so the request was written out before
    // the process exited.
    QCOMPARE(written.size(), 2);
    const ServiceRequest read =
        ServiceRequest::fromJson(QJsonDocument::fromJson(written[0]).object());
    QCOMPARE(read.path, QStringLiteral("/log.php"));
    QVERIFY(read.query.endsWith("uuid=" + marker));
}

void TestKelvoService::executableKeepsTheConfigurationInItsDataFolder_data() {
    QTest::addColumn<QByteArray>("existing");
    QTest::newRow("none yet") << QByteArray();
    QTest::newRow("kept") << QByteArray(R"({"config_id": 77, "branding": {"by_default": false}})");
}

// With no pro_conf.json in the data folder, the executable writes the default configuration there
// and serves it. An existing file is served byte for byte. In both cases the served body equals
// what is on disk.
void TestKelvoService::executableKeepsTheConfigurationInItsDataFolder() {
    QFETCH(QByteArray, existing);
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("pro_conf.json"));
    if (!existing.isEmpty()) {
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(existing);
    }
    ServiceProcess service({"--port", "0", "--data", folder.path()});
    const quint16 port = service.waitForPort();
    QVERIFY2(port != 0, service.process().readAllStandardError().constData());

    const ServiceReply reply = ServiceReply::collect(m_network->get(QNetworkRequest(
        QUrl(QStringLiteral("http://127.0.0.1:%1/ioslumatic/pro_conf.json?uuid=1").arg(port)))));
    QCOMPARE(reply.status, 200);
    QFile kept(file);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(reply.body, kept.readAll());
    if (existing.isEmpty())
        QCOMPARE(QJsonDocument::fromJson(reply.body).object(),
                 ConfigurationStore::defaultConfiguration());
    else
        QCOMPARE(reply.body, existing);
}

// Usage errors exit with 2 and failures at startup with 1. "@port" stands for a port already taken
// by a local QTcpServer, and "@" for the temporary folder.
void TestKelvoService::executableRejectsBadOptions_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");

    QTest::newRow("port not a number")
        << QStringList{"--port", "abc"} << 2 << "--port needs a number from 0 to 65535, not 'abc'";
    QTest::newRow("port too large") << QStringList{"--port", "70000"} << 2
                                    << "--port needs a number from 0 to 65535, not '70000'";
    QTest::newRow("port without value")
        << QStringList{"--port"} << 2 << "Missing value after '--port'";
    QTest::newRow("unknown option")
        << QStringList{"--colour", "red"} << 2 << "Unknown option 'colour'";
    QTest::newRow("stray argument") << QStringList{"47810"} << 2 << "unexpected argument '47810'";
    QTest::newRow("settings missing") << QStringList{"--settings", "@/no-such-settings.json"} << 1
                                      << "settings file @/no-such-settings.json does not exist";
    QTest::newRow("settings not JSON") << QStringList{"--settings", "@/bad.json"} << 1
                                       << "settings file @/bad.json is not valid JSON";
    QTest::newRow("record folder missing")
        << QStringList{"--record", "@/missing/requests.jsonl"} << 1
        << "cannot open the record file @/missing/requests.jsonl";
    QTest::newRow("data folder is a file")
        << QStringList{"--data", "@/bad.json"} << 1 << "cannot make the data folder @/bad.json";
    QTest::newRow("port taken") << QStringList{"--port", "@port"} << 1
                                << "cannot listen on 127.0.0.1:@port";
}

void TestKelvoService::executableRejectsBadOptions() {
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, message);

    QTemporaryDir folder;
    {
        QFile bad(folder.filePath("bad.json"));
        QVERIFY(bad.open(QIODevice::WriteOnly));
        // Deliberately left unfinished, so the file is not valid JSON and, being a file, cannot be
        // used as the data folder.
        bad.write("{ \"processing\": ");
    }
    QTcpServer taken;
    QVERIFY(taken.listen(QHostAddress::LocalHost));
    const QString port = QString::number(taken.serverPort());
    // "@port" is replaced before "@". Otherwise it would become the folder path followed by
    // "port".
    arguments.replaceInStrings(QStringLiteral("@port"), port);
    arguments.replaceInStrings(QStringLiteral("@"), folder.path());
    message.replace(QStringLiteral("@port"), port).replace(QStringLiteral("@"), folder.path());
    // Unless a row sets them itself, --data points into the temporary folder and --port 0 lets the
    // system pick a port.
    QStringList defaults;
    if (!arguments.contains("--data"))
        defaults << "--data" << folder.filePath("data");
    if (!arguments.contains("--port"))
        defaults << "--port"
                 << "0";
    arguments = defaults + arguments;

    QProcess process;
    process.start(QStringLiteral(KELVO_SERVICE_EXECUTABLE), arguments);
    QVERIFY(process.waitForFinished(10000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    const QByteArray errors = process.readAllStandardError();
    QVERIFY2(errors.contains(("kelvo-service: " + message).toUtf8()), errors.constData());
    QCOMPARE(process.exitCode(), exitCode);
    // No "listening" on stdout shows that the service never started serving.
    QVERIFY(!process.readAllStandardOutput().contains("listening"));
}

QTEST_GUILESS_MAIN(TestKelvoService)
#include "tst_kelvoservice.moc"
