/*
 * Answers tweet posts with media. answer checks the method, then the bearer token, then reads the
 * multipart body, which needs a non-empty "media" part and a "status" part. Errors come back as
 * JSON {"errors":[{"code","message"}]} with an HTTP status. An accepted tweet gets the next id
 * from a counter kept by the route object.
 */
#include "TwitterRoute.h"

#include "MultipartReader.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

ServiceResponse jsonError(int status, int code, const QString &message) {
    const QJsonObject error{{QStringLiteral("code"), code}, {QStringLiteral("message"), message}};
    const QJsonObject body{{QStringLiteral("errors"), QJsonArray{error}}};
    return ServiceResponse::make(status, QJsonDocument(body).toJson(QJsonDocument::Compact),
                                 "application/json; charset=utf-8");
}

// The first part with the name wins. The pointer points into parts, so it is valid only while that
// list lives, as it does throughout answer.
const MultipartPart *partNamed(const QList<MultipartPart> &parts, const QString &name) {
    for (const MultipartPart &part : parts) {
        if (part.name == name)
            return &part;
    }
    return nullptr;
}

} // namespace

TwitterRoute::TwitterRoute(const QString &basePath, const QByteArray &token)
    : ServiceRoute(basePath), m_token(token) {}

// Any method at the path matches, so a non-POST reaches answer and gets 405 there.
bool TwitterRoute::matches(const ServiceRequest &request) const {
    return isAt(request, QLatin1String(kPath));
}

// The header must be exactly "Bearer " followed by the token. With the token "abc", "Bearer abc"
// passes, while "bearer abc" and "Bearer abc " fail. An empty token rejects every request.
bool TwitterRoute::isAuthorised(const ServiceRequest &request) const {
    const QByteArray authorization = request.header("Authorization");
    const QByteArray scheme = "Bearer ";
    return !m_token.isEmpty() && authorization.startsWith(scheme) &&
           authorization.mid(scheme.size()) == m_token;
}

ServiceResponse TwitterRoute::answer(const ServiceRequest &request) {
    // The method is checked before the token, so a GET gets 405 even without authorisation.
    if (request.method != "POST")
        return jsonError(405, 34, QStringLiteral("Only POST is answered here."));
    if (!isAuthorised(request))
        return jsonError(401, 89, QStringLiteral("Invalid or expired token."));
    QString error;
    const std::optional<QList<MultipartPart>> parts =
        MultipartReader::read(request.header("Content-Type"), request.body, &error);
    if (!parts)
        return jsonError(400, 44, error);
    const MultipartPart *media = partNamed(*parts, QStringLiteral("media"));
    const MultipartPart *status = partNamed(*parts, QStringLiteral("status"));
    if (!media || media->data.isEmpty())
        return jsonError(400, 44, QStringLiteral("media parameter is missing."));
    // status only has to be present; an empty part posts an empty text.
    if (!status)
        return jsonError(400, 44, QStringLiteral("status parameter is missing."));
    const QString text = QString::fromUtf8(status->data);
    // Ids start at 1 for each route object and rise by one for each accepted tweet.
    const QJsonObject tweet{{QStringLiteral("id_str"), QString::number(m_nextId++)},
                            {QStringLiteral("text"), text},
                            {QStringLiteral("media_size"), qint64(media->data.size())}};
    return ServiceResponse::make(200, QJsonDocument(tweet).toJson(QJsonDocument::Compact),
                                 "application/json; charset=utf-8");
}
