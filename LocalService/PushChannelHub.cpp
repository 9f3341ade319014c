/*
 * Keeps the open push WebSockets, each paired with its token and owned as a child of the hub.
 * accept checks a new socket's path and token, keeps it until it disconnects, and announces its
 * token; send fans a message out to the matching sockets.
 */
#include "PushChannelHub.h"

#include <QUrlQuery>
#include <QWebSocket>

PushChannelHub::PushChannelHub(QObject *parent) : QObject(parent) {}

PushChannelHub::~PushChannelHub() = default;

void PushChannelHub::setChannelPath(const QString &path) {
    m_channelPath = path;
}

void PushChannelHub::accept(std::unique_ptr<QWebSocket> socket) {
    const QUrl url = socket->requestUrl();
    const QString token =
        QUrlQuery(url).queryItemValue(QStringLiteral("token"), QUrl::FullyDecoded);
    // A rejected socket is closed and released for later deletion instead of being destroyed by
    // the unique_ptr right away.
    if (url.path() != m_channelPath || token.isEmpty()) {
        socket->close(QWebSocketProtocol::CloseCodePolicyViolated,
                      QStringLiteral("not a push channel"));
        socket.release()->deleteLater();
        return;
    }
    QWebSocket *kept = socket.release();
    kept->setParent(this);
    m_channels.append({token, kept});
    // On disconnect the channel leaves the list before its socket is scheduled for deletion, so
    // send never reaches it again.
    connect(kept, &QWebSocket::disconnected, this, [this, kept] {
        m_channels.removeIf([kept](const Channel &channel) { return channel.socket == kept; });
        kept->deleteLater();
    });
    emit channelOpened(token);
}

int PushChannelHub::send(const QString &token, const QString &message) {
    int sent = 0;
    for (const Channel &channel : std::as_const(m_channels)) {
        // An empty token matches every channel, which makes a broadcast.
        if (token.isEmpty() || channel.token == token) {
            channel.socket->sendTextMessage(message);
            ++sent;
        }
    }
    return sent;
}

QStringList PushChannelHub::tokens() const {
    QStringList tokens;
    for (const Channel &channel : m_channels)
        tokens.append(channel.token);
    return tokens;
}
