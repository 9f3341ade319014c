/*
 * Captures an incoming HTTP request as plain data and converts it to and from JSON, so tests can
 * read what the service received. fromJson reverses toJson field by field. Method and headers
 * travel as Latin-1 and the time as ISO text with milliseconds. The body comes back from whichever
 * of "body" and "bodyBase64" was written.
 */
#include "ServiceRequest.h"

#include <QHttpServerRequest>
#include <QJsonArray>
#include <QMetaEnum>
#include <QStringDecoder>

ServiceRequest ServiceRequest::fromHttpRequest(const QHttpServerRequest &request) {
    ServiceRequest result;
    // The name of the enum key stands for the method, upper-cased; a value without a single key
    // becomes "UNKNOWN".
    const char *method =
        QMetaEnum::fromType<QHttpServerRequest::Method>().valueToKey(int(request.method()));
    result.method = QByteArray(method ? method : "Unknown").toUpper();
    // The path is decoded so routes can compare it directly, while the query stays encoded so
    // QUrlQuery can split it later.
    result.path = request.url().path(QUrl::FullyDecoded);
    result.query = request.url().query(QUrl::FullyEncoded);
    result.headers = request.headers();
    result.body = request.body();
    result.receivedAt = QDateTime::currentDateTimeUtc();
    return result;
}

QByteArray ServiceRequest::header(const QByteArray &name) const {
    for (const Header &header : headers) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0)
            return header.second;
    }
    return {};
}

QJsonObject ServiceRequest::toJson() const {
    QJsonArray headerList;
    for (const Header &header : headers)
        headerList.append(
            QJsonArray{QString::fromLatin1(header.first), QString::fromLatin1(header.second)});
    QJsonObject object{
        {QStringLiteral("method"), QString::fromLatin1(method)},
        {QStringLiteral("path"), path},
        {QStringLiteral("query"), query},
        {QStringLiteral("headers"), headerList},
        {QStringLiteral("receivedAt"), receivedAt.toString(Qt::ISODateWithMs)},
    };
    // A body that fails UTF-8 decoding would lose bytes as a JSON string, so it goes out as base64
    // instead.
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder(body);
    if (decoder.hasError())
        object.insert(QStringLiteral("bodyBase64"), QString::fromLatin1(body.toBase64()));
    else
        object.insert(QStringLiteral("body"), text);
    return object;
}

ServiceRequest ServiceRequest::fromJson(const QJsonObject &object) {
    ServiceRequest result;
    result.method = object.value(QStringLiteral("method")).toString().toLatin1();
    result.path = object.value(QStringLiteral("path")).toString();
    result.query = object.value(QStringLiteral("query")).toString();
    for (const QJsonValue &pair : object.value(QStringLiteral("headers")).toArray()) {
        // A pair with fewer than two entries yields empty names or values rather than failing.
        const QJsonArray parts = pair.toArray();
        result.headers.append(
            {parts.at(0).toString().toLatin1(), parts.at(1).toString().toLatin1()});
    }
    // Base64 is used when present. Otherwise the body comes from "body", and a missing key gives
    // an empty body.
    if (object.contains(QStringLiteral("bodyBase64")))
        result.body = QByteArray::fromBase64(
            object.value(QStringLiteral("bodyBase64")).toString().toLatin1());
    else
        result.body = object.value(QStringLiteral("body")).toString().toUtf8();
    // A missing or malformed time gives an invalid QDateTime.
    result.receivedAt = QDateTime::fromString(object.value(QStringLiteral("receivedAt")).toString(),
                                              Qt::ISODateWithMs);
    return result;
}
