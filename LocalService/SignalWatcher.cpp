/*
 * Blocks SIGINT and SIGTERM, reads them from a signalfd watched by a socket notifier, and emits
 * stopRequested once for each signal read.
 */
#include "SignalWatcher.h"

#include <QSocketNotifier>

#include <csignal>
#include <sys/signalfd.h>
#include <unistd.h>

SignalWatcher::SignalWatcher(QObject *parent) : QObject(parent) {
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // Blocked signals stay queued for the signalfd instead of taking their default action; threads
    // started later inherit this mask.
    if (pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr) != 0)
        return;
    m_fd = signalfd(-1, &stopSignals, SFD_CLOEXEC | SFD_NONBLOCK);
    // On either failure m_fd stays -1, no notifier is made, and isValid reports false.
    if (m_fd < 0)
        return;
    m_notifier = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &SignalWatcher::readSignal);
}

SignalWatcher::~SignalWatcher() {
    // The notifier goes before its descriptor is closed.
    m_notifier.reset();
    if (m_fd >= 0)
        close(m_fd);
}

bool SignalWatcher::isValid() const {
    return m_fd >= 0;
}

void SignalWatcher::readSignal() {
    signalfd_siginfo info{};
    // The nonblocking descriptor lets this loop drain every pending signal and stop once read
    // comes up short.
    while (read(m_fd, &info, sizeof(info)) == ssize_t(sizeof(info)))
        emit stopRequested(int(info.ssi_signo));
}
