#include "HttpTransfer.h"

#include "OneShotUploadDevice.h"

#include <QNetworkAccessManager>
#include <QNetworkRequest>

#include <algorithm>
#include <climits>
#include <cmath>

namespace platform {

namespace {

bool isSafeHeaderText(const QByteArray &text) {
    return !text.contains('\r') && !text.contains('\n') && !text.contains('\0');
}

// Qt reports an answer's 4xx and 5xx status as a reply error, although the answer came
// whole; these are the errors it makes from a status.
bool isStatusError(QNetworkReply::NetworkError error, int statusCode) {
    if (statusCode <= 0)
        return false;
    switch (error) {
    case QNetworkReply::ContentAccessDenied:
    case QNetworkReply::ContentOperationNotPermittedError:
    case QNetworkReply::ContentNotFoundError:
    case QNetworkReply::AuthenticationRequiredError:
    case QNetworkReply::ContentConflictError:
    case QNetworkReply::ContentGoneError:
    case QNetworkReply::UnknownContentError:
    case QNetworkReply::ProtocolInvalidOperationError:
    case QNetworkReply::InternalServerError:
    case QNetworkReply::OperationNotImplementedError:
    case QNetworkReply::ServiceUnavailableError:
    case QNetworkReply::UnknownServerError:
        return true;
    case QNetworkReply::ProxyAuthenticationRequiredError:
        return statusCode == 407;
    default:
        return false;
    }
}

// Fewer bytes than the answer announced (a compressed body is counted by Qt itself).
bool isCutShort(const HttpResponse &response, const HttpRequest &request) {
    bool announced = false;
    const qint64 length = response.header("Content-Length").trimmed().toLongLong(&announced);
    return announced && request.method.toUpper() != "HEAD" &&
           response.header("Content-Encoding").isEmpty() && response.body.size() < length;
}

// Methods that may be sent again without changing what they did.
bool isIdempotent(const QByteArray &method) {
    return method == "GET" || method == "HEAD" || method == "PUT" || method == "DELETE" ||
           method == "OPTIONS" || method == "TRACE";
}

} // namespace

int HttpTransfer::timeoutMilliseconds(const HttpRequest &request) {
    const double seconds =
        request.timeoutSeconds > 0 ? request.timeoutSeconds : HttpRequest::DefaultTimeoutSeconds;
    return int(std::clamp(std::ceil(seconds * 1000.0), 1.0, double(INT_MAX)));
}

QNetworkReply *HttpTransfer::start(QNetworkAccessManager &manager, const HttpRequest &request,
                                   HttpResponse *refusal) {
    const QString scheme = request.url.scheme().toLower();
    if (!request.url.isValid() || request.url.host().isEmpty() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        *refusal = HttpResponse::failure(QNetworkReply::ProtocolUnknownError,
                                         QStringLiteral("The address is not a valid web address."));
        return nullptr;
    }
    const bool unsafeHeader = std::any_of(
        request.headers.begin(), request.headers.end(), [](const HttpRequest::Header &header) {
            return header.first.isEmpty() || !isSafeHeaderText(header.first) ||
                   !isSafeHeaderText(header.second);
        });
    if (unsafeHeader || request.method.isEmpty() || !isSafeHeaderText(request.method) ||
        request.method.contains(' ')) {
        *refusal = HttpResponse::failure(
            QNetworkReply::ProtocolInvalidOperationError,
            QStringLiteral("The request holds a line break or an empty name in its method or "
                           "headers."));
        return nullptr;
    }

    QNetworkRequest networkRequest(request.url);
    for (const HttpRequest::Header &header : request.headers)
        networkRequest.setRawHeader(header.first, header.second);
    networkRequest.setTransferTimeout(timeoutMilliseconds(request));
    // A request that carries credentials goes only where it was addressed: a redirect would
    // hand them to whatever host it names (and may turn a POST into a GET). Its 3xx is the
    // answer.
    if (!request.header("Authorization").isEmpty())
        networkRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                                    QNetworkRequest::ManualRedirectPolicy);
    if (request.ignoresLocalCache) {
        networkRequest.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                                    QNetworkRequest::AlwaysNetwork);
        networkRequest.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    }

    const QByteArray method = request.method.toUpper();
    if (!isIdempotent(method)) {
        // Qt would send it again after a connection that closed without an answer (up to
        // twice, whatever the method), and a task or an upload would then be made twice.
        networkRequest.setHeader(QNetworkRequest::ContentLengthHeader, request.body.size());
        networkRequest.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
        auto *body = new OneShotUploadDevice(request.body);
        QNetworkReply *reply =
            method == "POST" ? manager.post(networkRequest, body)
                             : manager.sendCustomRequest(networkRequest, request.method, body);
        body->setParent(reply);
        return reply;
    }
    // The named operations keep Qt's own handling of each method (no body for HEAD).
    if (method == "HEAD")
        return manager.head(networkRequest);
    if (method == "GET" && request.body.isEmpty())
        return manager.get(networkRequest);
    if (method == "PUT")
        return manager.put(networkRequest, request.body);
    if (method == "DELETE" && request.body.isEmpty())
        return manager.deleteResource(networkRequest);
    return manager.sendCustomRequest(networkRequest, request.method, request.body);
}

HttpResponse HttpTransfer::finish(QNetworkReply &reply, const HttpRequest &request,
                                  bool abortedByCaller) {
    const QNetworkReply::NetworkError error = reply.error();
    if (error == QNetworkReply::OperationCanceledError && abortedByCaller)
        return HttpResponse::cancelledRequest();

    HttpResponse response;
    response.statusCode = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    response.headers = reply.rawHeaderPairs();
    if (reply.isOpen())
        response.body = reply.readAll();
    if (error == QNetworkReply::NoError || isStatusError(error, response.statusCode)) {
        if (!isCutShort(response, request))
            return response;
        // With an error status Qt may finish before the rest of the body was due.
        response.error = QNetworkReply::RemoteHostClosedError;
        response.errorString =
            QStringLiteral("The connection closed before the whole answer came.");
        return response;
    }

    response.error = error;
    // A transfer time-out aborts the reply, so a silent server ends as a cancel.
    if (error == QNetworkReply::OperationCanceledError || error == QNetworkReply::TimeoutError) {
        response.error = QNetworkReply::TimeoutError;
        response.timedOut = true;
        response.errorString =
            QStringLiteral("The request timed out: nothing came for %1 s.")
                .arg(QString::number(timeoutMilliseconds(request) / 1000.0, 'g', 4));
    } else if (error == QNetworkReply::ContentReSendError) {
        // Qt's own text for it is "Unknown error".
        response.errorString =
            QStringLiteral("The connection closed (or a redirect came) before the answer, and "
                           "the request was not sent a second time.");
    } else {
        response.errorString = reply.errorString();
    }
    return response;
}

} // namespace platform
