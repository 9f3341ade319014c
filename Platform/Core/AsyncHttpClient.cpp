/*
 * Each send returns a task at once and starts the request on the client's thread, either directly
 * or through a queued call. The answer, or the refusal when no request could start, is then queued
 * to the context's thread. Cancellation and the context's lifetime are checked at the start, on
 * delivery and again when the callback runs, since either can change between those points.
 */
#include "AsyncHttpClient.h"

#include "HttpTransfer.h"
#include "MainQueue.h"

#include <QCoreApplication>
#include <QNetworkReply>
#include <QPointer>
#include <QThread>

namespace platform {

AsyncHttpClient::AsyncHttpClient(QObject *parent) : QObject(parent), m_manager(this) {}

AsyncHttpClient::~AsyncHttpClient() = default;

AsyncHttpClient &AsyncHttpClient::shared() {
    // Touched only on the main thread.
    static QPointer<AsyncHttpClient> instance;
    AsyncHttpClient *client = nullptr;
    MainQueue::sync([&client] {
        if (!instance)
            instance = new AsyncHttpClient(QCoreApplication::instance());
        client = instance;
    });
    if (!client)
        qFatal("AsyncHttpClient: the shared client needs an application object");
    return *client;
}

std::shared_ptr<HttpTask> AsyncHttpClient::send(const HttpRequest &request, Callback callback,
                                                QObject *context) {
    auto task = std::make_shared<HttpTask>();
    const QPointer<QObject> receiver = context ? context : QCoreApplication::instance();
    if (!receiver) {
        qWarning("AsyncHttpClient: no application object to run the callback on");
        return task;
    }
    // The request, task, callback and context are captured by value, since the call may run after
    // send() returns.
    if (QThread::currentThread() == thread()) {
        begin(request, task, callback, receiver);
    } else {
        QMetaObject::invokeMethod(
            this,
            [this, request, task, callback, receiver] { begin(request, task, callback, receiver); },
            Qt::QueuedConnection);
    }
    return task;
}

void AsyncHttpClient::begin(const HttpRequest &request, const std::shared_ptr<HttpTask> &task,
                            const Callback &callback, const QPointer<QObject> &context) {
    if (task->isCancelled() || !context)
        return;
    // A request that HttpTransfer refuses to start is answered with the refusal it fills in. It is
    // not counted in requestsInFlight and does not emit requestEnded.
    HttpResponse refusal;
    QNetworkReply *reply = HttpTransfer::start(m_manager, request, &refusal);
    if (!reply) {
        deliver(task, callback, context, refusal);
        return;
    }
    task->setReply(reply);
    // Decremented in the finished handler, after the callback has been queued.
    ++m_inFlight;
    // Also when the manager deletes it, as it does with the client.
    connect(reply, &QObject::destroyed, reply, [task] { task->setReply(nullptr); });
    // Nobody is left to hear the answer.
    connect(context, &QObject::destroyed, reply, &QNetworkReply::abort);
    connect(reply, &QNetworkReply::finished, this, [this, reply, request, task, callback, context] {
        task->setReply(nullptr);
        const HttpResponse response = HttpTransfer::finish(*reply, request, task->isCancelled());
        // deleteLater, not delete, because the reply is still emitting finished.
        reply->deleteLater();
        deliver(task, callback, context, response);
        --m_inFlight;
        emit requestEnded();
    });
}

void AsyncHttpClient::deliver(const std::shared_ptr<HttpTask> &task, const Callback &callback,
                              const QPointer<QObject> &context, const HttpResponse &response) {
    if (!context || task->isCancelled())
        return;
    // Queued even on the context's own thread, so a refusal delivered inside send() still reaches
    // the callback only later.
    QMetaObject::invokeMethod(
        context.data(),
        [task, callback, context, response] {
            if (context && !task->isCancelled() && callback)
                callback(response);
        },
        Qt::QueuedConnection);
}

} // namespace platform
