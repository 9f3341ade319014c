#pragma once

#include "Notification.h"

#include <QList>
#include <QMutex>
#include <QObject>
#include <QPointer>

#include <functional>

namespace platform {

// Delivers notifications to observers on the main thread: a post made on the main thread
// is delivered before post() returns; a post from another thread is queued to it.
class NotificationCenter {
public:
    using Handler = std::function<void(const Notification &)>;

    static NotificationCenter &defaultCenter();

    // Observes `name` (all names when empty) posted by `object` (any sender when null) until
    // `receiver` is destroyed or removed.
    void addObserver(QObject *receiver, const QString &name, const void *object, Handler handler);
    // Removes the receiver's observations of `name`, or all of them when it is empty.
    void removeObserver(QObject *receiver, const QString &name = {});

    void post(const QString &name, const void *object = nullptr, const QVariantMap &userInfo = {});

private:
    void deliver(const Notification &notification);
    // Called with m_mutex held.
    bool isObserving(quint64 id) const;

    struct Observation {
        quint64 id = 0;
        QPointer<QObject> receiver;
        QString name;
        const void *object = nullptr;
        Handler handler;
    };
    QMutex m_mutex;
    QList<Observation> m_observations;
    quint64 m_nextId = 1;
};

} // namespace platform
