#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QList>
#include <QMutex>
#include <QString>
#include <QThread>

// Owns the Secret Service's name on the session bus and answers nothing, as gnome-keyring does
// while its password prompt waits for a user who never sees it: every call to any of its
// objects is held. It lives on a thread of its own, as a separate service would, so that it
// receives calls while the test's thread waits.
class SilentSecretService : public QDBusVirtualObject {
    Q_OBJECT

public:
    static constexpr char serviceName[] = "org.freedesktop.secrets";

    SilentSecretService();
    ~SilentSecretService() override;

    // False with errorString() when the name could not be taken (a real keyring owns it).
    bool isRegistered() const { return m_registered; }
    QString errorString() const { return m_error; }

    // Calls received so far, answered or not.
    int receivedCalls() const;
    // Answering, it replies an error to the held calls (answers their callers have stopped
    // waiting for) and at once to every later one; silent again, it holds them again.
    void setAnswering(bool answering);

    QString introspect(const QString &path) const override;
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override;

private:
    void answer(const QDBusMessage &call);

    QThread m_thread;
    QDBusConnection m_connection;
    bool m_registered = false;
    QString m_error;
    mutable QMutex m_mutex;
    QList<QDBusMessage> m_held;
    int m_received = 0;
    bool m_answering = false;
};
