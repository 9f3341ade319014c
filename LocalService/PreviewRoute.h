#pragma once

#include "ServiceRoute.h"

class PreviewStore;

// GET and HEAD "/lumatic/ios/previews/284-q60/<name>": a template's preview, or 404 for a
// name that is no template's.
class PreviewRoute : public ServiceRoute {
public:
    static constexpr const char *kFolder = "/lumatic/ios/previews/284-q60/";

    PreviewRoute(const QString &basePath, const PreviewStore &previews);

    bool matches(const ServiceRequest &request) const override;
    ServiceResponse answer(const ServiceRequest &request) override;

private:
    const PreviewStore &m_previews;
};
