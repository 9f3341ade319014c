#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>

// The answer a route gives: status, headers and body. Content-Length is added when it is
// written.
struct ServiceResponse {
    using Header = QPair<QByteArray, QByteArray>;

    int status = 200;
    QList<Header> headers;
    QByteArray body;

    static ServiceResponse make(int status, const QByteArray &body,
                                const QByteArray &contentType = "text/plain; charset=utf-8");

    // The status line and headers, announcing contentLength bytes of body.
    QByteArray head(qint64 contentLength) const;
    static QByteArray reasonPhrase(int status);
};
