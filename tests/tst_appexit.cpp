#include "ProgramFixture.h"
#include "VirtualDisplay.h"

#include "Platform/Components/CrashReportFile.h"

#include <QDir>
#include <QProcess>
#include <QtTest>

#include <csignal>

// The real kelvo program in a child process, asked to stop once its home screen is up. Its
// teardown runs the application's destructors and exit handlers, which a test that keeps
// the application inside its own process never reaches.
class AppExitTest : public QObject {
    Q_OBJECT

private slots:
    void quitsCleanly_data();
    void quitsCleanly();
    // The X server goes, as at the end of a desktop session: Qt ends the process from inside
    // its event loop, and whatever the application keeps to the end is destroyed without
    // main() returning.
    void endsWithItsDisplay();
};

namespace {

// Long enough for a sanitized build on a loaded machine.
constexpr int startTimeoutMs = 90000;
constexpr int exitTimeoutMs = 60000;

// The reports of crashes in the child, whose home is this test's home root, one after the
// other.
QString crashReports() {
    const QDir folder(platform::CrashReportFile::reportsDirectory());
    QString reports;
    for (const QString &name : folder.entryList(QDir::Files)) {
        QFile report(folder.filePath(name));
        reports += name + QLatin1Char('\n');
        if (report.open(QIODevice::ReadOnly))
            reports += QString::fromUtf8(report.readAll());
    }
    return reports;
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
    ProgramFixture program;
    QVERIFY2(program.isReady(), qPrintable(program.errorString()));

    // Never the desktop's keyring: without a session bus the keychain reports itself
    // unavailable, which the application survives. The child's home is this test's home
    // root, so its report folder is ours.
    QVERIFY2(program.start(ProgramFixture::SessionBus::Removed),
             qPrintable(program.process().errorString()));
    if (!program.waitForHome(startTimeoutMs)) {
        QFAIL(qPrintable(QStringLiteral("the home screen never became active:\n") +
                         program.errorOutput(4000)));
    }

    const bool finished = program.stop(signalNumber, exitTimeoutMs);
    const QString output = program.errorOutput(8000);
    QProcess &child = program.process();
    QVERIFY2(finished, qPrintable(QStringLiteral("kelvo did not stop:\n") + output));
    QVERIFY2(child.exitStatus() == QProcess::NormalExit,
             qPrintable(QStringLiteral("kelvo died of a signal:\n") + output + crashReports()));
    QVERIFY2(child.exitCode() == 0,
             qPrintable(QStringLiteral("exit code %1:\n").arg(child.exitCode()) + output));
    const QString reports = crashReports();
    QVERIFY2(reports.isEmpty(), qPrintable(reports));
}

void AppExitTest::endsWithItsDisplay() {
    VirtualDisplay display;
    QString error;
    QVERIFY2(display.start(&error), qPrintable(error));
    ProgramFixture program;
    QVERIFY2(program.isReady(), qPrintable(program.errorString()));
    program.setDisplay(display.name());
    QVERIFY2(program.start(ProgramFixture::SessionBus::Removed),
             qPrintable(program.process().errorString()));
    if (!program.waitForHome(startTimeoutMs)) {
        QFAIL(qPrintable(QStringLiteral("the home screen never became active:\n") +
                         program.errorOutput(4000)));
    }

    QVERIFY(display.stop());
    QProcess &child = program.process();
    const bool finished = child.waitForFinished(exitTimeoutMs);
    const QString output = program.errorOutput(8000);
    QVERIFY2(finished, qPrintable(QStringLiteral("kelvo did not end:\n") + output));
    QVERIFY2(child.exitStatus() == QProcess::NormalExit,
             qPrintable(QStringLiteral("kelvo died of a signal:\n") + output + crashReports()));
    const QString reports = crashReports();
    QVERIFY2(reports.isEmpty(), qPrintable(reports));
}

QTEST_MAIN(AppExitTest)
#include "tst_appexit.moc"
