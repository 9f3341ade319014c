/*
 * Builds an sms: URL from the body and opens it through the application the first time the
 * composer appears, then reports the result to the delegate on a later event-loop turn.
 */
#include "MessageComposeViewController.h"

#include "MessageComposeViewControllerDelegate.h"
#include "Platform/UI/Application.h"
#include "UrlHandlers.h"

#include <QTimer>
#include <QUrlQuery>

namespace platform {

bool MessageComposeViewController::canSendText() {
    return UrlHandlers::canOpenUrl(QUrl(QStringLiteral("sms:")));
}

QUrl MessageComposeViewController::messageUrl() const {
    QUrl url(QStringLiteral("sms:"));
    QUrlQuery query;
    // The body is percent-encoded first, so an "&" or "=" in it cannot end the value: "a&b"
    // becomes "a%26b".
    query.addQueryItem(QStringLiteral("body"),
                       QString::fromLatin1(QUrl::toPercentEncoding(m_body)));
    url.setQuery(query);
    return url;
}

void MessageComposeViewController::viewDidAppear(bool animated) {
    ViewController::viewDidAppear(animated);
    // viewDidAppear can run each time the view reappears; m_started keeps the URL to a single
    // opening.
    if (m_started)
        return;
    m_started = true;
    const bool handedOver = Application::shared().openURL(messageUrl());
    // Reported on a later turn, so the delegate may dismiss the composer it presented.
    QTimer::singleShot(0, this, [this, handedOver] {
        if (m_delegate)
            m_delegate->messageComposeViewControllerDidFinish(this,
                                                              handedOver ? Cancelled : Failed);
    });
}

} // namespace platform
