/*
 * Starts the built program as a child process, with a test home, a scratch HOME, and a settings
 * file that points at this fixture's LocalService. The members m_home, m_scratch and m_service are
 * made before the constructor body, which records the first thing that failed in m_error. start()
 * sets the child's environment and arguments. waitForHome() polls the service's event log for the
 * home screen's activation, and stop() ends the child with a signal. Both waitForHome() and stop()
 * kill the child when it fails to behave.
 */
#include "ProgramFixture.h"

#include "EventLogFixture.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>

#include <algorithm>
#include <csignal>
#include <sys/types.h>

ProgramFixture::ProgramFixture() {
    // The checks run in order and only the first failure is kept. The last step passes m_error so
    // that a failed write leaves its reason.
    if (!QFileInfo(programPath()).isExecutable())
        m_error = QStringLiteral("no program at %1").arg(programPath());
    else if (!m_scratch.isValid())
        m_error = QStringLiteral("no scratch folder: %1").arg(m_scratch.errorString());
    else if (!m_service.isRunning())
        m_error = m_service.errorString();
    else
        m_service.writeSettingsFile(settingsFile(), &m_error);
}

QString ProgramFixture::programPath() {
    // The path is relative to the KELVO_BUNDLE variable; when that is unset, the empty path
    // resolves against the current folder.
    return QDir(qEnvironmentVariable("KELVO_BUNDLE")).absoluteFilePath(QStringLiteral("../kelvo"));
}

bool ProgramFixture::start(SessionBus bus) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // HOME points at the scratch folder, so files the program keeps in the user's home go there.
    environment.insert(QStringLiteral("HOME"), m_scratch.path());
    // With a display set, the program uses X through xcb, and Wayland's display and the X
    // authority file are dropped.
    if (!m_display.isEmpty()) {
        environment.insert(QStringLiteral("DISPLAY"), m_display);
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        environment.remove(QStringLiteral("XAUTHORITY"));
    }
    // Without a display the bus variable is simply removed. With one, it points at a socket path
    // in the scratch folder where no bus is running.
    if (bus == SessionBus::Removed && m_display.isEmpty())
        environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    else if (bus == SessionBus::Removed)
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                           QStringLiteral("unix:path=") +
                               m_scratch.filePath(QStringLiteral("no-bus")));
    m_process.setProcessEnvironment(environment);
    // A signal the test runner ignores (a background job ignores SIGINT) would stay ignored
    // in the child; a terminal or a session delivers them with their default action.
    m_process.setChildProcessModifier([] {
        for (const int number : {SIGTERM, SIGINT, SIGHUP})
            std::signal(number, SIG_DFL);
    });
    m_process.start(programPath(), {QStringLiteral("--home"), m_home.path(),
                                    QStringLiteral("--settings"), settingsFile()});
    return m_process.waitForStarted();
}

std::optional<ServiceRequest> ProgramFixture::waitForHome(int timeoutMs) {
    std::optional<ServiceRequest> active;
    // Every poll re-reads all "/log.php" requests and keeps the first one with action
    // "app_become_active" and value "home".
    const auto activeOnHome = [this, &active] {
        const QList<ServiceRequest> events = m_service.requests(QStringLiteral("/log.php"));
        const auto found = std::find_if(events.cbegin(), events.cend(), [](const auto &event) {
            return EventLogFixture::item(event, QStringLiteral("e_action")) ==
                       QLatin1String("app_become_active") &&
                   EventLogFixture::item(event, QStringLiteral("e_value")) == QLatin1String("home");
        });
        if (found != events.cend())
            active = *found;
        return active.has_value();
    };
    // The wait also ends as soon as the child exits, so a crash doesn't cost the whole timeout.
    const bool reached = QTest::qWaitFor(
        [&] { return activeOnHome() || m_process.state() == QProcess::NotRunning; }, timeoutMs);
    // A child that has exited yields nothing, even if it logged the event first.
    if (!reached || m_process.state() == QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished();
        return std::nullopt;
    }
    return active;
}

bool ProgramFixture::stop(int signalNumber, int timeoutMs) {
    // If the signal can't be sent, or the child doesn't end within timeoutMs, it is killed and
    // waited for.
    if (::kill(pid_t(m_process.processId()), signalNumber) == 0 &&
        m_process.waitForFinished(timeoutMs))
        return true;
    m_process.kill();
    m_process.waitForFinished();
    return false;
}

QString ProgramFixture::errorOutput(qsizetype lastBytes) {
    // readAllStandardError consumes the buffer, so a second call returns only what was written
    // since.
    const QByteArray output = m_process.readAllStandardError();
    return QString::fromUtf8(lastBytes < 0 ? output : output.right(lastBytes));
}
