#include "CrashReporter.h"

#include "CrashReportFile.h"

#include <QtDebug>

#include <array>
#include <atomic>
#include <csignal>
#include <execinfo.h>
#include <unistd.h>

namespace platform {

namespace {

struct FatalSignal {
    int number;
    const char *name;
};

constexpr std::array<FatalSignal, 5> fatalSignals{{{SIGSEGV, "SIGSEGV"},
                                                   {SIGABRT, "SIGABRT"},
                                                   {SIGBUS, "SIGBUS"},
                                                   {SIGFPE, "SIGFPE"},
                                                   {SIGILL, "SIGILL"}}};

CrashReportFile reportFile;
std::array<struct sigaction, fatalSignals.size()> previousActions;
std::atomic_flag crashing = ATOMIC_FLAG_INIT;
bool installed = false;

// A stack overflow leaves no stack for the handler: it runs on this one.
alignas(16) char alternateStack[64 * 1024];

void restoreAndRaise(int signalNumber) {
    for (size_t i = 0; i < fatalSignals.size(); ++i) {
        if (fatalSignals[i].number == signalNumber)
            ::sigaction(signalNumber, &previousActions[i], nullptr);
    }
    // Blocked while the handler runs: delivered as soon as it returns. A fault that the
    // signal came from repeats on return and meets the restored handler too.
    ::raise(signalNumber);
}

void handleFatalSignal(int signalNumber, siginfo_t *, void *) {
    if (crashing.test_and_set()) {
        // Another thread is writing the report; the process ends when it is done.
        for (;;)
            ::pause();
    }
    const int fd = reportFile.begin();
    if (fd >= 0) {
        const char *name = "unknown";
        for (const FatalSignal &fatal : fatalSignals) {
            if (fatal.number == signalNumber)
                name = fatal.name;
        }
        CrashReportFile::writeText(fd, "signal: ");
        CrashReportFile::writeNumber(fd, signalNumber);
        CrashReportFile::writeText(fd, " (");
        CrashReportFile::writeText(fd, name);
        CrashReportFile::writeText(fd, ")\nbacktrace:\n");
        void *frames[64];
        const int count = ::backtrace(frames, int(std::size(frames)));
        ::backtrace_symbols_fd(frames, count, fd);
        reportFile.finish(fd);
        CrashReportFile::writeText(STDERR_FILENO, "kelvo: fatal signal, crash report written\n");
    }
    restoreAndRaise(signalNumber);
}

} // namespace

void CrashReporter::start(const QString &applicationKey) {
    QString error;
    if (!reportFile.prepare(QString::fromLatin1(reportPrefix), applicationKey, &error)) {
        qWarning("CrashReporter: %s; crashes go unreported", qPrintable(error));
        return;
    }
    if (installed)
        return;
    installed = true;
    // backtrace() loads its unwinder on first use, which must not happen inside a handler.
    void *warmUp[1];
    ::backtrace(warmUp, 1);

    stack_t stack{};
    stack.ss_sp = alternateStack;
    stack.ss_size = sizeof alternateStack;
    if (::sigaltstack(&stack, nullptr) != 0)
        qWarning("CrashReporter: no alternate signal stack; a stack overflow goes unreported");

    struct sigaction action {};
    action.sa_sigaction = handleFatalSignal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (size_t i = 0; i < fatalSignals.size(); ++i)
        ::sigaction(fatalSignals[i].number, &action, &previousActions[i]);
}

QString CrashReporter::reportPath() {
    return reportFile.path();
}

} // namespace platform
