#pragma once

#include <QMetaType>
#include <QString>
#include <QVariantMap>

namespace platform {

// One record of the shared record store: its type, its fields (texts, numbers and booleans)
// and its name, which the store gives a record saved without one.
struct CloudRecord {
    QString recordType;
    QVariantMap fields;
    QString recordName;
};

} // namespace platform

Q_DECLARE_METATYPE(platform::CloudRecord)
