/*
 * Serves images from the upload store under the image-sharing base path. A media request returns
 * the stored file, and a page request returns HTML whose image points back at the media path of
 * the same name. mediaPath and pagePath give those relative paths, e.g. pagePath("a.jpg") is
 * "/v1/pages/a.jpg".
 */
#include "SharedImageRoute.h"

#include "FileResponse.h"
#include "UploadStore.h"

namespace {

const QString kMediaFolder = QStringLiteral("/v1/media/");
const QString kPageFolder = QStringLiteral("/v1/pages/");

} // namespace

SharedImageRoute::SharedImageRoute(const QString &basePath, const UploadStore &uploads)
    : ServiceRoute(basePath), m_uploads(uploads) {}

QString SharedImageRoute::mediaPath(const QString &name) {
    return kMediaFolder + name;
}

QString SharedImageRoute::pagePath(const QString &name) {
    return kPageFolder + name;
}

bool SharedImageRoute::matches(const ServiceRequest &request) const {
    return isRead(request) &&
           (nameUnder(request, kMediaFolder).has_value() || nameUnder(request, kPageFolder));
}

ServiceResponse SharedImageRoute::answer(const ServiceRequest &request) {
    // Media is tried first; a read request that matched but is not media must lie under the page
    // folder.
    if (const std::optional<QString> name = nameUnder(request, kMediaFolder))
        return FileResponse::make(m_uploads.filePath(*name));
    const QString name = nameUnder(request, kPageFolder).value_or(QString());
    // Only names the store made reach the page, so the name needs no escaping.
    if (m_uploads.filePath(name).isEmpty())
        return ServiceResponse::make(404, "no such image\n");
    // Relative to "/v1/pages/<name>", "../media/<name>" resolves to "/v1/media/<name>" under the
    // same base.
    const QString page = QStringLiteral("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">"
                                        "<title>Kelvo</title></head>\n<body><img src=\"%1\" "
                                        "alt=\"\"></body></html>\n")
                             .arg(QStringLiteral("../media/") + name);
    return ServiceResponse::make(200, page.toUtf8(), "text/html; charset=utf-8");
}
