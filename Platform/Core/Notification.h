#pragma once

#include <QString>
#include <QVariantMap>

namespace platform {

// One posted notification: its name, the object that posted it, and extra values.
struct Notification {
    QString name;
    const void *object = nullptr;
    QVariantMap userInfo;
};

} // namespace platform
