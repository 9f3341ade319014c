#pragma once

#include <QByteArray>
#include <QList>
#include <QNetworkReply>
#include <QPair>
#include <QString>

namespace platform {

// The answer to one HTTP request. An answer that arrived whole is no error, whatever its
// status; `error` is set only when the exchange itself failed (no connection, a dropped or
// cut-short answer, a time-out, a cancel, a request that could not be sent).
struct HttpResponse {
    using Header = QPair<QByteArray, QByteArray>;

    // 0 when no answer came.
    int statusCode = 0;
    QList<Header> headers;
    QByteArray body;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    // What went wrong, technically, for the log; empty when there is no error.
    QString errorString;
    bool timedOut = false;
    bool cancelled = false;

    bool hasError() const { return error != QNetworkReply::NoError; }
    // The error in the user's words ("Could not connect to the server."); empty without one.
    QString localizedDescription() const;
    // Matched without regard to case; empty when absent.
    QByteArray header(const QByteArray &name) const;

    static HttpResponse failure(QNetworkReply::NetworkError error, const QString &errorString);
    static HttpResponse cancelledRequest();
    // A short text for people naming an HTTP status ("unauthorized"); "server error" or
    // "client error" and so on by class for a code without a name of its own.
    static QString localizedStringForStatusCode(int statusCode);
};

} // namespace platform
