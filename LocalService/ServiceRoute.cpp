#include "ServiceRoute.h"

#include <QUrl>

ServiceRoute::ServiceRoute(const QString &basePath) : m_basePath(basePath) {}

ServiceRoute::~ServiceRoute() = default;

QString ServiceRoute::basePathOf(const QUrl &baseUrl) {
    QString path = baseUrl.path(QUrl::FullyDecoded);
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

bool ServiceRoute::isAt(const ServiceRequest &request, const QString &relativePath) const {
    return request.path == m_basePath + relativePath;
}
