#pragma once

#include <QByteArray>
#include <QHash>
#include <QNetworkReply>
#include <QNetworkRequest>

class QUrl;

// What a client got from kelvo-service for one request, read once the answer is complete.
class ServiceReply {
public:
    // A request for the address that always goes over the wire, never to a cache.
    static QNetworkRequest requestFor(const QUrl &url);
    // Waits for the reply to finish (30 s at the most), reads it and deletes it later.
    static ServiceReply collect(QNetworkReply *reply);

    // A header of the answer, by a name in any case; empty when it was not sent.
    QByteArray header(const QByteArray &name) const { return headers.value(name.toLower()); }

    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    int status = 0;
    QByteArray body;
    QByteArray contentType;
    // By lower-case name.
    QHash<QByteArray, QByteArray> headers;
};
