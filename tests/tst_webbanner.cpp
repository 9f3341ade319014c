#include "LaunchedApplication.h"

#include "Info/WebBannerViewController.h"
#include "Platform/Services/Reachability.h"
#include "Platform/Services/WebView.h"
#include "Platform/UI/Animation.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/BarButtonItem.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/NavigationItem.h"
#include "Services/TWLocalNotification.h"
#include "Shell/kelvoAppDelegate.h"

#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

using platform::Application;
using State = platform::Application::State;

namespace {
// The first page of a process starts the web engine, which takes a while.
constexpr int kPageTimeoutMs = 30000;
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
    void linkWithHashClosesAtOnce();

private:
    // Routes a push of a web banner for the page's query; the banner screen shown.
    WebBannerViewController *showBanner(const QString &query);
    bool bannerGone() const { return !m_app->navigation()->presentedViewController(); }

    std::unique_ptr<LaunchedApplication> m_app;
};

void WebBannerTest::initTestCase() {
    platform::Reachability::setRealBackendsEnabled(false);
    platform::Animation::setInstant(true);
}

void WebBannerTest::init() {
    m_app = std::make_unique<LaunchedApplication>();
    QVERIFY2(m_app->isReady(), qPrintable(m_app->errorString()));
    QVERIFY2(m_app->launchWithToken(), qPrintable(m_app->errorString()));
    Application::shared().enterState(State::Background);
}

void WebBannerTest::cleanup() {
    m_app.reset();
}

WebBannerViewController *WebBannerTest::showBanner(const QString &query) {
    const QString link = m_app->service().url("/banner/offer.html" + query).toString();
    Application::shared().receiveRemoteNotification({{"p", QVariantMap{{"t", 3}, {"l", link}}}});
    auto *wrapper = qobject_cast<platform::NavigationController *>(
        m_app->navigation()->presentedViewController());
    if (!wrapper || wrapper->viewControllers().isEmpty())
        return nullptr;
    auto *banner =
        qobject_cast<WebBannerViewController *>(wrapper->viewControllers().first().get());
    if (banner && banner->link() != link)
        return nullptr;
    return banner;
}

void WebBannerTest::pageLeadsToItsPlace() {
    WebBannerViewController *banner = showBanner("?t=2&l=t&i=502&auto=1");
    QVERIFY(banner);
    QSignalSpy forwarded(banner, &WebBannerViewController::commandForwarded);
    QTRY_VERIFY_WITH_TIMEOUT(forwarded.size() == 1, kPageTimeoutMs);
    QCOMPARE(forwarded.first().first().toString(), QStringLiteral(R"({"t":2,"l":"t","i":502})"));
    QVERIFY(bannerGone());
    QTRY_COMPARE(m_app->stack(), (QStringList{"RootViewController", "SelectTemplateViewController",
                                              "TemplateViewController"}));
    QVERIFY(!m_app->service().requests("/banner/offer.html").isEmpty());
}

void WebBannerTest::pageCommandsThatAreIgnored_data() {
    QTest::addColumn<QString>("query");
    QTest::newRow("outside link") << "?t=1&l=https%3A%2F%2Fexample.org%2F&auto=1";
    QTest::newRow("reminder list") << "?t=4&auto=1";
    QTest::newRow("another origin") << "?t=2&l=t&i=502&away=1&auto=1";
}

void WebBannerTest::pageCommandsThatAreIgnored() {
    QFETCH(QString, query);
    TWLocalNotification::defaultManager().setLeftNotify({"kept"});
    WebBannerViewController *banner = showBanner(query);
    QVERIFY(banner);
    QSignalSpy forwarded(banner, &WebBannerViewController::commandForwarded);
    // The page closes the banner in every case.
    QTRY_VERIFY_WITH_TIMEOUT(bannerGone(), kPageTimeoutMs);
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
    QTRY_VERIFY_WITH_TIMEOUT(loaded.size() >= 1, kPageTimeoutMs);
    QVERIFY(loaded.first().first().toBool());
    auto *button = qobject_cast<QToolButton *>(
        banner->navigationItem()->leftBarButtonItems().first()->customView());
    QVERIFY(button);
    button->click();
    QTRY_VERIFY(bannerGone());
    QTest::qWait(300);
    QCOMPARE(forwarded.size(), 0);
    QCOMPARE(m_app->stack(), QStringList{"RootViewController"});
}

void WebBannerTest::linkWithHashClosesAtOnce() {
    WebBannerViewController *banner = showBanner("?t=2&l=t&i=502#now");
    QVERIFY(banner);
    QSignalSpy forwarded(banner, &WebBannerViewController::commandForwarded);
    QTRY_VERIFY_WITH_TIMEOUT(bannerGone(), kPageTimeoutMs);
    // The page had not loaded when it closed: there was nothing of its origin to ask.
    QTest::qWait(500);
    QCOMPARE(forwarded.size(), 0);
    QCOMPARE(m_app->stack(), QStringList{"RootViewController"});
}

QTEST_MAIN(WebBannerTest)
#include "tst_webbanner.moc"
