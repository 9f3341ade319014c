/*
 * Builds and reads HttpResponse values. Header lookup ignores the case of names. failure() and
 * cancelledRequest() make responses that carry only an error. The two text methods turn an error
 * or a status code into words for people.
 */
#include "HttpResponse.h"

#include "NetworkErrorText.h"

#include <QHash>

namespace platform {

// Returns the value of the first matching entry only.
QByteArray HttpResponse::header(const QByteArray &name) const {
    for (const Header &header : headers) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0)
            return header.second;
    }
    return {};
}

QString HttpResponse::localizedDescription() const {
    // Delegates the wording to NetworkErrorText.
    return NetworkErrorText::forError(error);
}

HttpResponse HttpResponse::failure(QNetworkReply::NetworkError error, const QString &errorString) {
    // statusCode stays 0 and headers and body stay empty, marking that no answer came.
    HttpResponse response;
    response.error = error;
    response.errorString = errorString;
    return response;
}

HttpResponse HttpResponse::cancelledRequest() {
    HttpResponse response = failure(QNetworkReply::OperationCanceledError,
                                    QStringLiteral("The request was cancelled."));
    // HttpTransfer::finish() returns this only for an abort the caller asked for, so the flag
    // tells a cancel apart from a time-out, which Qt also reports as OperationCanceledError.
    response.cancelled = true;
    return response;
}

QString HttpResponse::localizedStringForStatusCode(int statusCode) {
    // Codes missing from the table fall back to their class: 418 is absent, so 418 / 100 = 4 gives
    // "client error".
    static const QHash<int, const char *> names{
        {100, "continue"},
        {101, "switching protocols"},
        {200, "no error"},
        {201, "created"},
        {202, "accepted"},
        {203, "non-authoritative information"},
        {204, "no content"},
        {205, "reset content"},
        {206, "partial content"},
        {300, "multiple choices"},
        {301, "moved permanently"},
        {302, "found"},
        {303, "see other"},
        {304, "not modified"},
        {305, "needs proxy"},
        {307, "redirected"},
        {308, "permanent redirect"},
        {400, "bad request"},
        {401, "unauthorized"},
        {402, "payment required"},
        {403, "forbidden"},
        {404, "not found"},
        {405, "method not allowed"},
        {406, "unacceptable"},
        {407, "proxy authentication required"},
        {408, "request timed out"},
        {409, "conflict"},
        {410, "no longer exists"},
        {411, "length required"},
        {412, "precondition failed"},
        {413, "request too large"},
        {414, "requested URL too long"},
        {415, "unsupported media type"},
        {416, "requested range not satisfiable"},
        {417, "expectation failed"},
        {422, "unprocessable entity"},
        {429, "too many requests"},
        {500, "internal server error"},
        {501, "unimplemented"},
        {502, "bad gateway"},
        {503, "service unavailable"},
        {504, "gateway timed out"},
        {505, "unsupported version"},
    };
    // value() gives nullptr for a code that is not in the table, which the if treats as false.
    if (const char *name = names.value(statusCode))
        return QString::fromLatin1(name);
    // Integer division keeps the hundreds digit, so 0, 600 and anything else outside 100 to 599
    // give "unknown status".
    switch (statusCode / 100) {
    case 1:
        return QStringLiteral("informational");
    case 2:
        return QStringLiteral("success");
    case 3:
        return QStringLiteral("redirected");
    case 4:
        return QStringLiteral("client error");
    case 5:
        return QStringLiteral("server error");
    default:
        return QStringLiteral("unknown status");
    }
}

} // namespace platform
