/*
 * Recognises return URLs by source application, scheme, host and path, and forwards their query
 * items to a delegate. canOpenURL and openURL both go through outcomeOf, so they always agree on
 * which URLs are handled.
 */
#include "MessengerUrlHandler.h"

#include "MessengerUrlHandlerDelegate.h"
#include "SocialNetworkClient.h"

#include <QUrlQuery>

namespace platform {

const QString MessengerUrlHandler::messengerSourceApplication =
    QStringLiteral("com.facebook.Messenger");
const QString MessengerUrlHandler::returnHost = QStringLiteral("messenger");

MessengerUrlHandler::Outcome MessengerUrlHandler::outcomeOf(const QUrl &url,
                                                            const QString &sourceApplication) {
    // Source application, validity, scheme and host must all match before the path is looked at.
    if (sourceApplication != messengerSourceApplication || !url.isValid() ||
        url.scheme() != SocialNetworkClient::returnScheme || url.host() != returnHost)
        return Outcome::None;
    const QString path = url.path();
    // Paths are compared exactly, so "/reply/" or "/Reply" give None.
    if (path == QLatin1String("/reply"))
        return Outcome::Reply;
    if (path == QLatin1String("/composer"))
        return Outcome::Composer;
    if (path == QLatin1String("/cancel"))
        return Outcome::Cancel;
    return Outcome::None;
}

bool MessengerUrlHandler::canOpenURL(const QUrl &url, const QString &sourceApplication) const {
    return outcomeOf(url, sourceApplication) != Outcome::None;
}

bool MessengerUrlHandler::openURL(const QUrl &url, const QString &sourceApplication) {
    const Outcome outcome = outcomeOf(url, sourceApplication);
    if (outcome == Outcome::None)
        return false;
    QVariantMap context;
    // Duplicate keys keep the last value, since insert replaces: "?a=1&a=2" gives a = "2".
    const QList<QPair<QString, QString>> items = QUrlQuery(url).queryItems(QUrl::FullyDecoded);
    for (const QPair<QString, QString> &item : items)
        context.insert(item.first, item.second);
    // Without a delegate the URL still counts as handled and true is returned.
    if (!m_delegate)
        return true;
    switch (outcome) {
    case Outcome::Reply:
        m_delegate->messengerUrlHandlerDidReply(*this, context);
        break;
    case Outcome::Composer:
        m_delegate->messengerUrlHandlerOpenFromComposer(*this, context);
        break;
    case Outcome::Cancel:
        m_delegate->messengerUrlHandlerDidCancel(*this, context);
        break;
    case Outcome::None:
        break;
    }
    return true;
}

} // namespace platform
