/*
 * Takes a multipart image upload, checks the application key, then the image's kind and that a
 * frame of it decodes, stores it through UploadStore and answers with a page address and a media
 * address built by ServiceAddresses and SharedImageRoute. Every failure is a compact JSON object
 * {"error": message}: 400 for a malformed body or image, 403 for a wrong key, 500 when storing
 * fails.
 */
#include "ImageSharingRoute.h"

#include "MultipartReader.h"
#include "ServiceAddresses.h"
#include "SharedImageRoute.h"
#include "UploadStore.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

ServiceResponse jsonError(int status, const QString &message) {
    const QJsonObject error{{QStringLiteral("error"), message}};
    return ServiceResponse::make(status, QJsonDocument(error).toJson(QJsonDocument::Compact),
                                 "application/json");
}

} // namespace

ImageSharingRoute::ImageSharingRoute(const QString &basePath, const QString &applicationKey,
                                     const UploadStore &uploads, const ServiceAddresses &addresses)
    : ServiceRoute(basePath), m_applicationKey(applicationKey), m_uploads(uploads),
      m_addresses(addresses) {}

bool ImageSharingRoute::matches(const ServiceRequest &request) const {
    return request.method == "POST" && isAt(request, QStringLiteral("/v1/images"));
}

ServiceResponse ImageSharingRoute::answer(const ServiceRequest &request) {
    QString error;
    const std::optional<QList<MultipartPart>> parts =
        MultipartReader::read(request.header("Content-Type"), request.body, &error);
    if (!parts)
        return jsonError(400, error);
    // Only the first file part named kFilePart is kept and later ones are ignored; if the key
    // field repeats, the last one wins. A kFilePart without a file name, or a key field with one,
    // matches neither branch.
    const MultipartPart *image = nullptr;
    QString key;
    for (const MultipartPart &part : *parts) {
        if (part.name == QLatin1String(kFilePart) && !part.fileName.isEmpty() && !image)
            image = &part;
        else if (part.name == QLatin1String(kKeyField) && part.fileName.isEmpty())
            key = QString::fromUtf8(part.data);
    }
    // The key is never echoed back.
    if (m_applicationKey.isEmpty() || key != m_applicationKey)
        return jsonError(403, QStringLiteral("unknown application key"));
    // Reached only with the matching key, since an empty configured key refuses every upload; an
    // empty extension means the bytes are of no accepted kind.
    if (!image || UploadStore::extensionFor(image->data).isEmpty())
        return jsonError(400, QStringLiteral("no JPEG, PNG or GIF image in the part \"%1\"")
                                  .arg(QLatin1String(kFilePart)));
    if (!UploadStore::hasDecodableFrame(image->data, &error))
        return jsonError(
            400, QStringLiteral("the part \"%1\": %2").arg(QLatin1String(kFilePart), error));
    // The stored name is the only thing both links are built from.
    const std::optional<QString> name = m_uploads.store(image->data, &error);
    if (!name)
        return jsonError(500, error);
    const QJsonObject links{
        {QStringLiteral("web_page"),
         m_addresses.url(ServiceAddresses::Service::ImageSharing, SharedImageRoute::pagePath(*name))
             .toString()},
        {QStringLiteral("medium"),
         m_addresses
             .url(ServiceAddresses::Service::ImageSharing, SharedImageRoute::mediaPath(*name))
             .toString()}};
    // The body is an array of one item, [{"links":{"web_page":...,"medium":...}}].
    const QJsonArray items{QJsonObject{{QStringLiteral("links"), links}}};
    return ServiceResponse::make(200, QJsonDocument(items).toJson(QJsonDocument::Compact),
                                 "application/json");
}
