#include "TerminationSignals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/socket.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr std::array<int, 3> quitSignals{SIGTERM, SIGINT, SIGHUP};

// The handler's end and the main thread's end of a socket pair: a signal handler may only
// write to a descriptor, the main loop watches the other end.
int signalWriteFd = -1;
int signalReadFd = -1;

void handleQuitSignal(int signalNumber) {
    const int savedErrno = errno;
    const char byte = char(signalNumber);
    // A full socket already holds a pending quit.
    [[maybe_unused]] const ssize_t written = ::write(signalWriteFd, &byte, 1);
    errno = savedErrno;
}

void drainAndQuit() {
    char bytes[16];
    while (::read(signalReadFd, bytes, sizeof bytes) > 0) {
    }
    qInfo("Asked to stop by a signal: quitting");
    QCoreApplication::quit();
}

} // namespace

bool TerminationSignals::install() {
    QCoreApplication *application = QCoreApplication::instance();
    if (!application) {
        qWarning("TerminationSignals: no application object to quit");
        return false;
    }
    if (signalReadFd != -1)
        return true;
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, fds) != 0) {
        qWarning("TerminationSignals: no socket pair: %s", std::strerror(errno));
        return false;
    }
    signalWriteFd = fds[0];
    signalReadFd = fds[1];
    // Owned by the application object, so it goes with it; the descriptors stay open for a
    // signal that arrives later.
    auto *notifier = new QSocketNotifier(signalReadFd, QSocketNotifier::Read, application);
    QObject::connect(notifier, &QSocketNotifier::activated, application, drainAndQuit);

    struct sigaction action = {};
    action.sa_handler = handleQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    bool installed = true;
    for (const int signalNumber : quitSignals) {
        // A signal ignored by whoever started us (nohup) stays ignored.
        struct sigaction previous = {};
        if (::sigaction(signalNumber, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN)
            continue;
        if (::sigaction(signalNumber, &action, nullptr) != 0) {
            qWarning("TerminationSignals: signal %d keeps its default action: %s", signalNumber,
                     std::strerror(errno));
            installed = false;
        }
    }
    return installed;
}

} // namespace platform
