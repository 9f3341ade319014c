/*
 * Drives a launched application with remote and local notifications, and checks where
 * NotificationRouter takes it. init gives each test a fresh LaunchedApplication. Most tests launch
 * it and move it to the background, then pass a payload built by remote to Application::shared().
 * They compare the navigation stack, the delegate's current group and template, the URLs opened
 * and the events logged. One observer on the default center, registered once for the whole run,
 * counts the router's receivedNotification posts in m_homePosts, which init resets to zero.
 * cleanup drops the application and clears any URL handler answers a test has set.
 */
#include "LaunchedApplication.h"

#include "ApplicationMain.h"
#include "Browsing/RootViewController.h"
#include "Catalogue/Group.h"
#include "Catalogue/Template.h"
#include "Platform/Core/NotificationCenter.h"
#include "Platform/Services/Reachability.h"
#include "Platform/Services/UrlHandlers.h"
#include "Platform/UI/AlertView.h"
#include "Platform/UI/Animation.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/NavigationController.h"
#include "Selection/IpadTemplateViewController.h"
#include "Selection/TemplateViewController.h"
#include "Shell/NotificationRouter.h"
#include "Shell/kelvoAppDelegate.h"

#include <QJsonDocument>
#include <QtTest>

using platform::Application;
using State = platform::Application::State;

namespace {

// Builds a push dictionary: an "aps" map holding the alert text, and the payload under "p". Tests
// pass the payload either as a map or as JSON text.
QVariantMap remote(const QVariant &payload, const QString &alert = QStringLiteral("News")) {
    return {{QStringLiteral("aps"), QVariantMap{{QStringLiteral("alert"), alert}}},
            {QStringLiteral("p"), payload}};
}

// Serialises a map to compact JSON text, so a payload can arrive as a string under "p".
QString json(const QVariantMap &map) {
    return QString::fromUtf8(QJsonDocument::fromVariant(map).toJson(QJsonDocument::Compact));
}

} // namespace

class NotificationRouterTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void placesInsideTheApplication_data();
    void placesInsideTheApplication();
    void groupAndTemplateOpenTheGroupGrid();
    void templateWhoseGroupIsMissingChangesNothing();
    void outsideLinks_data();
    void outsideLinks();
    void pushWhileActiveAsksFirst();
    void pushReceivedLabel_data();
    void pushReceivedLabel();
    void payloadsThatAreNotObjects_data();
    void payloadsThatAreNotObjects();
    void reminderPayloadIsRoutedWithoutEvent();

private:
    bool launchInBackground(bool tablet = false);
    int homePosts() const { return m_homePosts; }

    // Recreated in init for every test function, and dropped in cleanup.
    std::unique_ptr<LaunchedApplication> m_app;
    // Receiver for the single default-center observation. It lives as long as the test object,
    // which outlives every test.
    QObject m_observer;
    // Counts receivedNotification posts seen since init last reset it.
    int m_homePosts = 0;
};

void NotificationRouterTest::initTestCase() {
    // Set for the whole run. Real reachability backends are turned off, and animations end at
    // once, so QTRY checks see finished transitions.
    platform::Reachability::setRealBackendsEnabled(false);
    platform::Animation::setInstant(true);
    // Registered once here rather than in each test, against m_observer; init resets only the
    // count.
    platform::NotificationCenter::defaultCenter().addObserver(
        &m_observer, NotificationRouter::receivedNotification, nullptr,
        [this](const platform::Notification &) { ++m_homePosts; });
}

void NotificationRouterTest::init() {
    m_homePosts = 0;
    m_app = std::make_unique<LaunchedApplication>();
    // QVERIFY2 prints the application's errorString if the launch setup failed.
    QVERIFY2(m_app->isReady(), qPrintable(m_app->errorString()));
}

void NotificationRouterTest::cleanup() {
    m_app.reset();
    platform::UrlHandlers::clearTestingAnswers();
}

// A push the user opened from outside: the application is not active when it arrives.
bool NotificationRouterTest::launchInBackground(bool tablet) {
    const QStringList idiom{QStringLiteral("--idiom"),
                            tablet ? QStringLiteral("tablet") : QStringLiteral("phone")};
    // The idiom switch selects the phone or the tablet root controller, as the expected stacks in
    // placesInsideTheApplication show.
    if (!m_app->launchWithToken(idiom))
        return false;
    // In the background the push is routed directly, instead of raising the alert that
    // pushWhileActiveAsksFirst checks for.
    Application::shared().enterState(State::Background);
    return true;
}

// Every row is added once per idiom. A value of 0 in mode, currentGroup or currentTemplate means
// that value is not checked. homePosts counts receivedNotification posts. Most payloads are JSON
// text, one is a map, and type and id appear both as numbers and as strings, for example
// "t":"2","i":"7".
void NotificationRouterTest::placesInsideTheApplication_data() {
    QTest::addColumn<bool>("tablet");
    QTest::addColumn<QVariant>("payload");
    QTest::addColumn<QStringList>("stack");
    QTest::addColumn<qint64>("mode");
    QTest::addColumn<qint64>("currentGroup");
    QTest::addColumn<qint64>("currentTemplate");
    QTest::addColumn<int>("homePosts");

    for (const bool tablet : {false, true}) {
        const char *idiom = tablet ? "tablet" : "phone";
        // home, photo and grid are expected stacks of class names; photo and grid each add one
        // screen on top of home.
        const QStringList home{tablet ? QStringLiteral("IpadRootViewController")
                                      : QStringLiteral("RootViewController")};
        const QStringList photo =
            home + QStringList{tablet ? QStringLiteral("IpadTemplateViewController")
                                      : QStringLiteral("TemplateViewController")};
        const QStringList grid = home + QStringList{QStringLiteral("SelectTemplateViewController")};
        QTest::addRow("%s: home", idiom) << tablet << QVariant(R"({"t":2,"l":"i"})") << home
                                         << qint64(0) << qint64(0) << qint64(0) << 0;
        // A normal group: its grid on the phone; the tablet home shows it itself, and forgets
        // the current group as it comes back into view.
        QTest::addRow("%s: group", idiom)
            << tablet << QVariant(R"({"t":"2","l":"c","i":"7"})") << (tablet ? home : grid)
            << qint64(0) << (tablet ? qint64(0) : qint64(7)) << qint64(0) << (tablet ? 1 : 0);
        // Negative ids select special groups. Each opens the photo screen with quilleryType equal
        // to the id, and the same id becomes the current group.
        QTest::addRow("%s: stickers group", idiom)
            << tablet << QVariant(QVariantMap{{"t", 2}, {"l", "c"}, {"i", -2}}) << photo
            << qint64(-2) << qint64(-2) << qint64(0) << 0;
        QTest::addRow("%s: editor group", idiom)
            << tablet << QVariant(R"({"t":2,"l":"c","i":-1})") << photo << qint64(-1) << qint64(-1)
            << qint64(0) << 0;
        // A missing id reads as -1, the editor group's.
        QTest::addRow("%s: group without id", idiom)
            << tablet << QVariant(R"({"t":2,"l":"c"})") << photo << qint64(-1) << qint64(-1)
            << qint64(0) << 0;
        // An id the catalogue lacks leaves only the home screen: the screen opened earlier is
        // popped and nothing is pushed.
        QTest::addRow("%s: unknown group", idiom)
            << tablet << QVariant(R"({"t":2,"l":"c","i":999})") << home << qint64(0) << qint64(0)
            << qint64(0) << 0;
        // On the phone, a template pushes its group's grid and then itself; on the tablet it opens
        // the photo screen. The expected current group is 7 for template 502.
        QTest::addRow("%s: template", idiom)
            << tablet << QVariant(R"({"t":2,"l":"t","i":502})")
            << (tablet ? photo : grid + QStringList{QStringLiteral("TemplateViewController")})
            << TemplateViewController::kTemplateType << qint64(7) << qint64(502) << 0;
        QTest::addRow("%s: unknown template", idiom)
            << tablet << QVariant(R"({"t":2,"l":"t","i":123456})") << home << qint64(0) << qint64(0)
            << qint64(0) << 0;
        // An unknown "l" value also falls back to the home screen.
        QTest::addRow("%s: unknown place", idiom)
            << tablet << QVariant(R"({"t":2,"l":"x","i":7})") << home << qint64(0) << qint64(0)
            << qint64(0) << 0;
        // Nothing happens: the screen the user had open stays.
        QTest::addRow("%s: unknown type", idiom)
            << tablet << QVariant(R"({"t":9,"l":"t","i":502})") << photo << qint64(0) << qint64(0)
            << qint64(0) << 0;
    }
}

void NotificationRouterTest::placesInsideTheApplication() {
    QFETCH(bool, tablet);
    QFETCH(QVariant, payload);
    QFETCH(QStringList, stack);
    QFETCH(qint64, mode);
    QFETCH(qint64, currentGroup);
    QFETCH(qint64, currentTemplate);
    QFETCH(int, homePosts);

    QVERIFY2(launchInBackground(tablet), qPrintable(m_app->errorString()));
    kelvoAppDelegate *delegate = m_app->delegate();
    // Something the user had open above the home screen is replaced.
    m_app->program()->roads()->openRequestedScreen(
        tablet ? QStringLiteral("IpadTemplateViewController")
               : QStringLiteral("TemplateViewController"),
        0);
    // Waits until the opened screen is on the stack, so the push meets a stack two screens deep.
    QTRY_COMPARE(m_app->stack().size(), 2);

    Application::shared().receiveRemoteNotification(remote(payload));
    QTRY_COMPARE(m_app->stack(), stack);
    // Rows with mode 0 skip the check on the top controller's type.
    if (mode != 0) {
        platform::ViewController *last = m_app->navigation()->viewControllers().last().get();
        if (tablet) {
            auto *photo = qobject_cast<IpadTemplateViewController *>(last);
            QVERIFY(photo);
            QCOMPARE(photo->quilleryType(), mode);
        } else {
            auto *photo = qobject_cast<TemplateViewController *>(last);
            QVERIFY(photo);
            QCOMPARE(photo->quilleryType(), mode);
        }
    }
    if (currentGroup != 0) {
        QVERIFY(delegate->currentGroup());
        QCOMPARE(delegate->currentGroup()->groupId(), currentGroup);
    }
    if (currentTemplate != 0) {
        QVERIFY(delegate->currentTemplate());
        QCOMPARE(delegate->currentTemplate()->templateId(), currentTemplate);
    }
    // A screen was above the home screen: returning pops it, and posts nothing.
    QCOMPARE(m_homePosts, homePosts);
    // The payload was routed once and is gone.
    QVERIFY(!delegate->info());
}

// A group push, then a template push. The template screen goes on top of the group's grid rather
// than replacing it, and the current group is then the one named "art".
void NotificationRouterTest::groupAndTemplateOpenTheGroupGrid() {
    QVERIFY2(launchInBackground(), qPrintable(m_app->errorString()));
    Application::shared().receiveRemoteNotification(remote(R"({"t":2,"l":"c","i":8})"));
    QTRY_COMPARE(m_app->stack(), (QStringList{QStringLiteral("RootViewController"),
                                              QStringLiteral("SelectTemplateViewController")}));
    Application::shared().receiveRemoteNotification(remote(R"({"t":2,"l":"t","i":601})"));
    QTRY_COMPARE(m_app->stack(), (QStringList{QStringLiteral("RootViewController"),
                                              QStringLiteral("SelectTemplateViewController"),
                                              QStringLiteral("TemplateViewController")}));
    QCOMPARE(m_app->delegate()->currentGroup()->name(), QStringLiteral("art"));
}

// The lookups below must leave the current template unchanged when they fail, and must skip local
// groups. A group that is found becomes the current group.
void NotificationRouterTest::templateWhoseGroupIsMissingChangesNothing() {
    QVERIFY2(launchInBackground(), qPrintable(m_app->errorString()));
    kelvoAppDelegate *delegate = m_app->delegate();
    NotificationRouter &router = delegate->notificationRouter();
    QVERIFY(router.findTemplateWithId(501));
    const std::shared_ptr<Template> before = delegate->currentTemplate();
    // A template that names a group the catalogue does not hold.
    std::shared_ptr<Template> orphan;
    const kelvoAppDelegate::GroupList catalogue = delegate->arrGroups().value();
    for (const auto &group : catalogue) {
        const QList<std::shared_ptr<Template>> templates = group->templates();
        for (const auto &item : templates) {
            if (item->templateId() == 702)
                orphan = item;
        }
    }
    QVERIFY(orphan);
    // Renaming the group of template 702 to a name no catalogue group has makes its lookup fail,
    // even though the template is still in the list.
    orphan->setGroup(QStringLiteral("gone"));
    QVERIFY(!router.findTemplateWithId(702));
    // A failed lookup leaves the current template as it was.
    QCOMPARE(delegate->currentTemplate(), before);
    // Templates of local groups are not searched.
    auto local = std::make_shared<Group>();
    local->setName(QStringLiteral("recent"));
    local->setLocal(true);
    auto onlyLocal = std::make_shared<Template>();
    onlyLocal->setTemplateId(77777);
    onlyLocal->setGroup(QStringLiteral("sketch"));
    local->setTemplates({onlyLocal});
    kelvoAppDelegate::GroupList groups = delegate->arrGroups().value();
    // The local group is put first, so a lookup that took the first match anywhere would find
    // 77777.
    groups.prepend(local);
    delegate->setArrGroups(groups);
    QVERIFY(!router.findTemplateWithId(77777));
    // findGroupWithId(-2) succeeds and sets the current group to the one named "stickers".
    QVERIFY(router.findGroupWithId(-2));
    QCOMPARE(delegate->currentGroup()->name(), QStringLiteral("stickers"));
}

// Rows with "t" 1 carry a link, and rows with "t" 3 a banner. Only the https page with a host and
// the maker's scheme are opened. Other schemes, local files, local paths and web URLs without a
// host open nothing and post receivedNotification once. No row shows a banner.
void NotificationRouterTest::outsideLinks_data() {
    QTest::addColumn<QVariant>("payload");
    QTest::addColumn<QList<QUrl>>("opened");
    QTest::addColumn<int>("homePosts");
    QTest::addColumn<bool>("bannerShown");

    QTest::newRow("web page") << QVariant(R"({"t":1,"l":"https://example.org/a?b=1"})")
                              << QList<QUrl>{QUrl("https://example.org/a?b=1")} << 0 << false;
    QTest::newRow("maker's application") << QVariant(R"({"t":1,"l":"mirellelab://open"})")
                                         << QList<QUrl>{QUrl("mirellelab://open")} << 0 << false;
    QTest::newRow("other application")
        << QVariant(R"({"t":1,"l":"otherapp://run"})") << QList<QUrl>() << 1 << false;
    QTest::newRow("local file") << QVariant(R"({"t":1,"l":"file:///etc/passwd"})") << QList<QUrl>()
                                << 1 << false;
    QTest::newRow("local program")
        << QVariant(R"({"t":1,"l":"/usr/bin/xterm"})") << QList<QUrl>() << 1 << false;
    QTest::newRow("web page without host")
        << QVariant(R"({"t":1,"l":"http:///x"})") << QList<QUrl>() << 1 << false;
    QTest::newRow("banner of a local file")
        << QVariant(R"({"t":3,"l":"file:///etc/passwd"})") << QList<QUrl>() << 1 << false;
    QTest::newRow("banner of the maker's application")
        << QVariant(R"({"t":3,"l":"mirellelab://open"})") << QList<QUrl>() << 1 << false;
}

void NotificationRouterTest::outsideLinks() {
    QFETCH(QVariant, payload);
    QFETCH(QList<QUrl>, opened);
    QFETCH(int, homePosts);
    QFETCH(bool, bannerShown);

    // The desktop could open every one of these schemes.
    for (const char *scheme : {"mirellelab", "otherapp", "file"})
        platform::UrlHandlers::setAnswerForTesting(QString::fromLatin1(scheme), true);
    QVERIFY2(launchInBackground(), qPrintable(m_app->errorString()));
    Application::shared().receiveRemoteNotification(remote(payload));
    // QTRY waits in case the open happens after receiveRemoteNotification returns.
    QTRY_COMPARE(m_app->opened(), opened);
    QCOMPARE(m_homePosts, homePosts);
    // A presented view controller here would be a banner.
    QCOMPARE(m_app->navigation()->presentedViewController() != nullptr, bannerShown);
    QCOMPARE(m_app->stack(), QStringList{QStringLiteral("RootViewController")});
    // Refused or not, the payload does not stay waiting for a later route.
    QVERIFY(!m_app->delegate()->info());
}

// While the application is active, a push raises one alert titled with its alert text. The payload
// waits in the delegate's info, and pushReceivedEvent is logged once when the push arrives. Ok
// sends one /pull request and leaves the payload waiting; Cancel on a second push sends nothing.
void NotificationRouterTest::pushWhileActiveAsksFirst() {
    QVERIFY2(m_app->launchWithToken(), qPrintable(m_app->errorString()));
    Application::shared().enterState(State::Active);
    const QVariantMap payload{{"t", 2}, {"l", "t"}, {"i", 502}};
    Application::shared().receiveRemoteNotification(remote(payload, QStringLiteral("New effect")));
    const QList<platform::AlertView *> alerts = platform::AlertView::visibleAlerts();
    QCOMPARE(alerts.size(), 1);
    QCOMPARE(alerts.first()->title(), QStringLiteral("New effect"));
    QVERIFY(alerts.first()->message().isEmpty());
    QCOMPARE(m_app->delegate()->info(), std::optional(payload));
    QCOMPARE(m_app->events(NotificationRouter::pushReceivedEvent).size(), 1);
    // Clears the recorded requests, so the /pull count starts at zero before Ok is tapped.
    m_app->service().clearRequests();
    QVERIFY(alerts.first()->tapButton(QStringLiteral("Ok")));
    // "Ok" asks the push service; the waiting payload is not routed.
    QVERIFY(m_app->service().waitForRequests(QStringLiteral("/pull"), 1));
    QCOMPARE(m_app->stack(), QStringList{QStringLiteral("RootViewController")});
    QCOMPARE(m_app->delegate()->info(), std::optional(payload));

    Application::shared().receiveRemoteNotification(remote(payload));
    // When the second push arrives, only one alert is visible.
    QCOMPARE(platform::AlertView::visibleAlerts().size(), 1);
    platform::AlertView::visibleAlerts().first()->tapButton(QStringLiteral("Cancel"));
    // A short wait gives any request from Cancel time to show up; the count must stay at the
    // single request from Ok.
    QTest::qWait(100);
    QCOMPARE(m_app->service().requests(QStringLiteral("/pull")).size(), 1);
}

// The label goes out as it is: its "&value1=" and "&value2=" parts arrive as items of their own.
void NotificationRouterTest::pushReceivedLabel_data() {
    QTest::addColumn<QVariantMap>("payload");
    QTest::addColumn<QString>("value1");
    QTest::addColumn<QString>("value2");
    QTest::newRow("both values") << QVariantMap{{"t", 0}, {"v1", "spring"}, {"v2", "b"}}
                                 << QStringLiteral("spring") << QStringLiteral("b");
    QTest::newRow("second value only")
        << QVariantMap{{"v2", "b"}} << QString() << QStringLiteral("b");
    QTest::newRow("none") << QVariantMap{{"t", 0}} << QString() << QString();
}

// Each push logs exactly one pushReceivedEvent whose e_value item is "0". value1 and value2 come
// from the payload's v1 and v2 keys, and are empty when those keys are absent.
void NotificationRouterTest::pushReceivedLabel() {
    QFETCH(QVariantMap, payload);
    QFETCH(QString, value1);
    QFETCH(QString, value2);
    QVERIFY2(launchInBackground(), qPrintable(m_app->errorString()));
    // json sends the payload as text rather than as a map.
    Application::shared().receiveRemoteNotification(remote(json(payload)));
    const QList<ServiceRequest> events = m_app->events(NotificationRouter::pushReceivedEvent);
    QCOMPARE(events.size(), 1);
    QCOMPARE(EventLogFixture::item(events.first(), QStringLiteral("e_value")), QStringLiteral("0"));
    QCOMPARE(EventLogFixture::item(events.first(), QStringLiteral("value1")), value1);
    QCOMPARE(EventLogFixture::item(events.first(), QStringLiteral("value2")), value2);
}

// Each value is something other than a JSON object once read: broken text, an array, a number, a
// list, or nothing at all.
void NotificationRouterTest::payloadsThatAreNotObjects_data() {
    QTest::addColumn<QVariant>("payload");
    QTest::newRow("text that is not JSON") << QVariant(R"({"t":2,"l":)");
    QTest::newRow("JSON array") << QVariant(R"([{"t":1,"l":"https://example.org/"}])");
    QTest::newRow("JSON number") << QVariant("4");
    QTest::newRow("list") << QVariant(QVariantList{QVariantMap{{"t", 1}}});
    QTest::newRow("absent") << QVariant();
}

// The earlier waiting payload does not come back through a payload that cannot be read.
void NotificationRouterTest::payloadsThatAreNotObjects() {
    QFETCH(QVariant, payload);
    QVERIFY2(m_app->launchWithToken(), qPrintable(m_app->errorString()));
    Application::shared().enterState(State::Active);
    // An active push leaves a link waiting in info, and Cancel then dismisses its alert.
    Application::shared().receiveRemoteNotification(
        remote(R"({"t":1,"l":"https://example.org/old"})"));
    QVERIFY(m_app->delegate()->info());
    platform::AlertView::visibleAlerts().first()->tapButton(QStringLiteral("Cancel"));

    Application::shared().enterState(State::Background);
    Application::shared().receiveRemoteNotification(remote(payload));
    // The unreadable payload clears info; it does not route the older waiting link.
    QVERIFY(!m_app->delegate()->info());
    // A short wait gives any deferred open time to happen; none may.
    QTest::qWait(50);
    QCOMPARE(m_app->opened(), QList<QUrl>());
}

// While active, a local notification routes its map payload at once. It shows no alert, logs no
// pushReceivedEvent, and logs one local_notification_received event.
void NotificationRouterTest::reminderPayloadIsRoutedWithoutEvent() {
    QVERIFY2(m_app->launchWithToken(), qPrintable(m_app->errorString()));
    Application::shared().enterState(State::Active);
    Application::shared().receiveLocalNotification(
        {{"id", "r1"}, {"p", QVariantMap{{"t", 1}, {"l", "https://example.org/offer"}}}});
    // Checked without waiting, so the open happens before receiveLocalNotification returns.
    QCOMPARE(m_app->opened(), QList<QUrl>{QUrl("https://example.org/offer")});
    QVERIFY(platform::AlertView::visibleAlerts().isEmpty());
    QCOMPARE(m_app->events(NotificationRouter::pushReceivedEvent).size(), 0);
    QCOMPARE(m_app->events(QStringLiteral("local_notification_received")).size(), 1);

    // A reminder whose payload is text, even JSON text, has no payload.
    Application::shared().receiveLocalNotification(
        {{"id", "r2"}, {"p", R"({"t":1,"l":"https://example.org/text"})"}});
    // A text payload leaves info empty, and the list of opened URLs still holds only the earlier
    // link.
    QVERIFY(!m_app->delegate()->info());
    QCOMPARE(m_app->opened(), QList<QUrl>{QUrl("https://example.org/offer")});
}

QTEST_MAIN(NotificationRouterTest)
#include "tst_notificationrouter.moc"
