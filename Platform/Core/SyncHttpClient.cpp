/*
 * Runs one request to its end on the calling thread, with a private network manager and event
 * loop; a timer polls the cancel check and aborts the reply once it answers true, and HttpTransfer
 * both starts the reply and turns it into the response.
 */
#include "SyncHttpClient.h"

#include "HttpTransfer.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

#include <memory>

namespace platform {

namespace {

constexpr int cancelCheckIntervalMs = 10;

} // namespace

HttpResponse SyncHttpClient::send(const HttpRequest &request, const CancelCheck &isCancelled) {
    if (isCancelled && isCancelled())
        return HttpResponse::cancelledRequest();

    // Declared before the reply, so the reply is destroyed first, while its manager still exists.
    QNetworkAccessManager manager;
    HttpResponse refusal;
    const std::unique_ptr<QNetworkReply> reply(HttpTransfer::start(manager, request, &refusal));
    if (!reply)
        return refusal;

    QEventLoop loop;
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    bool aborted = false;
    QTimer cancelCheck;
    if (isCancelled) {
        QObject::connect(&cancelCheck, &QTimer::timeout, &loop, [&] {
            // aborted keeps abort() to a single call and is passed to finish().
            if (!aborted && isCancelled()) {
                aborted = true;
                reply->abort();
            }
        });
        cancelCheck.start(cancelCheckIntervalMs);
    }
    // A reply that has already finished will not emit finished again, so entering the loop then
    // would never return.
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    cancelCheck.stop();
    return HttpTransfer::finish(*reply, request, aborted);
}

} // namespace platform
