#pragma once

#include <QString>

class SamplePhotos;
class ServiceAddresses;
class UploadStore;

// Finds the file behind a photo address a task names. Only the service's own addresses
// lead to files: a stored upload or a sample; the service never fetches anything else.
class PhotoLocator {
public:
    PhotoLocator(const ServiceAddresses &addresses, const UploadStore &uploads,
                 const SamplePhotos &samples);

    // The photo's file; empty, with *error, for an address that is not one of ours or
    // names nothing the service keeps.
    QString fileFor(const QString &address, QString *error = nullptr) const;

private:
    const ServiceAddresses &m_addresses;
    const UploadStore &m_uploads;
    const SamplePhotos &m_samples;
};
