/*
 * Path and method tests shared by routes, each relative to the base path the route was built with.
 */
#include "ServiceRoute.h"

#include <QUrl>

ServiceRoute::ServiceRoute(const QString &basePath) : m_basePath(basePath) {}

ServiceRoute::~ServiceRoute() = default;

QString ServiceRoute::basePathOf(const QUrl &baseUrl) {
    QString path = baseUrl.path(QUrl::FullyDecoded);
    // Strips every trailing "/", so "/counter//" gives "/counter" and "/" gives "".
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

bool ServiceRoute::isAt(const ServiceRequest &request, const QString &relativePath) const {
    // An exact comparison: a trailing "/" or a difference in case fails.
    return request.path == m_basePath + relativePath;
}

std::optional<QString> ServiceRoute::nameUnder(const ServiceRequest &request,
                                               const QString &folder) const {
    const QString prefix = m_basePath + folder;
    // A plain prefix test, so the rest may contain further "/" or be empty ("/uploads/" itself
    // gives "").
    if (!request.path.startsWith(prefix))
        return std::nullopt;
    return request.path.mid(prefix.size());
}

bool ServiceRoute::isRead(const ServiceRequest &request) {
    return request.method == "GET" || request.method == "HEAD";
}
