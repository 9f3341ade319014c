#pragma once

#include "ServiceRoute.h"

#include <memory>
#include <vector>

struct ServiceContext;

// Every route the service answers, in the order they are tried. A new route is one
// ServiceRoute class and one line in make().
class RouteTable {
public:
    static std::vector<std::unique_ptr<ServiceRoute>> make(const ServiceContext &context);
};
