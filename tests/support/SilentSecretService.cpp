/*
 * Plays a Secret Service that never answers. A virtual object takes every path of the session bus
 * connection; the object then moves to its own thread and takes the well-known name. Calls are
 * counted, and while it is silent they are held in a list. The mutex guards the count, the list
 * and the answering flag, which the bus thread and the test's thread share. The destructor
 * switches answering on before giving up the name and the object tree, so no held caller is left
 * without a reply.
 */
#include "SilentSecretService.h"

#include <QDBusConnectionInterface>
#include <QMutexLocker>

SilentSecretService::SilentSecretService() : m_connection(QDBusConnection::sessionBus()) {
    if (!m_connection.isConnected()) {
        m_error = QStringLiteral("no session bus: %1").arg(m_connection.lastError().message());
        return;
    }
    // SubPath makes every path below / arrive here too, so calls to any object of the service are
    // caught.
    if (!m_connection.registerVirtualObject(QStringLiteral("/"), this, QDBusConnection::SubPath)) {
        m_error = QStringLiteral("cannot serve the object tree");
        return;
    }
    m_thread.setObjectName(QStringLiteral("SilentSecretService"));
    // The thread is running and the object moved before the name is taken, so calls that arrive
    // once the name exists are handled off the test's thread.
    m_thread.start();
    moveToThread(&m_thread);
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply =
        m_connection.interface()->registerService(QString::fromLatin1(serviceName),
                                                  QDBusConnectionInterface::DontQueueService,
                                                  QDBusConnectionInterface::DontAllowReplacement);
    // With DontQueueService and DontAllowReplacement the name is either taken at once or not at
    // all; any other reply counts as not registered.
    m_registered = reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered;
    if (!m_registered)
        m_error = QStringLiteral("%1 is taken: %2")
                      .arg(QString::fromLatin1(serviceName), reply.error().message());
}

SilentSecretService::~SilentSecretService() {
    // Flushes the held calls first, so their callers get an error reply now and do not wait for a
    // bus timeout.
    setAnswering(true);
    if (m_registered)
        m_connection.interface()->unregisterService(QString::fromLatin1(serviceName));
    m_connection.unregisterObject(QStringLiteral("/"), QDBusConnection::UnregisterTree);
    m_thread.quit();
    m_thread.wait();
}

int SilentSecretService::receivedCalls() const {
    QMutexLocker lock(&m_mutex);
    return m_received;
}

void SilentSecretService::setAnswering(bool answering) {
    // The list is swapped out under the lock and answered outside it, so no reply is sent while
    // the mutex is held.
    QList<QDBusMessage> held;
    {
        QMutexLocker lock(&m_mutex);
        m_answering = answering;
        if (answering)
            held.swap(m_held);
    }
    for (const QDBusMessage &call : std::as_const(held))
        answer(call);
}

void SilentSecretService::answer(const QDBusMessage &call) {
    // Every reply is a Failed error; no call ever gets a real result.
    m_connection.send(call.createErrorReply(QDBusError::Failed, QStringLiteral("answered late")));
}

QString SilentSecretService::introspect(const QString &) const {
    // Empty introspection data: the object describes no interfaces.
    return QString();
}

// Called on the service's thread.
bool SilentSecretService::handleMessage(const QDBusMessage &message, const QDBusConnection &) {
    // Returning true claims every message; calls that need no reply are only counted.
    QMutexLocker lock(&m_mutex);
    ++m_received;
    if (!message.isReplyRequired())
        return true;
    if (m_answering)
        answer(message);
    else
        m_held.append(message);
    return true;
}
