#pragma once

#include "HttpRequest.h"
#include "HttpResponse.h"

class QNetworkAccessManager;
class QNetworkReply;

namespace platform {

// What the synchronous and the asynchronous client share: how an HttpRequest goes out
// through a network manager and how its finished reply reads as an HttpResponse.
class HttpTransfer {
public:
    // The reply (owned by the manager), or null with *refusal set for a request that cannot
    // be sent: an address that is not http(s), a header that holds a line break.
    static QNetworkReply *start(QNetworkAccessManager &manager, const HttpRequest &request,
                                HttpResponse *refusal);
    // abortedByCaller: the caller aborted the reply, so an abort is a cancel, not a time-out.
    static HttpResponse finish(QNetworkReply &reply, const HttpRequest &request,
                               bool abortedByCaller);
    static int timeoutMilliseconds(const HttpRequest &request);
};

} // namespace platform
