#pragma once

#include "ServiceRoute.h"

// "/log.php?e_category=...": one logged event; answered 200 with an empty body.
class EventLogRoute : public ServiceRoute {
public:
    using ServiceRoute::ServiceRoute;

    bool matches(const ServiceRequest &request) const override;
    ServiceResponse answer(const ServiceRequest &request) override;
};
