/*
 * Keeps a mutex-guarded list of observations, each tied to its receiver through a QPointer, and
 * delivers posts on the main thread by matching name and sender against that list. Observations
 * whose receiver has been destroyed are pruned whenever one is added, removed or delivered to.
 */
#include "NotificationCenter.h"

#include "MainQueue.h"

#include <algorithm>

namespace platform {

NotificationCenter &NotificationCenter::defaultCenter() {
    // A function-local static, built once on first use even when several threads call together.
    static NotificationCenter center;
    return center;
}

void NotificationCenter::addObserver(QObject *receiver, const QString &name, const void *object,
                                     Handler handler) {
    if (!receiver || !handler) {
        qWarning("NotificationCenter: an observer needs a receiver and a handler");
        return;
    }
    QMutexLocker locker(&m_mutex);
    m_observations.removeIf([](const Observation &o) { return o.receiver.isNull(); });
    // The id lets deliver tell whether a copied observation is still in the list.
    m_observations.append({m_nextId++, receiver, name, object, std::move(handler)});
}

void NotificationCenter::removeObserver(QObject *receiver, const QString &name) {
    QMutexLocker locker(&m_mutex);
    m_observations.removeIf([&](const Observation &o) {
        return o.receiver.isNull() ||
               (o.receiver == receiver && (name.isEmpty() || o.name == name));
    });
}

void NotificationCenter::post(const QString &name, const void *object,
                              const QVariantMap &userInfo) {
    Notification notification{name, object, userInfo};
    if (MainQueue::isMainThread())
        deliver(notification);
    else
        MainQueue::async([this, notification] { deliver(notification); });
}

bool NotificationCenter::isObserving(quint64 id) const {
    return std::any_of(m_observations.cbegin(), m_observations.cend(),
                       [id](const Observation &o) { return o.id == id && !o.receiver.isNull(); });
}

void NotificationCenter::deliver(const Notification &notification) {
    // Handlers may add and remove observers, or destroy receivers: work on a copy, and ask
    // again before each call whether the observation still stands.
    QList<Observation> matching;
    {
        QMutexLocker locker(&m_mutex);
        m_observations.removeIf([](const Observation &o) { return o.receiver.isNull(); });
        for (const Observation &o : std::as_const(m_observations)) {
            if ((o.name.isEmpty() || o.name == notification.name) &&
                (!o.object || o.object == notification.object))
                matching.append(o);
        }
    }
    // Handlers run with the mutex released, so a handler may call addObserver or removeObserver
    // here without blocking itself; an observer added during a delivery is not called for it.
    for (const Observation &o : std::as_const(matching)) {
        {
            QMutexLocker locker(&m_mutex);
            if (!isObserving(o.id))
                continue;
        }
        o.handler(notification);
    }
}

} // namespace platform
