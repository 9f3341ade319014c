#include "EventLogFixture.h"
#include "LocalServiceFixture.h"
#include "TestHome.h"

#include "Components/CrashReportFile.h"
#include "Core/HomeRoot.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <csignal>
#include <sys/types.h>

// The real kelvo program in a child process, asked to stop once its home screen is up. Its
// teardown runs the application's destructors and exit handlers, which a test that keeps
// the application inside its own process never reaches.
class AppExitTest : public QObject {
    Q_OBJECT

private slots:
    void quitsCleanly_data();
    void quitsCleanly();
};

namespace {

// Long enough for a sanitized build on a loaded machine.
constexpr int startTimeoutMs = 90000;
constexpr int exitTimeoutMs = 60000;

QString programPath() {
    return QDir(qEnvironmentVariable("KELVO_BUNDLE")).absoluteFilePath(QStringLiteral("../kelvo"));
}

// The home screen logs its activation once it is visible and the application is active.
bool homeScreenActive(const LocalServiceFixture &service) {
    const QList<ServiceRequest> events = service.requests(QStringLiteral("/log.php"));
    return std::any_of(events.cbegin(), events.cend(), [](const ServiceRequest &event) {
        return EventLogFixture::item(event, QStringLiteral("e_action")) ==
                   QLatin1String("app_become_active") &&
               EventLogFixture::item(event, QStringLiteral("e_value")) == QLatin1String("home");
    });
}

} // namespace

void AppExitTest::quitsCleanly_data() {
    QTest::addColumn<int>("signalNumber");
    QTest::newRow("SIGTERM: the session or a service manager ends it") << SIGTERM;
    QTest::newRow("SIGINT: Ctrl+C in its terminal") << SIGINT;
    QTest::newRow("SIGHUP: its terminal goes away") << SIGHUP;
}

void AppExitTest::quitsCleanly() {
    QFETCH(int, signalNumber);
    QVERIFY2(QFileInfo(programPath()).isExecutable(), qPrintable(programPath()));

    TestHome home;
    QTemporaryDir scratch;
    QVERIFY(scratch.isValid());
    LocalServiceFixture service;
    QVERIFY2(service.isRunning(), qPrintable(service.errorString()));
    const QString settingsFile = scratch.filePath(QStringLiteral("ServiceSettings.json"));
    QString error;
    QVERIFY2(service.writeSettingsFile(settingsFile, &error), qPrintable(error));

    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), scratch.path());
    // Never the desktop's keyring: without a session bus the keychain reports itself
    // unavailable, which the application survives.
    environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    child.setProcessEnvironment(environment);
    // A signal the test runner ignores (a background job ignores SIGINT) would stay ignored
    // in the child; a terminal or a session delivers them with their default action.
    child.setChildProcessModifier([] {
        for (const int number : {SIGTERM, SIGINT, SIGHUP})
            std::signal(number, SIG_DFL);
    });
    // The child's home is this test's home root, so its report folder is ours.
    child.start(programPath(), {QStringLiteral("--home"), platform::HomeRoot::path(),
                                QStringLiteral("--settings"), settingsFile});
    QVERIFY2(child.waitForStarted(), qPrintable(child.errorString()));

    const bool reachedHome = QTest::qWaitFor(
        [&] { return homeScreenActive(service) || child.state() == QProcess::NotRunning; },
        startTimeoutMs);
    if (!reachedHome || child.state() == QProcess::NotRunning) {
        child.kill();
        child.waitForFinished();
        QFAIL(qPrintable(QStringLiteral("the home screen never became active:\n") +
                         QString::fromUtf8(child.readAllStandardError().right(4000))));
    }

    QCOMPARE(::kill(pid_t(child.processId()), signalNumber), 0);
    const bool finished = child.waitForFinished(exitTimeoutMs);
    if (!finished)
        child.kill();
    const QString output = QString::fromUtf8(child.readAllStandardError().right(8000));
    QVERIFY2(finished, qPrintable(QStringLiteral("kelvo did not stop:\n") + output));
    QVERIFY2(child.exitStatus() == QProcess::NormalExit,
             qPrintable(QStringLiteral("kelvo died of a signal:\n") + output));
    QVERIFY2(child.exitCode() == 0,
             qPrintable(QStringLiteral("exit code %1:\n").arg(child.exitCode()) + output));
    const QStringList reports =
        QDir(platform::CrashReportFile::reportsDirectory()).entryList(QDir::Files);
    QVERIFY2(reports.isEmpty(), qPrintable(reports.join(QLatin1Char(' '))));
}

QTEST_MAIN(AppExitTest)
#include "tst_appexit.moc"
