#pragma once

#include "ServiceRequest.h"
#include "ServiceResponse.h"

#include <QString>

#include <optional>

// One thing the service answers. A route lives under the path of its service's base
// address (from the settings), so services configured at different base paths share the
// port without clashing.
class ServiceRoute {
public:
    explicit ServiceRoute(const QString &basePath);
    virtual ~ServiceRoute();
    ServiceRoute(const ServiceRoute &) = delete;
    ServiceRoute &operator=(const ServiceRoute &) = delete;

    // Whether the request is this route's; the first route that takes it answers.
    virtual bool matches(const ServiceRequest &request) const = 0;
    // Called on the service's thread.
    virtual ServiceResponse answer(const ServiceRequest &request) = 0;

    // The path part of a base address without its trailing "/": "" for a bare host.
    static QString basePathOf(const QUrl &baseUrl);

protected:
    // basePath followed by relativePath, e.g. "/counter" + "/log.php".
    bool isAt(const ServiceRequest &request, const QString &relativePath) const;
    // For a request under basePath + folder (e.g. "/uploads/"), the rest of its path (a file
    // name, e.g. "a.jpg"); nothing for any other request.
    std::optional<QString> nameUnder(const ServiceRequest &request, const QString &folder) const;
    // GET, or HEAD (answered like GET, without the body).
    static bool isRead(const ServiceRequest &request);

private:
    QString m_basePath;
};
