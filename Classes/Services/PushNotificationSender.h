#pragma once

#include <QByteArray>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>

// Talks to the push-registration service: a signed check-in when the push token arrives, a
// signed pull on entering the background or accepting a push alert, and the reading of the
// commands a pull answer or a web banner carries. A reminder list goes to the remote
// configuration and the local reminders (scheduled at once when the application has left); any
// other command is handed, on the main thread, to the payload handler that the start-up sets (the
// notification router), unless the application has left by then.
class PushNotificationSender {
public:
    using PayloadHandler = std::function<void(const QVariantMap &payload)>;

    static const QString checkInPath;
    static const QString pullPath;
    static constexpr qint64 checkInAcceptedHit = 2258;
    static constexpr qint64 checkInFailedHit = 2259;
    static constexpr qint64 pullFailedHit = 2496;
    static constexpr double timeoutSeconds = 20.0;
    static constexpr int reminderListType = 4;

    PushNotificationSender() = delete;

    // Any thread; return at once.
    static void pushNotificationCheckIn();
    static void pushNotificationPull();
    // Main thread: reads one command; nothing for none, for text that is not a JSON object.
    static void processMessageString(const std::optional<QString> &message);
    // The command a text holds: a JSON object, nothing otherwise.
    static std::optional<QVariantMap> commandFromString(const QString &message);

    // Made once per process; the token joins on the first request after it is known.
    static QVariantMap params();
    // "data=...&sign=...", both percent-encoded, the signature (HMAC-SHA1 with the push
    // secret, lower-case hex) over the raw JSON of the parameters.
    static std::optional<QByteArray> requestBody();

    // Called on the main thread with each command that is not a reminder list.
    static void setPayloadHandler(PayloadHandler handler);
};
