#include "SocialRequest.h"

#include "Platform/Core/AsyncHttpClient.h"
#include "Platform/Core/MainQueue.h"

namespace platform {

SocialRequest::SocialRequest(const QUrl &baseUrl, const QString &path) : m_form(baseUrl, path) {}

bool SocialRequest::addMultipartData(const QByteArray &data, const QString &name,
                                     const QString &type, const QString &fileName, QString *error) {
    return m_form.addFileData(name, data, fileName, type, error);
}

void SocialRequest::performRequest(Handler handler) {
    const auto fail = [&handler](const QString &why) {
        MainQueue::async([handler, why] {
            handler(HttpResponse::failure(QNetworkReply::ProtocolFailure, why));
        });
    };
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
    request->setHeader("Authorization", "Bearer " + m_account->token);
    AsyncHttpClient::shared().send(*request, std::move(handler));
}

} // namespace platform
