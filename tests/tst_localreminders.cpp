/*
 * Tests how a pulled reminder list becomes scheduled local notifications and what happens when
 * they fall due. Each test drives a LaunchedApplication through launch, background and foreground
 * while a scripted service answers the first /pull. The notification center reads its time from
 * m_now, so a test moves the clock by assigning m_now and then calling deliverDueNotifications.
 * launchWithList has to run first: the list arrives only after the first departure, and nothing is
 * scheduled until a later one. Where a test needs the desktop notification service, a
 * NotificationServer plays it; otherwise reminders are delivered directly or asked about in an
 * alert.
 */
#include "FileWrites.h"
#include "LaunchedApplication.h"
#include "NotificationServer.h"
#include "ScriptedResponse.h"
#include "TestHome.h"

#include "Catalogue/Group.h"
#include "Catalogue/Template.h"
#include "Platform/Core/HomeRoot.h"
#include "Platform/Services/LocalNotificationCenter.h"
#include "Platform/Services/Reachability.h"
#include "Platform/UI/AlertView.h"
#include "Platform/UI/Animation.h"
#include "Platform/UI/Application.h"
#include "Services/RemoteSettings.h"
#include "Services/TWLocalNotification.h"
#include "Shell/kelvoAppDelegate.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

using platform::AlertView;
using platform::Application;
using platform::LocalNotification;
using platform::LocalNotificationCenter;
using State = platform::Application::State;

namespace {

// Five entries, but the one without an id never reaches leftNotify, so four ids are expected. The
// %already_fx_applied% placeholder becomes a count of templates, and badges add up over the
// scheduled reminders.
const QByteArray kList = R"({"t":4,"ln":[
  {"id":"first","hours":0.5,"text":"You made %already_fx_applied% pictures","badge":1},
  {"id":"second","hours":1.5,"text":"b"},
  {"id":"skipped","hours":2,"text":"c","badge":1},
  {"id":"third","hours":0,"badge":1,"p":{"t":2,"l":"t","i":502}},
  {"hours":3,"text":"no id"}]})";

// Wall-clock time in the zone set by initMain, in one fixed year, with the month defaulting to
// December.
QDateTime localTime(int day, int hour, int minute, int second, int month = 12) {
    return QDateTime(QDate(2026, month, day), QTime(hour, minute, second));
}

// A reminder text a notification service could take as markup: a link and a local image.
const QString kMarkup = QStringLiteral("<b>x</b> <a href=\"https://example.org/\">y</a> "
                                       "<img src=\"file:///etc/passwd\"> & \"z\"");

// A pulled reminder list of that many entries.
QByteArray longList(int entries) {
    // Each entry gets a unique id rN, one hour of delay and the text "Come back N". That lets a
    // test find which entry was the last one kept.
    QJsonArray list;
    for (int index = 0; index < entries; ++index)
        list.append(QJsonObject{{"id", QStringLiteral("r%1").arg(index)},
                                {"hours", 1},
                                {"text", QStringLiteral("Come back %1").arg(index)}});
    return QJsonDocument(QJsonObject{{"t", 4}, {"ln", list}}).toJson(QJsonDocument::Compact);
}

// The desktop's notification service while the application starts.
enum class Service { None, Showing, Refusing };

// Reads the "id" of each notification's userInfo in schedule order; a notification without an id
// contributes an empty string.
QStringList ids(const QList<LocalNotification> &notifications) {
    QStringList list;
    for (const LocalNotification &notification : notifications)
        list << notification.userInfo.value(QStringLiteral("id")).toString();
    return list;
}

} // namespace

// Each test gets a freshly launched application from init, and cleanup destroys it.
class LocalRemindersTest : public QObject {
    Q_OBJECT

public:
    // Local time has clock changes: Berlin's.
    static void initMain() { qputenv("TZ", "Europe/Berlin"); }

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void fireTimes_data();
    void fireTimes();
    void pulledListIsScheduledOnLeaving();
    void longListIsCut();
    void delivery_data();
    void delivery();
    void textIsSentAsText_data();
    void textIsSentAsText();
    void reminderThatFellDueWhileClosed_data();
    void reminderThatFellDueWhileClosed();
    void stateSurvivesRestart_data();
    void stateSurvivesRestart();

private:
    // Launches, takes the scripted reminder list of that many reminders with the first pull
    // and comes back.
    bool launchWithList(const QByteArray &list = kList, int reminders = 4);

    // Rebuilt for every test function, so no scripted responses or navigation carry over between
    // tests.
    std::unique_ptr<LaunchedApplication> m_app;
    // The only clock the notification center sees. Tests jump it forward instead of waiting.
    QDateTime m_now;
};

void LocalRemindersTest::initTestCase() {
    // Keeps the application off real network reachability backends, so only the scripted service
    // answers.
    platform::Reachability::setRealBackendsEnabled(false);
    platform::Animation::setInstant(true);
    // The lambda reads m_now on every call, so later assignments to m_now take effect at once.
    LocalNotificationCenter::shared().setClock([this] { return m_now; });
}

void LocalRemindersTest::init() {
    // One half minute before midnight, so a half-hour reminder fires on the next day: 23:59:30
    // plus 30 minutes plus one minute is 00:30:30 on day 13.
    m_now = localTime(12, 23, 59, 30);
    m_app = std::make_unique<LaunchedApplication>();
    QVERIFY2(m_app->isReady(), qPrintable(m_app->errorString()));
}

void LocalRemindersTest::cleanup() {
    m_app.reset();
}

bool LocalRemindersTest::launchWithList(const QByteArray &list, int reminders) {
    // only(1) answers just the first /pull, so later departures cannot fetch another list.
    m_app->service().script(QStringLiteral("/pull"), ScriptedResponse::answer(200, list).only(1));
    // The list is requested on the first departure, so the call waits for that request while the
    // application is in the background.
    if (!m_app->launchWithToken() || !m_app->goToBackground() ||
        !m_app->service().waitForRequests(QStringLiteral("/pull"), 1))
        return false;
    // Waits until the parsed list holds the expected number of ids, then returns to the front so
    // the caller's next departure is the one that schedules.
    return QTest::qWaitFor([reminders] {
               return TWLocalNotification::defaultManager().leftNotify().size() == reminders;
           }) &&
           m_app->becomeActive();
}

// Every row follows one rule: the fire time is the leaving time plus the hours on the wall clock
// plus one minute, with milliseconds dropped.
void LocalRemindersTest::fireTimes_data() {
    QTest::addColumn<QDateTime>("leaving");
    QTest::addColumn<QVariant>("hours");
    QTest::addColumn<QDateTime>("fires");
    QTest::newRow("half an hour before midnight")
        << localTime(12, 23, 59, 30) << QVariant(0.5) << localTime(13, 0, 30, 30);
    QTest::newRow("no delay") << localTime(12, 10, 0, 5) << QVariant(0) << localTime(12, 10, 1, 5);
    QTest::newRow("hour and a half")
        << localTime(12, 10, 0, 0) << QVariant(1.5) << localTime(12, 11, 31, 0);
    QTest::newRow("missing") << localTime(12, 10, 0, 0) << QVariant() << localTime(12, 10, 1, 0);
    // 0.0999 hours is 5.994 minutes. Cut to whole minutes that is 5, plus one gives 10:06:00.
    // Cutting to whole seconds instead would give 10:06:59.
    QTest::newRow("fraction cut toward zero")
        << localTime(12, 10, 0, 0) << QVariant(0.0999) << localTime(12, 10, 6, 0);
    // Day 31 at 22:00 plus 48 hours plus one minute crosses into the next month, at 22:01.
    QTest::newRow("days") << localTime(31, 22, 0, 0) << QVariant(48)
                          << localTime(31, 22, 1, 0).addDays(2);
    QTest::newRow("milliseconds dropped")
        << localTime(12, 10, 0, 0).addMSecs(900) << QVariant(0) << localTime(12, 10, 1, 0);
    // Hours are counted on the wall clock: a day across a clock change is still 24 of them.
    QTest::newRow("a day across the clock going forward")
        << localTime(28, 12, 0, 0, 3) << QVariant(24) << localTime(29, 12, 1, 0, 3);
    QTest::newRow("a day across the clock going back")
        << localTime(24, 12, 0, 0, 10) << QVariant(24) << localTime(25, 12, 1, 0, 10);
    // 22:00 plus 12 wall-clock hours is 10:00 the next morning, even though only eleven hours pass
    // in real time.
    QTest::newRow("half a day across the clock going forward")
        << localTime(28, 22, 0, 0, 3) << QVariant(12) << localTime(29, 10, 1, 0, 3);
    // 02:31 does not exist that night: the clock shows 03:31 then.
    QTest::newRow("into the skipped hour")
        << localTime(29, 1, 30, 0, 3) << QVariant(1) << localTime(29, 3, 31, 0, 3);
}

void LocalRemindersTest::fireTimes() {
    QFETCH(QDateTime, leaving);
    QFETCH(QVariant, hours);
    QFETCH(QDateTime, fires);
    QCOMPARE(TWLocalNotification::fireDate(leaving, hours), fires);
}

// Checks what a departure schedules from the pulled list: fire times, text, badges, payload and
// logged events.
void LocalRemindersTest::pulledListIsScheduledOnLeaving() {
    QVERIFY2(launchWithList(), qPrintable(m_app->errorString()));
    LocalNotificationCenter &center = LocalNotificationCenter::shared();
    // The first departure fetched the list; nothing was scheduled before it came.
    QCOMPARE(center.scheduledLocalNotifications().size(), 0);
    TWLocalNotification &reminders = TWLocalNotification::defaultManager();
    QCOMPARE(reminders.leftNotify(), (QStringList{"first", "second", "skipped", "third"}));
    // Dropping "skipped" from leftNotify is enough to keep it from being scheduled.
    reminders.setLeftNotify({"first", "second", "third"});

    // Four templates opened or processed in this run.
    const auto groups = m_app->delegate()->arrGroups().value();
    // Four templates in different groups get mode 1 or 2, so the placeholder in "first" becomes 4.
    groups.at(0)->templates().at(0)->setMode(1);
    groups.at(1)->templates().at(0)->setMode(2);
    groups.at(2)->templates().at(0)->setMode(1);
    groups.at(8)->templates().at(1)->setMode(2);

    // Leaving twice checks that a second departure replaces the schedule rather than adding to it.
    for (int departure = 0; departure < 2; ++departure) {
        QVERIFY(m_app->goToBackground());
        // Leaving twice schedules each reminder once.
        const QList<LocalNotification> scheduled = center.scheduledLocalNotifications();
        // The order follows leftNotify, not the fire time: "third" fires first but comes last.
        QCOMPARE(ids(scheduled), (QStringList{"first", "second", "third"}));
        QCOMPARE(scheduled.at(0).fireDate, localTime(13, 0, 30, 30));
        QCOMPARE(scheduled.at(0).alertBody, QStringLiteral("You made 4 pictures"));
        QCOMPARE(scheduled.at(0).applicationIconBadgeNumber, std::optional(1));
        // 23:59:30 plus 1.5 hours plus one minute is 01:31:30.
        QCOMPARE(scheduled.at(1).fireDate, localTime(13, 1, 30, 30));
        QCOMPARE(scheduled.at(1).applicationIconBadgeNumber, std::nullopt);
        // "third" has zero hours, so it fires one minute after leaving.
        QCOMPARE(scheduled.at(2).fireDate, localTime(13, 0, 0, 30));
        QVERIFY(scheduled.at(2).alertBody.isEmpty());
        // The skipped reminder did not count toward the badge.
        QCOMPARE(scheduled.at(2).applicationIconBadgeNumber, std::optional(2));
        QCOMPARE(scheduled.at(2).userInfo.value("p").toMap().value("i").toInt(), 502);
        // An entry without a "p" object carries only its id as user info.
        QCOMPARE(scheduled.at(1).userInfo, (QVariantMap{{"id", "second"}}));
        QVERIFY(m_app->becomeActive());
    }
    // Each departure logs one send event per scheduled reminder: three reminders over two
    // departures give six labels.
    const QList<ServiceRequest> sent = m_app->events(QStringLiteral("local_notification_send"));
    QStringList labels;
    for (const ServiceRequest &event : sent)
        labels << EventLogFixture::item(event, QStringLiteral("e_value"));
    // Sorting makes the comparison independent of the order in which events were logged.
    labels.sort();
    QCOMPARE(labels, (QStringList{"first", "first", "second", "second", "third", "third"}));
}

void LocalRemindersTest::longListIsCut() {
    NotificationServer server;
    QVERIFY2(server.isRunning(), qPrintable(server.errorString()));
    // The cap that the list is cut to.
    constexpr int kept = int(RemoteSettings::maxLocalNotifications);
    // QTest fails the test if this warning is never emitted, so the exact wording and count are
    // part of what is checked.
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(QStringLiteral("reminder list of 3000 entries is cut "
                                                           "to its first %1$")
                                                .arg(kept)));
    // The launch waits until leftNotify holds exactly the capped number.
    QVERIFY2(launchWithList(longList(3000), kept), qPrintable(m_app->errorString()));
    QCOMPARE(TWLocalNotification::defaultManager().leftNotify().last(),
             QStringLiteral("r%1").arg(kept - 1));

    // Each departure writes the schedule once, whatever the length of the list, and a
    // reminder scheduled again takes its own place.
    LocalNotificationCenter &center = LocalNotificationCenter::shared();
    // Counts writes to the notification store, so the test can check how many times a departure
    // writes the schedule.
    FileWrites writes(LocalNotificationCenter::storePath());
    QVERIFY(writes.isWatching());
    for (int departure = 1; departure <= 2; ++departure) {
        QVERIFY(m_app->goToBackground());
        // The count equals the departure number, so each departure wrote exactly once.
        QCOMPARE(writes.count(), departure);
        // The second departure reschedules the same reminders, and the total stays at the cap
        // instead of doubling.
        QCOMPARE(center.scheduledLocalNotifications().size(), kept);
        QVERIFY(m_app->becomeActive());
    }
    QCOMPARE(m_app->events(QStringLiteral("local_notification_send")).size(), 2 * kept);

    // An hour later the desktop shows the reminders kept, no more.
    QVERIFY(m_app->goToBackground());
    // Every reminder is due one hour and one minute after leaving, so two hours later all of them
    // are due.
    m_now = m_now.addSecs(2 * 3600);
    center.deliverDueNotifications();
    QCOMPARE(center.scheduledLocalNotifications().size(), 0);
    // The desktop service receives exactly the kept reminders; the cut entries never reach it.
    QTRY_COMPARE(server.shown().size(), kept);
    QCOMPARE(server.shown().last().body, QStringLiteral("Come back %1").arg(kept - 1));
}

void LocalRemindersTest::delivery_data() {
    QTest::addColumn<bool>("notificationService");
    QTest::addColumn<bool>("active");
    QTest::addColumn<bool>("shownOnDesktop");
    QTest::newRow("clicked on the desktop") << true << false << true;
    QTest::newRow("no notification service") << false << false << false;
    QTest::newRow("while active") << true << true << false;
}

// The rows cover a desktop service with the application in the background, no service at all, and
// an application already in front.
void LocalRemindersTest::delivery() {
    QFETCH(bool, notificationService);
    QFETCH(bool, active);
    QFETCH(bool, shownOnDesktop);

    std::unique_ptr<NotificationServer> server;
    if (notificationService) {
        server = std::make_unique<NotificationServer>();
        QVERIFY2(server->isRunning(), qPrintable(server->errorString()));
    }
    QVERIFY2(launchWithList(), qPrintable(m_app->errorString()));
    QVERIFY(m_app->goToBackground());
    LocalNotificationCenter &center = LocalNotificationCenter::shared();
    // leftNotify is not trimmed here, so all four reminders are scheduled.
    QCOMPARE(center.scheduledLocalNotifications().size(), 4);
    if (active)
        QVERIFY(m_app->becomeActive());

    // The clock reaches "third" (one minute) and "first" (31 minutes) only.
    QSignalSpy delivered(&center, &LocalNotificationCenter::notificationDelivered);
    // Day 13 at 00:31:00 is past "third" (00:00:30) and "first" (00:30:30), but before "second"
    // (01:31:30) and "skipped" (02:00:30).
    m_now = localTime(13, 0, 31, 0);
    center.deliverDueNotifications();
    if (shownOnDesktop) {
        // Earliest first: "third" (no text), then "first".
        QTRY_COMPARE(server->shown().size(), 2);
        QVERIFY(server->shown().at(0).body.isEmpty());
        // No template modes are set in this test, so the count is 0.
        QCOMPARE(server->shown().at(1).body, QStringLiteral("You made 0 pictures"));
        QCOMPARE(server->shown().at(1).actions.first(), QStringLiteral("default"));
        // Being shown on the desktop is not a delivery; only the click counts as one.
        QCOMPARE(delivered.size(), 0);
        // The user clicks the reminder that leads to a template.
        server->click(server->shown().at(0).id);
        QTRY_COMPARE(delivered.size(), 1);
        QCOMPARE(delivered.first().at(1).value<LocalNotificationCenter::Delivery>(),
                 LocalNotificationCenter::Delivery::Clicked);
        QCOMPARE(Application::shared().applicationState(), State::Active);
    } else {
        // The first one received cancels the other.
        QTRY_COMPARE(delivered.size(), 1);
        // The pause gives a second due reminder time to be delivered, which it must not be.
        QTest::qWait(100);
        QCOMPARE(delivered.size(), 1);
        if (server)
            QCOMPARE(server->shown().size(), 0);
    }
    // The first delivered reminder is received: logged, everything cancelled, state kept.
    const QList<ServiceRequest> received =
        m_app->events(QStringLiteral("local_notification_received"));
    QCOMPARE(received.size(), 1);
    QCOMPARE(center.scheduledLocalNotifications().size(), 0);
    TWLocalNotification &reminders = TWLocalNotification::defaultManager();
    QVERIFY(reminders.notifyShowed());
    QVERIFY(reminders.leftNotify().isEmpty());
    // The reminder state was saved to disk after the reception.
    QVERIFY(QFile::exists(TWLocalNotification::statePath()));
    // Leaving again schedules nothing until a new list comes.
    QVERIFY(m_app->becomeActive());
    QVERIFY(m_app->goToBackground());
    QCOMPARE(center.scheduledLocalNotifications().size(), 0);
    // Only a clicked reminder is expected to open the template screens.
    if (QTest::currentDataTag() == QLatin1String("clicked on the desktop"))
        QTRY_COMPARE(m_app->stack(),
                     (QStringList{"RootViewController", "SelectTemplateViewController",
                                  "TemplateViewController"}));
}

// A service that reports body-markup must receive the text escaped as entities. A plain-text
// service receives it unchanged.
void LocalRemindersTest::textIsSentAsText_data() {
    QTest::addColumn<QStringList>("capabilities");
    QTest::addColumn<QString>("body");
    QTest::newRow("service that reads markup")
        << QStringList{"actions", "body", "body-markup", "body-hyperlinks", "body-images"}
        << QStringLiteral("&lt;b&gt;x&lt;/b&gt; &lt;a href=&quot;https://example.org/&quot;&gt;y"
                          "&lt;/a&gt; &lt;img src=&quot;file:///etc/passwd&quot;&gt; &amp; "
                          "&quot;z&quot;");
    QTest::newRow("service that shows text") << QStringList{"actions", "body"} << kMarkup;
}

void LocalRemindersTest::textIsSentAsText() {
    QFETCH(QStringList, capabilities);
    QFETCH(QString, body);
    NotificationServer server;
    QVERIFY2(server.isRunning(), qPrintable(server.errorString()));
    server.setCapabilities(capabilities);
    const QByteArray list =
        QJsonDocument(QJsonObject{{"t", 4},
                                  {"ln", QJsonArray{QJsonObject{
                                             {"id", "markup"}, {"hours", 0}, {"text", kMarkup}}}}})
            .toJson(QJsonDocument::Compact);
    QVERIFY2(launchWithList(list, 1), qPrintable(m_app->errorString()));
    QVERIFY(m_app->goToBackground());
    // 120 seconds is past the reminder's fire time of one minute after leaving.
    m_now = m_now.addSecs(120);
    LocalNotificationCenter::shared().deliverDueNotifications();
    QTRY_COMPARE(server.shown().size(), 1);
    QCOMPARE(server.shown().first().body, body);
}

void LocalRemindersTest::reminderThatFellDueWhileClosed_data() {
    QTest::addColumn<Service>("service");
    QTest::addColumn<QString>("answer");
    QTest::newRow("desktop notification clicked") << Service::Showing << QString();
    QTest::newRow("alert answered") << Service::None << QStringLiteral("Open");
    QTest::newRow("alert cancelled") << Service::None << QStringLiteral("Cancel");
    QTest::newRow("alert answered, the service showing nothing")
        << Service::Refusing << QStringLiteral("Open");
}

// Checks reminders that fell due while the application was not running, so they appear at the next
// launch.
void LocalRemindersTest::reminderThatFellDueWhileClosed() {
    QFETCH(Service, service);
    QFETCH(QString, answer);
    QVERIFY2(launchWithList(), qPrintable(m_app->errorString()));
    QVERIFY(m_app->goToBackground());
    QCOMPARE(LocalNotificationCenter::shared().scheduledLocalNotifications().size(), 4);
    // The application ends once its requests are answered; the clock passes "third"'s time;
    // the application starts again.
    QTRY_COMPARE(m_app->events(QStringLiteral("pull_200")).size(), 1);
    QVERIFY(m_app->waitForHit(2258));
    m_app->quit();
    // Day 13 at 00:35:00 is past "third" and "first" only.
    m_now = localTime(13, 0, 35, 0);
    std::unique_ptr<NotificationServer> server;
    if (service != Service::None) {
        server = std::make_unique<NotificationServer>();
        QVERIFY2(server->isRunning(), qPrintable(server->errorString()));
        // The Refusing row starts a service that shows nothing, so the reminder is asked about in
        // an alert, the same as with no service.
        server->setRefusing(service == Service::Refusing);
        // The service answers its first call last: the order shown is the application's own.
        server->delayAnswers({400});
    }
    // Only a service that shows notifications skips the alert.
    const bool showing = service == Service::Showing;
    QSignalSpy delivered(&LocalNotificationCenter::shared(),
                         &LocalNotificationCenter::notificationDelivered);
    QVERIFY(m_app->launch());

    // "third" and "first" fell due. They are shown, even though the application is in front,
    // and wait for the user; the window asks about one at a time, the earliest.
    AlertView *alert = nullptr;
    if (showing) {
        QTRY_COMPARE(server->shown().size(), 2);
        QVERIFY(server->shown().first().body.isEmpty());
        QVERIFY(server->shown().last().body.startsWith(QStringLiteral("You made")));
    } else {
        QTRY_COMPARE(AlertView::visibleAlerts().size(), 1);
        alert = AlertView::visibleAlerts().first();
        QCOMPARE(alert->title(), QStringLiteral("Kelvo"));
        QVERIFY(alert->message().isEmpty());
        QCOMPARE(alert->buttonTitleAtIndex(1), QStringLiteral("Open"));
    }
    // 600 ms outlasts the 400 ms delayed answer, so the checks below see the settled state.
    QTest::qWait(600);
    QCOMPARE(AlertView::visibleAlerts().size(), showing ? 0 : 1);
    QVERIFY(showing || alert->message().isEmpty());
    QCOMPARE(delivered.size(), 0);
    QCOMPARE(m_app->stack(), QStringList{"RootViewController"});
    QCOMPARE(m_app->opened(), QList<QUrl>());
    // "second" and "skipped" are still scheduled; the two due reminders wait for the user.
    QCOMPARE(LocalNotificationCenter::shared().scheduledLocalNotifications().size(), 2);

    if (showing)
        server->click(server->shown().first().id);
    else
        QVERIFY(alert->tapButton(answer));
    // Cancelling the alert dismisses it without delivering, navigating or logging a reception.
    if (answer == QLatin1String("Cancel")) {
        QTRY_VERIFY(AlertView::visibleAlerts().isEmpty());
        QTest::qWait(100);
        QCOMPARE(delivered.size(), 0);
        QCOMPARE(m_app->stack(), QStringList{"RootViewController"});
        QCOMPARE(m_app->events(QStringLiteral("local_notification_received")).size(), 0);
        return;
    }
    QTRY_COMPARE(delivered.size(), 1);
    // The first signal argument is the user info map, and the second is how the reminder was
    // delivered.
    QCOMPARE(delivered.first().at(0).toMap().value("id").toString(), QStringLiteral("third"));
    QCOMPARE(delivered.first().at(1).value<LocalNotificationCenter::Delivery>(),
             LocalNotificationCenter::Delivery::Clicked);
    QTRY_COMPARE(m_app->stack(), (QStringList{"RootViewController", "SelectTemplateViewController",
                                              "TemplateViewController"}));
    QCOMPARE(m_app->events(QStringLiteral("local_notification_received")).size(), 1);
}

// An empty value leaves the file intact; otherwise the file is overwritten with plain text or cut
// to half its bytes.
void LocalRemindersTest::stateSurvivesRestart_data() {
    QTest::addColumn<QByteArray>("damage");
    QTest::newRow("kept") << QByteArray();
    QTest::newRow("not an archive") << QByteArray("not a plist");
    QTest::newRow("cut short") << QByteArray("cut");
}

void LocalRemindersTest::stateSurvivesRestart() {
    QFETCH(QByteArray, damage);
    TWLocalNotification &reminders = TWLocalNotification::defaultManager();
    reminders.setLeftNotify({"x", "y"});
    reminders.setNotifyShowed(true);
    reminders.saveNotifications();
    QFile file(TWLocalNotification::statePath());
    // The file is read and emptied first, so the damaged content fully replaces the saved state.
    if (!damage.isEmpty()) {
        QVERIFY(file.open(QIODevice::ReadWrite));
        const QByteArray whole = file.readAll();
        file.resize(0);
        // "cut" keeps the first half of the saved bytes; any other value is written as the whole
        // file.
        file.write(damage == "cut" ? whole.left(whole.size() / 2) : damage);
        file.close();
    }
    // Another home and back: the state is read from the file again.
    {
        // While another home is active, the default manager has empty state. Leaving the scope
        // returns to this test's home.
        TestHome other;
        QVERIFY(TWLocalNotification::defaultManager().leftNotify().isEmpty());
    }
    // The manager is obtained again after the scope, so its state comes from reading the file.
    TWLocalNotification &again = TWLocalNotification::defaultManager();
    if (damage.isEmpty()) {
        QCOMPARE(again.leftNotify(), (QStringList{"x", "y"}));
        QVERIFY(again.notifyShowed());
        // Besides the two saved fields, a reload of intact state reports the free template as
        // displayed.
        QVERIFY(again.freeTemplateDisplayed());
    } else {
        QVERIFY(again.leftNotify().isEmpty());
        // Unreadable state falls back to defaults: no ids and notifyShowed false.
        QVERIFY(!again.notifyShowed());
    }
}

QTEST_MAIN(LocalRemindersTest)
#include "tst_localreminders.moc"
