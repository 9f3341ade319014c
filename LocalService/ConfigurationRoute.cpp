/*
 * Serves the store's configuration file to GET requests at a fixed path. It answers 404 with a
 * short text when the store cannot read the file.
 */
#include "ConfigurationRoute.h"

#include "ConfigurationStore.h"

ConfigurationRoute::ConfigurationRoute(const QString &basePath, const ConfigurationStore &store)
    : ServiceRoute(basePath), m_store(store) {}

bool ConfigurationRoute::matches(const ServiceRequest &request) const {
    return request.method == "GET" && isAt(request, QStringLiteral("/ioslumatic/pro_conf.json"));
}

ServiceResponse ConfigurationRoute::answer(const ServiceRequest &) {
    // The store reads the file on every call, so edits made on disk are served without a restart.
    const std::optional<QByteArray> data = m_store.data();
    if (!data)
        return ServiceResponse::make(404, "No configuration file\n");
    return ServiceResponse::make(200, *data, "application/json");
}
