#pragma once

#include "ServiceRoute.h"

class UploadStore;

// GET "/v1/media/<name>": an image kept by ImageSharingRoute; GET "/v1/pages/<name>": its
// page, a small HTML document showing it.
class SharedImageRoute : public ServiceRoute {
public:
    SharedImageRoute(const QString &basePath, const UploadStore &uploads);

    static QString mediaPath(const QString &name);
    static QString pagePath(const QString &name);

    bool matches(const ServiceRequest &request) const override;
    ServiceResponse answer(const ServiceRequest &request) override;

private:
    const UploadStore &m_uploads;
};
