// libFuzzer target: the readers of what the push service sends: a push channel's message (a
// notification's user info) and its payload "p", and a pulled or web-banner command, with the
// whole numbers the router reads from them.

#include "Platform/Services/PushChannel.h"
#include "Services/PushNotificationSender.h"
#include "Shell/NotificationRouter.h"
#include "Utilities/IntegerValue.h"

#include <QCoreApplication>

#include <cstddef>
#include <cstdint>

namespace {

void readNumbers(const QVariantMap &payload) {
    for (const char *key : {"t", "i", "badge", "hours"})
        IntegerValue::of(payload.value(QString::fromLatin1(key)), -1);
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
            PushNotificationSender::commandFromString(QString::fromUtf8(input)))
        readNumbers(*command);
    return 0;
}
