#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

// A desktop notification service (org.freedesktop.Notifications) on its own connection to the
// session bus: records what it is asked to show, and clicks or closes a notification as the
// user would. Its answers may be held back, so that they arrive in another order than the
// calls, and it may refuse to show anything.
class NotificationServer : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    struct Shown {
        uint id;
        QString applicationName;
        QString summary;
        QString body;
        QStringList actions;
    };

    NotificationServer();
    ~NotificationServer() override;

    // Whether it owns the service's name; errorString() says why not.
    bool isRunning() const { return m_running; }
    QString errorString() const { return m_error; }
    QList<Shown> shown() const { return m_shown; }
    // What GetCapabilities announces; "actions" and "body" unless set.
    void setCapabilities(const QStringList &capabilities) { m_capabilities = capabilities; }
    // The next calls, of any method, are answered that many milliseconds late, one delay
    // each in the order they come; later ones at once.
    void delayAnswers(const QList<int> &delaysMs) { m_delays = delaysMs; }
    // Notify answers an error and shows nothing, as a service that cannot show.
    void setRefusing(bool refusing) { m_refusing = refusing; }
    void click(uint id);

public slots:
    uint Notify(const QString &applicationName, uint replacesId, const QString &icon,
                const QString &summary, const QString &body, const QStringList &actions,
                const QVariantMap &hints, int timeout);
    void CloseNotification(uint id);
    QStringList GetCapabilities();

signals:
    void ActionInvoked(uint id, const QString &actionKey);
    void NotificationClosed(uint id, uint reason);

private:
    // Sends the answer to the call being handled, now or after the next delay.
    void answer(const QDBusMessage &reply);

    QDBusConnection m_bus;
    QList<Shown> m_shown;
    QStringList m_capabilities{QStringLiteral("actions"), QStringLiteral("body")};
    QList<int> m_delays;
    bool m_refusing = false;
    uint m_nextId = 1;
    bool m_running = false;
    QString m_error;
};
