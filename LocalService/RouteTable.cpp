/*
 * Builds every route of the service from the shared context, each placed under the base path its
 * service has in the settings. The order of push_back is the order routes are tried, and the first
 * whose matches() accepts a request answers it. Routes that share a base path (upload, processing,
 * image sharing, push) therefore depend on their order here. ResultFileRoute, SampleRoute and
 * SharedImageRoute keep references to the stores passed in, so the context must outlive the
 * returned routes.
 */
#include "RouteTable.h"

#include "AddTaskRoute.h"
#include "BannerPageRoute.h"
#include "ConfigurationRoute.h"
#include "EventLogRoute.h"
#include "GetResultRoute.h"
#include "HitCounterRoute.h"
#include "ImageSharingRoute.h"
#include "PreviewRoute.h"
#include "PushRegistrationRoute.h"
#include "PushSendRoute.h"
#include "ResultFileRoute.h"
#include "SampleRoute.h"
#include "ScreenViewRoute.h"
#include "ServiceContext.h"
#include "SharedImageRoute.h"
#include "StoreRoute.h"
#include "StoredUploadRoute.h"
#include "TaskPlanner.h"
#include "TwitterRoute.h"
#include "UploadRoute.h"

#include "Platform/Core/ServiceSettings.h"

std::vector<std::unique_ptr<ServiceRoute>> RouteTable::make(const ServiceContext &context) {
    using Service = platform::ServiceSettings::Service;
    using Secret = platform::ServiceSettings::Secret;
    const auto base = [&](Service service) {
        return ServiceRoute::basePathOf(context.settings.baseUrl(service));
    };

    std::vector<std::unique_ptr<ServiceRoute>> routes;
    routes.push_back(std::make_unique<EventLogRoute>(base(Service::EventLog)));
    // The token is read as a plain settings value, not as one of the secrets.
    routes.push_back(std::make_unique<TwitterRoute>(
        base(Service::Twitter), context.settings.value(TwitterRoute::kTokenSetting).toByteArray()));
    routes.push_back(std::make_unique<HitCounterRoute>(base(Service::HitCounter)));
    routes.push_back(
        std::make_unique<ConfigurationRoute>(base(Service::Configuration), context.configuration));
    routes.push_back(
        std::make_unique<UploadRoute>(base(Service::Upload), context.uploads, context.addresses));
    // Shares the upload base path with UploadRoute just above, so a request both would accept goes
    // to UploadRoute.
    routes.push_back(std::make_unique<StoredUploadRoute>(base(Service::Upload), context.uploads));
    // The TaskPlanner is built here by value from the catalogue and the photo locator.
    routes.push_back(std::make_unique<AddTaskRoute>(
        base(Service::Processing), context.settings.secret(Secret::ApplicationId),
        context.settings.secret(Secret::SigningKey), TaskPlanner(context.catalogue, context.photos),
        context.tasks));
    routes.push_back(std::make_unique<GetResultRoute>(base(Service::Processing), context.tasks,
                                                      context.addresses));
    // Last of the three processing routes; it takes only GET and HEAD under "/results/".
    routes.push_back(std::make_unique<ResultFileRoute>(base(Service::Processing), context.tasks));
    routes.push_back(std::make_unique<SampleRoute>(base(Service::Samples), context.samples));
    routes.push_back(std::make_unique<PreviewRoute>(base(Service::Previews), context.previews));
    routes.push_back(std::make_unique<ScreenViewRoute>(base(Service::Analytics)));
    routes.push_back(std::make_unique<ImageSharingRoute>(
        base(Service::ImageSharing), context.settings.secret(Secret::ImageSharingKey),
        context.uploads, context.addresses));
    // Reads from the same upload store that ImageSharingRoute is given, under the same base path.
    routes.push_back(
        std::make_unique<SharedImageRoute>(base(Service::ImageSharing), context.uploads));
    routes.push_back(std::make_unique<StoreRoute>(base(Service::Store)));
    routes.push_back(std::make_unique<PushRegistrationRoute>(
        base(Service::Push), context.settings.secret(Secret::PushSecret), context.pullAnswers));
    routes.push_back(std::make_unique<PushSendRoute>(base(Service::Push), context.pushChannels,
                                                     context.pullAnswers));
    // Third route on the push base path, tried only after both push routes above.
    routes.push_back(std::make_unique<BannerPageRoute>(base(Service::Push)));
    return routes;
}
