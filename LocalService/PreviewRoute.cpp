/*
 * Serves template previews: a read request whose path names something under kFolder matches, and
 * that name goes to PreviewStore. A name that no template owns becomes a 404 with the store's
 * message.
 */
#include "PreviewRoute.h"

#include "PreviewStore.h"

PreviewRoute::PreviewRoute(const QString &basePath, const PreviewStore &previews)
    : ServiceRoute(basePath), m_previews(previews) {}

bool PreviewRoute::matches(const ServiceRequest &request) const {
    return isRead(request) && nameUnder(request, QString::fromLatin1(kFolder)).has_value();
}

ServiceResponse PreviewRoute::answer(const ServiceRequest &request) {
    QString error;
    const std::optional<QByteArray> preview = m_previews.preview(
        nameUnder(request, QString::fromLatin1(kFolder)).value_or(QString()), &error);
    if (!preview)
        return ServiceResponse::make(404, error.toUtf8() + '\n');
    return ServiceResponse::make(200, *preview, "image/jpeg");
}
