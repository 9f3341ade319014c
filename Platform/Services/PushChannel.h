#pragma once

#include <QObject>
#include <QTimer>
#include <QUrl>
#include <QVariantMap>
#include <QWebSocket>

#include <optional>

namespace platform {

// The desktop's push channel: a WebSocket to the push service, identified by the
// installation's token, kept open (and opened again after a loss) while the application
// runs. Each text message is a remote notification's user info, a JSON object, handed to the
// application as a remote notification. Main thread only.
class PushChannel : public QObject {
    Q_OBJECT

public:
    static const QString channelPath;
    static constexpr int reconnectDelayMs = 2000;

    static PushChannel &shared();

    // Connects to the channel below the push service's base address for the token; a channel
    // already open for another address or token is closed first.
    void open(const QUrl &pushBaseUrl, const QString &token);
    void close();
    bool isConnected() const;

    // "ws://host:port/base/channel?token=..." for an http base, "wss://" for https.
    static QUrl channelUrl(const QUrl &pushBaseUrl, const QString &token);
    // The user info a message carries; nothing for a message that is not a JSON object.
    static std::optional<QVariantMap> userInfoFromMessage(const QByteArray &message);

signals:
    void connected();
    // A message was handed to the application.
    void userInfoReceived(const QVariantMap &userInfo);

private:
    PushChannel();
    void connectNow();
    void onMessage(const QString &message);

    QWebSocket m_socket;
    QTimer m_reconnect;
    QUrl m_url;
};

} // namespace platform
