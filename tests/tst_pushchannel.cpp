/*
 * Drives a launched application's push channel end to end against the local service. Each test
 * gets a fresh LaunchedApplication, launched with a device token, and init waits until the
 * service's /push/tokens list shows that token. The tests then push or probe over HTTP and
 * WebSocket. send posts synchronously, with an optional token query, content type and Origin
 * header. The checks cover the status codes and bodies the service answers, whether
 * userInfoReceived fires, that requests carrying an Origin can neither open a channel nor list
 * tokens, and which raw messages userInfoFromMessage accepts.
 */
#include "LaunchedApplication.h"

#include "Platform/Core/HttpRequest.h"
#include "Platform/Core/HttpResponse.h"
#include "Platform/Core/ServiceSettings.h"
#include "Platform/Core/SyncHttpClient.h"
#include "Platform/Services/PushChannel.h"
#include "Platform/Services/Reachability.h"
#include "Platform/UI/Animation.h"
#include "Platform/UI/Application.h"
#include "Shell/kelvoAppDelegate.h"

#include <QSignalSpy>
#include <QUrlQuery>
#include <QWebSocket>
#include <QtTest>

using platform::Application;
using State = platform::Application::State;

class PushChannelTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void pushReachesTheLaunchedApplication();
    void sendAnswers_data();
    void sendAnswers();
    void closedChannelOpensAgain();
    void otherAddressesAreNotChannels();
    void pagesCannotListen_data();
    void pagesCannotListen();
    void messagesThatAreNotNotifications_data();
    void messagesThatAreNotNotifications();

private:
    platform::HttpResponse send(const QByteArray &body, const QString &token = QString(),
                                const QString &path = QStringLiteral("/push/send"),
                                const QByteArray &contentType = "application/json",
                                const QByteArray &origin = QByteArray());
    bool waitForChannel();

    std::unique_ptr<LaunchedApplication> m_app;
};

void PushChannelTest::initTestCase() {
    // Set once for the whole process, before init launches the first application.
    platform::Reachability::setRealBackendsEnabled(false);
    platform::Animation::setInstant(true);
}

void PushChannelTest::init() {
    // A new application for every test function and data row, so nothing carries over from the
    // previous row.
    m_app = std::make_unique<LaunchedApplication>();
    QVERIFY2(m_app->isReady(), qPrintable(m_app->errorString()));
    QVERIFY2(m_app->launchWithToken(), qPrintable(m_app->errorString()));
    // Without this wait a push could reach the service before the channel is registered, and the
    // counts below would not hold.
    QVERIFY(waitForChannel());
}

void PushChannelTest::cleanup() {
    // The application goes first, then the shared channel is closed, so the next init starts from
    // a closed channel.
    m_app.reset();
    platform::PushChannel::shared().close();
}

// Posts as curl would, from a thread of its own.
platform::HttpResponse PushChannelTest::send(const QByteArray &body, const QString &token,
                                             const QString &path, const QByteArray &contentType,
                                             const QByteArray &origin) {
    QUrl url = m_app->service().url(path);
    // The token is percent-encoded into the query so that characters such as '<', '>' or spaces
    // arrive whole. Without a token the push goes to every application, as in the "every
    // application" row.
    if (!token.isEmpty()) {
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("token"),
                           QString::fromLatin1(QUrl::toPercentEncoding(token)));
        url.setQuery(query);
    }
    platform::HttpRequest request("POST", url);
    request.body = body;
    // An empty contentType or origin sends no header at all, which the "no type" row relies on.
    if (!contentType.isEmpty())
        request.setHeader("Content-Type", contentType);
    if (!origin.isEmpty())
        request.setHeader("Origin", origin);
    return platform::SyncHttpClient::send(request);
}

bool PushChannelTest::waitForChannel() {
    // qWaitFor runs the event loop between polls so the application can finish connecting, and
    // returns false once its default timeout passes.
    return QTest::qWaitFor([this] {
        const platform::HttpRequest request("GET",
                                            m_app->service().url(QStringLiteral("/push/tokens")));
        // The check is contains rather than equality, so other tokens in the list do not matter
        // here.
        return platform::SyncHttpClient::send(request).body.contains(
            m_app->delegate()->deviceToken().toUtf8());
    });
}

void PushChannelTest::pushReachesTheLaunchedApplication() {
    // The push is sent while the application is in the background. The expected result is the
    // navigation stack ending at TemplateViewController.
    Application::shared().enterState(State::Background);
    const platform::HttpResponse response =
        send(R"({"aps":{"alert":"New effect"},"p":{"t":2,"l":"t","i":502}})",
             m_app->delegate()->deviceToken());
    QCOMPARE(response.statusCode, 200);
    // The service counts the applications it delivered to; only the launched application's channel
    // is open.
    QCOMPARE(response.body, QByteArray("Sent to 1 application\n"));
    // Delivery is asynchronous, hence QTRY.
    QTRY_COMPARE(m_app->stack(), (QStringList{"RootViewController", "SelectTemplateViewController",
                                              "TemplateViewController"}));
}

void PushChannelTest::sendAnswers_data() {
    // Each row gives a request and the status the service must answer. sendAnswers derives from
    // status and path whether a notification should arrive.
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("token");
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QByteArray>("origin");
    QTest::addColumn<int>("status");
    const QString push = QStringLiteral("/push/send");
    const QString pullAnswer = QStringLiteral("/push/pull-answer");
    const QByteArray json = "application/json";
    const QByteArray notification = R"({"p":{"t":2,"l":"i"}})";
    // The command is a pull answer: the service stores it for the next pull instead of delivering
    // it over the channel.
    const QByteArray command = R"({"t":4,"ln":[]})";
    QTest::newRow("every application")
        << push << notification << QString() << json << QByteArray() << 200;
    QTest::newRow("JSON in UTF-8")
        << push << notification << QString() << QByteArray("application/json; charset=utf-8")
        << QByteArray() << 200;
    // A token other than the application's gets 404.
    QTest::newRow("another token")
        << push << notification << QStringLiteral("<00000000>") << json << QByteArray() << 404;
    // A body that is not a JSON object is refused with 400.
    QTest::newRow("not JSON") << push << QByteArray("t=2") << QString() << json << QByteArray()
                              << 400;
    QTest::newRow("JSON array") << push << QByteArray("[]") << QString() << json << QByteArray()
                                << 400;
    // What a web page can post anywhere without asking first.
    QTest::newRow("text") << push << notification << QString() << QByteArray("text/plain")
                          << QByteArray() << 415;
    QTest::newRow("form") << push << notification << QString()
                          << QByteArray("application/x-www-form-urlencoded") << QByteArray() << 415;
    // A request without any Content-Type is refused like text and forms.
    QTest::newRow("no type") << push << notification << QString() << QByteArray() << QByteArray()
                             << 415;
    // A page of this very service posts JSON without a preflight, but names its origin.
    QTest::newRow("from a page") << push << notification << QString() << json
                                 << QByteArray("http://127.0.0.1") << 403;
    // Both Origin values, including the literal "null", get 403; rows without an Origin get 200.
    QTest::newRow("from a sandboxed page")
        << push << notification << QString() << json << QByteArray("null") << 403;
    // The 200 here stores the command, so sendAnswers expects no delivery for it.
    QTest::newRow("pull answer") << pullAnswer << command << QString() << json << QByteArray()
                                 << 200;
    QTest::newRow("pull answer as text")
        << pullAnswer << command << QString() << QByteArray("text/plain") << QByteArray() << 415;
    QTest::newRow("pull answer from a page")
        << pullAnswer << command << QString() << json << QByteArray("http://localhost") << 403;
}

void PushChannelTest::sendAnswers() {
    QFETCH(QString, path);
    QFETCH(QByteArray, body);
    QFETCH(QString, token);
    QFETCH(QByteArray, contentType);
    QFETCH(QByteArray, origin);
    QFETCH(int, status);
    // The spy exists before send, so a delivery during the blocking call is not missed.
    QSignalSpy received(&platform::PushChannel::shared(), &platform::PushChannel::userInfoReceived);
    QCOMPARE(send(body, token, path, contentType, origin).statusCode, status);
    // Only an accepted post to /push/send delivers to the channel.
    const bool pushed = status == 200 && path == QLatin1String("/push/send");
    if (pushed)
        QTRY_COMPARE(received.size(), 1);
    // The extra wait lets a late or duplicate delivery show up. A refused row must still read 0
    // after 100 ms, and an accepted row exactly 1.
    QTest::qWait(100);
    QCOMPARE(received.size(), pushed ? 1 : 0);
}

// A channel closed and opened again is kept by the service once more.
void PushChannelTest::closedChannelOpensAgain() {
    platform::PushChannel &channel = platform::PushChannel::shared();
    // init already waited for the service to list the channel.
    QVERIFY(channel.isConnected());
    const QString token = m_app->delegate()->deviceToken();
    channel.close();
    QVERIFY(!channel.isConnected());
    // The spy is created after close, so only the reconnect's connected signal is counted.
    QSignalSpy connected(&channel, &platform::PushChannel::connected);
    channel.open(m_app->service().baseUrl(), token);
    QTRY_COMPARE(connected.size(), 1);
    // Being connected is not enough: the service must list the token again.
    QVERIFY(waitForChannel());
}

void PushChannelTest::otherAddressesAreNotChannels() {
    QWebSocket socket;
    QSignalSpy disconnected(&socket, &QWebSocket::disconnected);
    QUrl url = m_app->service().baseUrl();
    // The base URL's scheme is switched to ws, so the same host and port are dialled over
    // WebSocket on a path that is not the channel's.
    url.setScheme(QStringLiteral("ws"));
    url.setPath(QStringLiteral("/log.php"));
    url.setQuery(QStringLiteral("token=x"));
    socket.open(url);
    QTRY_VERIFY(disconnected.size() >= 1);
    // Only the application's own channel is kept.
    const platform::HttpRequest request("GET",
                                        m_app->service().url(QStringLiteral("/push/tokens")));
    // The exact body is one line with the application's token, so the socket's "x" token was never
    // added.
    QCOMPARE(platform::SyncHttpClient::send(request).body,
             m_app->delegate()->deviceToken().toUtf8() + '\n');
}

void PushChannelTest::pagesCannotListen_data() {
    QTest::addColumn<QString>("origin");
    QTest::newRow("another site") << QStringLiteral("https://example.org");
    QTest::newRow("a page on this machine") << QStringLiteral("http://127.0.0.1");
    QTest::newRow("sandboxed page") << QStringLiteral("null");
}

// A page, wherever it is served, neither opens a channel nor learns the tokens; the
// application's own channel (no origin) goes on.
void PushChannelTest::pagesCannotListen() {
    QFETCH(QString, origin);
    // QWebSocket sends this origin in its handshake. It is the only thing that sets this socket
    // apart from the application's own channel.
    QWebSocket page(origin);
    QSignalSpy heard(&page, &QWebSocket::textMessageReceived);
    QSignalSpy disconnected(&page, &QWebSocket::disconnected);
    // The URL is the one the application uses, with the token "page".
    page.open(platform::PushChannel::channelUrl(
        platform::ServiceSettings::shared().baseUrl(platform::ServiceSettings::Service::Push),
        QStringLiteral("page")));
    QTRY_VERIFY(disconnected.size() >= 1);
    QVERIFY(page.state() != QAbstractSocket::ConnectedState);

    platform::HttpRequest tokens("GET", m_app->service().url(QStringLiteral("/push/tokens")));
    // With an Origin header the token list answers 403 and must not leak the application's token
    // in the body.
    tokens.setHeader("Origin", origin.toUtf8());
    const platform::HttpResponse listed = platform::SyncHttpClient::send(tokens);
    QCOMPARE(listed.statusCode, 403);
    QVERIFY(!listed.body.contains(m_app->delegate()->deviceToken().toUtf8()));
    // Without an Origin the list holds only the application's token, so "page" was never
    // registered.
    const platform::HttpRequest ownList("GET",
                                        m_app->service().url(QStringLiteral("/push/tokens")));
    QCOMPARE(platform::SyncHttpClient::send(ownList).body,
             m_app->delegate()->deviceToken().toUtf8() + '\n');

    QSignalSpy received(&platform::PushChannel::shared(), &platform::PushChannel::userInfoReceived);
    // A push to every application still reaches exactly one, the application's, while heard stays
    // empty.
    const platform::HttpResponse pushed = send(R"({"p":{"t":2,"l":"i"}})");
    QCOMPARE(pushed.body, QByteArray("Sent to 1 application\n"));
    QTRY_COMPARE(received.size(), 1);
    QTest::qWait(100);
    QCOMPARE(heard.size(), 0);
}

void PushChannelTest::messagesThatAreNotNotifications_data() {
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<bool>("notification");
    // Only a JSON object is taken as a notification; an array, plain text or an empty message
    // yields no value.
    QTest::newRow("object") << QByteArray(R"({"aps":{}})") << true;
    QTest::newRow("array") << QByteArray("[1]") << false;
    QTest::newRow("text") << QByteArray("hello") << false;
    QTest::newRow("empty") << QByteArray() << false;
}

void PushChannelTest::messagesThatAreNotNotifications() {
    QFETCH(QByteArray, message);
    QFETCH(bool, notification);
    QCOMPARE(platform::PushChannel::userInfoFromMessage(message).has_value(), notification);
}

QTEST_MAIN(PushChannelTest)
#include "tst_pushchannel.moc"
