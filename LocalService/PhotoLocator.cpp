/*
 * Maps a photo address to a local file by asking ServiceAddresses which service's base the URL
 * falls under. Upload addresses under "/uploads/" go to UploadStore and sample addresses to
 * SamplePhotos by number; any other address is refused.
 */
#include "PhotoLocator.h"

#include "SamplePhotos.h"
#include "ServiceAddresses.h"
#include "UploadStore.h"

PhotoLocator::PhotoLocator(const ServiceAddresses &addresses, const UploadStore &uploads,
                           const SamplePhotos &samples)
    : m_addresses(addresses), m_uploads(uploads), m_samples(samples) {}

QString PhotoLocator::fileFor(const QString &address, QString *error) const {
    using Service = ServiceAddresses::Service;
    const QString uploads = QStringLiteral("/uploads/");
    const QUrl url(address, QUrl::StrictMode);
    QString file;
    // An upload-service address outside "/uploads/" falls through to the sample check, and then to
    // refusal.
    if (const std::optional<QString> path = m_addresses.relativePathOf(Service::Upload, url);
        path && path->startsWith(uploads)) {
        file = m_uploads.filePath(path->mid(uploads.size()));
    } else if (const std::optional<QString> samplePath =
                   m_addresses.relativePathOf(Service::Samples, url)) {
        // A sample path with no number leaves file empty, which is reported below as nothing kept.
        if (const std::optional<int> number = SamplePhotos::numberOf(*samplePath))
            file = m_samples.filePath(*number);
    } else {
        if (error)
            *error = QStringLiteral("%1 is not an address of this service").arg(address);
        return {};
    }
    if (file.isEmpty() && error)
        *error = QStringLiteral("nothing is kept at %1").arg(address);
    return file;
}
