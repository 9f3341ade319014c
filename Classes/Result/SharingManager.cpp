/*
 * Sends the finished image or its links to Facebook, Messenger, Twitter, mail, SMS and Pinterest
 * on behalf of a delegate screen that presents composers and hides a loading overlay. One lazily
 * created manager holds the image, the GIF data and the uploaded page and image links. Each post
 * method records m_afterDownload and builds what its target needs from those inputs. It then hands
 * off to a platform component, presents a composer on the delegate's view controller, or opens a
 * URL. The delegate is reached only through liveDelegate, and two-button alerts route their second
 * button back through alertViewClickedButtonAtIndex by tag.
 */
#include "SharingManager.h"

#include "Platform/Components/MessengerSharer.h"
#include "Platform/Components/SocialNetworkClient.h"
#include "Platform/Core/Bundle.h"
#include "Platform/Core/Device.h"
#include "Platform/Core/HttpResponse.h"
#include "Platform/Core/MainQueue.h"
#include "Platform/Core/ServiceSettings.h"
#include "Platform/Services/MailComposeViewController.h"
#include "Platform/Services/MessageComposeViewController.h"
#include "Platform/Services/SocialRequest.h"
#include "Platform/UI/AlertView.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/ViewController.h"
#include "Processing/ProcessImageManager.h"
#include "Processing/ProcessInfo.h"
#include "Services/HitsInformerManager.h"
#include "Services/RemoteSettings.h"
#include "SharingManagerDelegate.h"

#include <QWidget>
#include <QtDebug>

// The leading slash is removed by belowBase before the request is built, so this path is appended
// below the Twitter base rather than replacing its path.
const QString SharingManager::twitterUploadPath =
    QStringLiteral("/1/statuses/update_with_media.json");
const QString SharingManager::pinterestPinPath = QStringLiteral("/pin/create/button/");
const QUrl SharingManager::messengerStoreUrl(QStringLiteral("https://www.messenger.com/desktop"));

namespace {

// A value as one query component: every character that could end or split it is escaped.
QString queryComponent(const QString &value) {
    // toPercentEncoding leaves only unreserved characters as they are, so "a&b=c" becomes
    // "a%26b%3Dc" and cannot split the query it is placed in.
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

// A path below a service's base address, kept below it when the base has a path of its own.
QString belowBase(const QString &path) {
    // For example "/1/statuses/update_with_media.json" becomes
    // "1/statuses/update_with_media.json", while a path without a leading slash is returned
    // unchanged.
    return path.startsWith(QLatin1Char('/')) ? path.mid(1) : path;
}

// The mail body with the page link in its place; an empty link when there is none.
QString mailBody(const QString &webLink) {
    // arg fills the lowest-numbered place marker in the localized text with the link.
    return platform::Bundle::localized("email_body").arg(webLink);
}

} // namespace

// Created on the first call and never deleted, so every caller shares the same inputs, composers
// and delegate.
SharingManager *SharingManager::defaultManager() {
    static SharingManager *manager = nullptr;
    if (!manager)
        manager = new SharingManager;
    return manager;
}

// The raw pointer is paired with a weak reference to the delegate's lifetime token, and passing
// null clears both.
void SharingManager::setDelegate(SharingManagerDelegate *delegate) {
    m_delegate = delegate;
    m_delegateLifetime = delegate ? delegate->m_lifetime : std::weak_ptr<const bool>();
}

SharingManagerDelegate *SharingManager::delegate() const {
    return liveDelegate();
}

// A delegate whose token has expired counts as absent, so callbacks that arrive after the screen
// is gone skip it instead of calling through the stored pointer.
SharingManagerDelegate *SharingManager::liveDelegate() const {
    return m_delegateLifetime.expired() ? nullptr : m_delegate;
}

void SharingManager::stopDelegateLoading() const {
    if (SharingManagerDelegate *target = liveDelegate())
        target->stopLoading();
}

// GIF data, when present, is sent as it is; otherwise the still is encoded as JPEG at the given
// quality, 0.7 for the tweet and 0.9 for mail.
QByteArray SharingManager::attachmentData(qreal quality) const {
    return m_gifData.isEmpty() ? m_image.jpegData(quality) : m_gifData;
}

// The key is the lowercased template name with spaces turned into underscores, e.g. "Summer Glow"
// gives "summer_glow". There is no result when no process info exists or when the setting is
// missing, not a string, or empty.
std::optional<QString> SharingManager::hashTags() {
    const std::shared_ptr<ProcessInfo> info = ProcessImageManager::defaultManager()->processInfo();
    if (!info)
        return std::nullopt;
    const QString key = info->templateName().toLower().replace(QLatin1Char(' '), QLatin1Char('_'));
    const QVariant tags = RemoteSettings::remoteSetting()->hashTags().value(key);
    if (tags.typeId() != QMetaType::QString || tags.toString().isEmpty())
        return std::nullopt;
    return tags.toString();
}

QString SharingManager::tweetText() const {
    QString text = platform::Bundle::localized("screen_twitter_message");
    if (const std::optional<QString> tags = hashTags())
        text += QLatin1Char(' ') + tags->section(QLatin1Char(' '), 0, 0);
    // The length is counted in UTF-16 units; when the last kept unit would be a high surrogate,
    // one more unit is dropped, leaving tweetLength - 1.
    if (text.size() > tweetLength) {
        // Never keep half of a surrogate pair.
        const bool splitsPair = text.at(tweetLength - 1).isHighSurrogate();
        text.truncate(splitsPair ? tweetLength - 1 : tweetLength);
    }
    return text;
}

QUrl SharingManager::pinterestUrl() const {
    QUrl url =
        platform::ServiceSettings::shared().baseUrl(platform::ServiceSettings::Service::Pinterest);
    // The pin path is appended to the base's own path rather than replacing it.
    url.setPath(url.path() + pinterestPinPath);
    // Each value is escaped before it is joined into the query, and StrictMode takes the result as
    // already encoded.
    url.setQuery(QStringLiteral("url=%1&media=%2&description=%3")
                     .arg(queryComponent(m_webLink), queryComponent(m_imgLink),
                          queryComponent(platform::Bundle::localized("pinterest_sharing_text"))),
                 QUrl::StrictMode);
    return url;
}

// The fallback offered when no mail account can compose; it is opened from that alert's Ok button.
QUrl SharingManager::mailFallbackUrl() const {
    return QUrl(QStringLiteral("mailto:?subject=%1&body=%2")
                    .arg(queryComponent(platform::Bundle::localized("email_subject")),
                         queryComponent(mailBody(m_webLink))),
                QUrl::StrictMode);
}

void SharingManager::postToFacebookAfterDownload(bool afterDownload) {
    m_afterDownload = afterDownload;
    const QString title =
        platform::Bundle::localized("screen_facebook_title") + QStringLiteral(" #lumatic");
    // The overlay is hidden before the hand-off, whatever the hand-off later does.
    stopDelegateLoading();
    platform::SocialNetworkClient::shared().shareLink(QUrl(m_webLink), QUrl(m_imgLink), title);
}

void SharingManager::postToFacebookMessengerAfterDownload(bool afterDownload) {
    stopDelegateLoading();
    m_afterDownload = afterDownload;
    using platform::MessengerSharer;
    const int capabilities = MessengerSharer::messengerPlatformCapabilities();
    // GIF data takes precedence; if Messenger cannot take GIFs, the install alert shows instead of
    // falling back to the still.
    if (!m_gifData.isEmpty()) {
        if (capabilities & MessengerSharer::CapabilityAnimatedGIF)
            MessengerSharer::shareAnimatedGIF(m_gifData);
        else
            showInstallMessengerAlert();
    } else if (capabilities & MessengerSharer::CapabilityImage) {
        MessengerSharer::shareImage(m_image.displayedPixels());
    } else {
        showInstallMessengerAlert();
    }
}

void SharingManager::showInstallMessengerAlert() {
    // The alert is built on the main queue; its callback sends presses to
    // alertViewClickedButtonAtIndex, which matches on messengerInstallAlertTag.
    platform::MainQueue::async([this] {
        auto *alert =
            new platform::AlertView(platform::Bundle::localized("message_messenger_title"),
                                    platform::Bundle::localized("message_messenger_not_installed"),
                                    platform::Bundle::localized("message_messenger_no"),
                                    {platform::Bundle::localized("message_messenger_yes")});
        alert->setTag(messengerInstallAlertTag);
        alert->setCallback(
            [this, alert](int index) { alertViewClickedButtonAtIndex(alert, index); });
        alert->show();
    });
}

void SharingManager::postToTwitterAfterDownload(bool afterDownload) {
    m_afterDownload = afterDownload;
    // What the tweet carries is taken now, on the main thread, from the inputs as they are.
    const QString status = tweetText();
    const QByteArray media = attachmentData(0.7);
    // The access answer is only known later, which is why the text and media were captured above.
    m_accountStore.requestAccessToAccountsWithType(
        platform::AccountStore::twitterAccountType,
        [this, status, media](bool granted, int errorCode, const QString &errorDescription) {
            QList<platform::Account> accounts;
            if (granted)
                accounts = m_accountStore.accountsWithAccountType(
                    platform::AccountStore::twitterAccountType);
            // Granted access with no accounts, or the account-not-found error, selects the
            // authorization message; any other refusal selects the access message.
            if (accounts.isEmpty()) {
                // Access to an empty list is the same as no account set up.
                const bool notFound =
                    granted || errorCode == platform::AccountStore::ErrorAccountNotFound;
                qWarning("SharingManager: %s",
                         qPrintable(granted ? QStringLiteral("no Twitter account is set up")
                                            : errorDescription));
                // The alert and the overlay hide are both posted to the main queue.
                platform::MainQueue::async([this, notFound] {
                    auto *alert = new platform::AlertView(
                        platform::Bundle::localized(notFound ? "screen_twitter_auth_error"
                                                             : "screen_twitter_access_error"),
                        QString(), platform::Bundle::localized("message_ok"));
                    alert->show();
                    stopDelegateLoading();
                });
                return;
            }
            platform::SocialRequest request(platform::ServiceSettings::shared().baseUrl(
                                                platform::ServiceSettings::Service::Twitter),
                                            belowBase(twitterUploadPath));
            request.addMultipartData(media, QStringLiteral("media"), QStringLiteral("image/jpeg"),
                                     QStringLiteral("Image.jpg"));
            request.addMultipartData(status.toUtf8(), QStringLiteral("status"),
                                     QStringLiteral("text/plain"), QStringLiteral("text.txt"));
            // With several accounts, the last one listed posts the tweet.
            request.setAccount(accounts.constLast());
            request.performRequest(
                [this](const platform::HttpResponse &response) { tweetAnswered(response); });
        });
}

void SharingManager::tweetAnswered(const platform::HttpResponse &response) {
    // A transport error or an empty body is reported as unknown, even when the status code is in
    // the success range.
    if (response.hasError() || response.body.isEmpty()) {
        qWarning("SharingManager: the tweet was not answered: %s",
                 qPrintable(response.hasError() ? response.errorString
                                                : QStringLiteral("empty answer")));
        (new platform::AlertView(platform::Bundle::localized("error_unknown"), QString(),
                                 platform::Bundle::localized("message_ok")))
            ->show();
    } else if (response.statusCode >= 200 && response.statusCode <= 299) {
        HitsInformerManager::sendNotificationWithId(tweetPostedHit);
        (new platform::AlertView(platform::Bundle::localized("message_twitter_ok"), QString(),
                                 platform::Bundle::localized("message_ok")))
            ->show();
    } else {
        qWarning("SharingManager: the tweet was answered with status %d", response.statusCode);
        (new platform::AlertView(
             platform::Bundle::localized("error_unknown"),
             platform::HttpResponse::localizedStringForStatusCode(response.statusCode),
             platform::Bundle::localized("message_ok")))
            ->show();
    }
    // The overlay is hidden after each of the three outcomes.
    stopDelegateLoading();
}

void SharingManager::sendMailAfterDownload(bool afterDownload) {
    m_afterDownload = afterDownload;
    // Without mail support, the alert's Ok, at index 1, opens the mailto fallback.
    if (!platform::MailComposeViewController::canSendMail()) {
        platform::MainQueue::async([this] {
            auto *alert = new platform::AlertView(
                QString(), platform::Bundle::localized("message_mail"),
                platform::Bundle::localized("button_cancel"), {QStringLiteral("Ok")});
            alert->setTag(mailFallbackAlertTag);
            alert->setCallback(
                [this, alert](int index) { alertViewClickedButtonAtIndex(alert, index); });
            alert->show();
        });
        return;
    }
    // A fresh composer replaces the one held from any earlier mail, and the manager keeps it alive
    // while it is shown.
    m_mailController = std::make_shared<platform::MailComposeViewController>();
    m_mailController->setMailComposeDelegate(this);
    m_mailController->setSubject(platform::Bundle::localized("email_subject"));
    m_mailController->setMessageBody(mailBody(m_webLink), false);
    m_mailController->addAttachmentData(attachmentData(0.9), QStringLiteral("image/jpeg"),
                                        QStringLiteral("Image.jpg"));
    SharingManagerDelegate *target = liveDelegate();
    platform::ViewController *screen = target ? target->viewController() : nullptr;
    // With no live delegate screen, the composer is built but never shown, and the overlay is not
    // hidden here.
    if (!screen)
        return;
    platform::ViewController *presenter = screen;
    // On a pad, the composer is presented from the navigation controller when the screen has one.
    if (platform::Device::isPad() && screen->navigationController())
        presenter = screen->navigationController();
    presenter->presentViewController(m_mailController, true);
}

void SharingManager::mailComposeControllerDidFinish(platform::MailComposeViewController *,
                                                    int result, const QString &) {
    // Only a mail known to be sent counts; a hand-over to a mail program is not.
    if (result == platform::MailComposeViewController::Sent)
        HitsInformerManager::sendNotificationWithId(mailSentHit);
    // The composer is dismissed for every result, including cancel and failure.
    SharingManagerDelegate *target = liveDelegate();
    if (platform::ViewController *screen = target ? target->viewController() : nullptr)
        screen->dismissViewController(true);
}

void SharingManager::sendSmsAfterDownload(bool afterDownload) {
    m_afterDownload = afterDownload;
    // The composer is created before the capability check; when texting is unavailable, the method
    // returns with no alert and no overlay hide.
    m_smsController = std::make_shared<platform::MessageComposeViewController>();
    m_smsController->setMessageComposeDelegate(this);
    if (!platform::MessageComposeViewController::canSendText())
        return;
    m_smsController->setBody(m_webLink);
    SharingManagerDelegate *target = liveDelegate();
    if (platform::ViewController *screen = target ? target->viewController() : nullptr)
        screen->presentViewController(m_smsController, true);
}

void SharingManager::messageComposeViewControllerDidFinish(platform::MessageComposeViewController *,
                                                           int result) {
    // Failure and success each show an alert, only success is counted, and any other result only
    // dismisses.
    if (result == platform::MessageComposeViewController::Failed) {
        (new platform::AlertView(QString(), platform::Bundle::localized("message_sms_failed"),
                                 QStringLiteral("Ok")))
            ->show();
    } else if (result == platform::MessageComposeViewController::Sent) {
        (new platform::AlertView(QString(), platform::Bundle::localized("message_sms_ok"),
                                 QStringLiteral("Ok")))
            ->show();
        HitsInformerManager::sendNotificationWithId(smsSentHit);
    }
    SharingManagerDelegate *target = liveDelegate();
    if (platform::ViewController *screen = target ? target->viewController() : nullptr)
        screen->dismissViewController(true);
}

void SharingManager::postToPinterest() {
    const QUrl url = pinterestUrl();
    platform::Application &application = platform::Application::shared();
    // Nothing happens, and nothing is reported, when either link is empty or the URL cannot be
    // opened.
    if (m_webLink.isEmpty() || m_imgLink.isEmpty() || !application.canOpenURL(url))
        return;
    application.openURL(url);
}

void SharingManager::alertViewClickedButtonAtIndex(platform::AlertView *alertView,
                                                   int buttonIndex) {
    // Index 0 is the cancel button, so only the single other button acts, and the alert's tag
    // selects the action.
    if (buttonIndex != 1)
        return;
    platform::Application &application = platform::Application::shared();
    if (alertView->tag() == messengerInstallAlertTag) {
        // The Messenger page opens only if it can be opened, while the mail fallback is opened
        // without that check.
        if (application.canOpenURL(messengerStoreUrl))
            application.openURL(messengerStoreUrl);
    } else if (alertView->tag() == mailFallbackAlertTag) {
        application.openURL(mailFallbackUrl());
    }
}
