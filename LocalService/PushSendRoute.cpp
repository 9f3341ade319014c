/*
 * Lets a local caller drive the push side. matches selects the three endpoints, refusal turns away
 * anything a browser page could send, and answer lists the connected tokens, stores the next pull
 * answer in PullAnswers, or sends the body through the hub.
 */
#include "PushSendRoute.h"

#include "PullAnswers.h"
#include "PushChannelHub.h"

#include <QJsonDocument>

PushSendRoute::PushSendRoute(const QString &basePath, PushChannelHub &hub, PullAnswers &pullAnswers)
    : ServiceRoute(basePath), m_hub(hub), m_pullAnswers(pullAnswers) {}

bool PushSendRoute::matches(const ServiceRequest &request) const {
    return (request.method == "POST" && (isAt(request, QStringLiteral("/push/send")) ||
                                         isAt(request, QStringLiteral("/push/pull-answer")))) ||
           (request.method == "GET" && isAt(request, QStringLiteral("/push/tokens")));
}

// The Origin check runs before the method check, so a GET that names an origin is refused with 403
// too.
std::optional<ServiceResponse> PushSendRoute::refusal(const ServiceRequest &request) {
    // A browser names the page's origin on every POST and on a GET a page's script makes;
    // nothing but a page sends one here.
    if (!request.header("Origin").isEmpty())
        return ServiceResponse::make(403, "A web page cannot send pushes or read the tokens\n");
    if (request.method == "GET")
        return std::nullopt;
    // A page can post text or a form anywhere unasked; JSON to another origin needs a
    // preflight, which this service never answers.
    const QByteArray type = request.header("Content-Type").split(';').first().trimmed().toLower();
    if (type != "application/json")
        return ServiceResponse::make(415, "The body must be sent as application/json\n");
    return std::nullopt;
}

ServiceResponse PushSendRoute::answer(const ServiceRequest &request) {
    if (const std::optional<ServiceResponse> refused = refusal(request))
        return *refused;
    if (request.method == "GET") {
        const QStringList tokens = m_hub.tokens();
        // One token per line, with a trailing newline only when there is at least one token; no
        // tokens gives an empty body.
        return ServiceResponse::make(200,
                                     tokens.join(u'\n').toUtf8() + (tokens.isEmpty() ? "" : "\n"));
    }
    const QJsonDocument document = QJsonDocument::fromJson(request.body);
    if (!document.isObject())
        return ServiceResponse::make(400, "The body is not a JSON object\n");
    if (isAt(request, QStringLiteral("/push/pull-answer"))) {
        // The command is stored re-serialised in compact form, so the posted body's whitespace is
        // not kept.
        m_pullAnswers.set(document.toJson(QJsonDocument::Compact));
        return ServiceResponse::make(200, "The next pull is answered with it\n");
    }
    // A missing token reads as empty, which the hub treats as a broadcast to every channel.
    const QString token =
        request.queryItems().queryItemValue(QStringLiteral("token"), QUrl::FullyDecoded);
    const int sent = m_hub.send(token, QString::fromUtf8(document.toJson(QJsonDocument::Compact)));
    if (sent == 0)
        return ServiceResponse::make(404, token.isEmpty()
                                              ? "No application is connected\n"
                                              : "No application is connected with that token\n");
    // Reaching two channels, for example, answers "Sent to 2 applications"; one channel gets the
    // singular.
    return ServiceResponse::make(200, "Sent to " + QByteArray::number(sent) + " application" +
                                          (sent == 1 ? "" : "s") + "\n");
}
