/*
 * Takes a photo upload. answer reads the multipart body and picks the first non-empty "img.jpg"
 * part. It checks that the part is a JPEG, PNG or GIF whose frame the photo reader accepts, keeps
 * it in the UploadStore and answers its "/uploads/<name>" address, the path StoredUploadRoute
 * serves. Faults in the request answer 400 and a failed store answers 500, each as one line of
 * text.
 */
#include "UploadRoute.h"

#include "MultipartReader.h"
#include "ServiceAddresses.h"
#include "UploadStore.h"

UploadRoute::UploadRoute(const QString &basePath, const UploadStore &uploads,
                         const ServiceAddresses &addresses)
    : ServiceRoute(basePath), m_uploads(uploads), m_addresses(addresses) {}

bool UploadRoute::matches(const ServiceRequest &request) const {
    return request.method == "POST" && isAt(request, QStringLiteral("/upload.php/"));
}

ServiceResponse UploadRoute::answer(const ServiceRequest &request) {
    QString error;
    const std::optional<QList<MultipartPart>> parts =
        MultipartReader::read(request.header("Content-Type"), request.body, &error);
    if (!parts)
        return ServiceResponse::make(400, error.toUtf8() + '\n');
    const MultipartPart *photo = nullptr;
    // Parts named "img.jpg" but empty are passed over, so a later non-empty one is still found.
    for (const MultipartPart &part : *parts) {
        if (part.name == QLatin1String(kFilePart) && !part.data.isEmpty()) {
            photo = &part;
            break;
        }
    }
    if (!photo)
        return ServiceResponse::make(400, QByteArray("no image in a part \"") + kFilePart + "\"\n");
    if (UploadStore::extensionFor(photo->data).isEmpty())
        return ServiceResponse::make(400, "the part \"" + QByteArray(kFilePart) +
                                              "\" is not a JPEG, PNG or GIF image\n");
    if (!UploadStore::hasDecodableFrame(photo->data, &error))
        return ServiceResponse::make(400, "the part \"" + QByteArray(kFilePart) +
                                              "\": " + error.toUtf8() + '\n');
    // store sniffs the format again to name the file; a failure past the checks above lies with
    // the service, hence 500.
    const std::optional<QString> name = m_uploads.store(photo->data, &error);
    if (!name)
        return ServiceResponse::make(500, error.toUtf8() + '\n');
    // No line break: the client takes the whole text as the address.
    return ServiceResponse::make(
        200, m_addresses.url(ServiceAddresses::Service::Upload, "/uploads/" + *name)
                 .toString()
                 .toUtf8());
}
