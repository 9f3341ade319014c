#pragma once

#include <QDateTime>
#include <QString>

namespace platform {

// One screen view waiting to be sent: the screen's analytics name and when it appeared.
struct ScreenView {
    QString screenName;
    QDateTime time;
};

} // namespace platform
