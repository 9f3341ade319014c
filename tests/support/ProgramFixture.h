#pragma once

#include "LocalServiceFixture.h"
#include "TestHome.h"

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <optional>

// The real kelvo program in a child process, as a session runs it: with a test home as its
// home root, a scratch folder as the user's home, and its settings pointing at kelvo-service
// in the test; waited for up to its home screen and stopped by a signal.
class ProgramFixture {
public:
    // Whether the child keeps the test's session bus (its keychain's Secret Service) or
    // starts without one, so that it can never reach the desktop's keyring. On an X display,
    // without one means a bus that leads nowhere: with none at all the bus library would start
    // one on the display, and its keyring's password prompt would take the pointer.
    enum class SessionBus { Kept, Removed };

    ProgramFixture();
    ProgramFixture(const ProgramFixture &) = delete;
    ProgramFixture &operator=(const ProgramFixture &) = delete;

    // The program the build puts beside the bundle.
    static QString programPath();

    // Whether everything was set up (the program is built, the service runs, the settings
    // file is written); errorString() says what was not.
    bool isReady() const { return m_error.isEmpty(); }
    QString errorString() const { return m_error; }

    QString homePath() const { return m_home.path(); }
    QString scratchPath() const { return m_scratch.path(); }
    // The settings file the program is started with; a test may change it before start().
    QString settingsFile() const {
        return m_scratch.filePath(QStringLiteral("ServiceSettings.json"));
    }
    LocalServiceFixture &service() { return m_service; }
    QProcess &process() { return m_process; }

    // The X display (":N") the program's window goes to, instead of the offscreen platform.
    void setDisplay(const QString &display) { m_display = display; }

    // Starts the program; false, with process().errorString(), when it did not start.
    bool start(SessionBus bus);
    // The home screen's activation as kelvo-service logged it: the screen is visible and the
    // application active. Nothing, after the program is ended, when it ended first or the
    // time ran out.
    std::optional<ServiceRequest> waitForHome(int timeoutMs);
    // Sends the signal and waits for the program to end; false, after killing it, when it
    // did not end in time.
    bool stop(int signalNumber, int timeoutMs);
    // What the program wrote on stderr (its last `lastBytes`, when given), read once.
    QString errorOutput(qsizetype lastBytes = -1);

private:
    TestHome m_home;
    QTemporaryDir m_scratch;
    LocalServiceFixture m_service;
    QProcess m_process;
    QString m_error;
    QString m_display;
};
