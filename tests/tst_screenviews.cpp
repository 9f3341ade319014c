/*
 * Drives the app along the road from a template tile to the share sheet, stopping at one screen
 * per data row. At that screen it presents a blank sheet and dismisses it, then dispatches the
 * shared screen-view tracker and compares the screen names the fixture's /collect route received.
 * walkTo moves through ApplicationRoad one stage at a time and returns null as soon as a stage
 * fails, so a broken stage shows up as a failed QVERIFY rather than a crash. Each row expects the
 * names of the road up to its stop, followed by the names counted again once the sheet is gone.
 */
#include "ApplicationRoad.h"
#include "EventLogFixture.h"
#include "FormBody.h"
#include "Platform/Components/ScreenViewTracker.h"
#include "Platform/Services/Reachability.h"
#include "Platform/UI/Animation.h"
#include "Platform/UI/BarButtonItem.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/NavigationItem.h"
#include "Result/CropViewController.h"
#include "Result/ProcessViewController.h"
#include "Result/ResultViewController.h"
#include "Result/ShareViewController.h"
#include "Selection/TemplateViewController.h"
#include "Shell/kelvoAppDelegate.h"
#include "TemplateScreenOpener.h"

#include <QPushButton>
#include <QtTest>

#include <memory>

using platform::ScreenViewTracker;

namespace {

// Route the tracker posts each view to; both the wait and the read at the end filter on it.
const QString kCollect = QStringLiteral("/collect");

// The road from a tile to the save-and-share screen, in the order a user walks it.
enum class Stop { Home, PhotoScreen, Crop, Processing, Result, Share };

} // namespace

// Registers Stop with the meta-type system so it can be a QTest data column for QFETCH.
Q_DECLARE_METATYPE(Stop)

namespace {

// Walks the road on to `stop`; the screen shown there, null when the road ended before it.
platform::ViewController *walkTo(ApplicationRoad &road, Stop stop) {
    if (stop == Stop::Home)
        return road.top();
    if (stop == Stop::PhotoScreen)
        return TemplateScreenOpener::open(*road.delegate, "Pencil Sketch");
    // Every stop past the photo screen goes through crop, and each later stage takes the result of
    // the one before it.
    CropViewController *crop = road.openCrop(QStringLiteral("Pencil Sketch"));
    if (!crop || stop == Stop::Crop)
        return crop;
    ProcessViewController *processing = road.process(crop);
    if (!processing || stop == Stop::Processing)
        return processing;
    // A null result ends the walk here, so no later stage runs on a missing screen.
    ResultViewController *result = road.waitForResult();
    if (!result || stop == Stop::Result)
        return result;
    QPushButton *share = nullptr;
    // The share button can exist before its custom view is visible; polling until both hold keeps
    // the click off a hidden or missing widget, and a timeout returns null.
    if (!QTest::qWaitFor([&] {
            share = result->shareButton()
                        ? qobject_cast<QPushButton *>(result->shareButton()->customView())
                        : nullptr;
            return share && share->isVisible();
        }))
        return nullptr;
    QTest::mouseClick(share, Qt::LeftButton);
    platform::NavigationController *sheet = nullptr;
    // A timeout is ignored on purpose, because a null sheet already makes the return below null.
    static_cast<void>(QTest::qWaitFor([&] {
        return (sheet = qobject_cast<platform::NavigationController *>(
                    road.navigation()->presentedViewController()));
    }));
    return sheet ? qobject_cast<ShareViewController *>(sheet->topViewController()) : nullptr;
}

} // namespace

class TestScreenViews : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void everyAppearanceOfANamedScreenIsCounted_data();
    void everyAppearanceOfANamedScreenIsCounted();

private:
    std::unique_ptr<EventLogFixture> m_env;
};

void TestScreenViews::initTestCase() {
    platform::Reachability::setRealBackendsEnabled(false);
    platform::Animation::setInstant(true);
}

void TestScreenViews::init() {
    // Views another test left waiting go with the old tracking id.
    ScreenViewTracker::shared().setTrackingId(QString());
    // A fresh fixture per row keeps one row's collected requests out of the next.
    m_env = std::make_unique<EventLogFixture>();
    QVERIFY2(m_env->isReady(), qPrintable(m_env->errorString()));
}

void TestScreenViews::cleanup() {
    // Resets the shared processing controller so a run started in one row carries no state into
    // the next.
    ProcessViewController::defaultController()->resetController();
    m_env.reset();
}

void TestScreenViews::everyAppearanceOfANamedScreenIsCounted_data() {
    QTest::addColumn<Stop>("stop");
    QTest::addColumn<QStringList>("views");
    // Screen names in walking order; each row takes a prefix of this list and adds its own names,
    // e.g. crop takes mid(0, 3), which gives Home, Select photo, Crop, then Crop again after the
    // sheet.
    const QStringList road{"Home", "Select photo", "Crop", "processing", "result"};
    // Home has no earlier screens, so its list is just the first showing and the reappearance.
    QTest::newRow("home") << Stop::Home << QStringList{"Home", "Home"};
    QTest::newRow("photo screen") << Stop::PhotoScreen
                                  << road.mid(0, 2) + QStringList{"Select photo"};
    QTest::newRow("crop") << Stop::Crop << road.mid(0, 3) + QStringList{"Crop"};
    // The processing screen gives way to the result once the run ends.
    QTest::newRow("processing") << Stop::Processing
                                << road.mid(0, 4) + QStringList{"processing", "result"};
    QTest::newRow("result") << Stop::Result << road + QStringList{"result"};
    // The share screen comes after the whole road and is counted twice: when it first shows and
    // when it reappears.
    QTest::newRow("save and share")
        << Stop::Share << road + QStringList{"Save and share", "Save and share"};
}

// Each screen is seen twice: when it first shows, and again after a sheet over it has gone.
void TestScreenViews::everyAppearanceOfANamedScreenIsCounted() {
    QFETCH(Stop, stop);
    QFETCH(QStringList, views);
    ApplicationRoad road(*m_env);
    QVERIFY(road.start());
    platform::ViewController *screen = walkTo(road, stop);
    QVERIFY(screen);

    // Presenting and then dismissing this plain controller makes the screen below appear a second
    // time, which is what the repeated name in each row counts.
    auto sheet = std::make_shared<platform::ViewController>();
    screen->presentViewController(sheet, false);
    QTRY_VERIFY(screen->presentedViewController());
    screen->dismissViewController(false);
    QTRY_VERIFY(!screen->presentedViewController());
    // Processing moves on to the result by itself, and that adds the trailing result name expected
    // for this row; waiting here queues that view before dispatch.
    if (stop == Stop::Processing)
        QVERIFY(road.waitForResult());

    ScreenViewTracker &tracker = ScreenViewTracker::shared();
    tracker.dispatch();
    // Compared below, so that a missing view shows by name.
    static_cast<void>(m_env->service().waitForRequests(kCollect, int(views.size())));
    QTRY_VERIFY(!tracker.isDispatching());
    QStringList sent;
    // cd carries each request's screen name; a request without one adds an empty string, so it
    // still shows in the comparison.
    for (const ServiceRequest &request : m_env->service().requests(kCollect))
        sent.append(QString::fromUtf8(FormBody::parse(request.body).value("cd").value_or("")));
    QCOMPARE(sent, views);
}

QTEST_MAIN(TestScreenViews)
#include "tst_screenviews.moc"
