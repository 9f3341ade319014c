/*
 * Drives the web banner end to end in a launched application. A remote notification carrying a
 * link to a page on the local test service makes the application present a
 * WebBannerViewController, and each test watches where the page's commands lead. init gives each
 * test a fresh LaunchedApplication, logged in with a token and put in the background before the
 * push arrives; cleanup destroys it and makes animations instant again. Pages are scripted on the
 * service with htmlPage and htmlAnswer, and the results are read from the commandForwarded signal,
 * bannerGone, the navigation stack, the opened URLs and the service's request log. evaluate and
 * clickElement act on the live page by running script in its web view and clicking its widget.
 */
#include "LaunchedApplication.h"
#include "SchemeHandlerSpy.h"

#include "Info/WebBannerViewController.h"
#include "Platform/Core/HttpRequest.h"
#include "Platform/Core/HttpResponse.h"
#include "Platform/Core/SyncHttpClient.h"
#include "Platform/Services/PushChannel.h"
#include "Platform/Services/Reachability.h"
#include "Platform/Services/WebView.h"
#include "Platform/UI/Animation.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/BarButtonItem.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/NavigationItem.h"
#include "Services/TWLocalNotification.h"
#include "Shell/kelvoAppDelegate.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

using platform::Application;
using State = platform::Application::State;

namespace {
// The first page of a process starts the web engine, which takes a while.
constexpr int kPageTimeoutMs = 30000;

// A page's script result, waited for.
QString evaluate(platform::WebView *view, const QString &script) {
    // Blocks until the callback has run or kPageTimeoutMs has passed; a timeout is not reported,
    // and the caller then gets an empty string.
    QString result;
    bool done = false;
    view->evaluateJavaScript(script, [&](const QString &value) {
        result = value;
        done = true;
    });
    // The wait's own result is dropped, since an empty result already tells the caller nothing
    // came back.
    static_cast<void>(QTest::qWaitFor([&] { return done; }, kPageTimeoutMs));
    return result;
}

// Clicks the middle of the element with that id, as the pointer would.
bool clickElement(platform::WebView *view, const QString &id) {
    // Asks the page for the element's first client rectangle as JSON; when there is no such
    // element or rectangle no object comes back, and the function returns false without clicking.
    const QJsonObject box =
        QJsonDocument::fromJson(
            evaluate(view,
                     QStringLiteral("JSON.stringify(document.getElementById('%1').getClientRects()"
                                    "[0])")
                         .arg(id))
                .toUtf8())
            .object();
    // The click goes to the widget that takes pointer input for the page, and page coordinates are
    // used as widget coordinates unchanged.
    QWidget *target = view->pointerTarget();
    if (box.isEmpty() || !target)
        return false;
    // The centre of the box, e.g. one at x 8, y 8, 300 wide and 150 high is clicked at (158, 83).
    const QPoint centre(int(box.value("x").toDouble() + box.value("width").toDouble() / 2),
                        int(box.value("y").toDouble() + box.value("height").toDouble() / 2));
    QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, centre);
    return true;
}

QByteArray htmlPage(const QByteArray &head, const QByteArray &body) {
    return "<!DOCTYPE html><html><head><meta charset=\"utf-8\">" + head + "</head><body>" + body +
           "</body></html>";
}

// A 200 reply carrying the page with an HTML content type, ready for the service's script.
ScriptedResponse htmlAnswer(const QByteArray &page) {
    return ScriptedResponse::answer(200, page, {{"Content-Type", "text/html; charset=utf-8"}});
}

} // namespace

class WebBannerTest : public QObject {
    Q_OBJECT

public:
    // The pages draw with the window's shared GL contexts.
    static void initMain() { QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts); }

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void pageLeadsToItsPlace();
    void pageCommandsThatAreIgnored_data();
    void pageCommandsThatAreIgnored();
    void backButtonClosesWithoutAsking();
    void linkWithHashClosesAtOnce_data();
    void linkWithHashClosesAtOnce();
    void pageThatOpensItselfEndsTheRoad();
    void closingPageThatNeverLoadsLetsTheBannerGo_data();
    void closingPageThatNeverLoadsLetsTheBannerGo();
    void otherSchemesAreRefusedInTheBanner_data();
    void otherSchemesAreRefusedInTheBanner();
    void pageCannotSendPushes_data();
    void pageCannotSendPushes();

private:
    // Routes a push of a web banner for the page's query; the banner screen shown.
    WebBannerViewController *showBanner(const QString &query);
    // The same for a page at that path of the service.
    WebBannerViewController *showBannerAt(const QString &pathAndQuery);
    // The banner counts as gone as soon as the navigation controller presents nothing.
    bool bannerGone() const { return !m_app->navigation()->presentedViewController(); }

    // Made afresh in init and released in cleanup, so no banner, page or service state carries
    // over from one test to the next.
    std::unique_ptr<LaunchedApplication> m_app;
};

void WebBannerTest::initTestCase() {
    // These settings last for the whole run: no real reachability backends, and animations
    // finishing at once unless a test changes that.
    platform::Reachability::setRealBackendsEnabled(false);
    platform::Animation::setInstant(true);
}

void WebBannerTest::init() {
    m_app = std::make_unique<LaunchedApplication>();
    QVERIFY2(m_app->isReady(), qPrintable(m_app->errorString()));
    QVERIFY2(m_app->launchWithToken(), qPrintable(m_app->errorString()));
    // The pushes each test sends therefore arrive while the application is in the background.
    Application::shared().enterState(State::Background);
}

void WebBannerTest::cleanup() {
    m_app.reset();
    // Undoes a test's setInstant(false), so the next test starts with the setting made in
    // initTestCase.
    platform::Animation::setInstant(true);
}

WebBannerViewController *WebBannerTest::showBanner(const QString &query) {
    return showBannerAt("/banner/offer.html" + query);
}

WebBannerViewController *WebBannerTest::showBannerAt(const QString &pathAndQuery) {
    // The link is the service's absolute URL for the path; it travels as payload p with t 3 and
    // the link as l.
    const QString link = m_app->service().url(pathAndQuery).toString();
    Application::shared().receiveRemoteNotification({{"p", QVariantMap{{"t", 3}, {"l", link}}}});
    auto *wrapper = qobject_cast<platform::NavigationController *>(
        m_app->navigation()->presentedViewController());
    // The banner is the first screen of the presented navigation controller; if nothing, or
    // something else, is presented the result is nullptr.
    if (!wrapper || wrapper->viewControllers().isEmpty())
        return nullptr;
    auto *banner =
        qobject_cast<WebBannerViewController *>(wrapper->viewControllers().first().get());
    // A banner for some other link counts as not shown, so a leftover banner cannot pass for this
    // one.
    if (banner && banner->link() != link)
        return nullptr;
    return banner;
}

void WebBannerTest::pageLeadsToItsPlace() {
    // The query carries the command's fields; the forwarded command must be exactly t 2, l t, i
    // 502, without the auto flag.
    WebBannerViewController *banner = showBanner("?t=2&l=t&i=502&auto=1");
    QVERIFY(banner);
    QSignalSpy forwarded(banner, &WebBannerViewController::commandForwarded);
    QTRY_VERIFY_WITH_TIMEOUT(forwarded.size() == 1, kPageTimeoutMs);
    QCOMPARE(forwarded.first().first().toString(), QStringLiteral(R"({"t":2,"l":"t","i":502})"));
    // By the time the command is forwarded the banner has already gone, and following the command
    // pushes the two template screens over the root.
    QVERIFY(bannerGone());
    QTRY_COMPARE(m_app->stack(), (QStringList{"RootViewController", "SelectTemplateViewController",
                                              "TemplateViewController"}));
    // The page really was fetched from the local service.
    QVERIFY(!m_app->service().requests("/banner/offer.html").isEmpty());
}

// Commands that must not be followed: a link outside the service, the reminder list, and a page
// the query marks as from another origin.
void WebBannerTest::pageCommandsThatAreIgnored_data() {
    QTest::addColumn<QString>("query");
    QTest::newRow("outside link") << "?t=1&l=https%3A%2F%2Fexample.org%2F&auto=1";
    QTest::newRow("reminder list") << "?t=4&auto=1";
    QTest::newRow("another origin") << "?t=2&l=t&i=502&away=1&auto=1";
}

void WebBannerTest::pageCommandsThatAreIgnored() {
    QFETCH(QString, query);
    // A pending entry is planted first, so the final check shows the reminder list was left as it
    // was.
    TWLocalNotification::defaultManager().setLeftNotify({"kept"});
    WebBannerViewController *banner = showBanner(query);
    QVERIFY(banner);
    QSignalSpy forwarded(banner, &WebBannerViewController::commandForwarded);
    // The page closes the banner in every case.
    QTRY_VERIFY_WITH_TIMEOUT(bannerGone(), kPageTimeoutMs);
    // Half a second more gives a late command time to arrive before the counts are taken.
    QTest::qWait(500);
    QCOMPARE(forwarded.size(), 0);
    QCOMPARE(m_app->opened(), QList<QUrl>());
    QCOMPARE(TWLocalNotification::defaultManager().leftNotify(), QStringList{"kept"});
    QCOMPARE(m_app->stack(), QStringList{"RootViewController"});
}

void WebBannerTest::backButtonClosesWithoutAsking() {
    WebBannerViewController *banner = showBanner("?t=2&l=t&i=502");
    QVERIFY(banner);
    QSignalSpy loaded(banner->webView(), &platform::WebView::loadFinished);
    QSignalSpy forwarded(banner, &WebBannerViewController::commandForwarded);
    // Waits for the first load and requires it to have succeeded before the button is pressed.
    QTRY_VERIFY_WITH_TIMEOUT(loaded.size() >= 1, kPageTimeoutMs);
    QVERIFY(loaded.first().first().toBool());
    // The back button is the custom QToolButton of the first left bar item.
    auto *button = qobject_cast<QToolButton *>(
        banner->navigationItem()->leftBarButtonItems().first()->customView());
    QVERIFY(button);
    button->click();
    QTRY_VERIFY(bannerGone());
    // The wait gives a command sent as the page closes time to show up.
    QTest::qWait(300);
    QCOMPARE(forwarded.size(), 0);
    QCOMPARE(m_app->stack(), QStringList{"RootViewController"});
}

void WebBannerTest::linkWithHashClosesAtOnce_data() {
    QTest::addColumn<bool>("instant");
    QTest::newRow("animated") << false;
    QTest::newRow("instant") << true;
}

// The banner goes as its first load starts; the page, loaded by then, leads on.
void WebBannerTest::linkWithHashClosesAtOnce() {
    // Runs with animations both slowed and instant, since the banner leaves while its first load
    // is still going on.
    QFETCH(bool, instant);
    platform::Animation::setInstant(instant);
    WebBannerViewController *banner = showBanner("?t=2&l=t&i=502#now");
    QVERIFY(banner);
    QSignalSpy forwarded(banner, &WebBannerViewController::commandForwarded);
    QTRY_VERIFY_WITH_TIMEOUT(bannerGone(), kPageTimeoutMs);
    QTRY_COMPARE_WITH_TIMEOUT(forwarded.size(), 1, kPageTimeoutMs);
    QCOMPARE(forwarded.first().first().toString(), QStringLiteral(R"({"t":2,"l":"t","i":502})"));
    QTRY_COMPARE(m_app->stack(), (QStringList{"RootViewController", "SelectTemplateViewController",
                                              "TemplateViewController"}));
    // Exactly one request: the page loaded once even though the banner closed during that load.
    QCOMPARE(m_app->service().requests("/banner/offer.html").size(), 1);
}

// A page whose command shows that same page again: the banner closes once and stays closed.
void WebBannerTest::pageThatOpensItselfEndsTheRoad() {
    // The page's command asks for a banner of its own address without the hash, and it sets a hash
    // 100 ms after loading.
    m_app->service().script(
        "/banner/again.html",
        htmlAnswer(htmlPage("<script>function getParams() { return JSON.stringify({t: 3, l: "
                            "location.href.split('#')[0]}); }"
                            "addEventListener('load', function () { setTimeout(function () { "
                            "location.hash = 'done'; }, 100); });</script>",
                            "<p>Again</p>")));
    WebBannerViewController *banner = showBannerAt("/banner/again.html");
    QVERIFY(banner);
    QSignalSpy forwarded(banner, &WebBannerViewController::commandForwarded);
    QTRY_VERIFY_WITH_TIMEOUT(bannerGone(), kPageTimeoutMs);
    // Waiting well past the page's 100 ms timer shows the banner is not presented again.
    QTest::qWait(1500);
    QVERIFY(bannerGone());
    QCOMPARE(forwarded.size(), 0);
    // One request only: the command to reopen the same page was not followed.
    QCOMPARE(m_app->service().requests("/banner/again.html").size(), 1);
    QCOMPARE(m_app->stack(), QStringList{"RootViewController"});
}

void WebBannerTest::closingPageThatNeverLoadsLetsTheBannerGo_data() {
    QTest::addColumn<QString>("pathAndQuery");
    QTest::addColumn<bool>("instant");
    // The banner goes at its first load, which never ends.
    QTest::newRow("link with a hash") << QStringLiteral("/banner/closing.html#now") << true;
    // The page moves to a closing page that never comes, while the banner slides away.
    QTest::newRow("page moving on, animated") << QStringLiteral("/banner/leaving.html") << false;
}

// The closed banner waits for its closing page only so long; then it goes, page and all,
// and no command is followed.
void WebBannerTest::closingPageThatNeverLoadsLetsTheBannerGo() {
    QFETCH(QString, pathAndQuery);
    QFETCH(bool, instant);
    platform::Animation::setInstant(instant);
    // The controller's own limit; the wait for it to go allows 4 s more.
    const int deadline = WebBannerViewController::closingPageDeadlineMs;
    LocalServiceFixture &service = m_app->service();
    // The closing page answers only after ten minutes, far beyond the deadline, so it never loads
    // while the test runs.
    service.script("/banner/closing.html",
                   htmlAnswer(htmlPage("<script>function getParams() { return "
                                       "JSON.stringify({t: 2, l: 't', i: 502}); }</script>",
                                       "<p>Closing</p>"))
                       .after(10 * 60 * 1000));
    // Once loaded, the leaving page sends itself to the closing page with a hash.
    service.script("/banner/leaving.html",
                   htmlAnswer(htmlPage("<script>function getParams() { return '{}'; }"
                                       "addEventListener('load', function () { location.href = "
                                       "'/banner/closing.html#done'; });</script>",
                                       "<p>Leaving</p>")));
    // The QPointer turns null when the controller is destroyed, which is how the test sees it go.
    QPointer<WebBannerViewController> banner = showBannerAt(pathAndQuery);
    QVERIFY(banner);
    QSignalSpy forwarded(banner.data(), &WebBannerViewController::commandForwarded);
    QTRY_VERIFY_WITH_TIMEOUT(bannerGone(), kPageTimeoutMs);
    QVERIFY(service.waitForRequests("/banner/closing.html", 1, kPageTimeoutMs));
    // The warning must be logged before the test ends, or the test fails; declaring it also keeps
    // it out of the output.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("the closing page has not loaded"));
    QTRY_VERIFY_WITH_TIMEOUT(!banner, deadline + 4000);
    QTest::qWait(500);
    QCOMPARE(forwarded.size(), 0);
    QCOMPARE(m_app->stack(), QStringList{"RootViewController"});
    QCOMPARE(m_app->opened(), QList<QUrl>());
}

// Three ways a page can try to reach another scheme: a plain link, a script setting the location
// on a click, and a link whose server answers with a redirect there.
void WebBannerTest::otherSchemesAreRefusedInTheBanner_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QUrl>("refused");
    QTest::newRow("clicked link") << QByteArray(
                                         R"(<a id="go" href="anything://x/clicked">Open</a>)")
                                  << QUrl("anything://x/clicked");
    QTest::newRow("script on a click")
        << QByteArray(R"(<button id="go" onclick="location.href = 'anything://x/scripted'">)"
                      "Open</button>")
        << QUrl("anything://x/scripted");
    QTest::newRow("redirect") << QByteArray(R"(<a id="go" href="/banner/away">Open</a>)")
                              << QUrl("anything://x/redirected");
}

// Inside a banner only web pages load; no other address goes to the desktop.
void WebBannerTest::otherSchemesAreRefusedInTheBanner() {
    QFETCH(QByteArray, body);
    QFETCH(QUrl, refused);
    // Registers a handler for that scheme on the desktop; its list of received URLs must stay
    // empty.
    SchemeHandlerSpy desktop(QStringLiteral("anything"));
    LocalServiceFixture &service = m_app->service();
    // /banner/away answers 302 with the refused URL as its location, serving the redirect row.
    service.script("/banner/away", ScriptedResponse::answer(302, QByteArray(),
                                                            {{"Location", refused.toEncoded()}}));
    // Every click on the page is counted, so a click that missed is told from one refused.
    service.script("/banner/schemes.html",
                   htmlAnswer(htmlPage("<style>a, button { font-size: 40px; width: 300px; "
                                       "height: 150px; display: block; }</style><script>"
                                       "var clicks = 0; addEventListener('mousedown', function "
                                       "() { clicks++; }, true);</script>",
                                       body)));
    WebBannerViewController *banner = showBannerAt("/banner/schemes.html");
    QVERIFY(banner);
    QSignalSpy loaded(banner->webView(), &platform::WebView::loadFinished);
    QTRY_VERIFY_WITH_TIMEOUT(loaded.size() >= 1, kPageTimeoutMs);
    QVERIFY(clickElement(banner->webView(), QStringLiteral("go")));
    // Exactly one mousedown must reach the page, proving the click landed and was then refused.
    QTRY_COMPARE(evaluate(banner->webView(), QStringLiteral("String(clicks)")),
                 QStringLiteral("1"));
    QTest::qWait(1500);
    QCOMPARE(desktop.received(), QList<QUrl>());
    QCOMPARE(m_app->opened(), QList<QUrl>());
    // The banner stays, on its page.
    QVERIFY(!bannerGone());
    // The web view still shows the scheme page, so nothing replaced it.
    QCOMPARE(banner->webView()->url().path(), QStringLiteral("/banner/schemes.html"));
}

void WebBannerTest::pageCannotSendPushes_data() {
    QTest::addColumn<QByteArray>("request");
    // Text, which a page may post anywhere without asking.
    QTest::newRow("no-cors text") << QByteArray("{method: 'POST', mode: 'no-cors', body: push}");
    // JSON to its own origin, which asks nobody first.
    QTest::newRow("same-origin JSON")
        << QByteArray("{method: 'POST', headers: {'Content-Type': 'application/json'}, body: "
                      "push}");
}

void WebBannerTest::pageCannotSendPushes() {
    QFETCH(QByteArray, request);
    // The device token the application registered, looked for in the service's token list.
    const QString token = m_app->delegate()->deviceToken();
    // The application listens for pushes.
    QTRY_VERIFY(platform::SyncHttpClient::send(
                    platform::HttpRequest("GET", m_app->service().url("/push/tokens")))
                    .body.contains(token.toUtf8()));
    // Counts every push the application receives on its push channel, whatever its source.
    QSignalSpy pushed(&platform::PushChannel::shared(), &platform::PushChannel::userInfoReceived);
    // The page posts a push payload for an outside link to the service's /push/send, with the
    // row's fetch options.
    m_app->service().script(
        "/banner/sender.html",
        htmlAnswer(htmlPage("<script>var push = JSON.stringify({p: {t: 1, l: "
                            "'https://example.org/pushed'}}); fetch('/push/send', " +
                                request + ");</script>",
                            "<p>Sender</p>")));
    WebBannerViewController *banner = showBannerAt("/banner/sender.html");
    QVERIFY(banner);
    // The page's request did reach the service, so the missing push below is not a request that
    // never went out.
    QVERIFY(m_app->service().waitForRequests("/push/send", 1, kPageTimeoutMs));
    QTest::qWait(1000);
    // No push arrives, nothing is opened, and the banner stays up.
    QCOMPARE(pushed.size(), 0);
    QCOMPARE(m_app->opened(), QList<QUrl>());
    QVERIFY(!bannerGone());
}

QTEST_MAIN(WebBannerTest)
#include "tst_webbanner.moc"
