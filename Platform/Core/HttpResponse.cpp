#include "HttpResponse.h"

namespace platform {

QByteArray HttpResponse::header(const QByteArray &name) const {
    for (const Header &header : headers) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0)
            return header.second;
    }
    return {};
}

HttpResponse HttpResponse::failure(QNetworkReply::NetworkError error, const QString &errorString) {
    HttpResponse response;
    response.error = error;
    response.errorString = errorString;
    return response;
}

HttpResponse HttpResponse::cancelledRequest() {
    HttpResponse response = failure(QNetworkReply::OperationCanceledError,
                                    QStringLiteral("The request was cancelled."));
    response.cancelled = true;
    return response;
}

} // namespace platform
