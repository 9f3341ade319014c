#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrlQuery>

class QHttpServerRequest;

// One request as the service received it, kept for tests to read.
struct ServiceRequest {
    using Header = QPair<QByteArray, QByteArray>;

    QByteArray method; // "GET", "POST", ...
    QString path;      // decoded path, e.g. "/log.php"
    QString query;     // the query as sent, without "?"
    QList<Header> headers;
    QByteArray body;
    QDateTime receivedAt;

    static ServiceRequest fromHttpRequest(const QHttpServerRequest &request);

    // The value of a header, matched without regard to case; empty when absent.
    QByteArray header(const QByteArray &name) const;
    QUrlQuery queryItems() const { return QUrlQuery(query); }

    // A body that is valid UTF-8 goes under "body", any other under "bodyBase64".
    QJsonObject toJson() const;
    static ServiceRequest fromJson(const QJsonObject &object);
};
