/*
 * Installs a terminate handler that writes a short report, into a file prepared in advance, on why
 * the process is ending. It then hands over to the handler installed before it, and aborts if that
 * one returns. The file is prepared again on each start() call, but the handler is installed only
 * on the first call that succeeds.
 */
#include "TerminateReporter.h"

#include "CrashReportFile.h"

#include <QtDebug>

#include <cstdlib>
#include <cxxabi.h>
#include <exception>
#include <typeinfo>

namespace platform {

namespace {

CrashReportFile reportFile;
std::terminate_handler previousHandler = nullptr;
bool installed = false;

// The exception's type as written in code; the mangled name when it cannot be demangled.
void writeTypeName(int fd, const std::type_info *type) {
    if (!type) {
        CrashReportFile::writeText(fd, "unknown");
        return;
    }
    int status = 0;
    // __cxa_demangle returns a malloc'd buffer, or null with a non-zero status. The raw name is
    // therefore the fallback, and free() accepts either result.
    char *readable = abi::__cxa_demangle(type->name(), nullptr, nullptr, &status);
    CrashReportFile::writeText(fd, status == 0 && readable ? readable : type->name());
    std::free(readable);
}

[[noreturn]] void handleTerminate() {
    const int fd = reportFile.begin();
    if (fd >= 0) {
        if (std::current_exception()) {
            CrashReportFile::writeText(fd, "uncaught exception: ");
            writeTypeName(fd, abi::__cxa_current_exception_type());
            try {
                // Rethrowing is the only way to reach what(). An exception not derived from
                // std::exception leaves just its type in the report.
                std::rethrow_exception(std::current_exception());
            } catch (const std::exception &exception) {
                CrashReportFile::writeText(fd, "\nwhat: ");
                CrashReportFile::writeText(fd, exception.what());
            } catch (...) {
            }
            CrashReportFile::writeText(fd, "\n");
        } else {
            CrashReportFile::writeText(fd, "terminate called without an active exception\n");
        }
        reportFile.finish(fd);
    }
    if (previousHandler)
        previousHandler();
    std::abort();
}

} // namespace

void TerminateReporter::start(const QString &applicationKey) {
    QString error;
    if (!reportFile.prepare(QString::fromLatin1(reportPrefix), applicationKey, &error)) {
        qWarning("TerminateReporter: %s; terminations go unreported", qPrintable(error));
        return;
    }
    if (installed)
        return;
    installed = true;
    previousHandler = std::set_terminate(handleTerminate);
}

QString TerminateReporter::reportPath() {
    return reportFile.path();
}

} // namespace platform
