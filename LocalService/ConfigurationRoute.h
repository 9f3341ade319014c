/*
 * Declares the route that hands out the configuration file. It only reads the store, which it
 * holds by reference and which must outlive it.
 */
#pragma once

#include "ServiceRoute.h"

class ConfigurationStore;

// "/ioslumatic/pro_conf.json?<request info>": the configuration file the store keeps.
class ConfigurationRoute : public ServiceRoute {
public:
    ConfigurationRoute(const QString &basePath, const ConfigurationStore &store);

    bool matches(const ServiceRequest &request) const override;
    ServiceResponse answer(const ServiceRequest &request) override;

private:
    const ConfigurationStore &m_store;
};
