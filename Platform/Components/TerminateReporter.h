#pragma once

#include <QString>

namespace platform {

// Records why the process terminates when a C++ exception escapes (or std::terminate is
// called for another reason) into the home root's "CrashReports" folder, then lets the
// termination go on as before: the default ends in abort(), which the crash reporter sees.
class TerminateReporter {
public:
    static constexpr const char *reportPrefix = "terminate";

    // Installs the handler once per process; every call names a new report for the home
    // root of that moment. A failure is only logged.
    static void start(const QString &applicationKey);
    // The report a termination now would write; empty before start().
    static QString reportPath();
};

} // namespace platform
