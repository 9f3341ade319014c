/*
 * Builds responses and writes their status line and headers by hand. The announced body length is
 * passed in separately from the body itself.
 */
#include "ServiceResponse.h"

ServiceResponse ServiceResponse::make(int status, const QByteArray &body,
                                      const QByteArray &contentType) {
    ServiceResponse response;
    response.status = status;
    response.body = body;
    // Every response made here carries exactly one Content-Type header.
    response.headers.append({"Content-Type", contentType});
    return response;
}

// contentLength is taken as given, not from body, so a cut-short answer can announce the whole
// body while sending less.
QByteArray ServiceResponse::head(qint64 contentLength) const {
    QByteArray text =
        "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status) + "\r\n";
    for (const Header &header : headers) {
        // The length written is the one announced here, whatever a script put in.
        if (header.first.compare("Content-Length", Qt::CaseInsensitive) != 0)
            text += header.first + ": " + header.second + "\r\n";
    }
    // E.g. status 404 with one Content-Type header and head(2) gives "HTTP/1.1 404 Not Found",
    // that header, "Content-Length: 2" and an empty line.
    text += "Content-Length: " + QByteArray::number(contentLength) + "\r\n\r\n";
    return text;
}

QByteArray ServiceResponse::reasonPhrase(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 204:
        return "No Content";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 304:
        return "Not Modified";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 408:
        return "Request Timeout";
    case 413:
        return "Payload Too Large";
    case 415:
        return "Unsupported Media Type";
    case 500:
        return "Internal Server Error";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    case 504:
        return "Gateway Timeout";
    // Any unlisted code still gets a phrase; 418, for instance, is written "418 Status".
    default:
        return "Status";
    }
}
