#pragma once

#include <QNetworkReply>
#include <QString>

namespace platform {

// What a failed exchange means to the user, in plain words ("Could not connect to the
// server."), as a phone platform describes its network errors. The one place where the
// network library's errors become text for people; its own wording is for the log.
class NetworkErrorText {
public:
    // Empty for NoError.
    static QString forError(QNetworkReply::NetworkError error);
};

} // namespace platform
