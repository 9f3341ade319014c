/*
 * Serves a kept upload: matches reads whose path has a name after "/uploads/", and answer passes
 * that name to UploadStore::filePath, whose empty path for an unknown name goes to FileResponse.
 */
#include "StoredUploadRoute.h"

#include "FileResponse.h"
#include "UploadStore.h"

StoredUploadRoute::StoredUploadRoute(const QString &basePath, const UploadStore &uploads)
    : ServiceRoute(basePath), m_uploads(uploads) {}

bool StoredUploadRoute::matches(const ServiceRequest &request) const {
    return isRead(request) && nameUnder(request, QStringLiteral("/uploads/")).has_value();
}

ServiceResponse StoredUploadRoute::answer(const ServiceRequest &request) {
    return FileResponse::make(
        m_uploads.filePath(nameUnder(request, QStringLiteral("/uploads/")).value_or(QString())));
}
