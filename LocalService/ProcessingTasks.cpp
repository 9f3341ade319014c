/*
 * Runs submitted TaskWork on a thread pool and tracks each task by a random request id in a
 * mutex-guarded map of records. submit creates the record before queuing the work, the worker
 * stores its outcome under the same mutex, and poll reads it back, holding back a finished result
 * until the minimum processing time has passed. The shown code never removes a record.
 */
#include "ProcessingTasks.h"

#include <QDir>
#include <QMutexLocker>
#include <QRandomGenerator>
#include <QRegularExpression>

namespace {

// Fills 128 bits from the system generator and hex-encodes them into 32 lower-case digits, the
// form isValidRequestId accepts.
QString newRequestId() {
    quint32 words[4];
    QRandomGenerator::system()->fillRange(words);
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char *>(words), sizeof(words)).toHex());
}

} // namespace

ProcessingTasks::ProcessingTasks(const QString &dataDirectory)
    : m_resultsDirectory(QDir(dataDirectory).filePath(QStringLiteral("results"))) {}

ProcessingTasks::~ProcessingTasks() {
    // Clearing drops the queued tasks first, so waitForDone waits only for the ones already
    // running.
    m_pool.clear();
    m_pool.waitForDone();
}

void ProcessingTasks::setMinimumProcessingTime(int milliseconds) {
    m_minimumMs = std::max(0, milliseconds);
}

int ProcessingTasks::minimumProcessingTime() const {
    return m_minimumMs;
}

QString ProcessingTasks::resultsDirectory() const {
    return m_resultsDirectory;
}

QString ProcessingTasks::submit(const TaskWork &work) {
    QString requestId;
    {
        QMutexLocker lock(&m_mutex);
        // Draws again on a collision, so an id never names two tasks.
        do
            requestId = newRequestId();
        while (m_records.contains(requestId));
        // The record exists and its timer runs before the work is queued, so a poll right after
        // submit sees InProgress rather than Unknown.
        Record &record = m_records[requestId];
        record.accepted.start();
    }
    m_pool.start([this, work, requestId] {
        const TaskRunner::Outcome outcome = TaskRunner::run(work, m_resultsDirectory, requestId);
        QMutexLocker lock(&m_mutex);
        Record &record = m_records[requestId];
        record.outcome = outcome;
        record.finished = true;
    });
    return requestId;
}

ProcessingTasks::Status ProcessingTasks::poll(const QString &requestId) {
    QMutexLocker lock(&m_mutex);
    const auto found = m_records.find(requestId);
    if (found == m_records.end())
        return {};
    Record &record = *found;
    const int minimum = m_minimumMs;
    // With a minimum of 2000 ms, a task that finished at 300 ms and is polled at 500 ms answers
    // InProgress; polled again at 2100 ms, it answers its outcome. With a minimum of 0, a finished
    // task is answered at once.
    if (!record.finished || record.accepted.elapsed() < minimum ||
        (minimum > 0 && !record.answeredInProgress)) {
        record.answeredInProgress = true;
        return {State::InProgress, {}, {}, {}};
    }
    if (!record.outcome.ok)
        return {State::Failed, {}, {}, record.outcome.error};
    return {State::Done, record.outcome.resultFile, record.outcome.thumbnailFile, {}};
}

bool ProcessingTasks::isValidRequestId(const QString &requestId) {
    static const QRegularExpression pattern(QStringLiteral("^[0-9a-f]{32}$"));
    return pattern.match(requestId).hasMatch();
}
