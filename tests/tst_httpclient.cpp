/*
 * Tests the platform HTTP clients against one LocalServiceFixture that lasts the whole run; init()
 * clears its scripts and recorded requests before each test. SyncHttpClient::send is mostly called
 * on an OperationQueue worker through sendFromOperation, and AsyncHttpClient through
 * waitForAnswer, which spins the event loop until the callback fires. Scripts set the status, body
 * and delay, a dropped or cut-short connection, or a one-time answer. The tests then compare the
 * HttpResponse fields, and the requests the service saw, for each case: time-outs, resends,
 * refusals, cancelling, and the thread an async callback runs on.
 */
#include "LocalServiceFixture.h"
#include "Platform/Core/AsyncHttpClient.h"
#include "Platform/Core/BlockOperation.h"
#include "Platform/Core/OperationQueue.h"
#include "Platform/Core/SyncHttpClient.h"
#include "TestHome.h"

#include <QPointer>
#include <QTcpServer>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <memory>
#include <thread>

using platform::AsyncHttpClient;
using platform::HttpRequest;
using platform::HttpResponse;
using platform::HttpTask;
using platform::OperationQueue;
using platform::SyncHttpClient;

// Registers ScriptedResponse so it can be a QTest data column in brokenExchangesAreErrors_data.
Q_DECLARE_METATYPE(ScriptedResponse)

namespace {

using Headers = QList<ServiceResponse::Header>;

// Sends on an operation's own thread, as the processing steps do, and waits for it there.
HttpResponse sendFromOperation(const HttpRequest &request,
                               const SyncHttpClient::CancelCheck &isCancelled = {}) {
    HttpResponse response;
    OperationQueue queue(1);
    // The worker writes response and the caller reads it only after
    // waitUntilAllOperationsAreFinished, which orders the two.
    queue.addOperationWithBlock([&] { response = SyncHttpClient::send(request, isCancelled); });
    queue.waitUntilAllOperationsAreFinished();
    return response;
}

// A port on 127.0.0.1 where nothing listens.
quint16 closedPort() {
    QTcpServer server;
    // Port 0 asks the system for any free port; the function returns 0 when even listening fails,
    // which callers check.
    if (!server.listen(QHostAddress::LocalHost, 0))
        return 0;
    const quint16 port = server.serverPort();
    server.close();
    return port;
}

} // namespace

class HttpClientTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void answersWhateverTheirStatus_data();
    void answersWhateverTheirStatus();
    void requestIsSentAsGiven_data();
    void requestIsSentAsGiven();
    void headAnswerHasNoBody();
    void silentServerTimesOut();
    void brokenExchangesAreErrors_data();
    void brokenExchangesAreErrors();
    void droppedConnectionIsResentOnlyForSafeMethods_data();
    void droppedConnectionIsResentOnlyForSafeMethods();
    void nothingListening();
    void unsendableRequestsAreRefused_data();
    void unsendableRequestsAreRefused();
    void cancelFromAnotherThread();
    void cancelledBeforeSending();
    void worksOnTheMainThread();

    void asyncCallbackRunsOnTheMainThreadLater();
    void asyncCallbackRunsOnTheContextThread();
    void asyncTimeOut();
    void asyncCancel_data();
    void asyncCancel();
    void asyncDestroyedContextDropsTheCallback();
    void asyncRefusedRequestStillAnswersLater();
    void asyncRequestsInARowOnOneClient();

private:
    // Waits for one async answer; false when none came.
    bool waitForAnswer(const HttpRequest &request, HttpResponse *response);

    // The service is made once in initTestCase, while the home is made for each test.
    std::unique_ptr<LocalServiceFixture> m_service;
    std::unique_ptr<TestHome> m_home;
};

void HttpClientTest::initTestCase() {
    m_service = std::make_unique<LocalServiceFixture>();
    QVERIFY2(m_service->isRunning(), qPrintable(m_service->errorString()));
}

void HttpClientTest::init() {
    m_home = std::make_unique<TestHome>();
    m_service->clearScripts();
    m_service->clearRequests();
}

void HttpClientTest::cleanup() {
    m_home.reset();
}

bool HttpClientTest::waitForAnswer(const HttpRequest &request, HttpResponse *response) {
    bool answered = false;
    // The client is local, so it is destroyed when this returns, whether or not the answer came
    // within the 10 seconds.
    AsyncHttpClient client;
    client.send(request, [&](const HttpResponse &answer) {
        *response = answer;
        answered = true;
    });
    return QTest::qWaitFor([&] { return answered; }, 10000);
}

void HttpClientTest::answersWhateverTheirStatus_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("ok") << 200 << QByteArray("http://127.0.0.1/result.jpg");
    QTest::newRow("server error keeps its body")
        << 500 << QByteArray("<image_process_response><status>Error</status>");
    QTest::newRow("not found") << 404 << QByteArray("gone");
    QTest::newRow("forbidden") << 403 << QByteArray("no");
    QTest::newRow("unavailable") << 503 << QByteArray("later");
    // A 204 with an empty body must still count as an answer, not an error.
    QTest::newRow("no content") << 204 << QByteArray();
    // Binary body with NUL bytes and CRLF; the explicit length of 12 keeps the embedded zeros that
    // a C string would cut off.
    QTest::newRow("binary") << 200 << QByteArray("\x00\xff\r\n--\x00 jpeg", 12);
}

void HttpClientTest::answersWhateverTheirStatus() {
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    m_service->script("/answer",
                      ScriptedResponse::answer(status, body, Headers{{"X-Answer", "scripted"}}));

    HttpRequest request("GET", m_service->url("/answer"));
    request.timeoutSeconds = 20;
    request.ignoresLocalCache = true;
    const HttpResponse sync = sendFromOperation(request);
    // Statuses such as 500 or 404 count as answers, not errors: hasError() stays false and the
    // body is kept.
    QVERIFY2(!sync.hasError(), qPrintable(sync.errorString));
    QCOMPARE(sync.statusCode, status);
    QCOMPARE(sync.body, body);
    // Header lookup ignores case: the script sends X-Answer and the lookup asks for x-answer.
    QCOMPARE(sync.header("x-answer"), QByteArray("scripted"));
    QVERIFY(!sync.timedOut);

    HttpResponse async;
    QVERIFY(waitForAnswer(request, &async));
    QVERIFY2(!async.hasError(), qPrintable(async.errorString));
    QCOMPARE(async.statusCode, status);
    QCOMPARE(async.body, body);
}

void HttpClientTest::requestIsSentAsGiven_data() {
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("pathAndQuery");
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("get with a query")
        << QByteArray("GET") << "/getresult?request_id=42" << QByteArray();
    QTest::newRow("form post") << QByteArray("POST") << "/addtask"
                               << QByteArray("app_id=B19F&data=%3Ctask%3E&sign_data=ab");
    QTest::newRow("put") << QByteArray("PUT") << "/store" << QByteArray("\x01\x02", 2);
    QTest::newRow("delete") << QByteArray("DELETE") << "/store/1" << QByteArray();
    QTest::newRow("other method with a body")
        << QByteArray("PATCH") << "/store/1" << QByteArray("{}");
}

void HttpClientTest::requestIsSentAsGiven() {
    QFETCH(QByteArray, method);
    QFETCH(QString, pathAndQuery);
    QFETCH(QByteArray, body);
    // Scripts and recorded requests are keyed by path without the query; for example,
    // /getresult?request_id=42 gives /getresult.
    const QString path = pathAndQuery.section(QLatin1Char('?'), 0, 0);
    m_service->script(path, ScriptedResponse::answer(200, "ok"));

    HttpRequest request(method, m_service->url(pathAndQuery));
    request.body = body;
    request.setHeader("Content-Type", "application/x-www-form-urlencoded");
    // Two headers differ only in case; the check below shows that setHeader treats them as one
    // name and keeps the later value.
    request.setHeader("X-Kelvo-Test", "first");
    request.setHeader("x-kelvo-test", "second");
    const HttpResponse response = sendFromOperation(request);
    QVERIFY2(!response.hasError(), qPrintable(response.errorString));
    QCOMPARE(response.body, QByteArray("ok"));

    const QList<ServiceRequest> received = m_service->requests(path);
    QCOMPARE(received.size(), 1);
    QCOMPARE(received.first().method, method);
    // section(?, 1) is empty when there is no query, so rows without one expect an empty query.
    QCOMPARE(received.first().query, pathAndQuery.section(QLatin1Char('?'), 1));
    QCOMPARE(received.first().body, body);
    // setHeader replaced the earlier value of the same name.
    QCOMPARE(received.first().header("X-Kelvo-Test"), QByteArray("second"));
    QCOMPARE(received.first().header("Content-Type"),
             QByteArray("application/x-www-form-urlencoded"));
    // Content-Length is checked only for non-empty bodies.
    if (!body.isEmpty())
        QCOMPARE(received.first().header("Content-Length"), QByteArray::number(body.size()));
}

void HttpClientTest::headAnswerHasNoBody() {
    // The answer announces a body that a HEAD answer never carries; a client that waited
    // for it would hang until its time-out.
    m_service->script("/uploads/photo.jpg", ScriptedResponse::answer(200, QByteArray(5000, 'x')));
    HttpRequest request("HEAD", m_service->url("/uploads/photo.jpg"));
    request.timeoutSeconds = 30;
    const HttpResponse response = sendFromOperation(request);
    QVERIFY2(!response.hasError(), qPrintable(response.errorString));
    QCOMPARE(response.statusCode, 200);
    // None of the 5000 announced bytes are read.
    QVERIFY(response.body.isEmpty());
    QCOMPARE(m_service->requests("/uploads/photo.jpg").first().method, QByteArray("HEAD"));
}

void HttpClientTest::silentServerTimesOut() {
    // The answer is held back for 3000 ms while the client gives up after 0.3 s, so only a
    // time-out can end the call early.
    m_service->script("/slow", ScriptedResponse::answer(200, "late").after(3000));
    HttpRequest request("GET", m_service->url("/slow"));
    request.timeoutSeconds = 0.3;
    const HttpResponse response = sendFromOperation(request);
    QVERIFY(response.hasError());
    QVERIFY(response.timedOut);
    QVERIFY(!response.cancelled);
    // A time-out sets timedOut, leaves cancelled clear and reports TimeoutError, which tells it
    // apart from a cancel.
    QCOMPARE(response.error, QNetworkReply::TimeoutError);
    QVERIFY2(response.errorString.contains(QLatin1String("timed out")),
             qPrintable(response.errorString));
    QCOMPARE(response.localizedDescription(), QStringLiteral("The request timed out."));
    // It gave up before the answer came.
    QCOMPARE(response.statusCode, 0);
    QVERIFY(response.body.isEmpty());
}

void HttpClientTest::brokenExchangesAreErrors_data() {
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<ScriptedResponse>("script");
    QTest::addColumn<QNetworkReply::NetworkError>("error");
    // A 64 KiB body (65536 bytes) for the cut-short rows.
    const QByteArray big(64 * 1024, 'j');
    const auto closed = QNetworkReply::RemoteHostClosedError;
    QTest::newRow("dropped get") << QByteArray("GET") << ScriptedResponse::dropped() << closed;
    // A post is not sent again, so Qt says why it stopped.
    QTest::newRow("dropped post") << QByteArray("POST") << ScriptedResponse::dropped()
                                  << QNetworkReply::ContentReSendError;
    QTest::newRow("cut-short ok answer")
        << QByteArray("GET") << ScriptedResponse::cutShort(ServiceResponse::make(200, big))
        << closed;
    QTest::newRow("cut-short error answer")
        << QByteArray("GET") << ScriptedResponse::cutShort(ServiceResponse::make(500, big))
        << closed;
    QTest::newRow("cut-short post answer")
        << QByteArray("POST") << ScriptedResponse::cutShort(ServiceResponse::make(200, "short"))
        << closed;
}

void HttpClientTest::brokenExchangesAreErrors() {
    QFETCH(QByteArray, method);
    QFETCH(ScriptedResponse, script);
    QFETCH(QNetworkReply::NetworkError, error);
    m_service->script("/broken", script);

    HttpRequest request(method, m_service->url("/broken"));
    // Only the POST rows carry a body.
    request.body = method == "POST" ? QByteArray("img=1") : QByteArray();
    request.timeoutSeconds = 20;
    const HttpResponse sync = sendFromOperation(request);
    QCOMPARE(sync.error, error);
    QVERIFY(!sync.timedOut);
    QVERIFY(!sync.cancelled);
    QVERIFY(!sync.errorString.isEmpty());
    // Each of them, to the user, is a lost connection.
    QCOMPARE(sync.localizedDescription(), QStringLiteral("The network connection was lost."));

    HttpResponse async;
    QVERIFY(waitForAnswer(request, &async));
    QCOMPARE(async.error, error);
    QVERIFY(!async.timedOut);
}

void HttpClientTest::droppedConnectionIsResentOnlyForSafeMethods_data() {
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<bool>("resent");
    QTest::newRow("get") << QByteArray("GET") << true;
    QTest::newRow("head") << QByteArray("HEAD") << true;
    QTest::newRow("post") << QByteArray("POST") << false;
}

void HttpClientTest::droppedConnectionIsResentOnlyForSafeMethods() {
    // Qt sends a request again on a new connection when the first one closes without an
    // answer, but only for methods that may be repeated: a task is never posted twice.
    QFETCH(QByteArray, method);
    QFETCH(bool, resent);
    // Two scripts for one path: the first drops the connection for a single request, and the
    // second answers the requests after it.
    m_service->script("/once", ScriptedResponse::dropped().only(1));
    m_service->script("/once", ScriptedResponse::answer(200, "second try"));

    HttpRequest request(method, m_service->url("/once"));
    request.body = method == "POST" ? QByteArray("data") : QByteArray();
    const HttpResponse response = sendFromOperation(request);
    // The request succeeds exactly when the method is resent: GET and HEAD succeed on the second
    // connection, while POST fails.
    QCOMPARE(!response.hasError(), resent);
    if (!resent) {
        QCOMPARE(response.error, QNetworkReply::ContentReSendError);
        QVERIFY(!response.errorString.isEmpty());
    }
    // The service saw 2 requests for a resent method and 1 for POST.
    QCOMPARE(m_service->requests("/once").size(), resent ? 2 : 1);
}

void HttpClientTest::nothingListening() {
    const quint16 port = closedPort();
    QVERIFY(port != 0);
    HttpRequest request("GET", QUrl(QStringLiteral("http://127.0.0.1:%1/x").arg(port)));
    const HttpResponse response = sendFromOperation(request);
    QCOMPARE(response.error, QNetworkReply::ConnectionRefusedError);
    QCOMPARE(response.statusCode, 0);
    QVERIFY(!response.errorString.isEmpty());
    QCOMPARE(response.localizedDescription(), QStringLiteral("Could not connect to the server."));
}

void HttpClientTest::unsendableRequestsAreRefused_data() {
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("url");
    QTest::addColumn<QByteArray>("headerValue");
    QTest::newRow("space in an address")
        << QByteArray("GET") << "http://127.0.0.1:%1/log.php?a= " << QByteArray("v");
    QTest::newRow("not http") << QByteArray("GET") << "file:///etc/passwd%1" << QByteArray("v");
    QTest::newRow("no host") << QByteArray("GET") << "http:///x%1" << QByteArray("v");
    QTest::newRow("line break in a header")
        << QByteArray("GET") << "http://127.0.0.1:%1/x" << QByteArray("v\r\nX-Injected: 1");
    QTest::newRow("line break in the method")
        << QByteArray("GET /x HTTP/1.1\r\nX: y") << "http://127.0.0.1:%1/x" << QByteArray("v");
}

void HttpClientTest::unsendableRequestsAreRefused() {
    QFETCH(QByteArray, method);
    QFETCH(QString, url);
    QFETCH(QByteArray, headerValue);
    // Every row carries %1, which becomes the service's port, so a request that did go out would
    // reach the service and show up in its log. StrictMode parsing keeps the malformed addresses
    // as given.
    HttpRequest request(method, QUrl(url.arg(m_service->port()), QUrl::StrictMode));
    request.setHeader("X-Value", headerValue);

    const HttpResponse sync = sendFromOperation(request);
    QVERIFY(sync.hasError());
    QVERIFY(!sync.errorString.isEmpty());
    HttpResponse async;
    QVERIFY(waitForAnswer(request, &async));
    QVERIFY(async.hasError());
    // Sync and async refuse with the same error, and nothing reached the service.
    QCOMPARE(async.error, sync.error);
    QVERIFY(m_service->requests().isEmpty());
}

void HttpClientTest::cancelFromAnotherThread() {
    m_service->script("/slow", ScriptedResponse::answer(200, "late").after(5000));
    // Atomics, because the worker's cancel check and the main thread touch these at the same time.
    std::atomic<bool> cancel{false};
    HttpResponse response;
    std::atomic<bool> returned{false};
    OperationQueue queue(1);
    queue.addOperationWithBlock([&] {
        HttpRequest request("GET", m_service->url("/slow"));
        request.timeoutSeconds = 30;
        response = SyncHttpClient::send(request, [&] { return cancel.load(); });
        returned = true;
    });
    // Cancels only once the request has reached the service and send has not returned, so the
    // cancel hits a request in flight; the answer is 5 s away and the time-out 30 s.
    QVERIFY(m_service->waitForRequests("/slow", 1));
    QVERIFY(!returned);
    cancel = true;
    queue.waitUntilAllOperationsAreFinished();
    // A cancel sets cancelled, leaves timedOut clear, reports OperationCanceledError and has no
    // status.
    QVERIFY(response.cancelled);
    QVERIFY(!response.timedOut);
    QCOMPARE(response.error, QNetworkReply::OperationCanceledError);
    QCOMPARE(response.statusCode, 0);
}

void HttpClientTest::cancelledBeforeSending() {
    HttpRequest request("POST", m_service->url("/addtask"));
    // A check that is true from the start stops the send before anything goes out; the empty
    // request log shows the POST never left.
    const HttpResponse response = sendFromOperation(request, [] { return true; });
    QVERIFY(response.cancelled);
    QVERIFY(m_service->requests().isEmpty());
}

void HttpClientTest::worksOnTheMainThread() {
    m_service->script("/main", ScriptedResponse::answer(200, "on main").after(50));
    bool timerFired = false;
    // Queued on the main thread before the blocking send; it can fire only if send runs a nested
    // event loop.
    QTimer::singleShot(0, [&] { timerFired = true; });
    const HttpResponse response = SyncHttpClient::send(HttpRequest("GET", m_service->url("/main")));
    QVERIFY2(!response.hasError(), qPrintable(response.errorString));
    QCOMPARE(response.body, QByteArray("on main"));
    // Its nested loop delivered the main thread's other events meanwhile.
    QVERIFY(timerFired);
}

void HttpClientTest::asyncCallbackRunsOnTheMainThreadLater() {
    m_service->script("/async", ScriptedResponse::answer(200, "hello"));
    QThread *callbackThread = nullptr;
    int calls = 0;
    HttpResponse response;
    // Sent from a worker thread: the callback still comes to the main thread.
    std::atomic<bool> sent{false};
    // Sends from a std::thread that has no Qt event loop.
    std::thread sender([&] {
        AsyncHttpClient::shared().send(HttpRequest("GET", m_service->url("/async")),
                                       [&](const HttpResponse &answer) {
                                           callbackThread = QThread::currentThread();
                                           response = answer;
                                           ++calls;
                                       });
        sent = true;
    });
    // The shared client is made on the main thread, which must keep turning meanwhile.
    QVERIFY(QTest::qWaitFor([&] { return sent.load(); }, 10000));
    // Joined only once sent is true, while the main thread has kept turning.
    sender.join();
    QVERIFY(QTest::qWaitFor([&] { return calls > 0; }, 10000));
    QCOMPARE(callbackThread, QCoreApplication::instance()->thread());
    QCOMPARE(response.body, QByteArray("hello"));

    // Another request and its answer later: the first callback ran once.
    QVERIFY(waitForAnswer(HttpRequest("GET", m_service->url("/async")), &response));
    QCOMPARE(calls, 1);
}

void HttpClientTest::asyncCallbackRunsOnTheContextThread() {
    m_service->script("/async", ScriptedResponse::answer(200, "worker"));
    QThread worker;
    worker.start();
    // The callback's context lives on the worker thread, so the callback must run there.
    auto *context = new QObject;
    context->moveToThread(&worker);

    std::atomic<QThread *> callbackThread{nullptr};
    AsyncHttpClient client;
    client.send(
        HttpRequest("GET", m_service->url("/async")),
        [&](const HttpResponse &) { callbackThread = QThread::currentThread(); }, context);
    QVERIFY(QTest::qWaitFor([&] { return callbackThread.load() != nullptr; }, 10000));
    QCOMPARE(callbackThread.load(), &worker);

    // deleteLater needs the worker's loop still running to delete the context on its own thread,
    // so it is queued before quit().
    QMetaObject::invokeMethod(context, &QObject::deleteLater);
    worker.quit();
    worker.wait();
}

void HttpClientTest::asyncTimeOut() {
    m_service->script("/slow", ScriptedResponse::answer(200, "late").after(3000));
    HttpRequest request("GET", m_service->url("/slow"));
    request.timeoutSeconds = 0.3;
    HttpResponse response;
    QVERIFY(waitForAnswer(request, &response));
    QVERIFY(response.timedOut);
    QCOMPARE(response.error, QNetworkReply::TimeoutError);
    QCOMPARE(response.statusCode, 0);
}

void HttpClientTest::asyncCancel_data() {
    QTest::addColumn<bool>("fromAnotherThread");
    QTest::newRow("on the callback's thread") << false;
    QTest::newRow("from another thread") << true;
}

void HttpClientTest::asyncCancel() {
    QFETCH(bool, fromAnotherThread);
    // The slow answer is scripted for one request and held back for 2 s; the fast one answers at
    // once.
    m_service->script("/slow", ScriptedResponse::answer(200, "late").after(2000).only(1));
    m_service->script("/fast", ScriptedResponse::answer(200, "fast"));

    AsyncHttpClient client;
    int slowCalls = 0;
    const std::shared_ptr<HttpTask> task = client.send(HttpRequest("GET", m_service->url("/slow")),
                                                       [&](const HttpResponse &) { ++slowCalls; });
    QVERIFY(m_service->waitForRequests("/slow", 1));
    if (fromAnotherThread) {
        // The shared_ptr is copied into the thread, so the task stays alive while another thread
        // cancels it.
        std::thread canceller([task] { task->cancel(); });
        canceller.join();
    } else {
        task->cancel();
    }
    QVERIFY(task->isCancelled());

    // A later request is answered while the cancelled one stays silent for good.
    bool fastAnswered = false;
    client.send(HttpRequest("GET", m_service->url("/fast")),
                [&](const HttpResponse &) { fastAnswered = true; });
    QVERIFY(QTest::qWaitFor([&] { return fastAnswered; }, 10000));
    // A cancelled task never calls its callback.
    QCOMPARE(slowCalls, 0);
}

void HttpClientTest::asyncDestroyedContextDropsTheCallback() {
    m_service->script("/slow", ScriptedResponse::answer(200, "late").after(300).only(1));
    m_service->script("/fast", ScriptedResponse::answer(200, "fast"));

    AsyncHttpClient client;
    auto *context = new QObject;
    int calls = 0;
    const std::shared_ptr<HttpTask> task = client.send(
        HttpRequest("GET", m_service->url("/slow")), [&](const HttpResponse &) { ++calls; },
        context);
    QVERIFY(m_service->waitForRequests("/slow", 1));
    // The context is deleted while the slow request is in flight.
    delete context;

    // Later than the slow answer would have come.
    m_service->script("/fast", ScriptedResponse::answer(200, "fast").after(600));
    bool fastAnswered = false;
    client.send(HttpRequest("GET", m_service->url("/fast")),
                [&](const HttpResponse &) { fastAnswered = true; });
    QVERIFY(QTest::qWaitFor([&] { return fastAnswered; }, 10000));
    // calls stays 0 even though the slow answer has had time to arrive.
    QCOMPARE(calls, 0);
}

void HttpClientTest::asyncRefusedRequestStillAnswersLater() {
    AsyncHttpClient client;
    bool called = false;
    HttpResponse response;
    // An ftp address is refused without sending, yet the callback still comes later through the
    // event loop, with ProtocolUnknownError.
    client.send(HttpRequest("GET", QUrl(QStringLiteral("ftp://127.0.0.1/x"))),
                [&](const HttpResponse &answer) {
                    response = answer;
                    called = true;
                });
    // Never inside send(), so a caller can finish setting up first.
    QVERIFY(!called);
    QVERIFY(QTest::qWaitFor([&] { return called; }, 10000));
    QCOMPARE(response.error, QNetworkReply::ProtocolUnknownError);
}

void HttpClientTest::asyncRequestsInARowOnOneClient() {
    // One client keeps its connection open between requests; posts on it go out whole.
    m_service->script("/upload.php/", ScriptedResponse::answer(200, "stored"));
    AsyncHttpClient client;
    // Small, empty, 200 KiB and small bodies, sent one after another on one client; the empty one
    // goes as a GET.
    const QList<QByteArray> bodies = {"first", QByteArray(), QByteArray(200 * 1024, 'p'), "last"};
    for (const QByteArray &body : bodies) {
        HttpRequest request(body.isEmpty() ? "GET" : "POST", m_service->url("/upload.php/"));
        request.body = body;
        bool answered = false;
        HttpResponse response;
        client.send(request, [&](const HttpResponse &answer) {
            response = answer;
            answered = true;
        });
        // Each request waits for its answer before the next one is sent, so the service records
        // them in order.
        QVERIFY(QTest::qWaitFor([&] { return answered; }, 10000));
        QVERIFY2(!response.hasError(), qPrintable(response.errorString));
        QCOMPARE(response.body, QByteArray("stored"));
    }
    const QList<ServiceRequest> received = m_service->requests("/upload.php/");
    QCOMPARE(received.size(), bodies.size());
    // Every body arrived whole and in the order it was sent.
    for (int i = 0; i < bodies.size(); ++i)
        QCOMPARE(received.at(i).body, bodies.at(i));
}

QTEST_MAIN(HttpClientTest)
#include "tst_httpclient.moc"
