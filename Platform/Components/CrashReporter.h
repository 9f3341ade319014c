#pragma once

#include <QString>

namespace platform {

// Writes a report with a backtrace when the process dies of a fatal signal (SIGSEGV,
// SIGABRT, SIGBUS, SIGFPE, SIGILL) into the home root's "CrashReports" folder, then hands
// the signal to whatever handled it before, so the process still dies as it would have.
class CrashReporter {
public:
    static constexpr const char *reportPrefix = "crash";

    // Installs the handlers once per process; every call names a new report for the home
    // root of that moment. Nothing the application does depends on it: a failure is only
    // logged.
    static void start(const QString &applicationKey);
    // The report a crash now would write; empty before start().
    static QString reportPath();
};

} // namespace platform
