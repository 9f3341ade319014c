#include "RouteTable.h"

#include "ConfigurationRoute.h"
#include "EventLogRoute.h"
#include "HitCounterRoute.h"
#include "ServiceContext.h"

#include "Core/ServiceSettings.h"

std::vector<std::unique_ptr<ServiceRoute>> RouteTable::make(const ServiceContext &context) {
    using Service = platform::ServiceSettings::Service;
    const auto base = [&](Service service) {
        return ServiceRoute::basePathOf(context.settings.baseUrl(service));
    };

    std::vector<std::unique_ptr<ServiceRoute>> routes;
    routes.push_back(std::make_unique<EventLogRoute>(base(Service::EventLog)));
    routes.push_back(std::make_unique<HitCounterRoute>(base(Service::HitCounter)));
    routes.push_back(
        std::make_unique<ConfigurationRoute>(base(Service::Configuration), context.configuration));
    return routes;
}
