/*
 * Tests how the application checks in for push and pulls commands from the local service. readForm
 * decodes a captured form body: the data field holds JSON parameters, and sign must equal the
 * HMAC-SHA1 of data under the push secret. Most tests launch a fresh LaunchedApplication per row,
 * script the service's answer to /checkin or /pull, and then check the requests sent, the hits
 * recorded, the reminders kept, the URLs opened and the navigation stack.
 * checkInBeforeTokenGoesWithoutIt must run first because the check-in parameters are built once
 * per process. serviceChecksTheSignature posts hand-made bodies to check the service's side of the
 * signature.
 */
#include "FormBody.h"
#include "LaunchedApplication.h"
#include "ScriptedResponse.h"

#include "ApplicationMain.h"
#include "Platform/Core/HttpRequest.h"
#include "Platform/Core/HttpResponse.h"
#include "Platform/Core/ServiceSettings.h"
#include "Platform/Core/SyncHttpClient.h"
#include "Platform/Services/LocalNotificationCenter.h"
#include "Platform/UI/Animation.h"
#include "Services/PushNotificationSender.h"
#include "Services/RemoteSettings.h"
#include "Services/TWLocalNotification.h"
#include "Shell/kelvoAppDelegate.h"
#include "Utilities/Utility.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

namespace {

const QString kCheckIn = QStringLiteral("/checkin");
const QString kPull = QStringLiteral("/pull");

struct SentForm {
    // These are decoded from the data field; data that is not a JSON object gives an empty map.
    QVariantMap params;
    // True only when sign matches the HMAC recomputed from data with the push secret.
    bool signedWithSecret = false;
};

// What a push request carried, as the service decodes it.
SentForm readForm(const ServiceRequest &request) {
    // A missing data or sign field reads as empty bytes instead of failing, so readForm always
    // returns a result.
    const FormBody form = FormBody::parse(request.body);
    const QByteArray data = form.value("data").value_or(QByteArray());
    const QString secret =
        platform::ServiceSettings::shared().secret(platform::ServiceSettings::Secret::PushSecret);
    // The HMAC is computed over data exactly as it was received, before JSON parsing, so any
    // change to those bytes breaks the match.
    return {QJsonDocument::fromJson(data).object().toVariantMap(),
            form.value("sign").value_or(QByteArray()) ==
                Utility::hMAC_SHA1FromString(QString::fromUtf8(data), secret).toUtf8()};
}

} // namespace

class PushRegistrationTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void checkInBeforeTokenGoesWithoutIt();
    void checkInOnNewToken_data();
    void checkInOnNewToken();
    void bodyFieldsArePercentEncoded();
    void pullAnswers_data();
    void pullAnswers();
    void commandsFromText_data();
    void commandsFromText();
    void pullAnswerSetAtTheService();
    // The pull of the quit is answered after the user has left: of its commands only a
    // reminder list is kept, scheduled; nothing is opened or shown.
    void quitKeepsOnlyAReminderList_data();
    void quitKeepsOnlyAReminderList();
    void serviceChecksTheSignature_data();
    void serviceChecksTheSignature();

private:
    std::unique_ptr<LaunchedApplication> m_app;
};

void PushRegistrationTest::initTestCase() {
    platform::Animation::setInstant(true);
}

void PushRegistrationTest::init() {
    m_app = std::make_unique<LaunchedApplication>();
    QVERIFY2(m_app->isReady(), qPrintable(m_app->errorString()));
}

void PushRegistrationTest::cleanup() {
    m_app.reset();
}

// Runs first: the parameters are made once per process, and take the token when it is known.
void PushRegistrationTest::checkInBeforeTokenGoesWithoutIt() {
    // This must succeed before the sender is called directly, without any application having been
    // launched.
    QVERIFY(m_app->service().useForSharedSettings());
    // No token exists yet, so the parameters built here lack one for the rest of the process.
    PushNotificationSender::pushNotificationCheckIn();
    QVERIFY(m_app->service().waitForRequests(kCheckIn, 1));
    const SentForm form = readForm(m_app->service().requests(kCheckIn).first());
    QVERIFY(form.signedWithSecret);
    QVERIFY(!form.params.contains(QStringLiteral("token")));
    // app_id is sent as the string "3", not as a number.
    QCOMPARE(form.params.value(QStringLiteral("app_id")).toString(), QStringLiteral("3"));
    QVERIFY(!form.params.value(QStringLiteral("uuid")).toString().isEmpty());
    QVERIFY(m_app->waitForHit(PushNotificationSender::checkInAcceptedHit));
}

void PushRegistrationTest::checkInOnNewToken_data() {
    // An empty answer leaves the service's default reply, which is the only one counted as
    // accepted.
    QTest::addColumn<std::optional<ScriptedResponse>>("answer");
    QTest::addColumn<qint64>("hit");
    QTest::newRow("accepted") << std::optional<ScriptedResponse>()
                              << PushNotificationSender::checkInAcceptedHit;
    // A 201 is reported as a failure, just like a 500 or a dropped connection.
    QTest::newRow("created is not accepted")
        << std::optional(ScriptedResponse::answer(201)) << PushNotificationSender::checkInFailedHit;
    QTest::newRow("server error") << std::optional(ScriptedResponse::answer(500))
                                  << PushNotificationSender::checkInFailedHit;
    QTest::newRow("dropped") << std::optional(ScriptedResponse::dropped())
                             << PushNotificationSender::checkInFailedHit;
}

void PushRegistrationTest::checkInOnNewToken() {
    QFETCH(std::optional<ScriptedResponse>, answer);
    QFETCH(qint64, hit);
    if (answer)
        m_app->service().script(kCheckIn, *answer);
    QVERIFY2(m_app->launchWithToken(), qPrintable(m_app->errorString()));
    QVERIFY(m_app->service().waitForRequests(kCheckIn, 1));
    const ServiceRequest request = m_app->service().requests(kCheckIn).first();
    // The sender declares a form body and a Content-Length equal to the bytes it actually sends.
    QCOMPARE(request.header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
    QCOMPARE(request.header("Content-Length"), QByteArray::number(request.body.size()));
    const SentForm form = readForm(request);
    QVERIFY(form.signedWithSecret);
    // The parameters keep the first token of the process: this run's own in the first row.
    QVERIFY(!form.params.value(QStringLiteral("token")).toString().isEmpty());
    // The comparison is limited to this row because later rows launch with new tokens.
    if (QTest::currentDataTag() == QLatin1String("accepted"))
        QCOMPARE(form.params.value(QStringLiteral("token")).toString(),
                 m_app->delegate()->deviceToken());
    QVERIFY(m_app->waitForHit(hit));
}

// The token's "<", ">" and spaces and the JSON's quotes, "&" and "+" reach the service whole.
void PushRegistrationTest::bodyFieldsArePercentEncoded() {
    // requestBody builds the body without sending it, so its encoding can be inspected directly.
    const std::optional<QByteArray> body = PushNotificationSender::requestBody();
    QVERIFY(body);
    // "%7B" is the percent-encoded "{" opening the JSON, so data is the first field.
    QVERIFY(body->startsWith("data=%7B"));
    QVERIFY(!body->contains(' '));
    QVERIFY(!body->contains('"'));
    // A single '&' means only data and sign are present, and any '&' inside the values was
    // encoded.
    QCOMPARE(body->count('&'), 1);
    // The secret itself is never part of what is sent.
    const QString secret =
        platform::ServiceSettings::shared().secret(platform::ServiceSettings::Secret::PushSecret);
    QVERIFY(!body->contains(secret.toUtf8()));
    // The secret is checked both raw and percent-encoded.
    QVERIFY(!body->contains(QUrl::toPercentEncoding(secret)));
}

void PushRegistrationTest::pullAnswers_data() {
    // For each pull answer: whether pullFailedHit is expected, whether a pull_200 event is logged,
    // the reminder ids kept and the URLs opened.
    QTest::addColumn<ScriptedResponse>("answer");
    QTest::addColumn<bool>("failureHit");
    QTest::addColumn<bool>("pull200");
    QTest::addColumn<QStringList>("remindersLeft");
    QTest::addColumn<QList<QUrl>>("opened");

    // The entry without id or text is dropped, so only r1 and r2 remain.
    const QByteArray list = R"({"t":4,"ln":[{"id":"r1","hours":1,"text":"a"},{"hours":2},)"
                            R"({"id":"r2","hours":0.5,"text":"b","badge":1}]})";
    QTest::newRow("reminder list") << ScriptedResponse::answer(200, list) << false << true
                                   << QStringList{"r1", "r2"} << QList<QUrl>();
    // A type given as the string "4" is still taken as a reminder list, here an empty one.
    QTest::newRow("reminder list with a text type")
        << ScriptedResponse::answer(200, R"({"t":"4","ln":[]})") << false << true << QStringList()
        << QList<QUrl>();
    QTest::newRow("outside link") << ScriptedResponse::answer(
                                         200, R"({"t":1,"l":"https://example.org/new"})")
                                  << false << true << QStringList()
                                  << QList<QUrl>{QUrl("https://example.org/new")};
    // A file URL is not opened, although the answer is otherwise accepted.
    QTest::newRow("outside link to a local file")
        << ScriptedResponse::answer(200, R"({"t":1,"l":"file:///etc/passwd"})") << false << true
        << QStringList() << QList<QUrl>();
    // A 200 whose body is not a JSON object still logs pull_200 and is not a failure, but nothing
    // follows from it.
    QTest::newRow("not JSON") << ScriptedResponse::answer(200, "<html>busy</html>") << false << true
                              << QStringList() << QList<QUrl>();
    QTest::newRow("JSON array") << ScriptedResponse::answer(200, "[1,2]") << false << true
                                << QStringList() << QList<QUrl>();
    // A 204 is neither a pull_200 nor a failure.
    QTest::newRow("no content") << ScriptedResponse::answer(204) << false << false << QStringList()
                                << QList<QUrl>();
    // A 304 counts as a failure.
    QTest::newRow("not modified") << ScriptedResponse::answer(304) << true << false << QStringList()
                                  << QList<QUrl>();
    QTest::newRow("server error") << ScriptedResponse::answer(500) << true << false << QStringList()
                                  << QList<QUrl>();
    QTest::newRow("dropped") << ScriptedResponse::dropped() << true << false << QStringList()
                             << QList<QUrl>();
}

void PushRegistrationTest::pullAnswers() {
    QFETCH(ScriptedResponse, answer);
    QFETCH(bool, failureHit);
    QFETCH(bool, pull200);
    QFETCH(QStringList, remindersLeft);
    QFETCH(QList<QUrl>, opened);

    QVERIFY2(m_app->launchWithToken(), qPrintable(m_app->errorString()));
    TWLocalNotification &reminders = TWLocalNotification::defaultManager();
    // The mark is set first, so the test can see whether a delivered list resets it.
    reminders.setNotifyShowed(true);
    // The answer is scripted before going to the background, because that step sends the pull.
    m_app->service().script(kPull, answer);
    // Entering the background sends the pull.
    QVERIFY(m_app->goToBackground());
    QVERIFY(m_app->service().waitForRequests(kPull, 1));
    QVERIFY(readForm(m_app->service().requests(kPull).first()).signedWithSecret);

    // What is logged last comes after everything the answer led to.
    const QList<ServiceRequest> pulls = m_app->events(QStringLiteral("pull_200"));
    if (pull200)
        QTRY_COMPARE(m_app->events(QStringLiteral("pull_200")).size(), 1);
    else
        QCOMPARE(pulls.size(), 0);
    if (failureHit)
        QVERIFY(m_app->waitForHit(PushNotificationSender::pullFailedHit));
    QCOMPARE(reminders.leftNotify(), remindersLeft);
    const bool listDelivered =
        QTest::currentDataTag() == QLatin1String("reminder list") ||
        QTest::currentDataTag() == QLatin1String("reminder list with a text type");
    if (listDelivered)
        QVERIFY(RemoteSettings::remoteSetting()->localNotificationLoaded());
    // A new list resets the received mark; anything else leaves it.
    QCOMPARE(reminders.notifyShowed(), !listDelivered);
    QTRY_COMPARE(m_app->opened(), opened);
    // No pull answer leaves anything in the delegate's info.
    QVERIFY(!m_app->delegate()->info());
    if (!failureHit)
        QVERIFY(!m_app->waitForHit(PushNotificationSender::pullFailedHit, 300));
}

void PushRegistrationTest::commandsFromText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("isCommand");
    QTest::newRow("object") << R"({"t":2,"l":"i"})" << true;
    QTest::newRow("empty object") << "{}" << true;
    QTest::newRow("bare number") << "4" << false;
    QTest::newRow("array") << R"([{"t":1}])" << false;
    // Cut-short JSON is rejected like an array or a bare number; only a JSON object counts.
    QTest::newRow("cut short") << R"({"t":2,"l":)" << false;
    QTest::newRow("empty") << "" << false;
}

void PushRegistrationTest::commandsFromText() {
    QFETCH(QString, text);
    QFETCH(bool, isCommand);
    QCOMPARE(PushNotificationSender::commandFromString(text).has_value(), isCommand);
}

// As a user sets it with curl: the next pull, and only that one, carries the command.
void PushRegistrationTest::pullAnswerSetAtTheService() {
    // This is set before launch, so the pull sent on entering the background is the one that
    // carries it.
    platform::HttpRequest set("POST", m_app->service().url(QStringLiteral("/push/pull-answer")));
    set.body = R"({"t":4,"ln":[{"id":"soon","hours":0,"text":"Come back"}]})";
    set.setHeader("Content-Type", "application/json");
    QCOMPARE(platform::SyncHttpClient::send(set).statusCode, 200);
    QVERIFY2(m_app->launchWithToken(), qPrintable(m_app->errorString()));
    QVERIFY(m_app->goToBackground());
    // A reminder with hours 0 is kept under its id "soon".
    QTRY_COMPARE(TWLocalNotification::defaultManager().leftNotify(), QStringList{"soon"});
    QVERIFY(m_app->becomeActive());
    // The second pull gets the default answer, 204 in the signature rows, so pull_200 stays at one
    // and no failure is hit.
    PushNotificationSender::pushNotificationPull();
    // The count of 2 includes the first pull.
    QVERIFY(m_app->service().waitForRequests(kPull, 2));
    QTRY_COMPARE(m_app->events(QStringLiteral("pull_200")).size(), 1);
    QVERIFY(!m_app->waitForHit(PushNotificationSender::pullFailedHit, 300));
}

void PushRegistrationTest::quitKeepsOnlyAReminderList_data() {
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QStringList>("remindersLeft");
    QTest::newRow("reminder list")
        << QByteArray(R"({"t":4,"ln":[{"id":"r1","hours":1,"text":"a"}]})") << QStringList{"r1"};
    QTest::newRow("outside link") << QByteArray(R"({"t":1,"l":"https://example.org/x"})")
                                  << QStringList();
    QTest::newRow("template") << QByteArray(R"({"t":2,"l":"t","i":502})") << QStringList();
}

void PushRegistrationTest::quitKeepsOnlyAReminderList() {
    QFETCH(QByteArray, answer);
    QFETCH(QStringList, remindersLeft);

    QVERIFY2(m_app->launchWithToken(), qPrintable(m_app->errorString()));
    m_app->service().script(kPull, ScriptedResponse::answer(200, answer));
    // The stack is taken before leaving, to show that the answer does not navigate.
    const QStringList stack = m_app->stack();
    m_app->program()->leave();
    // The pull is already at the service when leave returns, so it is counted without waiting.
    QCOMPARE(m_app->service().requests(kPull).size(), 1);
    // Whatever the answer left posted has its turn.
    QTest::qWait(300);
    QCOMPARE(m_app->opened(), QList<QUrl>());
    QCOMPARE(m_app->stack(), stack);
    QVERIFY(!m_app->presented());
    QCOMPARE(TWLocalNotification::defaultManager().leftNotify(), remindersLeft);
    // Scheduled as leaving schedules reminders: no later departure comes to do it.
    QStringList scheduled;
    for (const platform::LocalNotification &reminder :
         platform::LocalNotificationCenter::shared().scheduledLocalNotifications())
        scheduled << reminder.userInfo.value(QStringLiteral("id")).toString();
    QCOMPARE(scheduled, remindersLeft);
}

void PushRegistrationTest::serviceChecksTheSignature_data() {
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("asForm");
    QTest::addColumn<int>("checkIn");
    QTest::addColumn<int>("pull");
    const QString secret =
        platform::ServiceSettings::shared().secret(platform::ServiceSettings::Secret::PushSecret);
    // These values need encoding. The HMAC is taken over the raw JSON, while the form carries that
    // JSON percent-encoded.
    const QByteArray params = R"({"app_id":"3","token":"<a1 b2>","x":"&+="})";
    // A valid check-in gets 200 and a valid pull 204, since no command is stored.
    QTest::newRow("signed") << params << secret << true << 200 << 204;
    QTest::newRow("another key") << params << QStringLiteral("not the secret") << true << 403
                                 << 403;
    // Raw JSON sent as the body, without data and sign fields, gets 400.
    QTest::newRow("not a form") << params << secret << false << 400 << 400;
    // A correct signature does not save data that is not JSON.
    QTest::newRow("signed, not JSON") << QByteArray("app_id=3") << secret << true << 400 << 400;
}

void PushRegistrationTest::serviceChecksTheSignature() {
    QFETCH(QByteArray, data);
    QFETCH(QString, key);
    QFETCH(bool, asForm);
    QFETCH(int, checkIn);
    QFETCH(int, pull);
    const QByteArray sign = Utility::hMAC_SHA1FromString(QString::fromUtf8(data), key).toUtf8();
    const QByteArray body =
        asForm ? "data=" + QUrl::toPercentEncoding(data) + "&sign=" + sign : data;
    // Both endpoints get the same body and must each answer their own expected status.
    for (const auto &[path, status] : {std::pair{kCheckIn, checkIn}, std::pair{kPull, pull}}) {
        platform::HttpRequest request("POST", m_app->service().url(path));
        // The header always declares a form, even in the "not a form" row, so its 400 comes from
        // the body alone.
        request.setHeader("Content-Type", "application/x-www-form-urlencoded");
        request.body = body;
        QCOMPARE(platform::SyncHttpClient::send(request).statusCode, status);
    }
}

QTEST_MAIN(PushRegistrationTest)
#include "tst_pushregistration.moc"
