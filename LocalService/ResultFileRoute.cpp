/*
 * Serves the files of finished tasks from the results directory of the given tasks, for GET and
 * HEAD requests under "/results/".
 */
#include "ResultFileRoute.h"

#include "FileResponse.h"
#include "ProcessingTasks.h"

#include <QDir>
#include <QRegularExpression>

ResultFileRoute::ResultFileRoute(const QString &basePath, const ProcessingTasks &tasks)
    : ServiceRoute(basePath), m_tasks(tasks) {}

bool ResultFileRoute::matches(const ServiceRequest &request) const {
    return isRead(request) && nameUnder(request, QStringLiteral("/results/")).has_value();
}

ServiceResponse ResultFileRoute::answer(const ServiceRequest &request) {
    // Only 32 lowercase hex digits plus ".jpg", ".gif" or "_thumb.jpg" pass, so no "/" or ".." is
    // ever joined to the results directory. Any other name gets an empty path.
    static const QRegularExpression pattern(
        QStringLiteral("^[0-9a-f]{32}(\\.jpg|\\.gif|_thumb\\.jpg)$"));
    const QString name = nameUnder(request, QStringLiteral("/results/")).value_or(QString());
    if (!pattern.match(name).hasMatch())
        return FileResponse::make(QString());
    return FileResponse::make(QDir(m_tasks.resultsDirectory()).filePath(name));
}
