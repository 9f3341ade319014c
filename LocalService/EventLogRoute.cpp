#include "EventLogRoute.h"

bool EventLogRoute::matches(const ServiceRequest &request) const {
    // The hit counter may share the path; only events carry a category.
    return request.method == "GET" && isAt(request, QStringLiteral("/log.php")) &&
           request.queryItems().hasQueryItem(QStringLiteral("e_category"));
}

ServiceResponse EventLogRoute::answer(const ServiceRequest &) {
    return ServiceResponse::make(200, {});
}
