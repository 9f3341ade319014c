#include "HitsInformerManager.h"

#include "HitRequestOperation.h"
#include "Platform/Core/HttpRequest.h"
#include "Platform/Core/OperationQueue.h"
#include "Platform/Core/ServiceSettings.h"

#include <QCoreApplication>
#include <QUrl>

#include <cstdlib>
#include <memory>

namespace {

platform::OperationQueue &hitQueue();

// A hit still on its way when the application goes would be waited for after Qt has gone,
// where its request can no longer end: it is cancelled while Qt still runs.
void stopHits() {
    platform::OperationQueue &queue = hitQueue();
    queue.cancelAllOperations();
    queue.waitUntilAllOperationsAreFinished();
}

platform::OperationQueue &hitQueue() {
    // Made once, on first use, and kept for the process.
    static platform::OperationQueue queue = [] {
        qAddPostRoutine(stopHits);
        return platform::OperationQueue();
    }();
    return queue;
}

QUrl hitUrl(qint64 eventId, int random) {
    QUrl url =
        platform::ServiceSettings::shared().baseUrl(platform::ServiceSettings::Service::HitCounter);
    QString path = url.path();
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    url.setPath(path + QStringLiteral("/log.php"));
    url.setQuery(QStringLiteral("id=%1&r=%2").arg(eventId).arg(random));
    return url;
}

} // namespace

void HitsInformerManager::sendNotificationWithId(qint64 eventId) {
    // The application seeds rand() at every activation.
    const int random = std::rand();
    // The counter's defaults: neither cache policy nor time-out is set.
    const platform::HttpRequest request("GET", hitUrl(eventId, random));
    hitQueue().addOperation(std::make_shared<HitRequestOperation>(request));
}
