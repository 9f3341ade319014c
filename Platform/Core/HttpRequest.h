#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QUrl>

namespace platform {

// One HTTP request as the clients send it.
struct HttpRequest {
    using Header = QPair<QByteArray, QByteArray>;

    // The time-out of a request that sets none, in seconds of silence.
    static constexpr double DefaultTimeoutSeconds = 60.0;

    QByteArray method = "GET";
    QUrl url;
    QList<Header> headers;
    QByteArray body;
    // The longest wait for the next byte, connecting included; 0 or less means the default.
    double timeoutSeconds = DefaultTimeoutSeconds;
    // Never answer from a local cache.
    bool ignoresLocalCache = false;

    HttpRequest() = default;
    HttpRequest(const QByteArray &requestMethod, const QUrl &requestUrl)
        : method(requestMethod), url(requestUrl) {}

    // Replaces any header of that name (matched without regard to case).
    void setHeader(const QByteArray &name, const QByteArray &value);
    // Empty when absent.
    QByteArray header(const QByteArray &name) const;
};

} // namespace platform
