#pragma once

#include <QString>

namespace platform {
class ServiceSettings;
}
class ConfigurationStore;

// What routes may use: the settings (base addresses, ids and keys), the data folder and
// the stores kept there. Lives as long as the service.
struct ServiceContext {
    const platform::ServiceSettings &settings;
    QString dataDirectory;
    ConfigurationStore &configuration;
};
