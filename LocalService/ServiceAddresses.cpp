/*
 * Derives the public addresses of each service from the settings, using the port the service
 * really listens on. It also decides whether a URL a client sent lies under one of those
 * addresses.
 */
#include "ServiceAddresses.h"

#include "ServiceRoute.h"

#include <QDir>

ServiceAddresses::ServiceAddresses(const platform::ServiceSettings &settings, quint16 port)
    : m_settings(settings), m_port(port) {}

QUrl ServiceAddresses::baseUrl(Service service) const {
    QUrl address = m_settings.baseUrl(service);
    // The service speaks plain HTTP on one port, whatever the settings say.
    address.setScheme(QStringLiteral("http"));
    address.setPort(m_port);
    // The path from the settings loses its trailing "/"; query, fragment and user info are then
    // cleared so nothing from the settings follows it.
    address.setPath(basePath(service));
    address.setQuery(QString());
    address.setFragment(QString());
    address.setUserInfo(QString());
    return address;
}

QString ServiceAddresses::basePath(Service service) const {
    return ServiceRoute::basePathOf(m_settings.baseUrl(service));
}

QUrl ServiceAddresses::url(Service service, const QString &relativePath) const {
    QUrl address = baseUrl(service);
    // basePath never ends in "/", so relativePath brings its own: "/api" + "/a.jpg".
    address.setPath(basePath(service) + relativePath);
    return address;
}

std::optional<QString> ServiceAddresses::relativePathOf(Service service,
                                                        const QUrl &address) const {
    const QUrl base = baseUrl(service);
    // Ports are compared with 80 as the default when an address names none; base always carries
    // m_port.
    if (!address.isValid() || address.scheme() != base.scheme() ||
        address.host().compare(base.host(), Qt::CaseInsensitive) != 0 ||
        address.port(80) != base.port(80) || !address.userInfo().isEmpty() || address.hasQuery() ||
        address.hasFragment())
        return std::nullopt;
    const QString path = address.path(QUrl::FullyDecoded);
    // Rejects any path that cleaning would change, e.g. "/api/x/../y" or "/api//y".
    if (path != QDir::cleanPath(path))
        return std::nullopt;
    const QString prefix = basePath(service);
    // The "/" keeps "/apix/a" from passing for base "/api" and rejects "/api" itself. The result
    // keeps its leading "/", e.g. "/a.jpg".
    if (!path.startsWith(prefix + QLatin1Char('/')))
        return std::nullopt;
    return path.mid(prefix.size());
}
