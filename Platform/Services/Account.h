#pragma once

#include <QByteArray>
#include <QString>

namespace platform {

// An account of an outside service that the user set up, with the token that authorises
// requests made for it. The token is a secret: it is never logged or shown.
struct Account {
    QString accountType;
    QString username;
    QByteArray token;
};

} // namespace platform
