/*
 * Turns the sharing service's JSON answer into its page and image links. It returns nothing unless
 * the body is a non-empty array whose first item is an object, and that item's "links" holds two
 * absolute http or https links.
 */
#include "Result/ImageSharingAnswer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QUrl>

namespace {

// Strict parsing plus a host check turns down relative paths and other schemes; a non-string value
// becomes an empty string and fails.
bool isWebLink(const QJsonValue &value) {
    const QUrl url(value.toString(), QUrl::StrictMode);
    return url.isValid() && !url.host().isEmpty() &&
           (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"));
}

} // namespace

ImageSharingAnswer::ImageSharingAnswer(QString webPage, QString medium)
    : m_webPage(std::move(webPage)), m_medium(std::move(medium)) {}

std::optional<ImageSharingAnswer> ImageSharingAnswer::parse(const QByteArray &body) {
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isArray() ||
        document.array().isEmpty() || !document.array().first().isObject())
        return std::nullopt;
    // Lookups on a missing key give undefined values rather than failing; the check below catches
    // them.
    const QJsonValue links = document.array().first().toObject().value(QStringLiteral("links"));
    const QJsonValue webPage = links.toObject().value(QStringLiteral("web_page"));
    const QJsonValue medium = links.toObject().value(QStringLiteral("medium"));
    // A link target never goes on with an empty or odd link.
    if (!links.isObject() || !isWebLink(webPage) || !isWebLink(medium))
        return std::nullopt;
    return ImageSharingAnswer(webPage.toString(), medium.toString());
}
