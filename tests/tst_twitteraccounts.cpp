/*
 * Tests Twitter account access and signed posting against a local service that each test starts
 * from a JSON file holding the route's token. init writes that file, starts LocalServiceFixture,
 * points the shared settings at it and gives the Keychain an in-memory backend; cleanup undoes
 * these in reverse. Helpers turn callback-based calls into blocking ones: requestAccess waits for
 * the AccountStore's answer and notes which thread gave it, perform waits for a SocialRequest's
 * response, and postRaw sends hand-built HTTP to the tweet route to check how it refuses bad
 * input. A last table checks the status texts of HttpResponse.
 */
#include "LocalServiceFixture.h"
#include "TestHome.h"

#include "Platform/Core/AtomicFileWriter.h"
#include "Platform/Core/HttpResponse.h"
#include "Platform/Core/ServiceSettings.h"
#include "Platform/Services/AccountStore.h"
#include "Platform/Services/Keychain.h"
#include "Platform/Services/MemoryKeychain.h"
#include "Platform/Services/SocialRequest.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <memory>

using platform::Account;
using platform::AccountStore;
using platform::HttpResponse;
using platform::Keychain;
using platform::SocialRequest;

namespace {

// The token the local service accepts; a request carrying it as a Bearer header gets 200, any
// other token 401.
const QByteArray kServiceToken = "route-token-51c2";
// Route path with its leading slash; SocialRequest takes it without the slash, through mid(1),
// relative to the service base URL.
const QString kTweetPath = QStringLiteral("/1/statuses/update_with_media.json");

using AccountList = QList<QPair<QString, QByteArray>>;

// Filled by the access callback; onCallerThread starts true so an answer that never arrives also
// fails the thread check in access.
struct AccessAnswer {
    bool granted = false;
    int errorCode = 0;
    bool onCallerThread = true;
};

} // namespace

class TestTwitterAccounts : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void access_data();
    void access();
    void requestIsAuthorisedByTheAccountsToken_data();
    void requestIsAuthorisedByTheAccountsToken();
    void requestWithoutAccountIsNotSent();
    void routeRefusesMalformedTweets_data();
    void routeRefusesMalformedTweets();
    void statusTexts_data();
    void statusTexts();

private:
    // Names the accounts in the settings; an account with a token gets a keychain item.
    void setAccounts(const QList<QPair<QString, QByteArray>> &accounts);
    AccessAnswer requestAccess(AccountStore &store, const QString &type);
    HttpResponse perform(SocialRequest &request);
    ServiceResponse postRaw(const QByteArray &method, const QByteArray &authorization,
                            const QByteArray &contentType, const QByteArray &body);

    std::unique_ptr<TestHome> m_home;
    // Holds service.json for the fixture and is released only after the service is stopped.
    std::unique_ptr<QTemporaryDir> m_scratch;
    std::unique_ptr<LocalServiceFixture> m_service;
};

void TestTwitterAccounts::init() {
    m_home = std::make_unique<TestHome>();
    m_scratch = std::make_unique<QTemporaryDir>();
    const QString file = m_scratch->filePath("service.json");
    // The token file is written before the fixture is built, since the fixture is constructed from
    // that file.
    QVERIFY(platform::AtomicFileWriter::writeFile(
        file,
        QJsonDocument(QJsonObject{{"twitterToken", QString::fromLatin1(kServiceToken)}}).toJson()));
    m_service = std::make_unique<LocalServiceFixture>(file);
    QVERIFY2(m_service->isRunning(), qPrintable(m_service->errorString()));
    // Points the shared ServiceSettings at the fixture, so a SocialRequest built from baseUrl
    // reaches it.
    QVERIFY(m_service->useForSharedSettings());
    // An in-memory keychain keeps each test's tokens apart; cleanup clears the backend again.
    Keychain::shared().setBackend(std::make_shared<platform::MemoryKeychain>());
}

void TestTwitterAccounts::cleanup() {
    Keychain::shared().setBackend(nullptr);
    m_service.reset();
    m_scratch.reset();
    m_home.reset();
}

void TestTwitterAccounts::setAccounts(const QList<QPair<QString, QByteArray>> &accounts) {
    QString error;
    QVERIFY2(m_service->useForSharedSettings(accounts, &error), qPrintable(error));
}

AccessAnswer TestTwitterAccounts::requestAccess(AccountStore &store, const QString &type) {
    // The callback may run after the wait below times out and this frame is gone, so it holds
    // shared pointers rather than references to locals.
    auto answer = std::make_shared<AccessAnswer>();
    auto done = std::make_shared<std::atomic<bool>>(false);
    // Taken before the call so the callback can compare its own thread with the one that asked.
    QThread *caller = QThread::currentThread();
    store.requestAccessToAccountsWithType(type, [=](bool granted, int code, const QString &) {
        answer->granted = granted;
        answer->errorCode = code;
        answer->onCallerThread = QThread::currentThread() == caller;
        done->store(true);
    });
    // Waits up to 20 seconds while processing events; on timeout the default answer, not granted
    // with code 0, is returned.
    if (!QTest::qWaitFor([&] { return done->load(); }, 20000))
        qWarning("the account store did not answer");
    return *answer;
}

HttpResponse TestTwitterAccounts::perform(SocialRequest &request) {
    HttpResponse response;
    bool answered = false;
    request.performRequest([&](const HttpResponse &received) {
        // The response must be delivered on the application's main thread.
        QVERIFY(QThread::currentThread() == QCoreApplication::instance()->thread());
        response = received;
        answered = true;
    });
    // Never inside performRequest: the caller's state is settled first.
    if (!QTest::qWaitFor([&] { return answered; }, 20000))
        qWarning("the request was not answered");
    return response;
}

void TestTwitterAccounts::access_data() {
    QTest::addColumn<AccountList>("accounts");
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("granted");
    QTest::addColumn<int>("errorCode");
    QTest::addColumn<QStringList>("names");

    using List = AccountList;
    const QString twitter = AccountStore::twitterAccountType;
    // With no accounts at all the store reports ErrorAccountNotFound rather than a missing
    // credential.
    QTest::newRow("none set up") << List{} << twitter << false
                                 << int(AccountStore::ErrorAccountNotFound) << QStringList{};
    QTest::newRow("set up without tokens")
        << List{{"anna", QByteArray()}} << twitter << false
        << int(AccountStore::ErrorCredentialNotFound) << QStringList{};
    // A token containing CR LF counts as no token, so it can never end up inside an Authorization
    // header.
    QTest::newRow("a token that would end a header")
        << List{{"anna", QByteArray("abc\r\nX-Other: 1")}} << twitter << false
        << int(AccountStore::ErrorCredentialNotFound) << QStringList{};
    QTest::newRow("two accounts, in the settings' order")
        << List{{"zoe", QByteArray("t1")}, {"anna", QByteArray("t2")}} << twitter << true << 0
        << QStringList{"zoe", "anna"};
    // Accounts without a token are left out, while access is still granted for the rest.
    QTest::newRow("only the accounts with tokens")
        << List{{"zoe", QByteArray()}, {"anna", QByteArray("t2")}} << twitter << true << 0
        << QStringList{"anna"};
    // A type other than twitterAccountType is refused even though a Twitter account with a token
    // exists.
    QTest::newRow("another type") << List{{"anna", QByteArray("t2")}} << "facebook" << false
                                  << int(AccountStore::ErrorAccountTypeInvalid) << QStringList{};
}

void TestTwitterAccounts::access() {
    QFETCH(AccountList, accounts);
    QFETCH(QString, type);
    QFETCH(bool, granted);
    QFETCH(int, errorCode);
    QFETCH(QStringList, names);

    setAccounts(accounts);
    AccountStore store;
    const AccessAnswer answer = requestAccess(store, type);
    QCOMPARE(answer.granted, granted);
    QCOMPARE(answer.errorCode, errorCode);
    // The keychain may block: the answer never comes on the caller's thread.
    QVERIFY(!answer.onCallerThread);
    // Lists by the Twitter type whatever type was requested, so the refused rows check that the
    // store then holds no accounts.
    QStringList found;
    for (const Account &account : store.accountsWithAccountType(AccountStore::twitterAccountType))
        found << account.username;
    QCOMPARE(found, names);
}

void TestTwitterAccounts::requestIsAuthorisedByTheAccountsToken_data() {
    QTest::addColumn<QByteArray>("token");
    QTest::addColumn<int>("status");

    QTest::newRow("the service's token") << kServiceToken << 200;
    QTest::newRow("another token") << QByteArray("someone-else") << 401;
}

void TestTwitterAccounts::requestIsAuthorisedByTheAccountsToken() {
    QFETCH(QByteArray, token);
    QFETCH(int, status);

    // Built against the Twitter base URL from the shared settings, which init pointed at the
    // fixture.
    SocialRequest request(
        platform::ServiceSettings::shared().baseUrl(platform::ServiceSettings::Service::Twitter),
        kTweetPath.mid(1));
    // The literal is six bytes, matching the media_size of 6 that the route reports back.
    QVERIFY(request.addMultipartData("\xff\xd8jpeg", "media", "image/jpeg", "Image.jpg"));
    // The status text carries a non-ASCII character, checked to arrive unchanged in the reply's
    // text field.
    QVERIFY(request.addMultipartData(QString::fromUtf8("Caf\xc3\xa9 #kelvo").toUtf8(), "status",
                                     "text/plain", "text.txt"));
    request.setAccount(Account{AccountStore::twitterAccountType, "anna", token});
    const HttpResponse response = perform(request);
    QVERIFY2(!response.hasError(), qPrintable(response.errorString));
    QCOMPARE(response.statusCode, status);
    const QJsonObject answer = QJsonDocument::fromJson(response.body).object();
    if (status == 200) {
        QCOMPARE(answer.value("text").toString(), QString::fromUtf8("Caf\xc3\xa9 #kelvo"));
        QCOMPARE(answer.value("media_size").toInt(), 6);
    } else {
        // A wrong token yields code 89 in the first entry of the errors array.
        QCOMPARE(answer.value("errors").toArray().first().toObject().value("code").toInt(), 89);
    }
    const QList<ServiceRequest> received = m_service->requests(kTweetPath);
    QCOMPARE(received.size(), 1);
    // Exactly one request reached the route, and it carried the account's token as a Bearer
    // header.
    QCOMPARE(received.first().header("Authorization"), "Bearer " + token);
}

// Without setAccount the request fails locally: an error, status 0, and nothing reaches the
// service.
void TestTwitterAccounts::requestWithoutAccountIsNotSent() {
    SocialRequest request(
        platform::ServiceSettings::shared().baseUrl(platform::ServiceSettings::Service::Twitter),
        kTweetPath.mid(1));
    QVERIFY(request.addMultipartData("x", "media", "image/jpeg", "Image.jpg"));
    const HttpResponse response = perform(request);
    QVERIFY(response.hasError());
    QCOMPARE(response.statusCode, 0);
    QVERIFY(m_service->requests(kTweetPath).isEmpty());
}

ServiceResponse TestTwitterAccounts::postRaw(const QByteArray &method,
                                             const QByteArray &authorization,
                                             const QByteArray &contentType,
                                             const QByteArray &body) {
    // A local manager is enough because the wait below runs the event loop until the reply
    // finishes.
    QNetworkAccessManager network;
    QNetworkRequest networkRequest(m_service->url(kTweetPath));
    if (!authorization.isEmpty())
        networkRequest.setRawHeader("Authorization", authorization);
    networkRequest.setRawHeader("Content-Type", contentType);
    // sendCustomRequest lets one helper send GET as well as POST with a body.
    QNetworkReply *reply = network.sendCustomRequest(networkRequest, method, body);
    QSignalSpy finished(reply, &QNetworkReply::finished);
    // On timeout the status attribute is unset and reads as 0, which fails every expected status.
    if (!finished.wait(20000))
        qWarning("the service did not answer");
    ServiceResponse response;
    response.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    response.body = reply->readAll();
    reply->deleteLater();
    return response;
}

void TestTwitterAccounts::routeRefusesMalformedTweets_data() {
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QByteArray>("authorization");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");

    const QByteArray bearer = "Bearer " + kServiceToken;
    // Multipart bodies use boundary b, matching the Content-Type that routeRefusesMalformedTweets
    // sends; both holds a media part and a status part.
    const QByteArray both = "--b\r\nContent-Disposition: form-data; name=\"media\"; "
                            "filename=\"Image.jpg\"\r\nContent-Type: image/jpeg\r\n\r\nJPEG\r\n"
                            "--b\r\nContent-Disposition: form-data; name=\"status\"\r\n\r\nhi\r\n"
                            "--b--\r\n";
    const QByteArray statusOnly =
        "--b\r\nContent-Disposition: form-data; name=\"status\"\r\n\r\nhi\r\n--b--\r\n";
    const QByteArray mediaOnly = "--b\r\nContent-Disposition: form-data; name=\"media\"; "
                                 "filename=\"Image.jpg\"\r\n\r\nJPEG\r\n--b--\r\n";
    QTest::newRow("well formed") << QByteArray("POST") << bearer << both << 200;
    QTest::newRow("no authorization") << QByteArray("POST") << QByteArray() << both << 401;
    QTest::newRow("basic authorization")
        << QByteArray("POST") << "Basic " + kServiceToken << both << 401;
    // A Bearer value with one extra character is refused, so the token has to match whole.
    QTest::newRow("token with more after it") << QByteArray("POST") << bearer + "x" << both << 401;
    QTest::newRow("no media") << QByteArray("POST") << bearer << statusOnly << 400;
    QTest::newRow("no status") << QByteArray("POST") << bearer << mediaOnly << 400;
    // A body with no parts gets 400 even though the header says multipart.
    QTest::newRow("not multipart") << QByteArray("POST") << bearer << QByteArray("x") << 400;
    // GET with an empty body is refused with 405.
    QTest::newRow("GET") << QByteArray("GET") << bearer << QByteArray() << 405;
}

void TestTwitterAccounts::routeRefusesMalformedTweets() {
    QFETCH(QByteArray, method);
    QFETCH(QByteArray, authorization);
    QFETCH(QByteArray, body);
    QFETCH(int, status);

    const ServiceResponse response =
        postRaw(method, authorization, "multipart/form-data; boundary=b", body);
    QCOMPARE(response.status, status);
    // Every answer, refusals included, must carry a JSON object body.
    QVERIFY(QJsonDocument::fromJson(response.body).isObject());
}

void TestTwitterAccounts::statusTexts_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("text");

    QTest::newRow("300") << 300 << "multiple choices";
    QTest::newRow("401") << 401 << "unauthorized";
    QTest::newRow("503") << 503 << "service unavailable";
    // Codes with no name of their own fall back to their class: 4xx reads client error, 5xx server
    // error, and 700 lies outside every class.
    QTest::newRow("unnamed client error") << 499 << "client error";
    QTest::newRow("unnamed server error") << 599 << "server error";
    QTest::newRow("outside the classes") << 700 << "unknown status";
}

void TestTwitterAccounts::statusTexts() {
    QFETCH(int, status);
    QFETCH(QString, text);
    QCOMPARE(HttpResponse::localizedStringForStatusCode(status), text);
}

QTEST_GUILESS_MAIN(TestTwitterAccounts)
#include "tst_twitteraccounts.moc"
