#pragma once

#include "Platform/Core/ServiceSettings.h"

#include <QString>
#include <QUrl>

#include <optional>

// The addresses the service answers under: each service's base address from the settings,
// on the port the service really listens on (a test instance runs on a free port, not on
// the one the settings name). Addresses handed to clients are built here, never from what a
// client sent.
class ServiceAddresses {
public:
    using Service = platform::ServiceSettings::Service;

    ServiceAddresses(const platform::ServiceSettings &settings, quint16 port);

    QUrl baseUrl(Service service) const;
    // The path of the base address without its trailing "/": "" for a bare host.
    QString basePath(Service service) const;
    // The base address followed by relativePath, e.g. "/uploads/a.jpg".
    QUrl url(Service service, const QString &relativePath) const;
    // For an address of ours under the service's base address, the rest of its path (with
    // its leading "/"); nothing for any other address, one with a query or a fragment, or a
    // path that is not in normal form ("..", "//").
    std::optional<QString> relativePathOf(Service service, const QUrl &address) const;

private:
    const platform::ServiceSettings &m_settings;
    quint16 m_port;
};
