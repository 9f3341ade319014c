/*
 * Carries the social network's hooks by reporting each one through a signal. It shares a link by
 * building the share page's address and handing it to the application to open. The launch hook
 * always accepts, and the URL hook accepts only the return scheme. linkShared follows only a page
 * that actually opened.
 */
#include "SocialNetworkClient.h"

#include "Platform/UI/Application.h"

#include <QUrlQuery>
#include <QtDebug>

namespace platform {

namespace {

// A web address here is a valid URL with a host and the http or https scheme, so "mailto:x" or a
// bare path fails.
bool isWebAddress(const QUrl &url) {
    return url.isValid() && !url.host().isEmpty() &&
           (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"));
}

} // namespace

const QString SocialNetworkClient::returnScheme = QStringLiteral("fbkelvo");
const QUrl SocialNetworkClient::shareDialogUrl(
    QStringLiteral("https://www.facebook.com/sharer/sharer.php"));

SocialNetworkClient &SocialNetworkClient::shared() {
    static SocialNetworkClient client;
    return client;
}

bool SocialNetworkClient::applicationDidFinishLaunching(const QVariantMap &launchOptions) {
    emit launched(launchOptions);
    return true;
}

bool SocialNetworkClient::openURL(const QUrl &url, const QString &sourceApplication,
                                  const QVariant &) {
    // Every URL is reported through urlOffered with its verdict, the unhandled ones included.
    const bool handled = url.isValid() && url.scheme() == returnScheme;
    emit urlOffered(url, sourceApplication, handled);
    return handled;
}

void SocialNetworkClient::activateApp() {
    emit activated();
}

bool SocialNetworkClient::shareLink(const QUrl &contentUrl, const QUrl &imageUrl,
                                    const QString &title) {
    if (!isWebAddress(contentUrl)) {
        qWarning("SocialNetworkClient: only a web address can be shared as a link");
        return false;
    }
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("u"),
                       QString::fromLatin1(QUrl::toPercentEncoding(contentUrl.toString())));
    // A missing or non-web image is left out silently, whereas a bad content address fails the
    // whole share.
    if (isWebAddress(imageUrl))
        query.addQueryItem(QStringLiteral("picture"),
                           QString::fromLatin1(QUrl::toPercentEncoding(imageUrl.toString())));
    if (!title.isEmpty())
        query.addQueryItem(QStringLiteral("title"),
                           QString::fromLatin1(QUrl::toPercentEncoding(title)));
    QUrl shareUrl = shareDialogUrl;
    shareUrl.setQuery(query);
    if (!Application::shared().openURL(shareUrl))
        return false;
    emit linkShared(shareUrl);
    return true;
}

} // namespace platform
