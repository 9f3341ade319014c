/*
 * Serves the bundled sample photos for GET and HEAD requests under "/lumatic/samples/".
 */
#include "SampleRoute.h"

#include "FileResponse.h"
#include "SamplePhotos.h"

SampleRoute::SampleRoute(const QString &basePath, const SamplePhotos &samples)
    : ServiceRoute(basePath), m_samples(samples) {}

bool SampleRoute::matches(const ServiceRequest &request) const {
    return isRead(request) && nameUnder(request, QStringLiteral("/lumatic/samples/")).has_value();
}

ServiceResponse SampleRoute::answer(const ServiceRequest &request) {
    // An empty folder yields the whole path below the base path, e.g. "/lumatic/samples/2.jpg",
    // which is the form numberOf expects.
    const std::optional<int> number =
        SamplePhotos::numberOf(nameUnder(request, QString()).value_or(QString()));
    // An unknown number hands FileResponse an empty path.
    return FileResponse::make(number ? m_samples.filePath(*number) : QString());
}
