#pragma once

#include <QString>

namespace platform {
class ServiceSettings;
}
class ConfigurationStore;
class PhotoLocator;
class PreviewStore;
class PullAnswers;
class PushChannelHub;
class ProcessingCatalogue;
class ProcessingTasks;
class SamplePhotos;
class ServiceAddresses;
class UploadStore;

// What routes may use: the settings (base addresses, ids and keys), the addresses the
// service answers under, the data folder and the stores kept there, the catalogue and the
// processing work. Lives as long as the service.
struct ServiceContext {
    const platform::ServiceSettings &settings;
    QString dataDirectory;
    ConfigurationStore &configuration;
    const ServiceAddresses &addresses;
    const UploadStore &uploads;
    const SamplePhotos &samples;
    const ProcessingCatalogue &catalogue;
    const PhotoLocator &photos;
    const PreviewStore &previews;
    ProcessingTasks &tasks;
    PushChannelHub &pushChannels;
    PullAnswers &pullAnswers;
};
