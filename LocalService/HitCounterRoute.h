#pragma once

#include "ServiceRoute.h"

// "/log.php?id=...&r=...": one counted hit; answered with a transparent 1x1 GIF, as web
// counters do.
class HitCounterRoute : public ServiceRoute {
public:
    using ServiceRoute::ServiceRoute;

    bool matches(const ServiceRequest &request) const override;
    ServiceResponse answer(const ServiceRequest &request) override;

    static QByteArray pixel();
};
