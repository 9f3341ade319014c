#pragma once

#include "ServiceRoute.h"

class ServiceAddresses;
class UploadStore;

// POST "/upload.php/" (multipart, the photo in the file part "img.jpg"): keeps the photo and
// answers its address on this service, as plain text.
class UploadRoute : public ServiceRoute {
public:
    static constexpr const char *kFilePart = "img.jpg";

    UploadRoute(const QString &basePath, const UploadStore &uploads,
                const ServiceAddresses &addresses);

    bool matches(const ServiceRequest &request) const override;
    ServiceResponse answer(const ServiceRequest &request) override;

private:
    const UploadStore &m_uploads;
    const ServiceAddresses &m_addresses;
};
