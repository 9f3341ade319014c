#pragma once

#include "Platform/Services/AccountStore.h"
#include "Platform/Services/MailComposeViewControllerDelegate.h"
#include "Platform/Services/MessageComposeViewControllerDelegate.h"
#include "Platform/UI/Image.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

class SharingManagerDelegate;

namespace platform {
class AlertView;
class MailComposeViewController;
class MessageComposeViewController;
struct HttpResponse;
} // namespace platform

// Carries a finished image, or the links of its upload, to Facebook, Messenger, Twitter,
// mail, SMS and Pinterest, from the screen its delegate names. One shared instance for the
// process; its inputs carry over from one share to the next, so a caller sets every input it
// relies on before each target. Main thread only, except where said.
class SharingManager : public platform::MailComposeViewControllerDelegate,
                       public platform::MessageComposeViewControllerDelegate {
public:
    // Alert tags.
    static constexpr int messengerInstallAlertTag = 101;
    static constexpr int mailFallbackAlertTag = 2;
    // Hit counter events.
    static constexpr qint64 tweetPostedHit = 1706;
    static constexpr qint64 mailSentHit = 1707;
    static constexpr qint64 smsSentHit = 1708;
    // A tweet holds at most this many UTF-16 units.
    static constexpr int tweetLength = 140;

    static const QString twitterUploadPath;
    static const QString pinterestPinPath;
    static const QUrl messengerStoreUrl;

    static SharingManager *defaultManager();

    SharingManager(const SharingManager &) = delete;
    SharingManager &operator=(const SharingManager &) = delete;

    // Held weakly: a destroyed delegate is asked nothing.
    void setDelegate(SharingManagerDelegate *delegate);
    SharingManagerDelegate *delegate() const;
    void setWebLink(const QString &webLink) { m_webLink = webLink; }
    QString webLink() const { return m_webLink; }
    void setImgLink(const QString &imgLink) { m_imgLink = imgLink; }
    QString imgLink() const { return m_imgLink; }
    // The still to send; the caller has stamped the logo where it belongs.
    void setImage(const platform::Image &image) { m_image = image; }
    platform::Image image() const { return m_image; }
    // GIF bytes of an animated result; empty for a still.
    void setGifData(const QByteArray &gifData) { m_gifData = gifData; }
    QByteArray gifData() const { return m_gifData; }
    // The flag given to the last target.
    bool afterDownload() const { return m_afterDownload; }

    // A link share of the page and image links through the social network's client.
    void postToFacebookAfterDownload(bool afterDownload);
    // The GIF data (or else the image) to Messenger, or an alert offering its store page.
    void postToFacebookMessengerAfterDownload(bool afterDownload);
    // The image (or GIF data) with the tweet text, for the last Twitter account set up.
    void postToTwitterAfterDownload(bool afterDownload);
    // The image (or GIF data) in a mail, or an alert offering a mail address outside.
    void sendMailAfterDownload(bool afterDownload);
    // The page link in a text message; nothing where messages cannot be sent.
    void sendSmsAfterDownload(bool afterDownload);
    // The pin-create page with both links; nothing when a link is missing.
    void postToPinterest();

    // The current template's hashtags from the remote configuration; none without a current
    // request model or without an entry.
    static std::optional<QString> hashTags();
    // The localized tweet with the first hashtag, cut to tweetLength on a character boundary.
    QString tweetText() const;

    // The Pinterest address for the links, each value encoded as a query component.
    QUrl pinterestUrl() const;
    // The "mailto:" address offered when no mail program is set up.
    QUrl mailFallbackUrl() const;

    // The composers last made; null before the first.
    platform::MailComposeViewController *mailController() const { return m_mailController.get(); }
    platform::MessageComposeViewController *smsController() const { return m_smsController.get(); }

    void mailComposeControllerDidFinish(platform::MailComposeViewController *controller, int result,
                                        const QString &error) override;
    void messageComposeViewControllerDidFinish(platform::MessageComposeViewController *controller,
                                               int result) override;
    void alertViewClickedButtonAtIndex(platform::AlertView *alertView, int buttonIndex);

private:
    SharingManager() = default;

    // The delegate while it lives; null after.
    SharingManagerDelegate *liveDelegate() const;
    void stopDelegateLoading() const;
    void showInstallMessengerAlert();
    void tweetWithAccount(const platform::Account &account);
    void tweetAnswered(const platform::HttpResponse &response);
    // The GIF data when there is some, else the image as JPEG at `quality` (0 to 1).
    QByteArray attachmentData(qreal quality) const;

    SharingManagerDelegate *m_delegate = nullptr;
    std::weak_ptr<const bool> m_delegateLifetime;
    QString m_webLink;
    QString m_imgLink;
    platform::Image m_image;
    QByteArray m_gifData;
    bool m_afterDownload = false;
    std::shared_ptr<platform::MailComposeViewController> m_mailController;
    std::shared_ptr<platform::MessageComposeViewController> m_smsController;
    platform::AccountStore m_accountStore;
};
