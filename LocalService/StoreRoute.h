#pragma once

#include "ServiceRoute.h"

// GET "/apps/<identifier>" of the store service: the store page of one of the maker's
// applications as HTML, answered 200; 404 for an identifier the store does not list. The
// query "action=write-review" asks for the page's review form.
class StoreRoute : public ServiceRoute {
public:
    static const QString kelvoIdentifier;
    static const QString mirelleIdentifier;

    using ServiceRoute::ServiceRoute;

    bool matches(const ServiceRequest &request) const override;
    ServiceResponse answer(const ServiceRequest &request) override;
};
