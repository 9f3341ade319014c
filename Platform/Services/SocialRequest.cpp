/*
 * Builds a multipart request for one account, adds the account's token as a bearer header, and
 * hands it to the shared asynchronous HTTP client. performRequest checks three things in order:
 * the account, the request the form builds, and whether the address may carry the token. Any
 * failure is posted to the main queue, so the handler is never called inside performRequest.
 */
#include "SocialRequest.h"

#include "Platform/Core/AsyncHttpClient.h"
#include "Platform/Core/MainQueue.h"

#include <QHostAddress>

namespace platform {

namespace {

// Encrypted, or never leaving this machine (kelvo-service on 127.0.0.1).
bool isSafeForToken(const QUrl &url) {
    // The scheme is lower-cased before the compare, so "HTTPS" passes like "https".
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    if (scheme != QLatin1String("http"))
        return false;
    if (url.host().compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(url.host());
    return !address.isNull() && address.isLoopback();
}

} // namespace

SocialRequest::SocialRequest(const QUrl &baseUrl, const QString &path) : m_form(baseUrl, path) {}

bool SocialRequest::addMultipartData(const QByteArray &data, const QString &name,
                                     const QString &type, const QString &fileName, QString *error) {
    return m_form.addFileData(name, data, fileName, type, error);
}

void SocialRequest::performRequest(Handler handler) {
    // The handler is captured by reference only to copy it into the queued closure. Each failure
    // path returns at once, so it is never also moved into send.
    const auto fail = [&handler](const QString &why) {
        MainQueue::async([handler, why] {
            handler(HttpResponse::failure(QNetworkReply::ProtocolFailure, why));
        });
    };
    // An account whose token is empty fails the same way as no account.
    if (!m_account || m_account->token.isEmpty()) {
        fail(QStringLiteral("The request has no account to be made for."));
        return;
    }
    QString error;
    std::optional<HttpRequest> request = m_form.request(&error);
    if (!request) {
        fail(error);
        return;
    }
    // The check runs on the built request's address, so the scheme tested is the one the request
    // is sent with.
    if (!isSafeForToken(request->url)) {
        fail(QStringLiteral("The token is sent only over https, or over http to this machine's "
                            "loopback service."));
        return;
    }
    request->setHeader("Authorization", "Bearer " + m_account->token);
    AsyncHttpClient::shared().send(*request, std::move(handler));
}

} // namespace platform
