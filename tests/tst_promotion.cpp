/*
 * Drives the launched application through its promotion of another application and checks what it
 * shows, which requests reach the scripted service, which events get logged and what attribution
 * lands on the pasteboard. Each test gets a fresh LaunchedApplication from init, with the
 * attribution pasteboard reset before launch. cleanup undoes the random source, URL handler
 * answers and pasteboard so one row cannot leak into the next. Tests reach the promotion through
 * openFromTheTile, tap with Finger or press keys on its window, and read results back through
 * loggedEvents and attributionEvent over the event log fixture. Animations are instant for all
 * tests, and the key-driven paths switch them back on under a scope guard.
 */
#include "EventLogFixture.h"
#include "Finger.h"
#include "HeldXdgMime.h"
#include "Info/MirellePromoViewController.h"
#include "LaunchedApplication.h"
#include "Platform/Services/Reachability.h"
#include "Platform/Services/StoreProductViewController.h"
#include "Platform/Services/UrlHandlers.h"
#include "Platform/UI/Animation.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/NavigationController.h"
#include "ScriptedResponse.h"
#include "Services/InstallTracker.h"
#include "Services/StoreManager.h"
#include "Services/TWAnalitic.h"
#include "Services/TWPasteBoardSuite.h"
#include "Shell/LoadingViewController.h"

#include <QTextBrowser>
#include <QtTest>

#include <memory>

using platform::StoreProductViewController;

namespace {

// The other application's page at kelvo-service's store.
QString mirellePage() {
    // Used both to script the service's answer and to count requests, so both sides always build
    // the same path.
    return QStringLiteral("/store/apps/") + StoreManager::mirelleItemIdentifier;
}

// The events logged so far as "action label", the event log's own markers left out.
QStringList loggedEvents(EventLogFixture &env, const QString &actionPart) {
    // Matches by substring, so "mirellelab" picks every promotion event and "app_" the life-cycle
    // ones, in the order eventsSoFar gives them. An empty value still leaves the trailing space,
    // which is why the expected lists end each event with " ".
    QStringList found;
    for (const ServiceRequest &request : env.eventsSoFar()) {
        const QString action = EventLogFixture::item(request, QStringLiteral("e_action"));
        if (action.contains(actionPart))
            found << action + QLatin1Char(' ') +
                         EventLogFixture::item(request, QStringLiteral("e_value"));
    }
    return found;
}

// The attribution the other application would read: its event's action and its time.
QString attributionEvent(EventLogFixture &env, double *seconds = nullptr) {
    // An empty map means nothing was written, and the empty string returned is what tests check
    // for "no attribution".
    const QVariantMap attribution =
        TWPasteBoardSuite::attributesForName(StoreManager::attributionPasteboardName).toMap();
    if (attribution.isEmpty())
        return QString();
    // seconds is written only when an attribution exists, so callers should set it beforehand.
    if (seconds)
        *seconds = attribution.value(QStringLiteral("kInstallProDateKey")).toDouble();
    // The stored id is resolved through the fixture's log; an id with no logged event gives "?",
    // so it fails a comparison instead of looking like no attribution.
    const std::optional<ServiceRequest> event =
        env.event(attribution.value(QStringLiteral("kInstallProIdKey")).toUInt());
    return event ? EventLogFixture::item(*event, QStringLiteral("e_action")) : QStringLiteral("?");
}

} // namespace

// Each private slot is a test function run by QtTest, and every _data slot supplies the rows for
// the slot of the same name.
class TestPromotion : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void storeSheetRoad_data();
    void storeSheetRoad();
    void promotionVariants_data();
    void promotionVariants();
    void promotionAnswers_data();
    void promotionAnswers();
    // Escape is No, thanks, and with the store sheet over the promotion it is the sheet's
    // Done alone; Return, with no default button, leaves the promotion open.
    void escapeOnThePromotion_data();
    void escapeOnThePromotion();
    void unnamedScreenLogsTheLifeCycleWithTheCurrentLabel();
    // The desktop takes its time to say whether the other application is there, and a tap
    // never waits for it: before it has answered the promotion goes to the store, after, to
    // the other application.
    void tapsWhileTheDesktopIsSlow();

private:
    // Taps the "promo" tile and waits for the promotion to be presented and laid out.
    MirellePromoViewController *openFromTheTile();

    // Rebuilt for every test in init and destroyed in cleanup.
    std::unique_ptr<LaunchedApplication> m_app;
};

void TestPromotion::initTestCase() {
    // Runs once before all tests.
    platform::Reachability::setRealBackendsEnabled(false);
    platform::Animation::setInstant(true);
}

void TestPromotion::init() {
    m_app = std::make_unique<LaunchedApplication>();
    QVERIFY2(m_app->isReady(), qPrintable(m_app->errorString()));
    // Reset before launch so the application cannot read an attribution left over from an earlier
    // test.
    TWPasteBoardSuite::resetForName(StoreManager::attributionPasteboardName);
    QVERIFY2(m_app->launch(), qPrintable(m_app->errorString()));
}

void TestPromotion::cleanup() {
    // Undoes the fixed random source that data-driven rows install.
    MirellePromoViewController::setRandomSource({});
    platform::UrlHandlers::clearTestingAnswers();
    TWPasteBoardSuite::resetForName(StoreManager::attributionPasteboardName);
    m_app.reset();
}

MirellePromoViewController *TestPromotion::openFromTheTile() {
    if (!m_app->tapGroupTile(QStringLiteral("promo")))
        return nullptr;
    MirellePromoViewController *promotion = nullptr;
    // The wait's own result is dropped. A failed tile tap or a timeout with nothing of this type
    // presented gives null, which callers check. A promotion whose decline button never became
    // visible is still returned.
    static_cast<void>(QTest::qWaitFor([&] {
        promotion = qobject_cast<MirellePromoViewController *>(m_app->presented());
        return promotion && promotion->declineButton()->isVisible();
    }));
    return promotion;
}

void TestPromotion::storeSheetRoad_data() {
    // installed is the URL handler's answer for the other application's scheme, status is the
    // store page's HTTP answer, and escape closes the sheet by key instead of Done.
    QTest::addColumn<bool>("installed");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("escape");
    QTest::newRow("loaded, shown and closed") << false << 200 << false;
    QTest::newRow("loaded, shown and closed with Escape") << false << 200 << true;
    QTest::newRow("not in the store") << false << 404 << false;
    QTest::newRow("other application installed") << true << 200 << false;
}

void TestPromotion::storeSheetRoad() {
    QFETCH(bool, installed);
    QFETCH(int, status);
    QFETCH(bool, escape);
    platform::UrlHandlers::setAnswerForTesting(InstallTracker::mirelleScheme, installed);
    // A non-200 status is answered at once.
    if (status != 200)
        m_app->service().script(mirellePage(), ScriptedResponse::answer(status));
    // The banner's page answers a little late, so the load can be seen.
    else
        m_app->service().script(mirellePage(), ScriptedResponse::delayed(200));
    StoreManager *store = StoreManager::defaultManager();

    // Loading starts only when the other application is not installed.
    store->buyMirelle();
    QCOMPARE(store->caching(), !installed);
    // A second tap while the page loads asks for nothing more.
    store->buyMirelle();
    // 300 ms outlasts the 200 ms delayed answer, so a request made in error would have shown up by
    // now.
    if (installed) {
        QTest::qWait(300);
        QVERIFY(m_app->service().requests(mirellePage()).isEmpty());
        QVERIFY(!m_app->presented());
        return;
    }
    // Two taps, one request: the second tap during the load is ignored.
    QTRY_VERIFY(!store->caching());
    QCOMPARE(m_app->service().requests(mirellePage()).size(), 1);

    // A failed load presents nothing, writes no attribution and logs nothing.
    if (status != 200) {
        QTest::qWait(100);
        QVERIFY(!m_app->presented());
        QVERIFY(attributionEvent(m_app->fixture()).isEmpty());
        QVERIFY(loggedEvents(m_app->fixture(), "mirellelab").isEmpty());
        // A later tap tries again.
        store->buyMirelle();
        QTRY_VERIFY(!store->caching());
        QCOMPARE(m_app->service().requests(mirellePage()).size(), 2);
        QVERIFY(!m_app->presented());
        return;
    }
    // On success the application itself presents the store sheet, with the item's page loaded into
    // it.
    auto *sheet = qobject_cast<StoreProductViewController *>(m_app->presented());
    QVERIFY(sheet);
    QCOMPARE(sheet->productIdentifier(), StoreManager::mirelleItemIdentifier);
    QVERIFY(sheet->pageView()->toPlainText().contains(QStringLiteral("Mirelle Lab")));
    double seconds = 0;
    // The attribution names the accept event and stamps it with the fixture's clock in seconds, so
    // 1500 ms gives 1.5.
    QCOMPARE(attributionEvent(m_app->fixture(), &seconds),
             QStringLiteral("get_mirellelab_banner_processing_accept"));
    QCOMPARE(seconds, double(m_app->fixture().now().toMSecsSinceEpoch()) / 1000);
    // The event carries an empty value, hence the lone trailing space.
    QCOMPARE(loggedEvents(m_app->fixture(), "mirellelab"),
             QStringList{"get_mirellelab_banner_processing_accept "});

    // Closing the sheet starts the install tracking.
    if (escape) {
        // Real animations are needed for the key path, and the scope guard restores instant ones
        // even when a check returns early.
        platform::Animation::setInstant(false);
        const auto instant = qScopeGuard([] { platform::Animation::setInstant(true); });
        QWindow *window = sheet->view()->window()->windowHandle();
        // The sheet has no default button: Return leaves it open.
        QTest::keyClick(window, Qt::Key_Return);
        QTest::qWait(100);
        QCOMPARE(m_app->presented(), static_cast<platform::ViewController *>(sheet));
        // Tracking starts only once the sheet closes, so it must not be pending while Return left
        // it open.
        QVERIFY(!InstallTracker::shared()->isTrackingPending());
        QTest::keyClick(window, Qt::Key_Escape);
        QTRY_VERIFY(!m_app->presented());
    } else {
        Finger(sheet->doneButton()).tap(sheet->doneButton()->rect().center());
        QTRY_VERIFY(!m_app->presented());
    }
    // Both ways of closing end with the install tracking pending.
    QVERIFY(InstallTracker::shared()->isTrackingPending());
}

void TestPromotion::promotionVariants_data() {
    QTest::addColumn<quint32>("random");
    QTest::addColumn<QString>("image");
    QTest::addColumn<QString>("description");
    // Only the low bit counts, as bannerType is random & 1: 0x7ffffffe gives 0 and model1,
    // 0x80000001 gives 1 and model2.
    QTest::newRow("first") << quint32(0x7ffffffe) << "model1.jpg"
                           << "Turn your portraits into works of art with our other free app.";
    QTest::newRow("second") << quint32(0x80000001) << "model2.jpg"
                            << "Try hundreds more effects in our other free app.";
}

void TestPromotion::promotionVariants() {
    QFETCH(quint32, random);
    QFETCH(QString, image);
    QFETCH(QString, description);
    MirellePromoViewController::setRandomSource([random] { return random; });
    MirellePromoViewController *promotion = openFromTheTile();
    QVERIFY(promotion);
    // Opened from the tile, the promotion is not in its post-download form.
    QVERIFY(!promotion->postDownload());
    QCOMPARE(promotion->bannerType(), unsigned(random & 1));
    QCOMPARE(promotion->imageName(), image);
    QVERIFY(!promotion->imageView()->pixmap().isNull());
    QCOMPARE(promotion->descriptionLabel()->text(), description);
    QCOMPARE(promotion->beforeLabel()->text(), QStringLiteral("Before"));
    QCOMPARE(promotion->afterLabel()->text(), QStringLiteral("After"));
    QCOMPARE(promotion->goMirelleButton()->text(), QStringLiteral("Get the app for free"));
    QCOMPARE(promotion->declineButton()->text(), QStringLiteral("No, thanks"));
    // Full screen over the home screen, its buttons inside the window.
    QCOMPARE(promotion->view()->size(), m_app->navigation()->view()->size());
    // The decline button must lie fully inside the promotion's view.
    QVERIFY(promotion->view()->rect().contains(promotion->declineButton()->geometry()));
}

void TestPromotion::promotionAnswers_data() {
    QTest::addColumn<quint32>("random");
    QTest::addColumn<bool>("accept");
    QTest::addColumn<bool>("installed");
    QTest::addColumn<int>("storeStatus");
    // Escape in place of "No, thanks", or of the store sheet's Done.
    QTest::addColumn<bool>("escape");
    QTest::addColumn<QString>("event");
    // Even randoms (2, 4) pick bannerv1 and odd ones (3, 5) bannerv2, by the same low bit.
    QTest::newRow("first declined") << quint32(2) << false << false << 200 << false
                                    << "get_mirellelab_bannerv1_indexfakegroup_skip";
    QTest::newRow("second declined") << quint32(3) << false << false << 200 << false
                                     << "get_mirellelab_bannerv2_indexfakegroup_skip";
    QTest::newRow("declined with Escape") << quint32(2) << false << false << 200 << true
                                          << "get_mirellelab_bannerv1_indexfakegroup_skip";
    QTest::newRow("first accepted") << quint32(4) << true << false << 200 << false
                                    << "get_mirellelab_bannerv1_indexfakegroup_accept";
    QTest::newRow("second accepted") << quint32(5) << true << false << 200 << false
                                     << "get_mirellelab_bannerv2_indexfakegroup_accept";
    QTest::newRow("accepted, the sheet closed with Escape")
        << quint32(4) << true << false << 200 << true
        << "get_mirellelab_bannerv1_indexfakegroup_accept";
    // No event is expected when the other application opens or the store page is missing, since
    // nothing is logged on those paths.
    QTest::newRow("installed: opened") << quint32(4) << true << true << 200 << false << QString();
    QTest::newRow("store page missing") << quint32(4) << true << false << 404 << false << QString();
}

void TestPromotion::promotionAnswers() {
    QFETCH(quint32, random);
    QFETCH(bool, accept);
    QFETCH(bool, installed);
    QFETCH(int, storeStatus);
    QFETCH(bool, escape);
    QFETCH(QString, event);
    MirellePromoViewController::setRandomSource([random] { return random; });
    platform::UrlHandlers::setAnswerForTesting(InstallTracker::mirelleScheme, installed);
    if (storeStatus != 200)
        m_app->service().script(mirellePage(), ScriptedResponse::answer(storeStatus));
    MirellePromoViewController *promotion = openFromTheTile();
    QVERIFY(promotion);
    // Added after the promotion opened. The expected events carry an empty value, so the
    // promotion's events must not pick this label up.
    TWAnalitic::addLabel(QStringLiteral("earlier_label"));
    QWindow *window = promotion->view()->window()->windowHandle();
    // Accepting always taps; declining taps "No, thanks" unless the row asks for Escape.
    if (accept || !escape) {
        QPushButton *button = accept ? promotion->goMirelleButton() : promotion->declineButton();
        Finger(button).tap(button->rect().center());
    } else {
        QTest::keyClick(window, Qt::Key_Escape);
    }

    // Declining closes the promotion, logs the skip event and writes no attribution.
    if (!accept) {
        QTRY_VERIFY(!m_app->presented());
        QCOMPARE(loggedEvents(m_app->fixture(), "mirellelab"), QStringList{event + " "});
        QVERIFY(attributionEvent(m_app->fixture()).isEmpty());
        return;
    }
    if (installed) {
        // The other application opens; nothing is logged and the promotion stays.
        QCOMPARE(m_app->opened().size(), 1);
        QCOMPARE(m_app->opened().first().scheme(), InstallTracker::mirelleScheme);
        QCOMPARE(m_app->presented(), static_cast<platform::ViewController *>(promotion));
        QVERIFY(loggedEvents(m_app->fixture(), "mirellelab").isEmpty());
        return;
    }
    if (storeStatus != 200) {
        // The overlay comes and goes; the promotion stays for another try.
        QTRY_VERIFY(m_app->service().requests(mirellePage()).size() == 1);
        QTRY_VERIFY(!promotion->loadingViewController()->view()->isVisible());
        QCOMPARE(m_app->presented(), static_cast<platform::ViewController *>(promotion));
        QVERIFY(!promotion->presentedViewController());
        QVERIFY(loggedEvents(m_app->fixture(), "mirellelab").isEmpty());
        QVERIFY(attributionEvent(m_app->fixture()).isEmpty());
        return;
    }
    // Here the sheet is presented by the promotion, not by the application.
    StoreProductViewController *sheet = nullptr;
    QTRY_VERIFY(
        (sheet = qobject_cast<StoreProductViewController *>(promotion->presentedViewController())));
    QVERIFY(!promotion->loadingViewController()->view()->isVisible());
    // Logged without the earlier label, and attributed.
    QCOMPARE(loggedEvents(m_app->fixture(), "mirellelab"), QStringList{event + " "});
    QCOMPARE(attributionEvent(m_app->fixture()), event);
    // Tracking waits for the sheet to close.
    QVERIFY(!InstallTracker::shared()->isTrackingPending());
    // Done closes the sheet and the promotion, then the tracking starts. Escape is the sheet's
    // Done, though the promotion below it holds the key as well.
    if (escape)
        QTest::keyClick(window, Qt::Key_Escape);
    else
        Finger(sheet->doneButton()).tap(sheet->doneButton()->rect().center());
    // One close removes both the sheet and the promotion under it.
    QTRY_VERIFY(!m_app->presented());
    QVERIFY(InstallTracker::shared()->isTrackingPending());
}

void TestPromotion::escapeOnThePromotion_data() {
    QTest::addColumn<bool>("overTheStoreSheet");
    QTest::addColumn<QString>("event");
    // With the sheet over the promotion, Escape still leaves the accept event, since the accept
    // tap logged it first.
    QTest::newRow("promotion") << false << "get_mirellelab_bannerv1_indexfakegroup_skip";
    QTest::newRow("store sheet over it") << true << "get_mirellelab_bannerv1_indexfakegroup_accept";
}

void TestPromotion::escapeOnThePromotion() {
    QFETCH(bool, overTheStoreSheet);
    QFETCH(QString, event);
    // 2 has a low bit of 0, so the events are bannerv1 ones.
    MirellePromoViewController::setRandomSource([] { return quint32(2); });
    MirellePromoViewController *promotion = openFromTheTile();
    QVERIFY(promotion);
    platform::Animation::setInstant(false);
    const auto instant = qScopeGuard([] { platform::Animation::setInstant(true); });
    QWindow *window = promotion->view()->window()->windowHandle();
    QTest::keyClick(window, Qt::Key_Return);
    // The 100 ms pause lets a close started by Return show up before the check.
    QTest::qWait(100);
    QCOMPARE(m_app->presented(), static_cast<platform::ViewController *>(promotion));
    if (overTheStoreSheet) {
        // The sheet and its logged event are awaited, so the Escape below reaches the sheet rather
        // than the bare promotion.
        Finger(promotion->goMirelleButton()).tap(promotion->goMirelleButton()->rect().center());
        QTRY_VERIFY(promotion->presentedViewController());
        QTRY_VERIFY(!loggedEvents(m_app->fixture(), "mirellelab").isEmpty());
    }
    QTest::keyClick(window, Qt::Key_Escape);
    QTRY_VERIFY(!m_app->presented());
    QCOMPARE(loggedEvents(m_app->fixture(), "mirellelab"), QStringList{event + " "});
    // Tracking is pending only when the store sheet was the one closed.
    QCOMPARE(InstallTracker::shared()->isTrackingPending(), overTheStoreSheet);
}

void TestPromotion::unnamedScreenLogsTheLifeCycleWithTheCurrentLabel() {
    MirellePromoViewController *promotion = openFromTheTile();
    QVERIFY(promotion);
    // The promotion has no screen name, which is the case under test.
    QVERIFY(!promotion->screenName());
    // The launch's own becoming active is logged before.
    const qsizetype atLaunch = loggedEvents(m_app->fixture(), "app_").size();
    TWAnalitic::addLabel(QStringLiteral("current_label"));
    platform::Application &application = platform::Application::shared();
    // Going to the background and back should log one event each, both valued with the label set
    // just above.
    application.enterState(platform::Application::State::Background);
    application.enterState(platform::Application::State::Active);
    // The service may take them in either order.
    QStringList logged = loggedEvents(m_app->fixture(), "app_").mid(atLaunch);
    logged.sort();
    QCOMPARE(logged, (QStringList{"app_become_active current_label",
                                  "app_enter_background current_label"}));
}

void TestPromotion::tapsWhileTheDesktopIsSlow() {
    // Holds the desktop's look-up of the other application unanswered until release.
    HeldXdgMime desktop;
    QVERIFY(desktop.isReady());
    MirellePromoViewController *promotion = openFromTheTile();
    QVERIFY(promotion);
    QPushButton *button = promotion->goMirelleButton();
    Finger(button).tap(button->rect().center());
    // The tap has returned while the look-up is still pending, so it did not block on it.
    QVERIFY2(desktop.stillAsking(), "the tap waited for the desktop's look-up");
    StoreProductViewController *sheet = nullptr;
    // With no answer yet, the promotion treats the other application as absent and goes to the
    // store.
    QTRY_VERIFY(
        (sheet = qobject_cast<StoreProductViewController *>(promotion->presentedViewController())));
    Finger(sheet->doneButton()).tap(sheet->doneButton()->rect().center());
    QTRY_VERIFY(!m_app->presented());
    // Nothing was opened while the look-up was held.
    QVERIFY(m_app->opened().isEmpty());

    QVERIFY(desktop.release());
    // Once the desktop answers, the tracker reports the other application as installed.
    QTRY_VERIFY(InstallTracker::isMirelleInstalled());
    promotion = openFromTheTile();
    QVERIFY(promotion);
    button = promotion->goMirelleButton();
    Finger(button).tap(button->rect().center());
    // With the answer known, the same tap opens the application's URL instead of the store, and
    // the promotion stays presented.
    QTRY_COMPARE(m_app->opened(), QList<QUrl>{QUrl(QStringLiteral("mirellelab://"))});
    QCOMPARE(m_app->presented(), static_cast<platform::ViewController *>(promotion));
}

// QTEST_MAIN supplies main, and the moc include is needed because the Q_OBJECT class is declared
// in this source file.
QTEST_MAIN(TestPromotion)
#include "tst_promotion.moc"
