/*
 * Qt Test suite that drives the image-processing screen end to end through ApplicationRoad,
 * against a local scripted service owned by an EventLogFixture. Each test scripts answers for
 * paths such as /addtask, /getresult and result downloads. It then walks the navigation stack to
 * the processing screen and checks the stack names, the counters kept in UserDefaults, the alerts,
 * the banners and the events logged to the service. The processing controller, the
 * ProcessImageManager, the store manager, UserDefaults and the animation switch are process-wide
 * singletons. So init gives every test a fresh fixture with zeroed counters and no banners, and
 * cleanup resets the shared controller before the fixture goes.
 */
#include "ApplicationMain.h"
#include "ApplicationRoad.h"
#include "Catalogue/Group.h"
#include "Catalogue/Template.h"
#include "EventLogFixture.h"
#include "Finger.h"
#include "ImageLikeness.h"
#include "Platform/Core/Bundle.h"
#include "Platform/Core/UserDefaults.h"
#include "Platform/Services/Reachability.h"
#include "Platform/Services/StoreProductViewController.h"
#include "Platform/Services/UrlHandlers.h"
#include "Platform/UI/AlertView.h"
#include "Platform/UI/Animation.h"
#include "Platform/UI/BarButtonItem.h"
#include "Platform/UI/NavigationBar.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/NavigationItem.h"
#include "Platform/UI/Window.h"
#include "Processing/ProcessImageManager.h"
#include "Processing/ProcessInfo.h"
#include "ProcessingBanners.h"
#include "Result/CropViewController.h"
#include "Result/ProcessViewController.h"
#include "Result/ResultViewController.h"
#include "Result/ShareViewController.h"
#include "ScriptedResponse.h"
#include "Selection/TemplateViewController.h"
#include "Services/InstallTracker.h"
#include "Services/StoreManager.h"
#include "Services/TWAnalitic.h"
#include "Services/TWPasteBoardSuite.h"
#include "Shell/LoadingViewController.h"
#include "Shell/kelvoAppDelegate.h"

#include <QFile>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using platform::AlertView;

namespace {

// Waits use the road's own timeout, so a QTRY check gives a stage as long as the road itself
// allows.
constexpr int kRoadTimeoutMs = ApplicationRoad::roadTimeoutMs;

// Expected texts come from the main bundle's strings, so the tests follow whatever wording the
// application shows rather than a copy of it.
QString localized(const char *key) {
    return platform::Bundle::main().localizedString(QLatin1String(key));
}

// Wraps the given elements in a complete image_process_response document; for example,
// response("<status>InProgress</status>") is the poll answer inProgress returns.
QByteArray response(const QByteArray &elements) {
    return "<?xml version=\"1.0\"?>\n<image_process_response>" + elements +
           "</image_process_response>\n";
}

QByteArray inProgress() {
    return response("<status>InProgress</status>");
}

// A finished-run answer: OK status, a fixed request id, and the same URL as both the full result
// and the thumbnail, so one scripted download serves both.
QByteArray readyAt(const QString &resultUrl) {
    return response("<status>OK</status><request_id>0123456789abcdef0123456789abcdef</request_id>"
                    "<result_url>" +
                    resultUrl.toUtf8() + "</result_url><thumb1_url>" + resultUrl.toUtf8() +
                    "</thumb1_url>");
}

// Returns an empty array when the resource cannot be opened, which is why callers check isEmpty or
// isNull before comparing with it.
QByteArray bundleFile(const QString &name, const QString &type) {
    QFile file(platform::Bundle::main().pathForResource(name, type));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Reads one persisted counter; init removes the three counter keys, and the tests expect 0 from a
// key that nothing has written since.
qint64 counter(const QString &key) {
    return platform::UserDefaults::standard().integerForKey(key);
}

QString loadingText(ProcessViewController *screen) {
    return screen->loadingViewController()->loadingText();
}

} // namespace

// Each data slot feeds the same-named test one row at a time; the rest are single scenarios that
// build their own ApplicationRoad over the per-test fixture.
class TestProcessScreen : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void promotionRule_data();
    void promotionRule();
    void roadShowsEachStageAndTheResult();
    void resultShowsTheEffect_data();
    void resultShowsTheEffect();
    void reRunReusesTheResultScreen();
    void processingScreenOnTheStackMovesUpAtOnce();
    void shareButtonOpensTheShareScreen_data();
    void shareButtonOpensTheShareScreen();
    void failureGoesBackToThePhotoScreen_data();
    void failureGoesBackToThePhotoScreen();
    void undecodableResultIsAFailure();
    void reportAfterLeavingChangesNothing();
    void bannersFollowTheirCounter_data();
    void bannersFollowTheirCounter();
    void bannerTaps();
    void storeSheetThatCannotShowCountsNothing();
    void resultComesThroughTheStoreSheet_data();
    void resultComesThroughTheStoreSheet();
    void secondAppearanceStartsNothing();

private:
    // The service hands out, and the application holds, banner rules with these values.
    bool useBanners(qint64 otherStart, qint64 otherRepeat, qint64 premiumStart,
                    qint64 premiumRepeat);
    // Polls the fixture's event log until an event with these e_action and value1 items shows up
    // or the timeout runs out; a timeout of 0 takes one look at what has already arrived.
    bool eventLogged(const QString &action, const QString &value1, int timeoutMs = 5000);

    // Owned per test: built in init and destroyed in cleanup, so no scripted answer or logged
    // event carries over into the next test.
    std::unique_ptr<EventLogFixture> m_env;
};

// Applies for the whole run: no real backend is reached, and animations finish at once unless a
// test turns them on for a moment and puts them back with a scope guard.
void TestProcessScreen::initTestCase() {
    platform::Reachability::setRealBackendsEnabled(false);
    platform::Animation::setInstant(true);
}

// QVERIFY2 puts the fixture's own error text into the failure, so a service that failed to start
// is reported as such and not as a later timeout.
void TestProcessScreen::init() {
    m_env = std::make_unique<EventLogFixture>();
    QVERIFY2(m_env->isReady(), qPrintable(m_env->errorString()));
    platform::UserDefaults &defaults = platform::UserDefaults::standard();
    for (const QString &key :
         {ProcessViewController::bannerCounterKey, ProcessViewController::initialProcessCountKey,
          ProcessViewController::resultsCountKey})
        defaults.removeObjectForKey(key);
    // No banner unless a test asks for one.
    QVERIFY(useBanners(0, -1, 0, -1));
}

// The shared controller is reset while the fixture still exists; the fixture goes last.
void TestProcessScreen::cleanup() {
    ProcessViewController::defaultController()->resetController();
    m_env.reset();
}

// Argument order is other-application start and repeat, then premium start and repeat; a repeat of
// -1 makes a rule never due (see promotionRule), so init's (0, -1, 0, -1) shows no banner.
bool TestProcessScreen::useBanners(qint64 otherStart, qint64 otherRepeat, qint64 premiumStart,
                                   qint64 premiumRepeat) {
    return ProcessingBanners::use(m_env->service(), otherStart, otherRepeat, premiumStart,
                                  premiumRepeat);
}

// The whole log is scanned on every poll, so it makes no difference whether the event arrived
// before or during the call.
bool TestProcessScreen::eventLogged(const QString &action, const QString &value1, int timeoutMs) {
    return QTest::qWaitFor(
        [&] {
            const QList<ServiceRequest> events = m_env->events();
            return std::any_of(events.begin(), events.end(), [&](const ServiceRequest &event) {
                return EventLogFixture::item(event, "e_action") == action &&
                       EventLogFixture::item(event, "value1") == value1;
            });
        },
        timeoutMs);
}

// Maps a start and repeat to the run counts from 1 to 8 that are due. For start 5 and repeat 2,
// the due counts are 5 and 7, and also 3 and 1, one and two repeats early. A repeat of 0 or -1
// leaves nothing due, whatever the start.
void TestProcessScreen::promotionRule_data() {
    QTest::addColumn<qint64>("start");
    QTest::addColumn<qint64>("repeat");
    QTest::addColumn<QList<qint64>>("due");

    QTest::newRow("2 and 2") << qint64(2) << qint64(2) << QList<qint64>{2, 4, 6, 8};
    // Counts before the start are due too, a whole number of repeats early.
    QTest::newRow("5 and 2") << qint64(5) << qint64(2) << QList<qint64>{1, 3, 5, 7};
    QTest::newRow("every run") << qint64(1) << qint64(1) << QList<qint64>{1, 2, 3, 4, 5, 6, 7, 8};
    QTest::newRow("repeat 0") << qint64(0) << qint64(0) << QList<qint64>{};
    QTest::newRow("repeat -1") << qint64(0) << qint64(-1) << QList<qint64>{};
    QTest::newRow("start 3, repeat -1") << qint64(3) << qint64(-1) << QList<qint64>{};
}

// Asks isPromotionDue for each count from 1 to 8 and compares the list of due counts as a whole,
// so both missing counts and extra counts fail.
void TestProcessScreen::promotionRule() {
    QFETCH(qint64, start);
    QFETCH(qint64, repeat);
    QFETCH(QList<qint64>, due);
    QList<qint64> found;
    for (qint64 count = 1; count <= 8; ++count) {
        if (ProcessViewController::isPromotionDue(count, start, repeat))
            found.append(count);
    }
    QCOMPARE(found, due);
}

// Scripts are used in order: the first answers exactly two polls with InProgress, and the second
// answers every later poll with the result. The 3000 ms delay on the download keeps the download
// stage on screen long enough to be seen.
void TestProcessScreen::roadShowsEachStageAndTheResult() {
    // Two polls in progress, then a result whose download takes a while.
    LocalServiceFixture &service = m_env->service();
    const QString poll = QStringLiteral("/getresult");
    service.script(poll, ScriptedResponse::answer(200, inProgress()).only(2));
    service.script(
        poll, ScriptedResponse::answer(200, readyAt(service.url("/late/result.jpg").toString())));
    const QByteArray resultBytes = bundleFile(QStringLiteral("sample_2"), QStringLiteral("jpg"));
    QVERIFY(!resultBytes.isEmpty());
    service.script("/late/result.jpg", ScriptedResponse::answer(200, resultBytes).after(3000));

    ApplicationRoad road(*m_env);
    QVERIFY(road.start());
    ProcessViewController *screen = road.openProcessing(QStringLiteral("Pencil Sketch"));
    QVERIFY(screen);
    QCOMPARE(screen->title(), QStringLiteral("Pencil Sketch"));
    // One run is outstanding from the moment the screen opens; this goes back to 0 once the result
    // has been handed over.
    QCOMPARE(screen->waitingResultsCount(), qint64(1));
    QVERIFY(screen->loadingViewController()->view()->isVisible());
    QTRY_COMPARE_WITH_TIMEOUT(loadingText(screen), localized("screen_process_process"),
                              kRoadTimeoutMs);
    QTRY_COMPARE_WITH_TIMEOUT(loadingText(screen), localized("screen_process_download"),
                              kRoadTimeoutMs);
    // The initial-process counter is still 0 during the download; it only counts once the result
    // arrives, as checked below.
    QCOMPARE(counter(ProcessViewController::initialProcessCountKey), qint64(0));

    // waitForResult returns the result screen once it is on top; the processing screen has been
    // replaced, not just covered.
    ResultViewController *result = road.waitForResult();
    QVERIFY(result);
    // The processing screen has left; the crop screen stays below the result.
    QCOMPARE(road.stackNames(), (QStringList{"RootViewController", "TemplateViewController",
                                             "CropViewController", "ResultViewController"}));
    QCOMPARE(result->resutData(), resultBytes);
    QCOMPARE(result->images().size(), 1);
    QCOMPARE(result->processInfo()->templateName(), QStringLiteral("Pencil Sketch"));
    QCOMPARE(screen->waitingResultsCount(), qint64(0));
    QCOMPARE(counter(ProcessViewController::initialProcessCountKey), qint64(1));
    QCOMPARE(counter(ProcessViewController::resultsCountKey), qint64(1));
    QCOMPARE(road.delegate->obtainTemplate()->mode(), 2);
    QVERIFY(eventLogged(QStringLiteral("effect_apply"), QStringLiteral("1")));
}

// Columns: the effect to run, the title the processing screen must show, and whether the result
// must be animated.
void TestProcessScreen::resultShowsTheEffect_data() {
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("screenTitle");
    QTest::addColumn<bool>("animated");

    QTest::newRow("collage") << "Pencil Sketch"
                             << "Pencil Sketch" << false;
    // A caricature request has no template name: its effect names the screen.
    QTest::newRow("caricature") << "Smile"
                                << "Smile" << true;
    QTest::newRow("animated") << "Neon Nights"
                              << "Neon Nights" << true;
}

// Runs one effect on the bundled sample photo and checks the result's title, its animation flag
// and that the displayed pixels differ from the photo.
void TestProcessScreen::resultShowsTheEffect() {
    QFETCH(QString, title);
    QFETCH(QString, screenTitle);
    QFETCH(bool, animated);
    ApplicationRoad road(*m_env);
    QVERIFY(road.start());
    ProcessViewController *screen = road.openProcessing(title);
    QVERIFY(screen);
    QCOMPARE(screen->title(), screenTitle);
    ResultViewController *result = road.waitForResult();
    QVERIFY(result);
    QCOMPARE(result->isAnimated(), animated);
    QVERIFY(!result->originalImage().isNull());
    // The effect changed the photo.
    const QImage photo =
        QImage::fromData(bundleFile(QStringLiteral("sample_1"), QStringLiteral("jpg")));
    QVERIFY(!photo.isNull());
    // The check passes if the whole image differs enough from the photo, or if any one region
    // does. A change that covers only part of the photo therefore still counts, and on failure
    // both distances are printed.
    const QImage shown = result->originalImage().displayedPixels();
    const double distance = ImageLikeness::distance(shown, photo);
    const double local = ImageLikeness::largestLocalDistance(shown, photo);
    QVERIFY2(distance > ImageLikeness::kAlike || local > ImageLikeness::kLocallyAlike,
             qPrintable(QStringLiteral("%1 %2").arg(distance).arg(local)));
}

// Re-runs the processing from the result screen and checks that the same result screen instance
// comes back on top.
void TestProcessScreen::reRunReusesTheResultScreen() {
    ApplicationRoad road(*m_env);
    QVERIFY(road.start());
    QVERIFY(road.openProcessing(QStringLiteral("Pencil Sketch")));
    ResultViewController *result = road.waitForResult();
    QVERIFY(result);
    const QStringList stack = road.stackNames();

    // The options screen's apply runs the same photos again with the changed caption.
    platform::UserDefaults::standard().setObject(QStringLiteral("Hello"), QStringLiteral("text"));
    m_env->service().clearRequests();
    result->effectSettingsApplied();
    // The re-run pushes the processing screen onto the existing stack, and then pops it back to
    // the same result instance, leaving the stack as it was before. Both counters reach 2, one for
    // each run.
    QTRY_VERIFY(qobject_cast<ProcessViewController *>(road.top()));
    QCOMPARE(road.stackNames(), stack + QStringList{"ProcessViewController"});
    QTRY_COMPARE_WITH_TIMEOUT(road.top(), result, kRoadTimeoutMs);
    QCOMPARE(road.stackNames(), stack);
    QCOMPARE(m_env->service().requests("/addtask").size(), 1);
    QCOMPARE(result->processInfo()->text(), QStringLiteral("Hello"));
    QCOMPARE(counter(ProcessViewController::initialProcessCountKey), qint64(2));
    QCOMPARE(counter(ProcessViewController::resultsCountKey), qint64(2));
}

// Checks that a processing screen already in the stack is moved to the top when the crop screen
// asks for it, with no slide animation.
void TestProcessScreen::processingScreenOnTheStackMovesUpAtOnce() {
    ApplicationRoad road(*m_env);
    QVERIFY(road.start());
    CropViewController *crop = road.openCrop(QStringLiteral("Pencil Sketch"));
    QVERIFY(crop);
    // The shared processing screen already lies in the stack, under the crop screen.
    QList<platform::NavigationController::Pointer> stack = road.navigation()->viewControllers();
    const std::shared_ptr<ProcessViewController> processing =
        ProcessViewController::defaultController();
    // Inserts the shared controller at index size - 1, that is just below the crop screen. After
    // the insert, mid(stack.size() - 2) picks the last two entries.
    stack.insert(stack.size() - 1, processing);
    road.navigation()->setViewControllers(stack, false);
    QCOMPARE(road.stackNames().mid(stack.size() - 2),
             (QStringList{"ProcessViewController", "CropViewController"}));

    // It is taken out of its place and put on top, without a slide.
    platform::Animation::setInstant(false);
    const auto instantAgain = qScopeGuard([] { platform::Animation::setInstant(true); });
    crop->navigationItem()->rightBarButtonItem()->trigger();
    QCOMPARE(road.top(), processing.get());
    QCOMPARE(road.stackNames().mid(stack.size() - 2),
             (QStringList{"CropViewController", "ProcessViewController"}));
    QVERIFY(processing->isAppeared());
    // Position (0, 0) right after the trigger shows that the screen was placed directly and not
    // slid in.
    QCOMPARE(processing->view()->pos(), QPoint(0, 0));
    QVERIFY(road.waitForResult());
}

void TestProcessScreen::shareButtonOpensTheShareScreen_data() {
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("animated");
    QTest::newRow("still") << "Pencil Sketch" << false;
    QTest::newRow("animated") << "Neon Nights" << true;
}

// Opens the share screen from a finished result and checks that it receives the result's image and
// GIF data.
void TestProcessScreen::shareButtonOpensTheShareScreen() {
    QFETCH(QString, title);
    QFETCH(bool, animated);
    ApplicationRoad road(*m_env);
    QVERIFY(road.start());
    QVERIFY(road.openProcessing(title));
    ResultViewController *result = road.waitForResult();
    QVERIFY(result);
    QPushButton *button = nullptr;
    // The share button may appear late, and its custom view must be a QPushButton before it can be
    // clicked; the assignment inside the condition keeps the button found in the last poll.
    QTRY_VERIFY(result->shareButton() &&
                (button = qobject_cast<QPushButton *>(result->shareButton()->customView())));
    QTRY_VERIFY(button->isVisible());
    QTest::mouseClick(button, Qt::LeftButton);

    // The save-and-share screen, in a sheet of its own over the result, with the result.
    platform::NavigationController *sheet = nullptr;
    // The share screen comes in a presented navigation controller of its own, holding only that
    // screen, while the result stays top of the main stack underneath.
    QTRY_VERIFY((sheet = qobject_cast<platform::NavigationController *>(
                     road.navigation()->presentedViewController())));
    QCOMPARE(sheet->viewControllers().size(), 1);
    auto *share = qobject_cast<ShareViewController *>(sheet->viewControllers().first().get());
    QVERIFY(share);
    QCOMPARE(road.top(), result);
    QCOMPARE(share->animatedImage(), animated);
    // A still result hands over no GIF data, and an animated one hands over the same bytes the
    // result screen holds.
    QCOMPARE(share->gifData().isEmpty(), !animated);
    QCOMPARE(share->gifData(), result->gifData());
    QVERIFY(share->image().isSameAs(result->originalImage()));
    QCOMPARE(share->quilleryType(), qint64(-3));
    QVERIFY(share->rateUsAllowed());
}

// Each row scripts one failing answer. A positive deadline is passed as the run-deadline setting,
// and 0 keeps the default. The body "@ready" is a marker that the test replaces with a finished
// answer pointing at a page that is no image. Status 0 stands for a dropped connection. The last
// column is the expected alert title.
void TestProcessScreen::failureGoesBackToThePhotoScreen_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("deadline");
    QTest::addColumn<QString>("message");

    QTest::newRow("task answers 500")
        << "/addtask" << 500 << QByteArray("down") << 0 << localized("error_unknown");
    QTest::newRow("error answer") << "/getresult" << 200
                                  << response("<status>Error</status><err_code>600</err_code>"
                                              "<description>could not render</description>")
                                  << 0 << "could not render";
    // Polls answer InProgress for ever, so only the short deadline ends this run.
    QTest::newRow("time-out") << "/getresult" << 200 << inProgress() << 3
                              << localized("error_unknown");
    QTest::newRow("result that is no image")
        << "/getresult" << 200 << QByteArray("@ready") << 0 << localized("error_unknown");
    // A failure of the network reads in the user's words, not in the network library's.
    QTest::newRow("connection lost while waiting")
        << "/getresult" << 0 << QByteArray() << 0 << "The network connection was lost.";
}

void TestProcessScreen::failureGoesBackToThePhotoScreen() {
    QFETCH(QString, path);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(int, deadline);
    QFETCH(QString, message);
    LocalServiceFixture &service = m_env->service();
    // The marker row becomes a normal OK answer whose result URL serves HTML, so the failure comes
    // from decoding the result and not from the protocol.
    if (body == "@ready") {
        body = readyAt(service.url("/broken/result.jpg").toString());
        service.script("/broken/result.jpg",
                       ScriptedResponse::answer(200, "<html><body>not here</body></html>"));
    }
    // Status 0: the connection is dropped without an answer.
    service.script(path, status == 0 ? ScriptedResponse::dropped()
                                     : ScriptedResponse::answer(status, body));

    ApplicationRoad road(*m_env);
    QJsonObject settings;
    if (deadline > 0)
        settings.insert(ProcessImageManager::runDeadlineSettingKey, deadline);
    QVERIFY(road.start(settings));
    ProcessViewController *screen = road.openProcessing(QStringLiteral("Pencil Sketch"));
    QVERIFY(screen);

    // Whatever the cause, a failure shows one alert titled with the message, with no body and a
    // single OK button. It leaves only the root and template screens on the stack. The overlay is
    // hidden, nothing is left waiting, and neither counter moves.
    QTRY_VERIFY_WITH_TIMEOUT(!AlertView::visibleAlerts().isEmpty(), kRoadTimeoutMs);
    AlertView *alert = AlertView::visibleAlerts().first();
    QCOMPARE(alert->title(), message);
    QCOMPARE(alert->message(), QString());
    QCOMPARE(alert->numberOfButtons(), 1);
    QCOMPARE(alert->buttonTitleAtIndex(0), localized("message_ok"));
    QTRY_VERIFY(qobject_cast<TemplateViewController *>(road.top()));
    QCOMPARE(road.stackNames(), (QStringList{"RootViewController", "TemplateViewController"}));
    QVERIFY(!screen->loadingViewController()->view()->isVisible());
    QCOMPARE(screen->waitingResultsCount(), qint64(0));
    QCOMPARE(counter(ProcessViewController::initialProcessCountKey), qint64(0));
    QCOMPARE(counter(ProcessViewController::resultsCountKey), qint64(0));
    // Tapping OK must remove the alert, so no alert is left over for the next test.
    QVERIFY(alert->tapButton(0));
    QTRY_VERIFY(AlertView::visibleAlerts().isEmpty());
}

void TestProcessScreen::undecodableResultIsAFailure() {
    // Data the client hands over that is no image never reaches a result screen.
    ApplicationRoad road(*m_env);
    QVERIFY(road.start());
    ProcessViewController *screen = road.openProcessing(QStringLiteral("Pencil Sketch"));
    QVERIFY(screen);
    // The real run is cancelled first, so that only the bytes handed over here can reach the
    // screen. These bytes begin like a GIF but cannot be decoded.
    ProcessImageManager::defaultManager()->cancelProcess();
    screen->imageProcessingDone("GIF89a but nothing more", ProcessImageManager::defaultManager());
    QTRY_VERIFY(qobject_cast<TemplateViewController *>(road.top()));
    QCOMPARE(AlertView::visibleAlerts().size(), 1);
    QCOMPARE(AlertView::visibleAlerts().first()->title(), localized("error_unknown"));
    QCOMPARE(counter(ProcessViewController::initialProcessCountKey), qint64(0));
    QCOMPARE(counter(ProcessViewController::resultsCountKey), qint64(0));
}

// Leaves the processing screen while the run is still going, and checks that the later result
// changes nothing on screen or in the counters.
void TestProcessScreen::reportAfterLeavingChangesNothing() {
    // The upload of the sample waits, so the user is gone before the run ends.
    LocalServiceFixture &service = m_env->service();
    // The 1500 ms delay on /addtask keeps the run going for long enough that the back tap lands
    // before any result exists.
    service.script("/addtask", ScriptedResponse::delayed(1500));
    ApplicationRoad road(*m_env);
    QVERIFY(road.start());
    ProcessViewController *screen = road.openProcessing(QStringLiteral("Pencil Sketch"));
    QVERIFY(screen);
    QAbstractButton *back = road.navigation()->navigationBar()->backButton();
    QVERIFY(back);
    Finger(back).tap(back->rect().center());
    QTRY_VERIFY(qobject_cast<CropViewController *>(road.top()));

    // The run goes on to its end: the result is downloaded, and dropped.
    QVERIFY(QTest::qWaitFor([] { return !ProcessImageManager::defaultManager()->isProcessing(); },
                            kRoadTimeoutMs));
    // The request log shows that the run really reached the service. The short wait then gives a
    // late hand-over time to push a screen or an alert, and the checks after it expect none.
    QVERIFY(!service.requests("/addtask").isEmpty());
    QTest::qWait(200);
    QVERIFY(qobject_cast<CropViewController *>(road.top()));
    QCOMPARE(road.stackNames(),
             (QStringList{"RootViewController", "TemplateViewController", "CropViewController"}));
    QVERIFY(AlertView::visibleAlerts().isEmpty());
    QCOMPARE(counter(ProcessViewController::initialProcessCountKey), qint64(0));
    QCOMPARE(counter(ProcessViewController::resultsCountKey), qint64(0));
    // Events go out in order: one logged now arrives after any the result would have logged.
    TWAnalitic::sendAction(QStringLiteral("marker"));
    QVERIFY(eventLogged(QStringLiteral("marker"), QString()));
    QVERIFY(!eventLogged(QStringLiteral("effect_apply"), QStringLiteral("1"), 0));
}

// Rules are in useBanners order. The expected list has one entry per run: run n uses counter n.
// With start 5 and repeat 2, the due runs are 1, 3 and 5, as in promotionRule. In "both due", the
// other application's rule (1, 2) is due on the odd runs and takes them; the premium rule, due
// every run, only shows on the even runs.
void TestProcessScreen::bannersFollowTheirCounter_data() {
    QTest::addColumn<QList<qint64>>("rules");
    QTest::addColumn<bool>("otherInstalled");
    QTest::addColumn<bool>("premiumGroup");
    // Per run: "" none, "other" or "premium".
    QTest::addColumn<QStringList>("banners");

    QTest::newRow("other app 2 and 2") << QList<qint64>{2, 2, 0, -1} << false << true
                                       << QStringList{"", "other", "", "other", "", "other"};
    QTest::newRow("other app 5 and 2") << QList<qint64>{5, 2, 0, -1} << false << true
                                       << QStringList{"other", "", "other", "", "other", ""};
    QTest::newRow("repeat 0 and -1")
        << QList<qint64>{1, 0, 1, -1} << false << true << QStringList{"", "", "", "", "", ""};
    // The other application is there: the premium rule decides every run.
    QTest::newRow("other app installed") << QList<qint64>{1, 1, 3, 3} << true << true
                                         << QStringList{"", "", "premium", "", "", "premium"};
    // Both due: one banner only, the other application's.
    QTest::newRow("both due") << QList<qint64>{1, 2, 1, 1} << false << true
                              << QStringList{"other",   "premium", "other",
                                             "premium", "other",   "premium"};
    QTest::newRow("no premium group")
        << QList<qint64>{0, -1, 1, 1} << false << false << QStringList{"", "", "", "", "", ""};
}

void TestProcessScreen::bannersFollowTheirCounter() {
    QFETCH(QList<qint64>, rules);
    QFETCH(bool, otherInstalled);
    QFETCH(bool, premiumGroup);
    QFETCH(QStringList, banners);
    QVERIFY(useBanners(rules[0], rules[1], rules[2], rules[3]));
    // Tells the URL handler check whether the other application's scheme can be opened; the answer
    // is set back to false at the end.
    platform::UrlHandlers::setAnswerForTesting(InstallTracker::mirelleScheme, otherInstalled);
    ApplicationRoad road(*m_env);
    QVERIFY(road.start());
    // Removing the group named platinum takes away the premium target, so the premium rule, due
    // every run, shows nothing.
    if (!premiumGroup) {
        kelvoAppDelegate::GroupList groups = road.delegate->arrGroups().value();
        groups.removeIf([](const auto &group) { return group->name() == "platinum"; });
        road.delegate->setArrGroups(groups);
    }
    CropViewController *crop = road.openCrop(QStringLiteral("Pencil Sketch"));
    QVERIFY(crop);

    QStringList shown;
    for (int run = 1; run <= banners.size(); ++run) {
        ProcessViewController *screen = road.process(crop);
        QVERIFY(screen);
        // The banner counter goes up by one each time a run starts, and it is the count the rules
        // are checked against.
        QCOMPARE(counter(ProcessViewController::bannerCounterKey), qint64(run));
        // At most one banner at a time: the two buttons must never both exist.
        QVERIFY(!(screen->getFreeMirelleButton() && screen->goExclusiveSectionButton()));
        QPushButton *banner = screen->getFreeMirelleButton() ? screen->getFreeMirelleButton()
                                                             : screen->goExclusiveSectionButton();
        shown.append(screen->getFreeMirelleButton()       ? "other"
                     : screen->goExclusiveSectionButton() ? "premium"
                                                          : "");
        if (banner) {
            // On the overlay, centred, at its bottom: 20 points up for the other application's.
            QWidget *overlay = screen->loadingViewController()->view();
            QCOMPARE(banner->parentWidget(), overlay);
            QVERIFY(banner->isVisible());
            QVERIFY(!banner->size().isEmpty());
            const int margin = banner == screen->getFreeMirelleButton() ? 20 : 0;
            QCOMPARE(banner->geometry().center().x(), overlay->rect().center().x());
            // QRect::bottom is inclusive, hence the + 1: the banner's lower edge sits exactly
            // margin pixels above the overlay's bottom.
            QCOMPARE(banner->geometry().bottom() + 1, overlay->height() - margin);
        }
        // Back to the crop screen; the next reset cancels the run.
        road.navigation()->popViewController(false);
        QTRY_COMPARE(road.top(), crop);
    }
    QCOMPARE(shown, banners);
    platform::UrlHandlers::setAnswerForTesting(InstallTracker::mirelleScheme, false);
}

void TestProcessScreen::bannerTaps() {
    // With start 1 and repeat 1, the other application's banner shows on every run.
    QVERIFY(useBanners(1, 1, 0, -1));
    ApplicationRoad road(*m_env);
    QVERIFY(road.start());
    CropViewController *crop = road.openCrop(QStringLiteral("Pencil Sketch"));
    QVERIFY(crop);

    // The other application's banner asks for its store sheet and leaves the run alone.
    ProcessViewController *screen = road.process(crop);
    QVERIFY(screen && screen->getFreeMirelleButton());
    // The tap only emits storeSheetRequested once: the screen stays on top and the run keeps
    // going.
    QSignalSpy storeSheet(screen, &ProcessViewController::storeSheetRequested);
    Finger(screen->getFreeMirelleButton()).tap(QPoint(20, 20));
    QCOMPARE(storeSheet.size(), 1);
    QCOMPARE(road.top(), screen);
    QVERIFY(ProcessImageManager::defaultManager()->isProcessing());
    // The sheet comes over the window once its page has loaded, and Done closes it.
    platform::StoreProductViewController *sheet = nullptr;
    QTRY_VERIFY((sheet = qobject_cast<platform::StoreProductViewController *>(
                     road.navigation()->presentedViewController())));
    // The accept event is checked after the sheet has appeared; closing it with Done must leave
    // nothing presented before the screen is popped.
    QVERIFY(eventLogged(QStringLiteral("get_mirellelab_banner_processing_accept"), QString()));
    Finger(sheet->doneButton()).tap(sheet->doneButton()->rect().center());
    QTRY_VERIFY(!road.navigation()->presentedViewController());
    road.navigation()->popViewController(false);
    QTRY_COMPARE(road.top(), crop);

    // The premium banner goes to the premium group, the run cancelled.
    QVERIFY(useBanners(0, -1, 1, 1));
    screen = road.process(crop);
    QVERIFY(screen && screen->goExclusiveSectionButton());
    // What the group's grid would find when asked for.
    QStringList asked;
    // The listener is the connection's context object, so the slot is disconnected when it goes
    // out of scope. The slot records the delegate's group state at the moment the signal fires,
    // before any navigation happens.
    QObject listener;
    connect(screen, &ProcessViewController::groupScreenRequested, &listener,
            [&](const QString &file) {
                const std::shared_ptr<Group> group = road.delegate->currentGroup();
                asked = QStringList{file, group ? group->name() : QString(),
                                    road.delegate->isPlatinumGroup() ? "premium" : "",
                                    road.delegate->currentTemplate() ? "template" : ""};
            });
    Finger(screen->goExclusiveSectionButton()).tap(QPoint(20, 20));
    // The request names the grid screen, with the platinum group selected, the premium flag set
    // and no template chosen.
    QCOMPARE(asked, (QStringList{"SelectTemplateViewController", "platinum", "premium", ""}));
    // The premium group's grid stands over the first screen, showing the premium header.
    QTRY_COMPARE(road.stackNames(),
                 (QStringList{"RootViewController", "SelectTemplateViewController"}));
    QVERIFY(!ProcessImageManager::defaultManager()->isProcessing());
    // The tap cancels the run: the manager stops, the waiting count drops to -1 and the banner is
    // removed.
    QCOMPARE(screen->waitingResultsCount(), qint64(-1));
    QVERIFY(!screen->goExclusiveSectionButton());
    QVERIFY(eventLogged(QStringLiteral("platinum_banner_processing_accept"), QString()));
}

// Checks that a store sheet that is blocked by another presented sheet records nothing, and that
// the next tap loads and shows the sheet normally.
void TestProcessScreen::storeSheetThatCannotShowCountsNothing() {
    const QString storePage = QStringLiteral("/store/apps/") + StoreManager::mirelleItemIdentifier;
    const QStringList accepted{QStringLiteral("get_mirellelab_banner_processing_accept")};
    QVERIFY(useBanners(1, 1, 0, -1));
    platform::UrlHandlers::setAnswerForTesting(InstallTracker::mirelleScheme, false);
    ApplicationRoad road(*m_env);
    QVERIFY(road.start());
    CropViewController *crop = road.openCrop(QStringLiteral("Pencil Sketch"));
    QVERIFY(crop);
    ProcessViewController *screen = road.process(crop);
    QVERIFY(screen && screen->getFreeMirelleButton());
    StoreManager *store = StoreManager::defaultManager();

    // The store answers slowly, and another sheet comes over the window meanwhile.
    m_env->service().script(storePage, ScriptedResponse::delayed(300));
    Finger(screen->getFreeMirelleButton()).tap(QPoint(20, 20));
    QVERIFY(store->caching());
    auto cover = std::make_shared<platform::ViewController>();
    road.navigation()->presentViewController(cover, false);
    QCOMPARE(road.navigation()->presentedViewController(), cover.get());
    QTRY_VERIFY(!store->caching());
    // The page was fetched once, yet nothing was recorded: the cover stays, no sheet is kept, no
    // accept event is logged, no attribution is written to the pasteboard and no install tracking
    // is pending.
    QCOMPARE(m_env->service().requests(storePage).size(), 1);

    // Nothing was shown: no event, no mark, no tracking, and the other sheet stays.
    QCOMPARE(road.navigation()->presentedViewController(), cover.get());
    QVERIFY(!store->sheet());
    QCOMPARE(m_env->eventsSoFar(accepted), QStringList());
    QVERIFY(
        !TWPasteBoardSuite::attributesForName(StoreManager::attributionPasteboardName).isValid());
    QVERIFY(!InstallTracker::shared()->isTrackingPending());

    // As after a failed load, the next tap loads again and shows the sheet.
    road.navigation()->dismissViewController(false);
    QTRY_VERIFY(!road.navigation()->presentedViewController());
    // The second tap fetches the page again, so the page from the blocked attempt was not reused.
    Finger(screen->getFreeMirelleButton()).tap(QPoint(20, 20));
    platform::StoreProductViewController *sheet = nullptr;
    QTRY_VERIFY((sheet = qobject_cast<platform::StoreProductViewController *>(
                     road.navigation()->presentedViewController())));
    QCOMPARE(m_env->service().requests(storePage).size(), 2);
    // Exactly one accept event is recorded, in the form eventsSoFar lists events, and the
    // attribution is written only now that the sheet is showing.
    QCOMPARE(m_env->eventsSoFar(accepted), QStringList{accepted.first() + " "});
    QVERIFY(
        TWPasteBoardSuite::attributesForName(StoreManager::attributionPasteboardName).isValid());
    Finger(sheet->doneButton()).tap(sheet->doneButton()->rect().center());
    QTRY_VERIFY(!road.navigation()->presentedViewController());
    // Closing the shown sheet is what leaves install tracking pending.
    QVERIFY(InstallTracker::shared()->isTrackingPending());
}

// Rows choose whether Done is tapped while the run is still going or after it has finished, and
// whether animations play.
void TestProcessScreen::resultComesThroughTheStoreSheet_data() {
    QTest::addColumn<bool>("closedAfterTheRun");
    QTest::addColumn<bool>("animated");
    QTest::newRow("closed while the run goes on") << false << false;
    QTest::newRow("closed after the run") << true << false;
    QTest::newRow("closed after the run, animated") << true << true;
}

// The other application's store sheet over the running screen: the result screen takes the
// processing screen's place whenever the sheet closes, under it or after it.
void TestProcessScreen::resultComesThroughTheStoreSheet() {
    QFETCH(bool, closedAfterTheRun);
    QFETCH(bool, animated);
    QVERIFY(useBanners(1, 1, 0, -1));
    // A 5000 ms delay on /addtask keeps the run alive while the sheet is opened and closed.
    if (!closedAfterTheRun) // The task waits until the sheet has gone.
        m_env->service().script("/addtask", ScriptedResponse::delayed(5000));
    ApplicationRoad road(*m_env);
    QVERIFY(road.start());
    ProcessViewController *screen = road.openProcessing(QStringLiteral("Pencil Sketch"));
    QVERIFY(screen && screen->getFreeMirelleButton());
    // The animated row lets transitions play during the sheet and the hand-over; the scope guard
    // restores instant mode.
    platform::Animation::setInstant(!animated);
    const auto instantAgain = qScopeGuard([] { platform::Animation::setInstant(true); });
    // The banner is tapped only after the screen has appeared, and the sheet must have appeared
    // too, before the run is waited for or the sheet is closed.
    QTRY_VERIFY(screen->isAppeared());
    Finger(screen->getFreeMirelleButton()).tap(QPoint(20, 20));
    platform::StoreProductViewController *sheet = nullptr;
    QTRY_VERIFY((sheet = qobject_cast<platform::StoreProductViewController *>(
                     road.navigation()->presentedViewController())));
    QTRY_VERIFY(sheet->isAppeared());

    ProcessImageManager *client = ProcessImageManager::defaultManager();
    // When the run ends first, the result screen replaces the processing screen on the stack while
    // the sheet still covers it.
    if (closedAfterTheRun) {
        QVERIFY(QTest::qWaitFor([client] { return !client->isProcessing(); }, kRoadTimeoutMs));
        // The hand-over is done under the sheet.
        QTRY_VERIFY(qobject_cast<ResultViewController *>(road.top()));
    } else {
        QVERIFY(client->isProcessing());
    }
    Finger(sheet->doneButton()).tap(sheet->doneButton()->rect().center());
    QTRY_VERIFY(!road.navigation()->presentedViewController());

    // Both orders end with the same stack: the crop screen with the result on top, visible, and
    // the processing screen hidden or never loaded. A single result is counted.
    ResultViewController *result = road.waitForResult();
    QVERIFY(result);
    QCOMPARE(road.stackNames(), (QStringList{"RootViewController", "TemplateViewController",
                                             "CropViewController", "ResultViewController"}));
    QTRY_VERIFY(result->isAppeared());
    QVERIFY(result->view()->isVisible());
    QVERIFY(!screen->isViewLoaded() || !screen->view()->isVisible());
    QVERIFY(!result->resutData().isEmpty());
    QCOMPARE(counter(ProcessViewController::resultsCountKey), qint64(1));
}

// Checks that the processing screen appearing a second time, after a presented sheet goes away,
// starts neither a new run nor a new banner count.
void TestProcessScreen::secondAppearanceStartsNothing() {
    ApplicationRoad road(*m_env);
    QVERIFY(road.start());
    ProcessViewController *screen = road.openProcessing(QStringLiteral("Pencil Sketch"));
    QVERIFY(screen);
    QCOMPARE(counter(ProcessViewController::bannerCounterKey), qint64(1));
    // A sheet over the screen comes and goes, as the store sheet would.
    auto sheet = std::make_shared<platform::ViewController>();
    screen->presentViewController(sheet, false);
    QTRY_VERIFY(screen->presentedViewController());
    screen->dismissViewController(false);
    QTRY_VERIFY(!screen->presentedViewController());
    // Still 1 after the second appearance, and the single /addtask and single result below show
    // that no second run started.
    QCOMPARE(counter(ProcessViewController::bannerCounterKey), qint64(1));
    QVERIFY(road.waitForResult());
    QCOMPARE(m_env->service().requests("/addtask").size(), 1);
    QCOMPARE(counter(ProcessViewController::resultsCountKey), qint64(1));
}

// QTEST_MAIN builds the application object and runs every private slot. The moc include is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestProcessScreen)
#include "tst_processscreen.moc"
