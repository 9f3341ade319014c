#include "EventLogFixture.h"
#include "ProgramFixture.h"
#include "VirtualDisplay.h"

#include "Platform/Components/CrashReportFile.h"
#include "Platform/Core/HomeRoot.h"
#include "Platform/Core/HttpRequest.h"
#include "Platform/Core/HttpResponse.h"
#include "Platform/Core/PropertyList.h"
#include "Platform/Core/SyncHttpClient.h"
#include "Platform/Services/LocalNotificationCenter.h"
#include "Selection/PhotoPicking.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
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
    // Closing the window or a signal is leaving the application: what it does when it leaves
    // the foreground is done before it ends, with what the user did last.
    void quitKeepsWhatWasDone_data();
    void quitKeepsWhatWasDone();
    // Leaving sends the event and the pull; a service that does not answer holds the end only
    // a moment.
    void quitsWhileTheServiceDoesNotAnswer_data();
    void quitsWhileTheServiceDoesNotAnswer();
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

// The events of that action the service has received.
QList<ServiceRequest> events(LocalServiceFixture &service, const QString &action) {
    QList<ServiceRequest> found;
    for (const ServiceRequest &event : service.requests(QStringLiteral("/log.php"))) {
        if (EventLogFixture::item(event, QStringLiteral("e_action")) == action)
            found.append(event);
    }
    return found;
}

bool waitForEvents(LocalServiceFixture &service, const QString &action, qsizetype count) {
    return QTest::qWaitFor([&] { return events(service, action).size() >= count; }, startTimeoutMs);
}

// The label an event carries for the visible screen of that name.
QString eventLabel(const QString &screenName) {
    return screenName.toLower().replace(QLatin1Char(' '), QLatin1Char('_'));
}

// A push to the running program, as the push service's sender makes it.
bool push(LocalServiceFixture &service, const QByteArray &notification) {
    platform::HttpRequest request("POST", service.url(QStringLiteral("/push/send")));
    request.setHeader("Content-Type", "application/json");
    request.body = notification;
    return platform::SyncHttpClient::send(request).statusCode == 200;
}

// Until the program's push channel is open at the service.
bool waitForPushChannel(LocalServiceFixture &service) {
    return QTest::qWaitFor(
        [&] {
            const platform::HttpRequest request("GET", service.url(QStringLiteral("/push/tokens")));
            return !platform::SyncHttpClient::send(request).body.trimmed().isEmpty();
        },
        startTimeoutMs);
}

// The ids of the reminders scheduled in the home.
QStringList scheduledReminders() {
    QFile store(platform::LocalNotificationCenter::storePath());
    if (!store.open(QIODevice::ReadOnly))
        return {};
    QStringList ids;
    for (const QJsonValue &entry : QJsonDocument::fromJson(store.readAll()).array())
        ids.append(entry[QStringLiteral("userInfo")][QStringLiteral("id")].toString());
    return ids;
}

QVariantList watchedTemplates() {
    return platform::PropertyList::readFile(QDir(platform::HomeRoot::documentsDirectory())
                                                .filePath(QStringLiteral("watchedTemplates")))
        .value_or(QVariant())
        .toList();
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
    // It left the foreground on its way out, once.
    QCOMPARE(events(program.service(), QStringLiteral("app_enter_background")).size(), 1);
    QCOMPARE(program.service().requests(QStringLiteral("/pull")).size(), 1);
}

void AppExitTest::quitKeepsWhatWasDone_data() {
    QTest::addColumn<int>("signalNumber");
    QTest::newRow("the window closed") << 0;
    QTest::newRow("SIGTERM") << SIGTERM;
}

void AppExitTest::quitKeepsWhatWasDone() {
    QFETCH(int, signalNumber);
    VirtualDisplay display;
    QString error;
    QVERIFY2(display.start(&error), qPrintable(error));
    ProgramFixture program;
    QVERIFY2(program.isReady(), qPrintable(program.errorString()));
    LocalServiceFixture &service = program.service();
    // The pulls that accepted pushes make bring a reminder list, then a template's photo
    // screen; the pull of the quit brings a link, which the user who quit never sees opened.
    service.script(QStringLiteral("/pull"),
                   ScriptedResponse::answer(
                       200, R"({"t":4,"ln":[{"id":"come-back","hours":5,"text":"Come back"}]})")
                       .only(1));
    service.script(QStringLiteral("/pull"),
                   ScriptedResponse::answer(200, R"({"t":2,"l":"t","i":502})").only(1));
    service.script(QStringLiteral("/pull"),
                   ScriptedResponse::answer(200, R"({"t":1,"l":"https://example.org/x"})")
                       .only(1));
    program.setDisplay(display.name());
    QVERIFY2(program.start(ProgramFixture::SessionBus::Removed),
             qPrintable(program.process().errorString()));
    if (!program.waitForHome(startTimeoutMs)) {
        QFAIL(qPrintable(QStringLiteral("the home screen never became active:\n") +
                         program.errorOutput(4000)));
    }
    const std::optional<quint32> window = display.window(QStringLiteral("^Kelvo$"));
    QVERIFY(window);
    QVERIFY(waitForPushChannel(service));

    // Each push asks first; Return, typed as a user does, takes its "Ok", which pulls.
    for (int pulls = 1; pulls <= 2; ++pulls) {
        QVERIFY(push(service, R"({"aps":{"alert":"New effect"},"p":{}})"));
        QVERIFY(waitForEvents(service, QStringLiteral("push_received"), pulls));
        QVERIFY(display.run(QStringLiteral("xdotool"),
                            {QStringLiteral("windowfocus"), QStringLiteral("--sync"),
                             QString::number(*window), QStringLiteral("key"),
                             QStringLiteral("Return")}));
        QVERIFY2(waitForEvents(service, QStringLiteral("pull_200"), pulls),
                 qPrintable(program.errorOutput(4000)));
    }

    if (signalNumber == 0)
        QVERIFY(display.closeWindow(*window));
    else
        QCOMPARE(::kill(pid_t(program.process().processId()), signalNumber), 0);
    QProcess &child = program.process();
    const bool finished = child.waitForFinished(exitTimeoutMs);
    const QString output = program.errorOutput(8000);
    QVERIFY2(finished, qPrintable(QStringLiteral("kelvo did not end:\n") + output));
    QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
             qPrintable(QStringLiteral("exit code %1:\n").arg(child.exitCode()) + output));

    const QList<ServiceRequest> left = events(service, QStringLiteral("app_enter_background"));
    QCOMPARE(left.size(), 1);
    QCOMPARE(EventLogFixture::item(left.first(), QStringLiteral("e_value")),
             eventLabel(PhotoPicking::analyticsName));
    QCOMPARE(service.requests(QStringLiteral("/pull")).size(), 3);
    QCOMPARE(watchedTemplates(), QVariantList{502});
    QCOMPARE(scheduledReminders(), QStringList{QStringLiteral("come-back")});
    QCOMPARE(events(service, QStringLiteral("local_notification_send")).size(), 1);
    QVERIFY2(!output.contains(QStringLiteral("xdg-open")), qPrintable(output));
}

void AppExitTest::quitsWhileTheServiceDoesNotAnswer_data() {
    QTest::addColumn<bool>("dropped");
    QTest::newRow("connections dropped") << true;
    QTest::newRow("answers held") << false;
}

void AppExitTest::quitsWhileTheServiceDoesNotAnswer() {
    QFETCH(bool, dropped);
    ProgramFixture program;
    QVERIFY2(program.isReady(), qPrintable(program.errorString()));
    QVERIFY2(program.start(ProgramFixture::SessionBus::Removed),
             qPrintable(program.process().errorString()));
    if (!program.waitForHome(startTimeoutMs)) {
        QFAIL(qPrintable(QStringLiteral("the home screen never became active:\n") +
                         program.errorOutput(4000)));
    }
    LocalServiceFixture &service = program.service();
    // Held longer than the pull's own time-out.
    const ScriptedResponse answer =
        dropped ? ScriptedResponse::dropped() : ScriptedResponse::delayed(120000);
    for (const QString &path : {QStringLiteral("/log.php"), QStringLiteral("/pull")})
        service.script(path, answer);

    // Far below the pull's 20 s, far above the moment leaving takes.
    const bool finished = program.stop(SIGTERM, 15000);
    const QString output = program.errorOutput(8000);
    QVERIFY2(finished, qPrintable(QStringLiteral("kelvo did not stop in time:\n") + output));
    QProcess &child = program.process();
    QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
             qPrintable(QStringLiteral("exit code %1:\n").arg(child.exitCode()) + output));
    QVERIFY(!events(service, QStringLiteral("app_enter_background")).isEmpty());
    QVERIFY(!service.requests(QStringLiteral("/pull")).isEmpty());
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
