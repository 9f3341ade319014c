/*
 * Checks how install marks are written to and read from persistent named pasteboards, and how
 * InstallTracker turns them into conversion events. Each test gets a fresh EventLogFixture from
 * init. It leaves marks either as raw text through leaveText or through
 * TWPasteBoardSuite::saveAttributes. It then starts a session with createSession or drives
 * tracking ticks with trackAction. Finally it reads the conversions back through
 * settledConversions and checks with hasMark which marks remain. Whether the other application is
 * installed comes from UrlHandlers::setAnswerForTesting or from a HeldXdgMime that holds the
 * desktop's answer back. cleanup clears the UrlHandlers cache so no answer carries over into the
 * next test.
 */
#include "EventLogFixture.h"
#include "HeldXdgMime.h"

#include "Platform/Core/UserDefaults.h"
#include "Platform/Services/Pasteboard.h"
#include "Platform/Services/UrlHandlers.h"
#include "Platform/UI/Application.h"
#include "Services/InstallTracker.h"
#include "Services/TWAnalitic.h"
#include "Services/TWPasteBoardSuite.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <memory>

using platform::Pasteboard;

namespace {

// The two marks that tracking ticks watch. A completed mark sends an event whose action is the
// mark's name followed by "_conversion", with the mark's event number as its value.
const QString kFreeMark = QStringLiteral("lumatic2mirellelab");
const QString kHdMark = QStringLiteral("lumaticprohd2mirellelabprohd");
// Marks that are read only by createSession at a first launch, meaning no device id is stored yet.
// Each one yields its own conversion event and is then removed.
const QStringList kFirstLaunchMarks = {"lumatic2lumaticprohd", "mirellelab2mirellelabprohd",
                                       "mirellelabprohd2lumaticprohd"};

// Tests call this before createSession so the session counts as a later launch.
// laterLaunchIgnoresMarks shows that first-launch marks are then left alone.
void storeDeviceId() {
    platform::UserDefaults::standard().setObject(
        QStringLiteral("3F2504E0-4F89-41D3-9A0C-0305E82C3301"),
        QStringLiteral("tarnwell_photo_uuid"));
}

// A mark as another application leaves it: raw text on a persistent named pasteboard.
void leaveText(const QString &name, const QString &text) {
    // The true argument lets the pasteboard be created. hasMark passes false and gets null when
    // none exists. A QVERIFY failing here returns from this helper only, so the calling test goes
    // on.
    const std::shared_ptr<Pasteboard> pasteboard = Pasteboard::withName(name, true);
    QVERIFY(pasteboard);
    pasteboard->setPersistent(true);
    pasteboard->setString(text);
}

// The event number is widened to qint64 so the whole quint32 range, up to 4294967295, is written
// as a whole JSON number. The time is in seconds since 1970 and may have a fraction.
QString markText(quint32 eventId, double leftAt) {
    return QString::fromUtf8(QJsonDocument(QJsonObject{{"kInstallProIdKey", qint64(eventId)},
                                                       {"kInstallProDateKey", leftAt}})
                                 .toJson(QJsonDocument::Compact));
}

// True whenever a pasteboard of this name exists, whether or not it holds any text.
bool hasMark(const QString &name) {
    return Pasteboard::withName(name, false) != nullptr;
}

// Keeps fractional seconds. For example, 1780000000250 ms gives 1780000000.25, matching the double
// that marks store.
double secondsSince1970(const QDateTime &time) {
    return double(time.toMSecsSinceEpoch()) / 1000.0;
}

// "action label" of every event received, sorted, without the launch's own.
QStringList conversionEvents(const QList<ServiceRequest> &events) {
    QStringList found;
    for (const ServiceRequest &event : events) {
        const QString action = EventLogFixture::item(event, QStringLiteral("e_action"));
        // The session's launch event and the "marker" action sent by settledConversions are
        // dropped, because only actions ending in "_conversion" are collected.
        if (action.endsWith(QStringLiteral("_conversion")))
            found << action + QLatin1Char(' ') +
                         EventLogFixture::item(event, QStringLiteral("e_value"));
    }
    // Sorting makes every comparison independent of the order in which events were delivered.
    found.sort();
    return found;
}

} // namespace

// Qt Test calls init before and cleanup after every test function and every data row. Each case
// therefore starts with a new event log and no cached installed answers.
class TestInstallTracking : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void savedMarkReadsBack();
    void readingMarks_data();
    void readingMarks();
    void attributesThatAreNotJson();
    void resetRemovesTheMark();

    void firstLaunchMarks();
    void firstLaunchMarkContent_data();
    void firstLaunchMarkContent();
    void laterLaunchIgnoresMarks();

    void trackingTick_data();
    void trackingTick();
    void markAgesAcrossTicks();
    void trackInstallationStartsOnce();
    void promotionMarkCompletes();
    void desktopAnswersWhileTheWindowGoesOn();

    void otherProduct_data();
    void otherProduct();
    // The screens ask whether the other application is there, and a tap opens it: both are
    // answered from what was learnt, and the desktop is asked again meanwhile.
    void otherProductWhileTheDesktopIsSlow();

private:
    // Settles the event queue and answers the conversion events received.
    QStringList settledConversions();

    // Recreated for each case. It records the events received and supplies the clock (now,
    // advance) against which mark ages are measured.
    std::unique_ptr<EventLogFixture> m_fixture;
};

void TestInstallTracking::init() {
    m_fixture = std::make_unique<EventLogFixture>();
    QVERIFY2(m_fixture->isReady(), qPrintable(m_fixture->errorString()));
}

void TestInstallTracking::cleanup() {
    // Clearing the cache drops any answer set with setAnswerForTesting or learnt from the desktop.
    m_fixture.reset();
    platform::UrlHandlers::clearCache();
}

// The marker is sent last, so its arrival shows the queue has been delivered up to it. If it is
// absent, a single sentinel string is returned, so the caller's QCOMPARE fails with a readable
// value instead of comparing a partial list.
QStringList TestInstallTracking::settledConversions() {
    const quint32 marker = TWAnalitic::sendAction(QStringLiteral("marker"));
    TWAnalitic::waitForPendingEvents();
    if (!m_fixture->event(marker))
        return {QStringLiteral("<events did not arrive>")};
    return conversionEvents(m_fixture->events());
}

// 4000000000 lies above the 32-bit signed range, and .25 checks that fractional seconds survive.
// The expected text has its keys in sorted order, which is how QJsonObject serialises them.
void TestInstallTracking::savedMarkReadsBack() {
    const QVariantMap attributes{{"kInstallProIdKey", 4'000'000'000LL},
                                 {"kInstallProDateKey", 1'780'000'000.25}};
    TWPasteBoardSuite::saveAttributes(attributes, kFreeMark);

    const std::shared_ptr<Pasteboard> pasteboard = Pasteboard::withName(kFreeMark, false);
    QVERIFY(pasteboard);
    QVERIFY(pasteboard->isPersistent());
    QCOMPARE(
        pasteboard->string(),
        QStringLiteral(R"({"kInstallProDateKey":1780000000.25,"kInstallProIdKey":4000000000})"));
    const QVariantMap read = TWPasteBoardSuite::attributesForName(kFreeMark).toMap();
    QCOMPARE(read.value("kInstallProIdKey").toLongLong(), 4'000'000'000LL);
    QCOMPARE(read.value("kInstallProDateKey").toDouble(), 1'780'000'000.25);
}

// exists says whether leaveText creates the pasteboard. expected is the parsed value, or an
// invalid QVariant for unreadable text. kept says whether the pasteboard is still there after the
// read. Any single JSON value is accepted, bare numbers and strings included. Text that is not
// exactly one JSON value gives an invalid result but keeps the pasteboard. Only a pasteboard with
// null text is removed by reading it.
void TestInstallTracking::readingMarks_data() {
    QTest::addColumn<bool>("exists");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QVariant>("expected");
    QTest::addColumn<bool>("kept");

    QTest::newRow("object") << true << QStringLiteral(R"({"a":1})")
                            << QVariant(QVariantMap{{"a", 1}}) << true;
    QTest::newRow("bare number") << true << QStringLiteral("42") << QVariant(42) << true;
    QTest::newRow("bare text") << true << QStringLiteral(R"("hi")")
                               << QVariant(QStringLiteral("hi")) << true;
    QTest::newRow("not JSON") << true << QStringLiteral("{oops") << QVariant() << true;
    QTest::newRow("two values") << true << QStringLiteral("1,2") << QVariant() << true;
    QTest::newRow("a closing bracket") << true << QStringLiteral("1],[2") << QVariant() << true;
    QTest::newRow("no text") << true << QString() << QVariant() << false;
    QTest::newRow("no pasteboard") << false << QString() << QVariant() << false;
}

// A row without a pasteboard never calls leaveText, so the read meets no pasteboard at all.
void TestInstallTracking::readingMarks() {
    QFETCH(bool, exists);
    QFETCH(QString, text);
    QFETCH(QVariant, expected);
    QFETCH(bool, kept);
    if (exists)
        leaveText(kFreeMark, text);

    const QVariant read = TWPasteBoardSuite::attributesForName(kFreeMark);
    QCOMPARE(read.isValid(), expected.isValid());
    // Comparing as JSON values checks the content rather than the QVariant number type the reader
    // chose.
    if (expected.isValid())
        QCOMPARE(read.toJsonValue(), expected.toJsonValue());
    QCOMPARE(hasMark(kFreeMark), kept);
    // The text must be unchanged, so reading a mark never rewrites it, even when it cannot be
    // parsed.
    if (kept)
        QCOMPARE(Pasteboard::withName(kFreeMark, false)->string(), text);
}

void TestInstallTracking::attributesThatAreNotJson() {
    TWPasteBoardSuite::saveAttributes({{"kInstallProDateKey", QDateTime::currentDateTime()}},
                                      kFreeMark);
    // Made and persistent, but nothing written.
    const std::shared_ptr<Pasteboard> pasteboard = Pasteboard::withName(kFreeMark, false);
    QVERIFY(pasteboard);
    QVERIFY(pasteboard->isPersistent());
    QVERIFY(pasteboard->string().isNull());

    // NaN goes to the HD mark so that it does not share a pasteboard with the QDateTime case
    // above.
    TWPasteBoardSuite::saveAttributes({{"kInstallProDateKey", qQNaN()}}, kHdMark);
    QVERIFY(Pasteboard::withName(kHdMark, false)->string().isNull());
}

// Resetting one name removes only that pasteboard. The other mark reads back its whole number as a
// qint64.
void TestInstallTracking::resetRemovesTheMark() {
    TWPasteBoardSuite::saveAttributes({{"kInstallProIdKey", 1}}, kFreeMark);
    TWPasteBoardSuite::saveAttributes({{"kInstallProIdKey", 2}}, kHdMark);
    TWPasteBoardSuite::resetForName(kFreeMark);
    QVERIFY(!hasMark(kFreeMark));
    QVERIFY(!TWPasteBoardSuite::attributesForName(kFreeMark).isValid());
    QCOMPARE(TWPasteBoardSuite::attributesForName(kHdMark).toMap().value("kInstallProIdKey"),
             QVariant(qint64(2)));
}

// No device id is stored, so createSession treats this as a first launch. Each first-launch mark
// sends one conversion valued with its event number, even the one left a year ago, and is then
// removed. The session itself starts no tracking.
void TestInstallTracking::firstLaunchMarks() {
    const double now = secondsSince1970(m_fixture->now());
    leaveText(kFirstLaunchMarks[0], markText(11, now - 10));
    // Age does not matter at the first launch.
    leaveText(kFirstLaunchMarks[1], markText(22, now - 365 * 86400.0));
    // 4294967295 is the largest quint32. The expected label checks that it reaches the event
    // unchanged rather than cut to the signed 32-bit range.
    leaveText(kFirstLaunchMarks[2], markText(4'294'967'295u, now));
    leaveText(kFreeMark, markText(44, now));

    TWAnalitic::createSession();
    QCOMPARE(settledConversions(),
             (QStringList{"lumatic2lumaticprohd_conversion 11",
                          "mirellelab2mirellelabprohd_conversion 22",
                          "mirellelabprohd2lumaticprohd_conversion 4294967295"}));
    for (const QString &name : kFirstLaunchMarks)
        QVERIFY2(!hasMark(name), qPrintable(name));
    // Tracked marks wait for tracking.
    QVERIFY(hasMark(kFreeMark));
    QVERIFY(!InstallTracker::shared()->isTrackingPending());
}

// label is the expected e_value, or empty when no event is sent. kept says whether the mark
// survives. A missing event number counts as 0 and 77.9 becomes 77. Any JSON object is consumed,
// while text that is not an object sends nothing and is kept.
void TestInstallTracking::firstLaunchMarkContent_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("label");
    QTest::addColumn<bool>("kept");

    QTest::newRow("event number") << QStringLiteral(R"({"kInstallProIdKey":123456})")
                                  << QStringLiteral("123456") << false;
    QTest::newRow("no event number")
        << QStringLiteral(R"({"kInstallProDateKey":1})") << QStringLiteral("0") << false;
    QTest::newRow("fractional event number")
        << QStringLiteral(R"({"kInstallProIdKey":77.9})") << QStringLiteral("77") << false;
    QTest::newRow("not an object") << QStringLiteral("[1,2]") << QString() << true;
    QTest::newRow("not JSON") << QStringLiteral("kInstallProIdKey=5") << QString() << true;
}

void TestInstallTracking::firstLaunchMarkContent() {
    QFETCH(QString, text);
    QFETCH(QString, label);
    QFETCH(bool, kept);
    leaveText(kFirstLaunchMarks[1], text);

    TWAnalitic::createSession();
    // An empty label means that no conversion event is expected at all.
    QCOMPARE(settledConversions(),
             label.isEmpty()
                 ? QStringList()
                 : QStringList{QStringLiteral("mirellelab2mirellelabprohd_conversion ") + label});
    QCOMPARE(hasMark(kFirstLaunchMarks[1]), kept);
}

// The marks are fresh and well formed, yet with a device id stored the session sends no conversion
// and removes none of them.
void TestInstallTracking::laterLaunchIgnoresMarks() {
    storeDeviceId();
    for (const QString &name : kFirstLaunchMarks)
        leaveText(name, markText(5, secondsSince1970(m_fixture->now())));

    TWAnalitic::createSession();
    QCOMPARE(settledConversions(), QStringList());
    for (const QString &name : kFirstLaunchMarks)
        QVERIFY2(hasMark(name), qPrintable(name));
}

// freeInstalled and hdInstalled are the answers for mirelleScheme and mirelleHdScheme. goesOn says
// whether tracking is still pending after one tick, and the Kept columns say whether each mark
// survives. A mark whose own scheme answers installed completes at any age. Otherwise a mark up to
// 1800 s old is kept and keeps tracking going, an older one is removed silently, and tracking ends
// once no mark remains.
void TestInstallTracking::trackingTick_data() {
    // Age of each mark in seconds; -1 for no mark.
    QTest::addColumn<double>("freeAge");
    QTest::addColumn<double>("hdAge");
    QTest::addColumn<bool>("freeInstalled");
    QTest::addColumn<bool>("hdInstalled");
    QTest::addColumn<bool>("goesOn");
    QTest::addColumn<bool>("freeKept");
    QTest::addColumn<bool>("hdKept");
    QTest::addColumn<QStringList>("events");

    QTest::newRow("no marks") << -1.0 << -1.0 << false << false << false << false << false
                              << QStringList();
    QTest::newRow("young mark, not installed")
        << 1700.0 << -1.0 << false << false << true << true << false << QStringList();
    QTest::newRow("exactly 1800 s goes on")
        << 1800.0 << -1.0 << false << false << true << true << false << QStringList();
    QTest::newRow("older than 1800 s is removed")
        << 1800.5 << -1.0 << false << false << false << false << false << QStringList();
    QTest::newRow("free edition installed")
        << 100.0 << -1.0 << true << false << false << false << false
        << QStringList{"lumatic2mirellelab_conversion 31"};
    QTest::newRow("installed counts whatever the age")
        << 5000.0 << -1.0 << true << false << false << false << false
        << QStringList{"lumatic2mirellelab_conversion 31"};
    QTest::newRow("the other edition does not complete a mark")
        << 100.0 << -1.0 << false << true << true << true << false << QStringList();
    QTest::newRow("one timed out, the other young")
        << 1801.0 << 10.0 << false << false << true << false << true << QStringList();
    QTest::newRow("HD installed, free young")
        << 10.0 << 20.0 << false << true << true << true << false
        << QStringList{"lumaticprohd2mirellelabprohd_conversion 32"};
    QTest::newRow("both done") << 10.0 << 2000.0 << true << false << false << false << false
                               << QStringList{"lumatic2mirellelab_conversion 31"};
}

// Mark times are the fixture clock minus the age. With an age of 1800.5, for example, the time
// stored is 1800.5 s before now, which the row expects to be removed.
void TestInstallTracking::trackingTick() {
    QFETCH(double, freeAge);
    QFETCH(double, hdAge);
    QFETCH(bool, freeInstalled);
    QFETCH(bool, hdInstalled);
    QFETCH(bool, goesOn);
    QFETCH(bool, freeKept);
    QFETCH(bool, hdKept);
    QFETCH(QStringList, events);
    storeDeviceId();
    TWAnalitic::createSession();
    const double now = secondsSince1970(m_fixture->now());
    // A negative age means that no mark is left for this edition.
    if (freeAge >= 0)
        TWPasteBoardSuite::saveAttributes(
            {{"kInstallProIdKey", 31}, {"kInstallProDateKey", now - freeAge}}, kFreeMark);
    if (hdAge >= 0)
        TWPasteBoardSuite::saveAttributes(
            {{"kInstallProIdKey", 32}, {"kInstallProDateKey", now - hdAge}}, kHdMark);
    platform::UrlHandlers::setAnswerForTesting(InstallTracker::mirelleScheme, freeInstalled);
    platform::UrlHandlers::setAnswerForTesting(InstallTracker::mirelleHdScheme, hdInstalled);

    // trackInstallation makes tracking pending even with no marks, and one trackAction is exactly
    // one tick.
    InstallTracker::trackInstallation();
    QVERIFY(InstallTracker::shared()->isTrackingPending());
    InstallTracker::shared()->trackAction();
    QCOMPARE(InstallTracker::shared()->isTrackingPending(), goesOn);
    QCOMPARE(hasMark(kFreeMark), freeKept);
    QCOMPARE(hasMark(kHdMark), hdKept);
    QCOMPARE(settledConversions(), events);
}

// advance counts milliseconds. After 1700 s the fresh free mark is still within 1800 s, while the
// mark without a time is already gone. Another 101 s brings the free mark to 1801 s, so it is
// removed, tracking ends, and no conversion is sent.
void TestInstallTracking::markAgesAcrossTicks() {
    storeDeviceId();
    TWAnalitic::createSession();
    TWPasteBoardSuite::saveAttributes(
        {{"kInstallProIdKey", 8}, {"kInstallProDateKey", secondsSince1970(m_fixture->now())}},
        kFreeMark);
    // A mark without a time is as old as the clock.
    TWPasteBoardSuite::saveAttributes({{"kInstallProIdKey", 9}}, kHdMark);
    InstallTracker::trackInstallation();

    m_fixture->advance(1'700'000);
    InstallTracker::shared()->trackAction();
    QVERIFY(InstallTracker::shared()->isTrackingPending());
    QVERIFY(hasMark(kFreeMark));
    QVERIFY(!hasMark(kHdMark));

    m_fixture->advance(101'000);
    InstallTracker::shared()->trackAction();
    QVERIFY(!InstallTracker::shared()->isTrackingPending());
    QVERIFY(!hasMark(kFreeMark));
    QCOMPARE(settledConversions(), QStringList());
}

// Once tracking has ended, a later call starts it again. Only overlapping starts are merged.
void TestInstallTracking::trackInstallationStartsOnce() {
    storeDeviceId();
    TWAnalitic::createSession();
    InstallTracker *tracker = InstallTracker::shared();
    QVERIFY(!tracker->isTrackingPending());
    InstallTracker::trackInstallation();
    InstallTracker::trackInstallation();
    QVERIFY(tracker->isTrackingPending());
    // One timer: a tick without marks ends tracking.
    tracker->trackAction();
    QVERIFY(!tracker->isTrackingPending());
    InstallTracker::trackInstallation();
    QVERIFY(tracker->isTrackingPending());
}

// The mark's event number is the one sendAction returned for the promotion event. The first tick,
// at 60 s with nothing installed, keeps waiting. The tick at 60.5 s, after mirelleScheme answers
// installed, completes the mark with that number as the conversion's value.
void TestInstallTracking::promotionMarkCompletes() {
    storeDeviceId();
    TWAnalitic::createSession();
    // The promotion logs its event and leaves the mark with that event's number.
    const quint32 promotion =
        TWAnalitic::sendAction(QStringLiteral("get_mirellelab_banner_processing_accept"));
    TWPasteBoardSuite::saveAttributes({{"kInstallProIdKey", qint64(promotion)},
                                       {"kInstallProDateKey", secondsSince1970(m_fixture->now())}},
                                      kFreeMark);
    InstallTracker::trackInstallation();
    m_fixture->advance(60'000);
    InstallTracker::shared()->trackAction();
    QVERIFY(InstallTracker::shared()->isTrackingPending());

    platform::UrlHandlers::setAnswerForTesting(InstallTracker::mirelleScheme, true);
    m_fixture->advance(500);
    InstallTracker::shared()->trackAction();
    QVERIFY(!InstallTracker::shared()->isTrackingPending());
    QVERIFY(!hasMark(kFreeMark));
    QCOMPARE(settledConversions(), QStringList{QStringLiteral("lumatic2mirellelab_conversion ") +
                                               QString::number(promotion)});
}

// No setAnswerForTesting here, so the installed check goes to the desktop look-up, which
// HeldXdgMime holds until release is called.
void TestInstallTracking::desktopAnswersWhileTheWindowGoesOn() {
    HeldXdgMime desktop;
    QVERIFY(desktop.isReady());
    storeDeviceId();
    TWAnalitic::createSession();
    TWPasteBoardSuite::saveAttributes(
        {{"kInstallProIdKey", 31}, {"kInstallProDateKey", secondsSince1970(m_fixture->now())}},
        kFreeMark);

    InstallTracker::trackInstallation();
    // The tick asks the desktop, which holds its answer back: meanwhile the main loop runs
    // and the question stays asked.
    bool loopTurned = false;
    // A zero-delay single shot runs only when the event loop turns. Its firing shows the pending
    // look-up does not block the main loop.
    QTimer::singleShot(0, [&loopTurned] { loopTurned = true; });
    QTRY_VERIFY(loopTurned);
    QVERIFY2(desktop.stillAsking(), "the desktop's look-up was ended before it answered");
    QVERIFY(InstallTracker::shared()->isTrackingPending());
    QVERIFY(hasMark(kFreeMark));

    // Its one answer completes the mark.
    QVERIFY(desktop.release());
    QTRY_VERIFY(!InstallTracker::shared()->isTrackingPending());
    QVERIFY(!hasMark(kFreeMark));
    QCOMPARE(settledConversions(), QStringList{"lumatic2mirellelab_conversion 31"});
    // The desktop was asked about mirelleScheme once over the whole wait, even though tracking
    // stayed pending across it.
    QCOMPARE(desktop.calls(InstallTracker::mirelleScheme), 1);
}

// installed is true when either scheme answers installed. opened is the URL that openMirelleApp
// must open, or empty for none. When both answer installed, the HD scheme is the one opened.
void TestInstallTracking::otherProduct_data() {
    QTest::addColumn<bool>("freeInstalled");
    QTest::addColumn<bool>("hdInstalled");
    QTest::addColumn<bool>("installed");
    QTest::addColumn<QString>("opened");

    QTest::newRow("neither") << false << false << false << QString();
    QTest::newRow("free edition") << true << false << true << QStringLiteral("mirellelab://");
    QTest::newRow("HD edition") << false << true << true << QStringLiteral("mirellelabprohd://");
    QTest::newRow("both: HD is opened")
        << true << true << true << QStringLiteral("mirellelabprohd://");
}

void TestInstallTracking::otherProduct() {
    QFETCH(bool, freeInstalled);
    QFETCH(bool, hdInstalled);
    QFETCH(bool, installed);
    QFETCH(QString, opened);
    platform::UrlHandlers::setAnswerForTesting(InstallTracker::mirelleScheme, freeInstalled);
    platform::UrlHandlers::setAnswerForTesting(InstallTracker::mirelleHdScheme, hdInstalled);
    QCOMPARE(InstallTracker::isMirelleInstalled(), installed);

    QList<QUrl> openedUrls;
    // The recorder returns true without opening anything. The empty opener set afterwards restores
    // the default.
    platform::Application::shared().setUrlOpener([&openedUrls](const QUrl &url) {
        openedUrls << url;
        return true;
    });
    InstallTracker::openMirelleApp();
    platform::Application::shared().setUrlOpener({});
    QCOMPARE(openedUrls, opened.isEmpty() ? QList<QUrl>() : QList<QUrl>{QUrl(opened)});
}

void TestInstallTracking::otherProductWhileTheDesktopIsSlow() {
    HeldXdgMime desktop;
    QVERIFY(desktop.isReady());
    storeDeviceId();
    TWAnalitic::createSession();
    QList<QUrl> opened;
    platform::Application::shared().setUrlOpener([&opened](const QUrl &url) {
        opened << url;
        return true;
    });
    // The guard restores the default opener even when a QVERIFY below returns from the test early.
    const auto restoreOpener =
        qScopeGuard([] { platform::Application::shared().setUrlOpener({}); });

    // Nothing learnt yet: not installed, and nothing to open.
    QVERIFY(!InstallTracker::isMirelleInstalled());
    InstallTracker::openMirelleApp();
    QVERIFY2(desktop.stillAsking(), "the desktop's look-up was ended before it answered");
    QVERIFY(opened.isEmpty());
    QVERIFY(desktop.release());
    // The released answer is learnt asynchronously, so QTRY waits for it.
    QTRY_VERIFY(InstallTracker::isMirelleInstalled());

    // Learnt, but old: the tap returns at once, and the other application opens when the
    // desktop has said again that it is there.
    QVERIFY(desktop.hold());
    platform::UrlHandlers::clearCache();
    InstallTracker::openMirelleApp();
    QVERIFY2(desktop.stillAsking(), "the desktop's look-up was ended before it answered");
    QVERIFY(opened.isEmpty());
    QVERIFY(desktop.release());
    // The opener runs only after the desktop's answer arrives, hence the waiting comparison.
    QTRY_COMPARE(opened, QList<QUrl>{QUrl(QStringLiteral("mirellelab://"))});
}

QTEST_MAIN(TestInstallTracking)
#include "tst_installtracking.moc"
