/*
 * An end-to-end Qt Test suite for the app's about screen and the screens it opens: quality
 * settings, FAQ and feedback mail. init launches a fresh LaunchedApplication for each test and
 * cleanup discards it. Tests reach screens through openAbout, openFaq and tapRow, then check the
 * view-controller stack, any presented sheet, the URLs handed outside, the saved settings and the
 * loaded web pages. The helpers in the anonymous namespace run JavaScript in a WebContentView and
 * wait on the event loop, so tests can read headings, inject links and find element positions for
 * simulated taps. Static testing hooks (instant animation, reachability backends, preferred
 * language, URL handler answers) are global, so tests that change them restore them through scope
 * guards or cleanup.
 */
#include "Browsing/RootViewController.h"
#include "Catalogue/CacheManager.h"
#include "Catalogue/TWSettings.h"
#include "DesktopReceiver.h"
#include "Finger.h"
#include "Info/AboutViewController.h"
#include "Info/ChangeSettingsViewController.h"
#include "Info/FAQViewController.h"
#include "LaunchedApplication.h"
#include "Platform/Core/Codable.h"
#include "Platform/Core/PreferredLanguages.h"
#include "Platform/Services/MailComposeViewController.h"
#include "Platform/Services/Reachability.h"
#include "Platform/Services/UrlHandlers.h"
#include "Platform/Services/WebContentView.h"
#include "Platform/UI/Animation.h"
#include "Platform/UI/BarButtonItem.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/NavigationItem.h"
#include "Platform/UI/TableView.h"
#include "Shell/kelvoAppDelegate.h"
#include "Utilities/Utility.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using platform::UrlHandlers;
using platform::WebContentView;

namespace {

// Wait budget in milliseconds (20 s) for a page load or a script result; web content can be much
// slower than widget changes.
constexpr int kPageTimeoutMs = 20000;

// A script's result, waited for.
QVariant evaluate(WebContentView *view, const QString &script) {
    // Stays an invalid QVariant if the callback has not run when the wait ends, so callers see an
    // empty string or a null value rather than a hang.
    QVariant result;
    bool done = false;
    // runJavaScript answers asynchronously through the callback, so the flag is the only way to
    // know the result has arrived.
    view->runJavaScript(script, [&](const QVariant &value) {
        result = value;
        done = true;
    });
    // qWaitFor spins the event loop, which is what lets the callback run; its timeout result is
    // dropped because an invalid result already signals failure.
    static_cast<void>(QTest::qWaitFor([&] { return done; }, kPageTimeoutMs));
    return result;
}

// The page's file once it has loaded; empty when none came.
QString loadedPage(WebContentView *view) {
    // A URL is set before loading starts, so both conditions are needed: a set URL alone could
    // still be mid-load.
    const bool loaded = QTest::qWaitFor(
        [&] { return !view->url().isEmpty() && !view->isLoading(); }, kPageTimeoutMs);
    // Only the file name is kept, so a page matches "FAQ_EN.html" wherever it is installed; a
    // non-file URL gives an empty local path and so an empty name.
    return loaded ? QFileInfo(view->url().toLocalFile()).fileName() : QString();
}

// The level of the network kind's profile; -1 without one.
qint32 levelOf(kelvoAppDelegate *delegate, const QString &key) {
    // The settings map is keyed by network kind ("EDGE+3G" or "WiFi"); a missing key yields an
    // empty pointer, which becomes -1 so comparisons still work.
    const std::shared_ptr<const TWSettings> profile = delegate->settings().value(key);
    return profile ? profile->currentType() : -1;
}

// Accepts null because the cell and checkmark getters are called before the quality screen has
// built its rows.
bool isShown(const QWidget *widget) {
    return widget && widget->isVisible();
}

// Every help page tested here is read through an element with the id "title"; a missing element
// makes the script fail and gives an empty string.
QString pageHeading(WebContentView *view) {
    return evaluate(view, QStringLiteral("document.getElementById('title').textContent"))
        .toString();
}

// Puts a large link with the id "added" at the top of the page.
void addLink(WebContentView *view, const QString &href) {
    // The trailing "true" gives the script a result, so evaluate returns once the link is in
    // place. The href is pasted inside single quotes unescaped, so it must not contain a quote.
    // The large font makes a tap on its first line hard to miss.
    evaluate(view, QStringLiteral("var a = document.createElement('a'); a.id = 'added'; a.href = "
                                  "'%1'; a.textContent = 'Open'; a.style.fontSize = '40px'; "
                                  "document.body.insertBefore(a, document.body.firstChild); true")
                       .arg(href));
}

// The middle of the first line of the element with that id, scrolled into view, in the
// coordinates of the widget that takes the pointer over the page.
std::optional<QPoint> elementCentre(WebContentView *view, const QString &id) {
    // Scrolling first puts the element in the viewport, so its client rect, which is relative to
    // the viewport, can be used directly as widget coordinates.
    evaluate(view, QStringLiteral("document.getElementById('%1').scrollIntoView(); true").arg(id));
    // The page draws the scrolled place before a tap can land on it.
    QTest::qWait(300);
    // getClientRects()[0] is the box of the element's first line. A missing element makes the
    // script throw, the string is empty, fromJson yields a null document and the object is empty.
    const QJsonObject box =
        QJsonDocument::fromJson(evaluate(view, QStringLiteral("JSON.stringify(document."
                                                              "getElementById('%1')."
                                                              "getClientRects()[0])")
                                                   .arg(id))
                                    .toString()
                                    .toUtf8())
            .object();
    // An empty object means no element or no box, so there is nowhere to tap.
    if (box.isEmpty())
        return std::nullopt;
    // Example: x 10, width 60, y 100, height 48 gives the point (40, 124); int() truncates the
    // fractions.
    return QPoint(int(box.value("x").toDouble() + box.value("width").toDouble() / 2),
                  int(box.value("y").toDouble() + box.value("height").toDouble() / 2));
}

// Taps the element with that id as a finger on the page would, on its first line.
bool tapElement(WebContentView *view, const QString &id) {
    // Both the element's position and the widget that receives pointer events are needed; false
    // lets the caller's QVERIFY fail instead of clicking nowhere.
    const std::optional<QPoint> centre = elementCentre(view, id);
    QWidget *target = view->pointerTarget();
    if (!centre || !target)
        return false;
    // The click goes to the pointer target rather than the view itself, because that widget is the
    // one that receives the page's mouse events.
    QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, *centre);
    return true;
}

} // namespace

// Each private slot runs as one test between init and cleanup; the _data slots feed rows to the
// test of the same name.
class TestAboutScreen : public QObject {
    Q_OBJECT

public:
    // The pages draw with the window's shared GL contexts.
    static void initMain() { QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts); }

private slots:
    // Runs once before all tests, so the settings it makes hold for every test unless a test
    // changes them and restores them.
    void initTestCase();
    void init();
    void cleanup();
    void showsTheVersionAndLevels();
    void onlyFourRowsAct_data();
    void onlyFourRowsAct();
    void rowsActOncePerPrimaryClick_data();
    void rowsActOncePerPrimaryClick();
    void backGoesHome();
    void tabletFormSheetClosesWithBack();
    void escapeGoesBack_data();
    void escapeGoesBack();
    void followButtons_data();
    void followButtons();
    void feedbackMail_data();
    void feedbackMail();
    void qualityPickIsSavedAndUsed_data();
    void qualityPickIsSavedAndUsed();
    void helpPagesInTheUsersLanguage_data();
    void helpPagesInTheUsersLanguage();
    void faqLinksGoOutside_data();
    void faqLinksGoOutside();
    void faqLinkDoubleClickedGoesOutsideOnce_data();
    void faqLinkDoubleClickedGoesOutsideOnce();
    void qualityPageLinksLoadInPlace();

private:
    // The about screen, opened from the home screen's info button.
    AboutViewController *openAbout();
    // Taps a row of the about screen by its Row value.
    void tapRow(AboutViewController *about, int row);
    // The FAQ screen, opened from the about screen, with its English page loaded.
    FAQViewController *openFaq();

    // One launched application per test, created in init and destroyed first in cleanup.
    std::unique_ptr<LaunchedApplication> m_app;
};

void TestAboutScreen::initTestCase() {
    // Tests then depend only on the simulated network status they set, not on the host's real
    // network.
    platform::Reachability::setRealBackendsEnabled(false);
    // Instant animation makes each push and pop finish at once; tests that need real sliding
    // switch this off and restore it with a scope guard.
    platform::Animation::setInstant(true);
}

void TestAboutScreen::init() {
    // A new application for each test, so screens and state left over from one test never reach
    // the next.
    m_app = std::make_unique<LaunchedApplication>();
    // A failed QVERIFY2 in init skips the test, with the application's own error text.
    QVERIFY2(m_app->isReady(), qPrintable(m_app->errorString()));
    QVERIFY2(m_app->launch(), qPrintable(m_app->errorString()));
}

void TestAboutScreen::cleanup() {
    // The application goes first so nothing is still running when the static hooks below are
    // reset.
    m_app.reset();
    // Undoes the language override from helpPagesInTheUsersLanguage; openFaq expects the English
    // page afterwards.
    platform::PreferredLanguages::setFirstForTesting(std::nullopt);
    UrlHandlers::clearTestingAnswers();
    // Clears cached handler lookups so the next test's answers or desktop are looked up fresh.
    UrlHandlers::clearCache();
}

AboutViewController *TestAboutScreen::openAbout() {
    m_app->tapInfo();
    AboutViewController *about = nullptr;
    // The assignment inside the lambda keeps the controller found; on qWaitFor's default timeout
    // it stays null and the caller's QVERIFY fails.
    static_cast<void>(QTest::qWaitFor(
        [&] { return (about = qobject_cast<AboutViewController *>(m_app->top())); }));
    if (about)
        static_cast<void>(QTest::qWaitFor([&] {
            const QWidget *last = about->cell(AboutViewController::FollowRow);
            return last && last->isVisible();
        }));
    return about;
}

void TestAboutScreen::tapRow(AboutViewController *about, int row) {
    // The row index is converted back to the Row enum, so data tables can pass plain ints.
    QWidget *cell = about->cell(AboutViewController::Row(row));
    // Left of the middle: the follow row's buttons sit on its right.
    Finger(cell).tap(QPoint(20, cell->height() / 2));
}

FAQViewController *TestAboutScreen::openFaq() {
    // Fails early with null at any step, so tests need only one QVERIFY.
    AboutViewController *about = openAbout();
    if (!about)
        return nullptr;
    tapRow(about, AboutViewController::FaqRow);
    FAQViewController *faq = nullptr;
    static_cast<void>(
        QTest::qWaitFor([&] { return (faq = qobject_cast<FAQViewController *>(m_app->top())); }));
    // Null unless the English page loaded, which relies on cleanup having cleared any language
    // override.
    return faq && loadedPage(faq->web()) == QLatin1String("FAQ_EN.html") ? faq : nullptr;
}

void TestAboutScreen::showsTheVersionAndLevels() {
    AboutViewController *about = openAbout();
    QVERIFY(about);
    QCOMPARE(about->navigationItem()->title(), QStringLiteral("Settings"));
    // The version text the about screen shows for the running build.
    QCOMPARE(about->versionLabel()->text(), QStringLiteral("Version 1.0.0"));
    // The first start's profiles: low on cellular, high on Wi-Fi.
    QCOMPARE(about->edgeValueLabel()->text(), QStringLiteral("Low"));
    QCOMPARE(about->wifiValueLabel()->text(), QStringLiteral("High"));
    // The table shows every row the controller declares, one per Row value up to RowCount.
    QCOMPARE(about->tableView()->numberOfRows(), int(AboutViewController::RowCount));
    // The screen reports the name "About" through screenName.
    QCOMPARE(about->screenName(), std::optional<QString>(QStringLiteral("About")));
}

void TestAboutScreen::onlyFourRowsAct_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QString>("title");
    // Rows expected to stay on "AboutViewController" are the ones that must not act; the title
    // column is that of the screen on top after the tap.
    QTest::newRow("version") << int(AboutViewController::VersionRow) << "AboutViewController"
                             << "Settings";
    QTest::newRow("network title")
        << int(AboutViewController::NetworkTitleRow) << "AboutViewController"
        << "Settings";
    QTest::newRow("cellular") << int(AboutViewController::EdgeRow) << "ChangeSettingsViewController"
                              << "EDGE+3G";
    QTest::newRow("wifi") << int(AboutViewController::WifiRow) << "ChangeSettingsViewController"
                          << "WiFi";
    QTest::newRow("feedback title")
        << int(AboutViewController::FeedbackTitleRow) << "AboutViewController"
        << "Settings";
    QTest::newRow("faq") << int(AboutViewController::FaqRow) << "FAQViewController"
                         << "FAQ";
    QTest::newRow("follow") << int(AboutViewController::FollowRow) << "AboutViewController"
                            << "Settings";
}

void TestAboutScreen::onlyFourRowsAct() {
    QFETCH(int, row);
    QFETCH(QString, screen);
    QFETCH(QString, title);
    AboutViewController *about = openAbout();
    QVERIFY(about);
    // canSelectRow must agree with the table: true exactly for the rows expected to open another
    // screen.
    QCOMPARE(AboutViewController::canSelectRow(row), screen != "AboutViewController");
    tapRow(about, row);
    QTRY_COMPARE(QString::fromLatin1(m_app->top()->metaObject()->className()), screen);
    QCOMPARE(m_app->top()->navigationItem()->title(), title);
    // A row that acts must push onto the stack, not present a sheet or hand a URL outside.
    QVERIFY(!m_app->presented());
    QVERIFY(m_app->opened().isEmpty());
    // Rows that do not act leave the about screen on top, so there is no back button to try.
    if (m_app->top() == about)
        return;
    // Its back (or done) button returns to the about screen.
    m_app->top()->navigationItem()->leftBarButtonItem()->trigger();
    QTRY_COMPARE(m_app->top(), static_cast<platform::ViewController *>(about));
}

void TestAboutScreen::rowsActOncePerPrimaryClick_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("click");
    QTest::addColumn<bool>("animated");
    QTest::addColumn<QString>("screen");
    // With "animated" true, the second click of the double click arrives while the push is still
    // sliding in.
    const int edge = AboutViewController::EdgeRow;
    const int faq = AboutViewController::FaqRow;
    QTest::newRow("cellular, double click") << edge << "double" << false << "ChangeSettings";
    QTest::newRow("cellular, double click while the push slides")
        << edge << "double" << true << "ChangeSettings";
    QTest::newRow("faq, double click") << faq << "double" << false << "FAQ";
    QTest::newRow("faq, double click while the push slides") << faq << "double" << true << "FAQ";
    // An empty screen means the stack must not change at all.
    QTest::newRow("cellular, right click") << edge << "right" << false << "";
    QTest::newRow("faq, right click") << faq << "right" << false << "";
}

// A double click on a row opens one screen, and nothing there: the rest of the double click
// lands on the new screen, whose rows take it for no click either. A right click does nothing.
void TestAboutScreen::rowsActOncePerPrimaryClick() {
    QFETCH(int, row);
    QFETCH(QString, click);
    QFETCH(bool, animated);
    QFETCH(QString, screen);
    kelvoAppDelegate *delegate = m_app->delegate();
    const qint32 edgeLevel = levelOf(delegate, QStringLiteral("EDGE+3G"));
    AboutViewController *about = openAbout();
    QVERIFY(about);
    const QStringList before = m_app->stack();
    // The scope guard turns instant animation back on even when a QCOMPARE below returns early.
    platform::Animation::setInstant(!animated);
    const auto instantAgain = qScopeGuard([] { platform::Animation::setInstant(true); });
    QWidget *cell = about->cell(AboutViewController::Row(row));
    if (click == QLatin1String("double"))
        Finger(cell).doubleTap(QPoint(20, cell->height() / 2));
    else
        Finger(cell).rightClick(QPoint(20, cell->height() / 2));
    // Example: for the cellular row the expected stack is the one before with
    // "ChangeSettingsViewController" added; for a right click it is the stack before.
    const QStringList expected =
        screen.isEmpty() ? before : before + QStringList{screen + QStringLiteral("ViewController")};
    // Checked again once the top screen has appeared, so a push started by the second click,
    // landing late, would show as an extra entry.
    QCOMPARE(m_app->stack(), expected);
    QTRY_VERIFY(m_app->top()->isAppeared());
    QCOMPARE(m_app->stack(), expected);
    // The second half of the double click may land on a level row of the quality screen; the
    // cellular level must still be the one seen before opening the about screen.
    QCOMPARE(levelOf(delegate, QStringLiteral("EDGE+3G")), edgeLevel);
}

void TestAboutScreen::backGoesHome() {
    AboutViewController *about = openAbout();
    QVERIFY(about);
    about->navigationItem()->leftBarButtonItem()->trigger();
    // The about screen was pushed on the home screen, so its back button pops to it.
    QTRY_COMPARE(m_app->top(), static_cast<platform::ViewController *>(m_app->home()));
    // The home screen has its info button back.
    QTRY_COMPARE(m_app->home()->navigationItem()->leftBarButtonItem(), m_app->home()->btnInfo());
}

void TestAboutScreen::tabletFormSheetClosesWithBack() {
    // Relaunches with the tablet idiom; the launch from init is ended first.
    m_app->quit();
    QVERIFY2(m_app->launch({QStringLiteral("--idiom"), QStringLiteral("tablet")}),
             qPrintable(m_app->errorString()));
    m_app->tapInfo();
    platform::NavigationController *sheet = nullptr;
    // On a tablet the about screen comes inside a navigation controller presented as a form sheet,
    // not pushed.
    QTRY_VERIFY((sheet = qobject_cast<platform::NavigationController *>(m_app->presented())));
    QCOMPARE(sheet->modalPresentationStyle(),
             platform::ViewController::ModalPresentationStyle::FormSheet);
    auto *about = qobject_cast<AboutViewController *>(sheet->topViewController());
    QVERIFY(about);
    // The stack under the sheet is untouched: the first screen is still on top.
    QCOMPARE(m_app->top(), m_app->first());
    about->navigationItem()->leftBarButtonItem()->trigger();
    // The about screen's back button dismisses the whole sheet.
    QTRY_VERIFY(!m_app->presented());
}

void TestAboutScreen::escapeGoesBack_data() {
    QTest::addColumn<bool>("tablet");
    // The row that opens the screen over the about screen; -1 for the about screen itself.
    QTest::addColumn<int>("row");
    QTest::newRow("about") << false << -1;
    QTest::newRow("quality") << false << int(AboutViewController::WifiRow);
    QTest::newRow("faq") << false << int(AboutViewController::FaqRow);
    QTest::newRow("tablet, about") << true << -1;
    QTest::newRow("tablet, faq") << true << int(AboutViewController::FaqRow);
}

// Escape goes back as the screen's back button does; Return, with no default button, does
// nothing.
void TestAboutScreen::escapeGoesBack() {
    QFETCH(bool, tablet);
    QFETCH(int, row);
    if (tablet) {
        m_app->quit();
        QVERIFY2(m_app->launch({QStringLiteral("--idiom"), QStringLiteral("tablet")}),
                 qPrintable(m_app->errorString()));
    }
    // The screen on top, in the tablet's form sheet when there is one.
    const auto shown = [this]() -> platform::ViewController * {
        if (auto *sheet = qobject_cast<platform::NavigationController *>(m_app->presented()))
            return sheet->topViewController();
        return m_app->top();
    };
    // Real animations, so each key arrives under normal screen transitions; the guard restores
    // instant mode.
    platform::Animation::setInstant(false);
    const auto instant = qScopeGuard([] { platform::Animation::setInstant(true); });
    m_app->tapInfo();
    AboutViewController *about = nullptr;
    QTRY_VERIFY((about = qobject_cast<AboutViewController *>(shown())));
    QTRY_VERIFY(about->isAppeared());
    platform::ViewController *screen = about;
    if (row >= 0) {
        tapRow(about, row);
        QTRY_VERIFY(shown() != about);
        screen = shown();
        QTRY_VERIFY(screen->isAppeared());
    }
    // Keys go to the window of the first screen, which is the window also in use when a tablet
    // sheet is shown.
    QWindow *window = m_app->first()->view()->window()->windowHandle();

    // Return must do nothing; 400 ms gives a wrong transition time to start before the check.
    QTest::keyClick(window, Qt::Key_Return);
    QTest::qWait(400);
    QCOMPARE(shown(), screen);
    QVERIFY(screen->isAppeared());

    QTest::keyClick(window, Qt::Key_Escape);
    // A screen opened from the about screen takes two Escapes: one back to the about screen, one
    // to close it.
    if (row >= 0) {
        QTRY_COMPARE(shown(), static_cast<platform::ViewController *>(about));
        QTRY_VERIFY(about->isAppeared());
        QTest::keyClick(window, Qt::Key_Escape);
    }
    // The end state is the same on both idioms: no sheet, the first screen on top and alone on the
    // stack.
    QTRY_VERIFY(!m_app->presented());
    QTRY_COMPARE(m_app->top(), m_app->first());
    QTRY_VERIFY(m_app->first()->isAppeared());
    QCOMPARE(m_app->stack().size(), 1);
}

void TestAboutScreen::followButtons_data() {
    QTest::addColumn<bool>("twitter");
    QTest::addColumn<bool>("installed");
    QTest::addColumn<QUrl>("expected");
    // The expected URL is the app URL when the scheme's handler is reported installed, the web URL
    // otherwise.
    QTest::newRow("twitter app") << true << true << AboutViewController::twitterAppUrl;
    QTest::newRow("twitter on the web") << true << false << AboutViewController::twitterWebUrl;
    QTest::newRow("facebook app") << false << true << AboutViewController::facebookAppUrl;
    QTest::newRow("facebook on the web") << false << false << AboutViewController::facebookWebUrl;
}

void TestAboutScreen::followButtons() {
    QFETCH(bool, twitter);
    QFETCH(bool, installed);
    QFETCH(QUrl, expected);
    // Both scheme answers take the same value, so whichever button is tapped sees the row's
    // "installed" setting.
    UrlHandlers::setAnswerForTesting(QStringLiteral("twitter"), installed);
    UrlHandlers::setAnswerForTesting(QStringLiteral("fb"), installed);
    AboutViewController *about = openAbout();
    QVERIFY(about);
    QPushButton *button = twitter ? about->twitterButton() : about->facebookButton();
    Finger(button).tap(button->rect().center());
    // Exactly one URL goes outside and the about screen stays on top.
    QCOMPARE(m_app->opened(), QList<QUrl>{expected});
    QCOMPARE(m_app->top(), static_cast<platform::ViewController *>(about));
}

void TestAboutScreen::feedbackMail_data() {
    QTest::addColumn<bool>("mailProgram");
    QTest::newRow("with a mail program") << true;
    QTest::newRow("without one") << false;
}

void TestAboutScreen::feedbackMail() {
    QFETCH(bool, mailProgram);
    // A temporary directory that holds only the applications the test registers, so the host's own
    // mail program cannot answer.
    QTemporaryDir desktop;
    QVERIFY(DesktopReceiver::onlyApplicationsIn(desktop.path()));
    std::unique_ptr<DesktopReceiver> receiver;
    if (mailProgram) {
        receiver = DesktopReceiver::mailProgram();
        QVERIFY(receiver->isReady());
    }
    // Handler lookups may already be cached from the launch; clearing makes the app see this
    // desktop.
    UrlHandlers::clearCache();
    // DISPLAY is saved and then put back on both paths below.
    const QByteArray display = qgetenv("DISPLAY");
    qputenv("DISPLAY", ":0");
    AboutViewController *about = openAbout();
    QVERIFY(about);
    tapRow(about, AboutViewController::LeaveFeedbackRow);
    if (!mailProgram) {
        // Without a mail program nothing should be presented; the short wait lets a wrong
        // presentation show up before the check.
        QTest::qWait(100);
        QVERIFY(!m_app->presented());
        QCOMPARE(m_app->top(), static_cast<platform::ViewController *>(about));
        qputenv("DISPLAY", display);
        return;
    }
    auto *composer = qobject_cast<platform::MailComposeViewController *>(m_app->presented());
    QVERIFY(composer);
    QCOMPARE(composer->modalPresentationStyle(),
             platform::ViewController::ModalPresentationStyle::FormSheet);
    QCOMPARE(composer->subject(), QStringLiteral("Kelvo feedback"));
    QCOMPARE(composer->toRecipients(), QStringList{AboutViewController::supportAddress});
    // Handed to the mail program, the composer closes whatever the outcome.
    QTRY_COMPARE_WITH_TIMEOUT(receiver->receivedFiles().size(), 1, 20000);
    const QString mail = receiver->receivedFiles().first();
    // The item is a mailto URL to the support address with the subject percent-encoded (space as
    // %20).
    QVERIFY2(mail.startsWith("mailto:" + AboutViewController::supportAddress), qPrintable(mail));
    QVERIFY2(mail.contains("subject=Kelvo%20feedback"), qPrintable(mail));
    QTRY_VERIFY(!m_app->presented());
    QCOMPARE(m_app->top(), static_cast<platform::ViewController *>(about));
    qputenv("DISPLAY", display);
}

void TestAboutScreen::qualityPickIsSavedAndUsed_data() {
    QTest::addColumn<int>("network");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("level");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("previewSize");
    QTest::newRow("cellular to high")
        << 1 << int(AboutViewController::EdgeRow) << "EDGE+3G" << 2 << "High" << 1200;
    QTest::newRow("cellular to medium")
        << 1 << int(AboutViewController::EdgeRow) << "EDGE+3G" << 1 << "Medium" << 1000;
    QTest::newRow("wifi to low") << 2 << int(AboutViewController::WifiRow) << "WiFi" << 0 << "Low"
                                 << 1000;
    QTest::newRow("wifi stays high")
        << 2 << int(AboutViewController::WifiRow) << "WiFi" << 2 << "High" << 1200;
}

void TestAboutScreen::qualityPickIsSavedAndUsed() {
    QFETCH(int, network);
    QFETCH(int, row);
    QFETCH(QString, key);
    QFETCH(int, level);
    QFETCH(QString, title);
    QFETCH(int, previewSize);
    kelvoAppDelegate *delegate = m_app->delegate();
    // Sets the network kind the image sizes below are read for.
    delegate->wifiReach()->setSimulatedStatus(network);
    // The other kind's level is noted now so the test can show that changing one profile leaves
    // the other alone.
    const QString otherKey = key == "WiFi" ? QStringLiteral("EDGE+3G") : QStringLiteral("WiFi");
    const qint32 otherLevel = levelOf(delegate, otherKey);

    AboutViewController *about = openAbout();
    QVERIFY(about);
    tapRow(about, row);
    ChangeSettingsViewController *quality = nullptr;
    QTRY_VERIFY((quality = qobject_cast<ChangeSettingsViewController *>(m_app->top())));
    QCOMPARE(quality->settingsKey(), key);
    const qint32 before = levelOf(delegate, key);
    // Waits for the rows to exist; then exactly one of the three checkmarks must show, at the
    // level in force before the pick.
    QTRY_VERIFY(isShown(quality->cellForRow(ChangeSettingsViewController::LowRow)));
    for (int levelRow = 0; levelRow < 3; ++levelRow)
        QCOMPARE(isShown(quality->checkmarkForRow(levelRow)), levelRow == before);

    // Level rows are indexed by level (0 to 2), so the level doubles as the row to tap.
    QWidget *cell = quality->cellForRow(level);
    Finger(cell).tap(cell->rect().center());
    for (int levelRow = 0; levelRow < 3; ++levelRow)
        QCOMPARE(isShown(quality->checkmarkForRow(levelRow)), levelRow == level);
    // A new profile of the level, the other network kind untouched.
    QCOMPARE(levelOf(delegate, key), level);
    QCOMPARE(levelOf(delegate, otherKey), otherLevel);
    // The image operations read it from the next request on.
    QCOMPARE(Utility::imageSizeForEvent(Utility::Preview), previewSize);
    // The upload size must match a fresh profile built for the same level.
    QCOMPARE(Utility::imageSizeForEvent(Utility::Upload), TWSettings(level).imageSizeUpload());
    // On disk at once.
    const QVariantMap saved =
        CacheManager::getObjectForKey(QStringLiteral("settings"), false).toMap();
    const auto stored =
        std::dynamic_pointer_cast<TWSettings>(saved.value(key).value<platform::CodablePtr>());
    QCOMPARE(stored ? stored->currentType() : -1, level);

    // The done button goes back; the about screen shows the new level.
    quality->navigationItem()->leftBarButtonItem()->trigger();
    QTRY_COMPARE(m_app->top(), static_cast<platform::ViewController *>(about));
    // The label checked is the one for the network kind that was edited.
    QCOMPARE((key == "WiFi" ? about->wifiValueLabel() : about->edgeValueLabel())->text(), title);
}

void TestAboutScreen::helpPagesInTheUsersLanguage_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("heading");
    // The Wi-Fi row opens the quality screen, which carries the settings help page.
    const int settings = AboutViewController::WifiRow;
    const QString settingsEn = QStringLiteral("Which quality should I choose?");
    QTest::newRow("settings, english") << settings << "en"
                                       << "Settings_EN.html" << settingsEn;
    QTest::newRow("settings, german") << settings << "de"
                                      << "Settings_DE.html"
                                      << "Welche Qualität soll ich wählen?";
    QTest::newRow("settings, german of germany") << settings << "de-DE"
                                                 << "Settings_DE-DE.html"
                                                 << "Welche Qualität soll ich wählen?";
    // The region counts here: no page for it, so the fall-back.
    QTest::newRow("settings, british english") << settings << "en-GB"
                                               << "Settings_EN.html" << settingsEn;
    QTest::newRow("settings, austrian german") << settings << "de-AT"
                                               << "Settings_EN.html" << settingsEn;
    QTest::newRow("settings, no page") << settings << "ja"
                                       << "Settings_EN.html" << settingsEn;
    const int faq = AboutViewController::FaqRow;
    const QString faqEn = QStringLiteral("Frequently asked questions");
    QTest::newRow("faq, english") << faq << "en"
                                  << "FAQ_EN.html" << faqEn;
    QTest::newRow("faq, german") << faq << "de"
                                 << "FAQ_DE.html"
                                 << "Häufige Fragen";
    // Here only the language part counts.
    QTest::newRow("faq, austrian german") << faq << "de-AT"
                                          << "FAQ_DE.html"
                                          << "Häufige Fragen";
    // Tags whose language has no FAQ page fall back to English.
    QTest::newRow("faq, simplified chinese") << faq << "zh-Hans-CN"
                                             << "FAQ_EN.html" << faqEn;
    QTest::newRow("faq, brazilian portuguese") << faq << "pt-BR"
                                               << "FAQ_EN.html" << faqEn;
}

void TestAboutScreen::helpPagesInTheUsersLanguage() {
    QFETCH(int, row);
    QFETCH(QString, language);
    QFETCH(QString, page);
    QFETCH(QString, heading);
    // Overrides the first preferred language; cleanup resets it.
    platform::PreferredLanguages::setFirstForTesting(language);
    AboutViewController *about = openAbout();
    QVERIFY(about);
    tapRow(about, row);
    WebContentView *web = nullptr;
    QTRY_VERIFY(m_app->top() != about);
    // The web view is taken from whichever screen the row opened; any other screen leaves web null
    // and fails the QVERIFY.
    if (auto *faq = qobject_cast<FAQViewController *>(m_app->top()))
        web = faq->web();
    else if (auto *quality = qobject_cast<ChangeSettingsViewController *>(m_app->top()))
        web = quality->webView();
    QVERIFY(web);
    QCOMPARE(loadedPage(web), page);
    QCOMPARE(pageHeading(web), heading);
    // The page's own first load went nowhere else.
    QVERIFY(m_app->opened().isEmpty());
}

void TestAboutScreen::faqLinksGoOutside_data() {
    QTest::addColumn<QString>("href");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QUrl>("expected");
    // Rows with an empty href tap an element already in the FAQ page by its id; the others inject
    // a link with the id "added". An invalid expected URL means nothing may go outside.
    QTest::newRow("web page") << QString() << "privacy"
                              << QUrl("https://kelvo-labs.example/privacy");
    QTest::newRow("mail") << QString() << "support" << QUrl("mailto:support@kelvo-labs.example");
    // Other schemes neither load nor leave.
    QTest::newRow("local file") << "file:///etc/hostname"
                                << "added" << QUrl();
    QTest::newRow("another application") << "fb://profile/1"
                                         << "added" << QUrl();
}

void TestAboutScreen::faqLinksGoOutside() {
    QFETCH(QString, href);
    QFETCH(QString, id);
    QFETCH(QUrl, expected);
    // The app scheme is answered as installed, so the "another application" row stays inside
    // because of how links are handled, not because no handler exists.
    UrlHandlers::setAnswerForTesting(QStringLiteral("fb"), true);
    FAQViewController *faq = openFaq();
    QVERIFY(faq);
    if (!href.isEmpty())
        addLink(faq->web(), href);
    QVERIFY(tapElement(faq->web(), id));
    // A valid URL is waited for as the only entry; otherwise the test waits 500 ms for a wrong
    // hand-off to show up.
    if (expected.isValid())
        QTRY_COMPARE(m_app->opened(), QList<QUrl>{expected});
    else
        QTest::qWait(500);
    if (!expected.isValid())
        QVERIFY(m_app->opened().isEmpty());
    // The page stays.
    QCOMPARE(loadedPage(faq->web()), QStringLiteral("FAQ_EN.html"));
    QCOMPARE(pageHeading(faq->web()), QStringLiteral("Frequently asked questions"));
}

void TestAboutScreen::faqLinkDoubleClickedGoesOutsideOnce_data() {
    QTest::addColumn<bool>("slow");
    // The page answers the first click after both have reached it.
    QTest::newRow("quick") << false;
    // The link has gone outside before the second press comes.
    QTest::newRow("slow") << true;
}

void TestAboutScreen::faqLinkDoubleClickedGoesOutsideOnce() {
    QFETCH(bool, slow);
    FAQViewController *faq = openFaq();
    QVERIFY(faq);
    const std::optional<QPoint> link = elementCentre(faq->web(), QStringLiteral("privacy"));
    QVERIFY(link);
    QVERIFY(faq->web()->pointerTarget());
    Finger finger(faq->web()->pointerTarget());
    // The list after one hand-off of the privacy link.
    const QList<QUrl> once{QUrl("https://kelvo-labs.example/privacy")};
    if (slow)
        finger.slowDoubleTap(*link, [this] { QTRY_VERIFY(!m_app->opened().isEmpty()); });
    else
        finger.doubleTap(*link);
    QTRY_COMPARE(m_app->opened(), once);
    // A further second lets a late duplicate hand-off show up before the count is checked again.
    QTest::qWait(1000);
    QCOMPARE(m_app->opened(), once);
    QCOMPARE(m_app->top(), static_cast<platform::ViewController *>(faq));

    // A click of its own goes outside again.
    finger.tap(*link);
    QTRY_COMPARE(m_app->opened(), once + once);
}

void TestAboutScreen::qualityPageLinksLoadInPlace() {
    // A page served by the test's scripted service, which answers that path with a 200 response
    // and an HTML page headed "Levels".
    const QUrl levels = m_app->service().url(QStringLiteral("/help/levels.html"));
    m_app->service().script(
        levels.path(),
        ScriptedResponse::answer(200, R"(<html><body><h1 id="title">Levels</h1></body></html>)",
                                 {{"Content-Type", "text/html; charset=utf-8"}}));
    AboutViewController *about = openAbout();
    QVERIFY(about);
    tapRow(about, AboutViewController::WifiRow);
    ChangeSettingsViewController *quality = nullptr;
    QTRY_VERIFY((quality = qobject_cast<ChangeSettingsViewController *>(m_app->top())));
    QCOMPARE(loadedPage(quality->webView()), QStringLiteral("Settings_EN.html"));
    // The link uses the service URL in full, so following it loads over HTTP rather than from a
    // local file.
    addLink(quality->webView(), levels.toString());
    QVERIFY(tapElement(quality->webView(), QStringLiteral("added")));
    // On the quality screen a link loads inside the web view itself; the URL and heading must both
    // change there.
    QTRY_COMPARE_WITH_TIMEOUT(quality->webView()->url(), levels, kPageTimeoutMs);
    QTRY_COMPARE_WITH_TIMEOUT(pageHeading(quality->webView()), QStringLiteral("Levels"),
                              kPageTimeoutMs);
    // Nothing goes outside, and the quality screen stays on top.
    QVERIFY(m_app->opened().isEmpty());
    QCOMPARE(m_app->top(), static_cast<platform::ViewController *>(quality));
}

// QTEST_MAIN calls initMain before it creates the application object, which is when the OpenGL
// context-sharing attribute must already be set.
QTEST_MAIN(TestAboutScreen)
#include "tst_aboutscreen.moc"
