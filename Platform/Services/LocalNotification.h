#pragma once

#include <QDateTime>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace platform {

// A reminder the application asks the system to show at a time: the alert text, what the
// application gets back when it is delivered, and an optional icon badge number.
struct LocalNotification {
    QDateTime fireDate;
    // The zone the fire date's wall-clock time is read in; empty for the system's.
    QByteArray timeZone;
    QString alertBody;
    QVariantMap userInfo;
    std::optional<int> applicationIconBadgeNumber;
};

} // namespace platform
