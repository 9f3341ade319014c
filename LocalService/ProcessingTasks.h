#pragma once

#include "TaskRunner.h"
#include "TaskWork.h"

#include <QElapsedTimer>
#include <QHash>
#include <QMutex>
#include <QString>
#include <QThreadPool>

#include <atomic>

// The tasks the service accepted: each is rendered on a worker pool and keeps its outcome,
// by request id, for the result polls. Results are written to "<data>/results". Safe to
// use from any thread.
class ProcessingTasks {
public:
    enum class State { Unknown, InProgress, Done, Failed };
    struct Status {
        State state = State::Unknown;
        // Done: file names in the results folder. Failed: what went wrong.
        QString resultFile;
        QString thumbnailFile;
        QString error;
    };

    explicit ProcessingTasks(const QString &dataDirectory);
    // Drops the work not started yet and waits for the running work.
    ~ProcessingTasks();
    ProcessingTasks(const ProcessingTasks &) = delete;
    ProcessingTasks &operator=(const ProcessingTasks &) = delete;

    // A task counts as in progress for at least this long after it was accepted, and, when
    // above 0, is answered as in progress at least once, so a client shows its progress.
    void setMinimumProcessingTime(int milliseconds);
    int minimumProcessingTime() const;

    QString resultsDirectory() const;
    // Starts the work and answers its new request id.
    QString submit(const TaskWork &work);
    // The task's state as a poll sees it now.
    Status poll(const QString &requestId);

    // Request ids are 32 lower-case hexadecimal digits.
    static bool isValidRequestId(const QString &requestId);

private:
    struct Record {
        QElapsedTimer accepted;
        bool finished = false;
        bool answeredInProgress = false;
        TaskRunner::Outcome outcome;
    };

    QString m_resultsDirectory;
    std::atomic<int> m_minimumMs{0};
    QMutex m_mutex;
    QHash<QString, Record> m_records;
    // Last, so that it is gone (its work waited for) before the records.
    QThreadPool m_pool;
};
