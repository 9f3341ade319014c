#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class QWebSocket;

// The push channels of running applications: WebSockets opened at the push service's
// "/channel?token=...", kept per token until they close. Lives on the service's thread.
class PushChannelHub : public QObject {
    Q_OBJECT

public:
    explicit PushChannelHub(QObject *parent = nullptr);
    ~PushChannelHub() override;

    // The path channels are opened at, e.g. "/channel" below the push base path.
    void setChannelPath(const QString &path);
    // Keeps a new connection when it asks for the channel path with a token; closes it
    // otherwise.
    void accept(std::unique_ptr<QWebSocket> socket);
    // Sends the message to every channel of the token, or of every token when it is empty;
    // answers how many channels it went to.
    int send(const QString &token, const QString &message);
    QStringList tokens() const;

signals:
    void channelOpened(const QString &token);

private:
    struct Channel {
        QString token;
        QWebSocket *socket;
    };

    QString m_channelPath;
    QList<Channel> m_channels;
};
