#include "PushSendRoute.h"

#include "PushChannelHub.h"

#include <QJsonDocument>

PushSendRoute::PushSendRoute(const QString &basePath, PushChannelHub &hub)
    : ServiceRoute(basePath), m_hub(hub) {}

bool PushSendRoute::matches(const ServiceRequest &request) const {
    return (request.method == "POST" && isAt(request, QStringLiteral("/push/send"))) ||
           (request.method == "GET" && isAt(request, QStringLiteral("/push/tokens")));
}

ServiceResponse PushSendRoute::answer(const ServiceRequest &request) {
    if (request.method == "GET") {
        const QStringList tokens = m_hub.tokens();
        return ServiceResponse::make(200,
                                     tokens.join(u'\n').toUtf8() + (tokens.isEmpty() ? "" : "\n"));
    }
    const QJsonDocument document = QJsonDocument::fromJson(request.body);
    if (!document.isObject())
        return ServiceResponse::make(400, "The body is not a JSON object\n");
    const QString token =
        request.queryItems().queryItemValue(QStringLiteral("token"), QUrl::FullyDecoded);
    const int sent = m_hub.send(token, QString::fromUtf8(document.toJson(QJsonDocument::Compact)));
    if (sent == 0)
        return ServiceResponse::make(404, token.isEmpty()
                                              ? "No application is connected\n"
                                              : "No application is connected with that token\n");
    return ServiceResponse::make(200, "Sent to " + QByteArray::number(sent) + " application" +
                                          (sent == 1 ? "" : "s") + "\n");
}
