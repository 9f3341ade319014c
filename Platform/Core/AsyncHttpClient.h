#pragma once

#include "HttpRequest.h"
#include "HttpResponse.h"
#include "HttpTask.h"

#include <QNetworkAccessManager>
#include <QObject>

#include <functional>
#include <memory>

namespace platform {

// Sends requests without waiting: the network work runs on the client's thread, and the
// callback runs once, later, on the thread of a context object.
class AsyncHttpClient : public QObject {
    Q_OBJECT

public:
    using Callback = std::function<void(const HttpResponse &)>;

    explicit AsyncHttpClient(QObject *parent = nullptr);
    ~AsyncHttpClient() override;

    // The main thread's client, made on first use; lives as long as the application object.
    static AsyncHttpClient &shared();

    // From any thread. The callback runs on context's thread (the main thread when context
    // is null), never inside send(). It is dropped when the task is cancelled, when context
    // is destroyed first (which also aborts the request) and when the client goes first.
    std::shared_ptr<HttpTask> send(const HttpRequest &request, Callback callback,
                                   QObject *context = nullptr);

    // The client's thread: requests that have gone out and not yet ended.
    int requestsInFlight() const { return m_inFlight; }

signals:
    // A request has ended; its callback, when it has one to run, is queued already.
    void requestEnded();

private:
    void begin(const HttpRequest &request, const std::shared_ptr<HttpTask> &task,
               const Callback &callback, const QPointer<QObject> &context);
    static void deliver(const std::shared_ptr<HttpTask> &task, const Callback &callback,
                        const QPointer<QObject> &context, const HttpResponse &response);

    QNetworkAccessManager m_manager;
    int m_inFlight = 0;
};

} // namespace platform
