/*
 * Keeps one process-wide WebSocket open to the push service and hands each text message to the
 * application as a remote notification. open builds the address with channelUrl and reconnects
 * only when that address changes. A lost connection is retried by a single-shot timer while m_url
 * is valid, so clearing m_url in close is what ends the retries. Each message is parsed by
 * userInfoFromMessage. The userInfoReceived signal fires before Application receives the
 * notification.
 */
#include "PushChannel.h"

#include "Platform/UI/Application.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUrlQuery>

namespace platform {

const QString PushChannel::channelPath = QStringLiteral("/channel");

PushChannel &PushChannel::shared() {
    // Created on first use and never destroyed.
    static PushChannel *channel = new PushChannel;
    return *channel;
}

PushChannel::PushChannel() {
    m_reconnect.setSingleShot(true);
    m_reconnect.setInterval(reconnectDelayMs);
    connect(&m_reconnect, &QTimer::timeout, this, &PushChannel::connectNow);
    connect(&m_socket, &QWebSocket::connected, this, &PushChannel::connected);
    connect(&m_socket, &QWebSocket::textMessageReceived, this, &PushChannel::onMessage);
    // A lost or refused channel is tried again for as long as it is wanted.
    connect(&m_socket, &QWebSocket::disconnected, this, [this] {
        if (m_url.isValid())
            m_reconnect.start();
    });
}

QUrl PushChannel::channelUrl(const QUrl &pushBaseUrl, const QString &token) {
    QUrl url = pushBaseUrl;
    url.setScheme(pushBaseUrl.scheme() == QLatin1String("https") ? QStringLiteral("wss")
                                                                 : QStringLiteral("ws"));
    QString path = url.path();
    while (path.endsWith(u'/'))
        path.chop(1);
    url.setPath(path + channelPath);
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("token"),
                       QString::fromLatin1(QUrl::toPercentEncoding(token)));
    url.setQuery(query);
    return url;
}

void PushChannel::open(const QUrl &pushBaseUrl, const QString &token) {
    const QUrl url = channelUrl(pushBaseUrl, token);
    // The same base and token give the same URL, so a repeated open keeps the live connection, or
    // its pending retry, instead of starting over.
    if (url == m_url)
        return;
    close();
    m_url = url;
    connectNow();
}

void PushChannel::close() {
    // The URL is cleared before the abort, so any disconnect the abort causes finds it invalid and
    // schedules no retry.
    m_url = QUrl();
    m_reconnect.stop();
    m_socket.abort();
}

bool PushChannel::isConnected() const {
    return m_socket.state() == QAbstractSocket::ConnectedState;
}

void PushChannel::connectNow() {
    if (!m_url.isValid())
        return;
    // Drops whatever the socket is doing, such as a half-open attempt, before opening again.
    m_socket.abort();
    m_socket.open(m_url);
}

std::optional<QVariantMap> PushChannel::userInfoFromMessage(const QByteArray &message) {
    const QJsonDocument document = QJsonDocument::fromJson(message);
    if (!document.isObject())
        return std::nullopt;
    return document.object().toVariantMap();
}

void PushChannel::onMessage(const QString &message) {
    const std::optional<QVariantMap> userInfo = userInfoFromMessage(message.toUtf8());
    // Text that does not parse, or that parses to an array or a bare value, ends here.
    if (!userInfo) {
        qWarning("PushChannel: a message that is not a JSON object was dropped");
        return;
    }
    emit userInfoReceived(*userInfo);
    Application::shared().receiveRemoteNotification(*userInfo);
}

} // namespace platform
