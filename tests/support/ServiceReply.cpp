/*
 * Turns a network reply into plain values once the reply has finished, so a test can check status,
 * body and headers after it is gone.
 */
#include "ServiceReply.h"

#include <QSignalSpy>

QNetworkRequest ServiceReply::requestFor(const QUrl &url) {
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    return request;
}

ServiceReply ServiceReply::collect(QNetworkReply *reply) {
    QSignalSpy finished(reply, &QNetworkReply::finished);
    // A reply that has already finished skips the wait; on a timeout there is only a warning, and
    // the fields are read from whatever the reply holds.
    if (!reply->isFinished() && !finished.wait(30000))
        qWarning("no answer within 30 s");
    ServiceReply result;
    result.error = reply->error();
    result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // The body is read only while the reply is still open for reading.
    if (reply->isOpen())
        result.body = reply->readAll();
    for (const auto &pair : reply->rawHeaderPairs())
        result.headers.insert(pair.first.toLower(), pair.second);
    result.contentType = result.header("Content-Type");
    // Deleted later, so the caller must not touch the reply after this returns.
    reply->deleteLater();
    return result;
}
