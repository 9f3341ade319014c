/*
 * Tests the crash and terminate reporters, the social network client, the messenger sharer and the
 * messenger return-URL handler. Crash cases start this same executable again as a child: main
 * spots the helper arguments and calls runCrashHelper, which starts the reporters under a given
 * home folder and then dies, and the parent reads the report files left in that home. For every
 * other test, init swaps the application's URL opener for a recorder, so m_opened holds each URL a
 * component tried to open. cleanup restores the opener and clears the scheme answers set through
 * setMessengerInstalled, so no test sees another's state.
 */
#include "TestHome.h"

#include "Platform/Components/CrashReportFile.h"
#include "Platform/Components/CrashReporter.h"
#include "Platform/Components/MessengerSharer.h"
#include "Platform/Components/MessengerUrlHandler.h"
#include "Platform/Components/MessengerUrlHandlerDelegate.h"
#include "Platform/Components/SocialNetworkClient.h"
#include "Platform/Components/TerminateReporter.h"
#include "Platform/Core/HomeRoot.h"
#include "Platform/Services/UrlHandlers.h"
#include "Platform/UI/Application.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QSignalSpy>
#include <QUrlQuery>
#include <QtTest>

#include <csignal>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <sys/resource.h>
#include <unistd.h>

using platform::Application;
using platform::MessengerSharer;
using platform::MessengerUrlHandler;
using platform::SocialNetworkClient;

namespace {

// First argument that main checks to run the process as a crash helper instead of the test suite.
const QString helperMode = QStringLiteral("crash-helper");
// Application key passed to both reporters; crashWritesReport expects it back in the report's
// "application key: " line.
const QString reporterKey = QStringLiteral("com.kelvo.test");

#if defined(__SANITIZE_ADDRESS__)
// Under AddressSanitizer the child may end with a nonzero normal exit instead of a crash, and
// crashWritesReport accepts that only when this is true.
constexpr bool sanitized = true;
#else
constexpr bool sanitized = false;
#endif

// Returns an empty array when the file cannot be opened, so a missing report compares as empty
// rather than failing here.
QByteArray fileBytes(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// FullyDecoded undoes all percent-encoding, so values come back exactly as they were before the
// component encoded them.
QString queryValue(const QUrl &url, const QString &key) {
    return QUrlQuery(url).queryItemValue(key, QUrl::FullyDecoded);
}

// A small animated GIF as an encoder writes it: two frames of 2x2 pixels.
QByteArray twoFrameGif() {
    // messengerSharesFiles checks the shared file against these same bytes, so the sharer must
    // write them unchanged.
    return QByteArray::fromHex("474946383961020002008000000000ffffff21f90400000000002c000000"
                               "00020002000002028451002c0000000002000200000202844c003b");
}

// Runs in the child process: starts both reporters for `home` and dies the way `kind` says.
int runCrashHelper(const QString &kind, const QString &home) {
    // A hard and soft limit of zero keeps each deliberately crashed child from writing a core
    // file.
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    // Set before the reporters start, so their report folder is created under the test's home and
    // not the real one.
    platform::HomeRoot::setPath(home);
    if (kind == QLatin1String("chained")) {
        // A handler that was there before the reporters: it must still run.
        struct sigaction earlier {};
        // _exit ends the process at once with code 42, which earlierHandlerStillRuns reads as
        // proof that the reporter passed the signal on to this handler.
        earlier.sa_handler = [](int) { ::_exit(42); };
        sigemptyset(&earlier.sa_mask);
        ::sigaction(SIGSEGV, &earlier, nullptr);
    }
    // Both reporters start in every case; an uncaught exception is expected to produce a terminate
    // report followed by a signal report for the abort.
    platform::CrashReporter::start(reporterKey);
    platform::TerminateReporter::start(reporterKey);

    if (kind == QLatin1String("segmentation fault") || kind == QLatin1String("chained")) {
        // An address the compiler cannot see through, in the unmapped first page.
        volatile std::uintptr_t address = 16;
        *reinterpret_cast<volatile char *>(address) = 1;
    } else if (kind == QLatin1String("abort")) {
        std::abort();
    } else if (kind == QLatin1String("bus error")) {
        ::raise(SIGBUS);
    } else if (kind == QLatin1String("floating point")) {
        ::raise(SIGFPE);
    } else if (kind == QLatin1String("illegal instruction")) {
        ::raise(SIGILL);
    } else if (kind == QLatin1String("uncaught exception")) {
        throw std::runtime_error("the picture went missing");
    }
    // Reached only if the chosen kind did not kill the process; this normal exit with code 3 fails
    // the crash checks in the parent.
    return 3;
}

// Outcome of one helper child. The defaults stand if the child never ran, and finished stays false
// when it timed out.
struct ChildRun {
    bool finished = false;
    QProcess::ExitStatus status = QProcess::NormalExit;
    int exitCode = 0;
    QByteArray errorOutput;
};

// Runs this executable in helper mode with kind and home as arguments, then waits up to 60000 ms
// (60 s) and collects exit status, exit code and stderr.
ChildRun crashChild(const QString &kind, const QString &home) {
    QProcess child;
    child.setProgram(QCoreApplication::applicationFilePath());
    child.setArguments({helperMode, kind, home});
    child.start();
    ChildRun run;
    run.finished = child.waitForFinished(60000);
    run.status = child.exitStatus();
    run.exitCode = child.exitCode();
    run.errorOutput = child.readAllStandardError();
    return run;
}

// The reports in the home's report folder, by file name.
QStringList reportFiles(const QString &home) {
    // Files only, sorted by name; the path under the home matches the folder the reporters write
    // to.
    return QDir(QDir(home).filePath(QStringLiteral("Library/Caches/CrashReports")))
        .entryList(QDir::Files, QDir::Name);
}

// Returns the first report, in name order, whose name is prefix, a dash, anything, then ".log"; an
// empty string when there is none, which the terminate check relies on.
QString reportText(const QString &home, const QString &prefix) {
    const QString folder = QDir(home).filePath(QStringLiteral("Library/Caches/CrashReports"));
    for (const QString &name : reportFiles(home)) {
        if (name.startsWith(prefix + QLatin1Char('-')) && name.endsWith(QLatin1String(".log")))
            return QString::fromUtf8(fileBytes(QDir(folder).filePath(name)));
    }
    return {};
}

// Records which of the three callbacks fired, in order, and the context of the last one, so
// messengerReturnUrls can compare both with its expectations.
class RecordingMessengerDelegate : public platform::MessengerUrlHandlerDelegate {
public:
    void messengerUrlHandlerDidReply(MessengerUrlHandler &, const QVariantMap &context) override {
        record(QStringLiteral("reply"), context);
    }
    void messengerUrlHandlerOpenFromComposer(MessengerUrlHandler &,
                                             const QVariantMap &context) override {
        record(QStringLiteral("composer"), context);
    }
    void messengerUrlHandlerDidCancel(MessengerUrlHandler &, const QVariantMap &context) override {
        record(QStringLiteral("cancel"), context);
    }

    QStringList outcomes;
    QVariantMap lastContext;

private:
    void record(const QString &outcome, const QVariantMap &context) {
        outcomes << outcome;
        lastContext = context;
    }
};

} // namespace

// Qt Test fixture: init and cleanup run around every data row, each _data slot supplies the rows
// for the slot of the same name, and the private members hold the per-test home and the recorded
// URLs.
class ComponentsTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void crashWritesReport_data();
    void crashWritesReport();
    void crashWithoutReportFolder();
    void earlierHandlerStillRuns();

    void socialNetworkHooks_data();
    void socialNetworkHooks();
    void linkShareOpensSharePage_data();
    void linkShareOpensSharePage();
    void linkShareRefusesOtherAddresses_data();
    void linkShareRefusesOtherAddresses();

    void messengerCapabilities_data();
    void messengerCapabilities();
    void messengerSharesFiles_data();
    void messengerSharesFiles();
    void messengerRefusesBadContent_data();
    void messengerRefusesBadContent();
    void messengerReturnUrls_data();
    void messengerReturnUrls();

private:
    void setMessengerInstalled(bool installed);

    // A fresh home for each test, deleted in cleanup so report files and share folders do not
    // carry over between rows.
    std::unique_ptr<TestHome> m_home;
    QList<QUrl> m_opened;
};

// The recorder returns true as if the open succeeded, so components behave as on a device that can
// open the URL.
void ComponentsTest::init() {
    m_home = std::make_unique<TestHome>();
    m_opened.clear();
    Application::shared().setUrlOpener([this](const QUrl &url) {
        m_opened.append(url);
        return true;
    });
}

void ComponentsTest::cleanup() {
    // An empty opener is set before the home is reset, so no later call records into a test that
    // has ended.
    Application::shared().setUrlOpener({});
    platform::UrlHandlers::clearTestingAnswers();
    m_home.reset();
}

// Fakes whether a handler for the sharer's scheme is installed, via the testing answers that
// cleanup clears.
void ComponentsTest::setMessengerInstalled(bool installed) {
    platform::UrlHandlers::setAnswerForTesting(MessengerSharer::scheme, installed);
}

// termination is the expected tail of the terminate report; empty means no terminate report may
// exist for that kind.
void ComponentsTest::crashWritesReport_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("signalLine");
    QTest::addColumn<QString>("termination");

    QTest::newRow("segmentation fault")
        << "segmentation fault" << QStringLiteral("signal: %1 (SIGSEGV)").arg(SIGSEGV) << "";
    QTest::newRow("abort") << "abort" << QStringLiteral("signal: %1 (SIGABRT)").arg(SIGABRT) << "";
    QTest::newRow("bus error") << "bus error" << QStringLiteral("signal: %1 (SIGBUS)").arg(SIGBUS)
                               << "";
    QTest::newRow("floating point")
        << "floating point" << QStringLiteral("signal: %1 (SIGFPE)").arg(SIGFPE) << "";
    QTest::newRow("illegal instruction")
        << "illegal instruction" << QStringLiteral("signal: %1 (SIGILL)").arg(SIGILL) << "";
    // The exception is recorded first; the abort that follows gets its own report.
    QTest::newRow("uncaught exception")
        << "uncaught exception" << QStringLiteral("signal: %1 (SIGABRT)").arg(SIGABRT)
        << "uncaught exception: std::runtime_error\nwhat: the picture went missing\n";
}

// Checks that the child really died, then the report's heading line, key line, signal line, and
// that at least two lines after "backtrace:" name this test executable, which shows symbolized
// frames from the crashing code.
void ComponentsTest::crashWritesReport() {
    QFETCH(QString, kind);
    QFETCH(QString, signalLine);
    QFETCH(QString, termination);

    const ChildRun run = crashChild(kind, m_home->path());
    QVERIFY(run.finished);
    // stderr is passed as the failure message, so the child's own output shows when a check fails.
    QVERIFY2(run.status == QProcess::CrashExit || (sanitized && run.exitCode != 0),
             run.errorOutput.constData());
    QVERIFY2(run.errorOutput.contains("kelvo: fatal signal, crash report written"),
             run.errorOutput.constData());

    const QString report = reportText(m_home->path(), QStringLiteral("crash"));
    const QStringList lines = report.split(QLatin1Char('\n'));
    // value(0) gives an empty string when no report exists, so a missing report fails here instead
    // of going out of range.
    QCOMPARE(lines.value(0), QStringLiteral("Kelvo crash report"));
    QVERIFY2(lines.contains(QStringLiteral("application key: ") + reporterKey), qPrintable(report));
    QVERIFY2(lines.contains(signalLine), qPrintable(report));
    // indexOf returns -1 when the line is missing; requiring more than 0 also requires the heading
    // before it.
    const qsizetype backtraceAt = lines.indexOf(QStringLiteral("backtrace:"));
    QVERIFY2(backtraceAt > 0, qPrintable(report));
    const QStringList frames = lines.mid(backtraceAt + 1).filter(QStringLiteral("tst_components"));
    QVERIFY2(frames.size() >= 2, qPrintable(report));

    const QString terminateReport = reportText(m_home->path(), QStringLiteral("terminate"));
    if (termination.isEmpty()) {
        QVERIFY(terminateReport.isEmpty());
    } else {
        // The terminate report shares the crash report's heading, and the exception type and
        // what() text must be its last lines.
        QVERIFY2(terminateReport.startsWith(QStringLiteral("Kelvo crash report\n")),
                 qPrintable(terminateReport));
        QVERIFY2(terminateReport.endsWith(termination), qPrintable(terminateReport));
    }
    // Only whole reports are left behind.
    QCOMPARE(reportFiles(m_home->path()).filter(QStringLiteral(".tmp")), QStringList());
}

// The reporters cannot keep a report: the process still dies as it would have.
void ComponentsTest::crashWithoutReportFolder() {
    // A plain file named "Library" takes the place of the first folder on the report path, so the
    // report folder cannot be created.
    QFile blocker(QDir(m_home->path()).filePath(QStringLiteral("Library")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    const ChildRun run = crashChild(QStringLiteral("abort"), m_home->path());
    QVERIFY(run.finished);
    // Unlike crashWritesReport there is no sanitizer allowance: the abort must still end the child
    // as a crash.
    QCOMPARE(run.status, QProcess::CrashExit);
    QVERIFY2(run.errorOutput.contains("crashes go unreported"), run.errorOutput.constData());
    QVERIFY(!run.errorOutput.contains("crash report written"));
    // The blocking file must still be a file afterwards, so the reporter did not remove it to make
    // its folder.
    QVERIFY(QFileInfo(blocker.fileName()).isFile());
}

void ComponentsTest::earlierHandlerStillRuns() {
    // A normal exit with code 42 shows the earlier handler ran after the reporter; the report must
    // still record SIGSEGV.
    const ChildRun run = crashChild(QStringLiteral("chained"), m_home->path());
    QVERIFY(run.finished);
    QCOMPARE(run.status, QProcess::NormalExit);
    QCOMPARE(run.exitCode, 42);
    QVERIFY(reportText(m_home->path(), QStringLiteral("crash"))
                .contains(QStringLiteral("signal: %1 (SIGSEGV)").arg(SIGSEGV)));
}

void ComponentsTest::socialNetworkHooks_data() {
    QTest::addColumn<QUrl>("url");
    QTest::addColumn<QString>("source");
    QTest::addColumn<bool>("handled");

    // Only URLs with the fbkelvo scheme count as handled; the source string is passed through and
    // echoed in urlOffered.
    QTest::newRow("the network's return URL")
        << QUrl("fbkelvo://authorize?access_token=abc") << "com.facebook.Facebook" << true;
    QTest::newRow("Messenger's return URL")
        << QUrl("fbkelvo://messenger/reply?thread=7") << "com.facebook.Messenger" << true;
    QTest::newRow("a web page") << QUrl("https://www.facebook.com/kelvo") << "" << false;
    QTest::newRow("another application's scheme")
        << QUrl("mirellelab://open") << "com.tarnwell.mirellelab" << false;
}

// Launch always succeeds and emits the options unchanged; openURL returns handled and emits url,
// source and handled in that order; each activateApp call emits once, with no deduplication; none
// of this opens a URL.
void ComponentsTest::socialNetworkHooks() {
    QFETCH(QUrl, url);
    QFETCH(QString, source);
    QFETCH(bool, handled);

    SocialNetworkClient &client = SocialNetworkClient::shared();
    QSignalSpy launched(&client, &SocialNetworkClient::launched);
    QSignalSpy offered(&client, &SocialNetworkClient::urlOffered);
    QSignalSpy activated(&client, &SocialNetworkClient::activated);

    const QVariantMap options{{Application::launchOptionsURLKey, url}};
    QVERIFY(client.applicationDidFinishLaunching(options));
    QCOMPARE(launched.size(), 1);
    QCOMPARE(launched.first().first().toMap(), options);

    QCOMPARE(client.openURL(url, source, QVariant()), handled);
    QCOMPARE(offered.size(), 1);
    QCOMPARE(offered.first().value(0).toUrl(), url);
    QCOMPARE(offered.first().value(1).toString(), source);
    QCOMPARE(offered.first().value(2).toBool(), handled);

    client.activateApp();
    client.activateApp();
    QCOMPARE(activated.size(), 2);
    QVERIFY(m_opened.isEmpty());
}

void ComponentsTest::linkShareOpensSharePage_data() {
    QTest::addColumn<QUrl>("content");
    QTest::addColumn<QUrl>("image");
    QTest::addColumn<QString>("title");

    QTest::newRow("page, image and title")
        << QUrl("https://share.example.com/p/a1b2?ref=app&lang=de")
        << QUrl("http://share.example.com/i/a1b2.jpg") << "Oil painting & more";
    QTest::newRow("page only") << QUrl("http://share.example.com/p/9") << QUrl() << "";
    // Each of these characters could end or add a query parameter if left unencoded; "&title=x"
    // would create a second title.
    QTest::newRow("title with characters that end a parameter")
        << QUrl("https://share.example.com/p/x") << QUrl()
        << "50% off #today+tomorrow=fun?&title=x";
}

// The opened URL must be the share dialog address plus a query whose u, picture and title decode
// back to the inputs exactly.
void ComponentsTest::linkShareOpensSharePage() {
    QFETCH(QUrl, content);
    QFETCH(QUrl, image);
    QFETCH(QString, title);

    SocialNetworkClient &client = SocialNetworkClient::shared();
    QSignalSpy shared(&client, &SocialNetworkClient::linkShared);
    QVERIFY(client.shareLink(content, image, title));
    QCOMPARE(m_opened.size(), 1);
    const QUrl opened = m_opened.first();
    QCOMPARE(opened.adjusted(QUrl::RemoveQuery), SocialNetworkClient::shareDialogUrl);
    QCOMPARE(QUrl(queryValue(opened, QStringLiteral("u"))), content);
    QCOMPARE(QUrl(queryValue(opened, QStringLiteral("picture"))), image);
    QCOMPARE(queryValue(opened, QStringLiteral("title")), title);
    // Nothing in the content adds a parameter of its own.
    QStringList keys;
    // Keys in query order: u always, then picture and title only when non-empty, so empty inputs
    // add no parameters.
    for (const auto &item : QUrlQuery(opened).queryItems())
        keys << item.first;
    QStringList expectedKeys{QStringLiteral("u")};
    if (!image.isEmpty())
        expectedKeys << QStringLiteral("picture");
    if (!title.isEmpty())
        expectedKeys << QStringLiteral("title");
    QCOMPARE(keys, expectedKeys);
    QCOMPARE(shared.size(), 1);
    QCOMPARE(shared.first().first().toUrl(), opened);
}

void ComponentsTest::linkShareRefusesOtherAddresses_data() {
    QTest::addColumn<QUrl>("content");
    // All four are refused with one warning: empty, non-web schemes, and a web scheme with no
    // host.
    QTest::newRow("no address") << QUrl();
    QTest::newRow("a local file") << QUrl("file:///etc/passwd");
    QTest::newRow("a script") << QUrl("javascript:alert(1)");
    QTest::newRow("a web address without host") << QUrl("https:///p/1");
}

void ComponentsTest::linkShareRefusesOtherAddresses() {
    QFETCH(QUrl, content);
    // Qt Test fails the row if this warning is not emitted, so the refusal must log it.
    QTest::ignoreMessage(QtWarningMsg, "SocialNetworkClient: only a web address can be shared "
                                       "as a link");
    QVERIFY(!SocialNetworkClient::shared().shareLink(content, QUrl(), QStringLiteral("t")));
    QVERIFY(m_opened.isEmpty());
}

void ComponentsTest::messengerCapabilities_data() {
    QTest::addColumn<bool>("installed");
    QTest::addColumn<int>("mask");
    // The expected capability mask is 7 when installed and 0 when absent.
    QTest::newRow("installed") << true << 7;
    QTest::newRow("absent") << false << 0;
}

void ComponentsTest::messengerCapabilities() {
    QFETCH(bool, installed);
    QFETCH(int, mask);
    setMessengerInstalled(installed);

    // openMessenger opens exactly one URL with the sharer's scheme when installed, and nothing and
    // false when absent.
    QCOMPARE(MessengerSharer::messengerPlatformCapabilities(), mask);
    QCOMPARE(MessengerSharer::openMessenger(), installed);
    if (installed) {
        QCOMPARE(m_opened.size(), 1);
        QCOMPARE(m_opened.first().scheme(), MessengerSharer::scheme);
    } else {
        QVERIFY(m_opened.isEmpty());
    }
}

void ComponentsTest::messengerSharesFiles_data() {
    QTest::addColumn<bool>("animated");
    QTest::addColumn<bool>("installed");
    QTest::newRow("a still") << false << true;
    QTest::newRow("an animated GIF") << true << true;
    QTest::newRow("a still, Messenger absent") << false << false;
    QTest::newRow("an animated GIF, Messenger absent") << true << false;
}

// When absent, sharing returns false before anything is written, so the share directory must not
// exist. When installed, the sharer opens a "share" URL whose file parameter is a local file in
// shareDirectory.
void ComponentsTest::messengerSharesFiles() {
    QFETCH(bool, animated);
    QFETCH(bool, installed);
    setMessengerInstalled(installed);

    QImage still(40, 30, QImage::Format_RGB32);
    still.fill(QColor(200, 30, 60));
    const bool shared = animated ? MessengerSharer::shareAnimatedGIF(twoFrameGif())
                                 : MessengerSharer::shareImage(still);
    QCOMPARE(shared, installed);
    if (!installed) {
        QVERIFY(m_opened.isEmpty());
        QVERIFY(!QDir(MessengerSharer::shareDirectory()).exists());
        return;
    }

    QCOMPARE(m_opened.size(), 1);
    const QUrl opened = m_opened.first();
    QCOMPARE(opened.scheme(), MessengerSharer::scheme);
    QCOMPARE(opened.host(), QStringLiteral("share"));
    const QUrl file(queryValue(opened, QStringLiteral("file")));
    QVERIFY2(file.isLocalFile(), qPrintable(opened.toString()));
    const QString path = file.toLocalFile();
    QCOMPARE(QFileInfo(path).absolutePath(), QDir(MessengerSharer::shareDirectory()).path());
    if (animated) {
        // The GIF must be handed over byte for byte, not decoded and encoded again.
        QCOMPARE(fileBytes(path), twoFrameGif());
    } else {
        const QImage handed(path);
        QCOMPARE(handed.size(), still.size());
        // A tolerance of 8 on the red channel allows a lossy encoding of the still, while size
        // must match exactly.
        QVERIFY(qAbs(handed.pixelColor(20, 15).red() - 200) < 8);
    }
}

void ComponentsTest::messengerRefusesBadContent_data() {
    QTest::addColumn<bool>("animated");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("warning");
    // QImage::fromData on empty data yields a null image, which shareImage refuses with the "no
    // image" warning.
    QTest::newRow("no image") << false << QByteArray()
                              << "MessengerSharer: there is no image to share";
    QTest::newRow("PNG data as an animation")
        << true << QByteArray::fromHex("89504e470d0a1a0a0000000d49484452")
        << "MessengerSharer: the data to share is not a GIF";
    QTest::newRow("empty animation")
        << true << QByteArray() << "MessengerSharer: the data to share is not a GIF";
}

void ComponentsTest::messengerRefusesBadContent() {
    QFETCH(bool, animated);
    QFETCH(QByteArray, data);
    QFETCH(QString, warning);
    // The handler is reported installed, so each refusal here comes from the content check and not
    // from a missing handler.
    setMessengerInstalled(true);

    QTest::ignoreMessage(QtWarningMsg, qPrintable(warning));
    QVERIFY(animated ? !MessengerSharer::shareAnimatedGIF(data)
                     : !MessengerSharer::shareImage(QImage::fromData(data)));
    QVERIFY(m_opened.isEmpty());
}

void ComponentsTest::messengerReturnUrls_data() {
    QTest::addColumn<QUrl>("url");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<QVariantMap>("context");

    const QString messenger = MessengerUrlHandler::messengerSourceApplication;
    // The handler decodes query items into the context; %26 becomes "&" inside the user value.
    QTest::newRow("reply") << QUrl("fbkelvo://messenger/reply?thread=12&user=a%26b") << messenger
                           << "reply" << QVariantMap{{"thread", "12"}, {"user", "a&b"}};
    QTest::newRow("open from the composer")
        << QUrl("fbkelvo://messenger/composer") << messenger << "composer" << QVariantMap();
    QTest::newRow("cancel") << QUrl("fbkelvo://messenger/cancel") << messenger << "cancel"
                            << QVariantMap();
    // An empty outcome marks a URL the handler must refuse: wrong source, no source, unknown path,
    // another host or another scheme.
    QTest::newRow("reply from another application")
        << QUrl("fbkelvo://messenger/reply") << "com.example.other"
        << "" << QVariantMap();
    QTest::newRow("reply without a source") << QUrl("fbkelvo://messenger/reply") << ""
                                            << "" << QVariantMap();
    QTest::newRow("unknown outcome")
        << QUrl("fbkelvo://messenger/forward") << messenger << "" << QVariantMap();
    QTest::newRow("the network's own return URL")
        << QUrl("fbkelvo://authorize") << messenger << "" << QVariantMap();
    QTest::newRow("another scheme")
        << QUrl("kelvo://messenger/reply") << messenger << "" << QVariantMap();
}

void ComponentsTest::messengerReturnUrls() {
    QFETCH(QUrl, url);
    QFETCH(QString, source);
    QFETCH(QString, outcome);
    QFETCH(QVariantMap, context);

    RecordingMessengerDelegate delegate;
    MessengerUrlHandler handler;
    handler.setDelegate(&delegate);
    // canOpenURL and openURL must agree; a refused URL calls no delegate method, so outcomes and
    // lastContext stay empty.
    QCOMPARE(handler.canOpenURL(url, source), !outcome.isEmpty());
    QCOMPARE(handler.openURL(url, source), !outcome.isEmpty());
    QCOMPARE(delegate.outcomes, outcome.isEmpty() ? QStringList() : QStringList{outcome});
    QCOMPARE(delegate.lastContext, context);
}

int main(int argc, char *argv[]) {
    // The helper check comes before QApplication is created, so a crash child never builds the
    // application or runs the tests.
    if (argc == 4 && QString::fromLocal8Bit(argv[1]) == helperMode)
        return runCrashHelper(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    QApplication app(argc, argv);
    ComponentsTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_components.moc"
