#pragma once

#include "ServiceRoute.h"

class ServiceAddresses;
class UploadStore;

// POST "/v1/images" (multipart): the image in the file part "images[src]", the application's
// key in the field "app_key". Keeps the image and answers, as JSON, one item whose "links"
// hold the address of its page ("web_page") and of the image itself ("medium"), both served
// by SharedImageRoute.
class ImageSharingRoute : public ServiceRoute {
public:
    static constexpr const char *kFilePart = "images[src]";
    static constexpr const char *kKeyField = "app_key";

    ImageSharingRoute(const QString &basePath, const QString &applicationKey,
                      const UploadStore &uploads, const ServiceAddresses &addresses);

    bool matches(const ServiceRequest &request) const override;
    ServiceResponse answer(const ServiceRequest &request) override;

private:
    QString m_applicationKey;
    const UploadStore &m_uploads;
    const ServiceAddresses &m_addresses;
};
