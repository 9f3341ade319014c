#include "HttpTask.h"

#include <QMetaObject>
#include <QNetworkReply>
#include <QThread>

namespace platform {

void HttpTask::cancel() {
    if (m_cancelled.exchange(true))
        return;
    std::unique_lock lock(m_mutex);
    QNetworkReply *reply = m_reply;
    if (!reply)
        return;
    if (reply->thread() == QThread::currentThread()) {
        // Aborting finishes the reply at once, and its handler clears m_reply.
        lock.unlock();
        reply->abort();
        return;
    }
    // The lock keeps the reply from being deleted before the call is queued to it.
    QMetaObject::invokeMethod(reply, &QNetworkReply::abort, Qt::QueuedConnection);
}

void HttpTask::setReply(QNetworkReply *reply) {
    std::lock_guard lock(m_mutex);
    m_reply = reply;
}

} // namespace platform
