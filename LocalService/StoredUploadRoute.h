#pragma once

#include "ServiceRoute.h"

class UploadStore;

// GET and HEAD "/uploads/<name>": a stored upload, or 404 (a client tests with HEAD whether
// an earlier upload is still there).
class StoredUploadRoute : public ServiceRoute {
public:
    StoredUploadRoute(const QString &basePath, const UploadStore &uploads);

    bool matches(const ServiceRequest &request) const override;
    ServiceResponse answer(const ServiceRequest &request) override;

private:
    const UploadStore &m_uploads;
};
