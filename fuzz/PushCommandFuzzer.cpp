// libFuzzer target: the readers of what the push service sends: a push channel's message (a
// notification's user info) and its payload "p", and a pulled or web-banner command, with the
// whole numbers the router reads from them and, for a reminder list, the list the remote
// configuration keeps and each reminder's fire time.

#include "Platform/Services/PushChannel.h"
#include "Services/PushNotificationSender.h"
#include "Services/RemoteSettings.h"
#include "Services/TWLocalNotification.h"
#include "Shell/NotificationRouter.h"
#include "Utilities/IntegerValue.h"

#include <QCoreApplication>
#include <QDateTime>

#include <cstddef>
#include <cstdint>

namespace {

void readNumbers(const QVariantMap &payload) {
    for (const char *key : {"t", "i", "badge", "hours"})
        IntegerValue::of(payload.value(QString::fromLatin1(key)), -1);
}

void readReminders(const QVariantMap &command) {
    RemoteSettings settings;
    settings.setLocalNotifications(command.value(QStringLiteral("ln")));
    const QDateTime leaving(QDate(2026, 3, 28), QTime(23, 59, 30));
    const QVariantList kept = settings.localNotifications();
    for (const QVariant &entry : kept) {
        readNumbers(entry.toMap());
        TWLocalNotification::fireDate(leaving, entry.toMap().value(QStringLiteral("hours")));
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const QByteArray input =
        QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    if (const std::optional<QVariantMap> userInfo =
            platform::PushChannel::userInfoFromMessage(input)) {
        if (const std::optional<QVariantMap> payload =
                NotificationRouter::payloadFromValue(userInfo->value(QStringLiteral("p"))))
            readNumbers(*payload);
    }
    if (const std::optional<QVariantMap> command =
            PushNotificationSender::commandFromString(QString::fromUtf8(input))) {
        readNumbers(*command);
        if (IntegerValue::of(command->value(QStringLiteral("t"))) ==
            PushNotificationSender::reminderListType)
            readReminders(*command);
    }
    return 0;
}
