#pragma once

#include <QString>

#include <atomic>

namespace platform {

// One report file of a dying process. Its name and header are fixed while the process is
// sound; writing it then needs no allocation and no lock, so it is safe inside a signal
// handler. The text goes to a temporary file beside the report, which is renamed into place
// once complete, so a reader never meets half a report.
class CrashReportFile {
public:
    // The folder reports go to: "CrashReports" in the home root's caches.
    static QString reportsDirectory();

    // Names the report "<prefix>-<yyyyMMdd-HHmmss>-<pid>.log" in the reports folder (made
    // now) and fixes its header. False, with *error, when the folder cannot be made or the
    // path is too long.
    bool prepare(const QString &prefix, const QString &applicationKey, QString *error = nullptr);
    QString path() const;

    // Opens the temporary file and writes the header; -1 when there is no report prepared or
    // it cannot be opened. Async-signal-safe.
    int begin() const;
    // Syncs, closes and puts the report in place. Async-signal-safe.
    void finish(int fd) const;

    // Async-signal-safe writes.
    static void writeText(int fd, const char *text);
    static void writeNumber(int fd, long number);

private:
    static constexpr int pathCapacity = 4096;
    static constexpr int headerCapacity = 1024;

    // Which of the two buffers holds the ready name: a handler reads a complete one while
    // a later prepare() writes the other.
    std::atomic<int> m_ready{-1};
    char m_paths[2][pathCapacity] = {};
    char m_temporaries[2][pathCapacity] = {};
    char m_headers[2][headerCapacity] = {};
};

} // namespace platform
