#pragma once

#include "ServiceRoute.h"

// POST "/collect" of the analytics service: one screen view as a form body ("v", "tid",
// "cid", "t" = "screenview", "cd" the screen name, "qt" its wait in milliseconds).
// Answered 200 with an empty body; 400 when a field is missing.
class ScreenViewRoute : public ServiceRoute {
public:
    using ServiceRoute::ServiceRoute;

    bool matches(const ServiceRequest &request) const override;
    ServiceResponse answer(const ServiceRequest &request) override;
};
