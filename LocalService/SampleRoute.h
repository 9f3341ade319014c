#pragma once

#include "ServiceRoute.h"

class SamplePhotos;

// GET and HEAD "/lumatic/samples/1.jpg" to "3.jpg": the bundle's sample photos, or 404 while
// the bundle holds none.
class SampleRoute : public ServiceRoute {
public:
    SampleRoute(const QString &basePath, const SamplePhotos &samples);

    bool matches(const ServiceRequest &request) const override;
    ServiceResponse answer(const ServiceRequest &request) override;

private:
    const SamplePhotos &m_samples;
};
