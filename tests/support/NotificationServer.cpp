/*
 * Stands in for the desktop notification service on a private, named session-bus connection. The
 * constructor connects, exports this object's slots and signals at the standard path, and claims
 * the service name; m_running is set only when all three succeed. Notify and GetCapabilities build
 * their replies and hand them to answer(), which can hold a reply back by the next queued delay.
 * Held replies can therefore reach callers in a different order from the calls. Tests read the
 * recorded notifications and call click() to emit the signals a user action would.
 */
#include "NotificationServer.h"

#include <QDBusConnectionInterface>
#include <QTimer>

namespace {
// The destructor uses the same connection name to drop the connection.
const QString kConnectionName = QStringLiteral("kelvo-test-notifications");
const QString kServiceName = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
} // namespace

NotificationServer::NotificationServer()
    : m_bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, kConnectionName)) {
    if (!m_bus.isConnected()) {
        m_error = QStringLiteral("no session bus: %1").arg(m_bus.lastError().message());
        return;
    }
    if (!m_bus.registerObject(
            kPath, this, QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals)) {
        m_error = QStringLiteral("cannot register the notifications object");
        return;
    }
    if (!m_bus.registerService(kServiceName)) {
        m_error =
            QStringLiteral("cannot own %1: %2").arg(kServiceName, m_bus.lastError().message());
        return;
    }
    m_running = true;
}

NotificationServer::~NotificationServer() {
    m_bus.unregisterService(kServiceName);
    m_bus.unregisterObject(kPath);
    QDBusConnection::disconnectFromBus(kConnectionName);
}

// setDelayedReply makes QtDBus ignore the slot's return value, so the message sent here is the
// only answer the caller gets.
void NotificationServer::answer(const QDBusMessage &reply) {
    setDelayedReply(true);
    // Each call takes one delay. With delays {300, 0}, the first call is answered after 300 ms and
    // the second at once, so the second reply arrives first.
    const int delay = m_delays.isEmpty() ? 0 : m_delays.takeFirst();
    if (delay <= 0)
        m_bus.send(reply);
    else
        QTimer::singleShot(delay, this, [this, reply] { m_bus.send(reply); });
}

// replacesId is ignored, so every accepted call gets a new id and a new entry in m_shown.
uint NotificationServer::Notify(const QString &applicationName, uint, const QString &,
                                const QString &summary, const QString &body,
                                const QStringList &actions, const QVariantMap &, int) {
    // A refused call takes no id and records nothing.
    if (m_refusing) {
        answer(message().createErrorReply(QDBusError::NotSupported,
                                          QStringLiteral("nothing can be shown")));
        return 0;
    }
    const uint id = m_nextId++;
    m_shown.append({id, applicationName, summary, body, actions});
    answer(message().createReply(id));
    return id;
}

void NotificationServer::CloseNotification(uint id) {
    // This slot does not go through answer(), so it takes no delay, and it does not check that the
    // id was ever shown.
    emit NotificationClosed(id, 3);
}

QStringList NotificationServer::GetCapabilities() {
    answer(message().createReply(m_capabilities));
    return m_capabilities;
}

// ActionInvoked is emitted before NotificationClosed. The id is not checked against m_shown.
void NotificationServer::click(uint id) {
    emit ActionInvoked(id, QStringLiteral("default"));
    emit NotificationClosed(id, 2);
}
