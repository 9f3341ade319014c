/*
 * Presents the save-and-share screen: the result image above a four-column grid of target buttons,
 * each tied to a target index into kTargets. A tap goes through selectAction. Instagram, WhatsApp,
 * Messenger and saving each take their own path. The other targets may first upload the image to
 * fill the web and image links, then share hands them to the shared SharingManager. Instagram and
 * WhatsApp get a JPEG file in the documents directory, offered through a document interaction
 * menu; the file is removed when an application takes it or when none can. A save to the photo
 * library records its outcome, which is reported at once, or on the next viewDidAppear when a
 * promotion screen was requested first.
 */
#include "Result/ShareViewController.h"

#include "Catalogue/Template.h"
#include "Platform/Core/AsyncHttpClient.h"
#include "Platform/Core/AtomicFileWriter.h"
#include "Platform/Core/Bundle.h"
#include "Platform/Core/Device.h"
#include "Platform/Core/HomeRoot.h"
#include "Platform/Core/MainQueue.h"
#include "Platform/Core/MultipartFormData.h"
#include "Platform/Core/ServiceSettings.h"
#include "Platform/Core/UserDefaults.h"
#include "Platform/Services/DocumentInteractionController.h"
#include "Platform/Services/Pasteboard.h"
#include "Platform/Services/PhotoLibrary.h"
#include "Platform/UI/AlertView.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/BarButtonItem.h"
#include "Platform/UI/EscapeShortcut.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/NavigationItem.h"
#include "Result/CropViewController.h"
#include "Result/ImageSharingAnswer.h"
#include "Result/SharingManager.h"
#include "Services/InstallTracker.h"
#include "Services/RemoteSettings.h"
#include "Services/TWAnalitic.h"
#include "Shell/kelvoAppDelegate.h"
#include "Utilities/Utility.h"

#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QMetaMethod>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

const QString ShareViewController::analyticsName = QStringLiteral("Save and share");
// Uniform type identifiers given to the document menu; they also tell the two hand-offs apart when
// an application reports taking the file.
const QString ShareViewController::instagramUti = QStringLiteral("com.instagram.exclusivegram");
const QString ShareViewController::whatsAppUti = QStringLiteral("net.whatsapp.image");
const QString ShareViewController::annotationCaptionKey = QStringLiteral("InstagramCaption");
// UserDefaults keys of the two save counters: one paces the promotion, the other the rating offer.
const QString ShareViewController::promotionCounterKey =
    QStringLiteral("PostdownloadFullscreenRate");
const QString ShareViewController::rateUsCounterKey = QStringLiteral("rateUsCounter");
const QUrl
    ShareViewController::instagramStorePage(QStringLiteral("https://www.instagram.com/download/"));
const QUrl
    ShareViewController::whatsAppStorePage(QStringLiteral("https://www.whatsapp.com/download/"));

namespace {

constexpr int kIconSide = 52;
constexpr int kColumns = 4;
// Uploads are encoded at a lower JPEG quality than the files handed to another application.
constexpr qreal kUploadJpegQuality = 0.7;
constexpr qreal kHandOffJpegQuality = 1.0;
// A photo library error with this code gets the gallery-access message instead of the error's own
// text.
constexpr int kAccessDeniedCode = -3310;

// How one share target looks and is named. Rows are looked up by target tag, so row i must
// describe the target whose value is i.
struct TargetLook {
    const char *icon;
    // The localization key of the caption.
    const char *caption;
    // The word events label the target with.
    const char *word;
};

// The word also becomes the button's object name and the start of every event label for that
// target.
const TargetLook kTargets[ShareViewController::targetCount] = {
    {"ic_share_facebook.png", "screen_share_facebook_title", "facebook"},
    {"ic_share_twitter.png", "screen_share_twitter_title", "twitter"},
    {"ic_share_instagram.png", "screen_share_instagram_title", "instagram"},
    {"ic_share_email.png", "screen_share_email_title", "email"},
    {"ic_share_sms.png", "screen_share_sms_title", "sms"},
    {"ic_share_link.png", "screen_process_copy_link", "copy_link"},
    {"ic_share_download.png", "screen_process_save_to_gallery", "download"},
    {"ic_share_pinterest.png", "screen_share_pinterest_title", "pinterest"},
    {"ic_share_messenger.png", "screen_share_messenger_title", "fbmessenger"},
    {"ic_share_whatsapp.png", "screen_share_whatsapp_title", "whatsApp"},
};

// A one-button alert whose OK text is localized; the tag and optional callback pass straight to
// AlertView.
void showAlert(const QString &title, const QString &message, int tag = 0,
               platform::AlertView::Callback callback = {}) {
    auto *alert =
        new platform::AlertView(title, message, platform::Bundle::localized("message_ok"));
    alert->setTag(tag);
    alert->setCallback(std::move(callback));
    alert->show();
}

} // namespace

ShareViewController::ShareViewController(const QString &interfaceFile)
    : m_interfaceFile(interfaceFile) {}

// Detaches this screen as delegate from the crop screen and the open document menu before it goes,
// so neither reports back into a destroyed object; the menu closes without animation.
ShareViewController::~ShareViewController() {
    if (CropViewController *crop = m_cropScreen.data())
        crop->setInstagramCropDelegate(nullptr);
    if (m_documentController) {
        m_documentController->setDelegate(nullptr);
        m_documentController->dismissMenuAnimated(false);
    }
}

// Call before the view loads: viewDidLoad puts m_image into the image view once and does not look
// again.
void ShareViewController::setContent(const ShareContent &content) {
    m_image = content.image;
    m_gifData = content.gifData;
    m_animatedImage = content.animatedImage;
    m_logoRequired = content.logoRequired;
    m_rateUsAllowed = content.rateUsAllowed;
    m_quilleryType = content.quilleryType;
}

// Fixed file names: each hand-off overwrites the previous file of its kind, and a finished
// hand-off removes both files.
QString ShareViewController::instagramFilePath() {
    return QDir(platform::HomeRoot::documentsDirectory()).filePath(QStringLiteral("img.igo"));
}

QString ShareViewController::whatsAppFilePath() {
    return QDir(platform::HomeRoot::documentsDirectory()).filePath(QStringLiteral("img.wai"));
}

// Builds the view in code: a dark backdrop, the image view taking all spare height with stretch 1,
// and the target grid below it.
void ShareViewController::loadView() {
    auto *screen = new QWidget;
    screen->setAutoFillBackground(true);
    QPalette palette = screen->palette();
    palette.setColor(QPalette::Window, QColor(24, 24, 24));
    palette.setColor(QPalette::WindowText, Qt::white);
    screen->setPalette(palette);
    auto *layout = new QVBoxLayout(screen);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(8);

    m_imageView = new platform::ImageView(screen);
    m_imageView->setContentMode(platform::ImageView::ContentMode::ScaleAspectFit);
    layout->addWidget(m_imageView, 1);

    auto *grid = new QGridLayout;
    grid->setSpacing(4);
    // Save first, then the link targets, then the apps.
    const int order[targetCount] = {Download,  CopyLink, Instagram, WhatsApp, Facebook,
                                    Messenger, Twitter,  Pinterest, Email,    Sms};
    m_buttons.resize(targetCount);
    m_labels.resize(targetCount);
    // position is the cell in reading order, tag the target index. For example, position 5 is
    // Messenger (order[5]) at row 5 / 4 = 1, column 5 % 4 = 1. Its button and label are stored at
    // index Messenger, so both vectors stay indexed by tag, not by position.
    for (int position = 0; position < targetCount; ++position) {
        const int tag = order[position];
        auto *cell = new QWidget(screen);
        auto *cellLayout = new QVBoxLayout(cell);
        cellLayout->setContentsMargins(0, 0, 0, 0);
        cellLayout->setSpacing(2);
        auto *button = new QPushButton(cell);
        button->setObjectName(QString::fromLatin1(kTargets[tag].word));
        button->setFlat(true);
        button->setFixedSize(kIconSide, kIconSide);
        button->setIconSize(QSize(kIconSide, kIconSide));
        button->setIcon(platform::Image::named(QLatin1String(kTargets[tag].icon)).pixmap());
        button->setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 0; }"));
        // The tag is captured by value so each button reports its own target.
        connect(button, &QPushButton::clicked, this, [this, tag] { selectAction(tag); });
        auto *label = new QLabel(cell);
        label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        label->setWordWrap(true);
        QFont font = label->font();
        font.setPixelSize(11);
        label->setFont(font);
        cellLayout->addWidget(button, 0, Qt::AlignHCenter);
        cellLayout->addWidget(label);
        grid->addWidget(cell, position / kColumns, position % kColumns);
        m_buttons[tag] = button;
        m_labels[tag] = label;
    }
    layout->addLayout(grid);
    setContentView(m_imageView);
    setView(screen);
}

// False when there is no app delegate.
bool ShareViewController::isPremium() {
    kelvoAppDelegate *delegate = appDelegate();
    return delegate && delegate->isPlatinumGroup();
}

// Captions are filled by tag because m_labels is indexed by target. m_imageShared starts false, so
// a back without any share counts as a cancel. Escape runs the same goBack as the back item.
void ShareViewController::viewDidLoad() {
    BaseViewController::viewDidLoad();
    for (int tag = 0; tag < targetCount; ++tag)
        m_labels[tag]->setText(platform::Bundle::localized(kTargets[tag].caption));
    setTitle(platform::Bundle::localized("share_screen_title"));
    m_imageShared = false;
    m_imageView->setPixmap(m_image.pixmap());
    auto back = std::make_shared<platform::BarButtonItem>(
        platform::Image::named(isPremium() ? QStringLiteral("ic_back_deluxe.png")
                                           : QStringLiteral("ic_back.png"))
            .pixmap());
    connect(back.get(), &platform::BarButtonItem::triggered, this, &ShareViewController::goBack);
    navigationItem()->setLeftBarButtonItem(back);
    new platform::EscapeShortcut(view(), [this] { goBack(); });
}

// The bar is shown on every appearance, whatever state the navigation controller was left in.
void ShareViewController::viewWillAppear(bool animated) {
    BaseViewController::viewWillAppear(animated);
    if (platform::NavigationController *navigation = navigationController())
        navigation->setNavigationBarHidden(false);
}

// An outcome held back while a promotion screen was requested is shown here. An error wins over
// success, and each shows once because the show methods clear their own state.
void ShareViewController::viewDidAppear(bool animated) {
    BaseViewController::viewDidAppear(animated);
    setScreenName(analyticsName);
    if (m_errorString && !m_errorString->isEmpty())
        showImageSaveError();
    else if (m_imageSaved)
        showImageSaveComplete();
}

// The logo goes only on stills and only when the content requires it; animated content passes
// unchanged.
platform::Image ShareViewController::imageWithLogoRule(const platform::Image &image) const {
    return m_logoRequired && !m_animatedImage ? Utility::addLogoToImage(image) : image;
}

// Example: word "twitter" with a current template titled "Neon Lights" gives
// "twitter&value1=neon_lights". Without a delegate, a template or a title, the label is the word
// alone.
QString ShareViewController::eventLabel(const QString &word) const {
    QString label = word;
    auto *delegate = qobject_cast<kelvoAppDelegate *>(platform::Application::shared().delegate());
    const std::shared_ptr<Template> current = delegate ? delegate->currentTemplate() : nullptr;
    if (current && !current->title().isEmpty())
        label += QStringLiteral("&value1=") +
                 current->title().toLower().replace(QLatin1Char(' '), QLatin1Char('_'));
    return label;
}

// A quilleryType of -3, like any value not listed, falls to the plain save_and_share action.
QString ShareViewController::getAction() const {
    switch (m_quilleryType) {
    case -1:
        return QStringLiteral("save_and_share_editor");
    case -2:
        return QStringLiteral("save_and_share_stickers");
    case -4:
        return QStringLiteral("postprocessing_quillery_save_and_share");
    default:
        return QStringLiteral("save_and_share");
    }
}

// Remembers the target for share(), which picks the SharingManager call from m_networkType.
// Out-of-range tags are ignored, and Instagram refuses animated content before anything else runs.
void ShareViewController::selectAction(int tag) {
    if (tag < 0 || tag >= targetCount)
        return;
    m_networkType = quint64(tag);
    if (tag == Instagram && m_animatedImage) {
        showAlert(platform::Bundle::localized("message_instagram_not_allowed"), QString());
        return;
    }
    switch (tag) {
    case Instagram:
        postToInstagramImage(m_image);
        return;
    case Download:
        share();
        return;
    case Messenger:
        postToFbMessneger();
        return;
    case WhatsApp:
        postToWhatsApp();
        return;
    default:
        break;
    }
    // The remaining targets start the loading indicator. Twitter and Email share at once, while
    // Facebook, SMS, Pinterest and link copying need an uploaded web link first.
    startLoading();
    if (tag == Twitter || tag == Email) {
        share();
        return;
    }
    // The first tap uploads; later taps reuse the links the upload left. A web link without an
    // image link stops loading without sharing.
    if (m_webLink.isEmpty())
        uploadImage();
    else if (!m_imgLink.isEmpty())
        share();
    else
        stopLoading();
}

// An animation uploads its GIF bytes unchanged; a still uploads as JPEG with the logo rule
// applied. The form goes to the image-sharing service's v1/images path with the app key from
// ServiceSettings.
void ShareViewController::uploadImage() {
    const QByteArray payload =
        m_gifData.isEmpty() ? imageWithLogoRule(m_image).jpegData(kUploadJpegQuality) : m_gifData;
    const platform::ServiceSettings &settings = platform::ServiceSettings::shared();
    platform::MultipartFormData form(
        settings.baseUrl(platform::ServiceSettings::Service::ImageSharing),
        QStringLiteral("v1/images"));
    form.setField(QStringLiteral("images[src_type]"), QStringLiteral("file"));
    form.setField(QStringLiteral("images[caption]"),
                  platform::Bundle::localized("screen_facebook_title"));
    form.setField(QStringLiteral("comments_enabled"), QStringLiteral("0"));
    form.setField(QStringLiteral("app_key"),
                  settings.secret(platform::ServiceSettings::Secret::ImageSharingKey));
    QString error;
    std::optional<platform::HttpRequest> request;
    if (form.addFileData(QStringLiteral("images[src]"), payload, QStringLiteral("img.png"),
                         QStringLiteral("image/png"), &error))
        request = form.request(&error);
    // Either a failed file part or a failed request lands here; showError also stops the loading
    // indicator.
    if (!request) {
        qWarning("ShareViewController: no upload request: %s", qPrintable(error));
        showError();
        return;
    }
    // The answer comes back on the main thread; it is dropped when the screen goes first.
    platform::AsyncHttpClient::shared().send(
        *request,
        [this](const platform::HttpResponse &response) { completeShareUploading(response.body); },
        this);
}

// An answer that does not parse ends with the generic error. Otherwise the page link and medium
// image link are kept for later taps, and the pending target is shared.
void ShareViewController::completeShareUploading(const QByteArray &data) {
    const std::optional<ImageSharingAnswer> answer = ImageSharingAnswer::parse(data);
    if (!answer) {
        showError();
        return;
    }
    m_webLink = answer->webPage();
    m_imgLink = answer->medium();
    share();
}

void ShareViewController::showError() {
    stopLoading();
    showAlert(platform::Bundle::localized("error_unknown"), QString());
}

void ShareViewController::stopLoading() {
    BaseViewController::stopLoading();
}

// Hands the current links and content to the shared SharingManager and starts the call chosen by
// m_networkType. A still gets the logo rule; with GIF data the plain image goes along with the
// bytes.
void ShareViewController::share() {
    SharingManager *manager = SharingManager::defaultManager();
    manager->setWebLink(m_webLink);
    manager->setImgLink(m_imgLink);
    manager->setImage(m_gifData.isEmpty() ? imageWithLogoRule(m_image) : m_image);
    manager->setGifData(m_gifData);
    manager->setDelegate(this);
    switch (m_networkType) {
    case Facebook:
        manager->postToFacebookAfterDownload(false);
        break;
    case Twitter:
        manager->postToTwitterAfterDownload(false);
        break;
    case Email:
        // Email, SMS and Pinterest stop the loading indicator before their call, while Facebook
        // and Twitter leave it running.
        stopLoading();
        manager->sendMailAfterDownload(false);
        break;
    case Sms:
        stopLoading();
        manager->sendSmsAfterDownload(false);
        break;
    case Pinterest:
        stopLoading();
        manager->postToPinterest();
        break;
    case CopyLink:
        // The web page link goes on the pasteboard at once. Stopping the indicator and the
        // confirmation alert wait for a later turn of the main loop, and the QPointer skips the
        // stop if the screen has gone.
        platform::Pasteboard::generalPasteboard()->setString(m_webLink);
        platform::MainQueue::async([screen = QPointer<ShareViewController>(this)] {
            if (ShareViewController *self = screen.data())
                self->stopLoading();
            showAlert(platform::Bundle::localized("screen_process_link_copied"), QString());
        });
        break;
    case Download:
        saveImageToGallery();
        break;
    // Instagram, Messenger and WhatsApp never share through here; they report their own events.
    default:
        return;
    }
    // For quilleryType -4 a plain save_and_share event is sent first, then the action from
    // getAction, both with the same label. Marking the image shared keeps goBack from logging a
    // cancel.
    const QString label = eventLabel(QLatin1String(kTargets[m_networkType].word));
    if (m_quilleryType == -4)
        TWAnalitic::sendAction(QStringLiteral("save_and_share"), label);
    TWAnalitic::sendAction(getAction(), label);
    m_imageShared = true;
}

// GIF data is written to the album as its bytes, and a still as an image with the logo rule. The
// completion is moved to the main thread and dropped if the screen has gone by then.
void ShareViewController::saveImageToGallery() {
    startLoading();
    const platform::PhotoLibrary library;
    auto completion = [screen = QPointer<ShareViewController>(this)](
                          const QUrl &, const std::optional<platform::PhotoLibraryError> &error) {
        platform::MainQueue::async([screen, error] {
            if (screen)
                screen->imageDidFinishSaving(error);
        });
    };
    if (!m_gifData.isEmpty())
        library.writeImageDataToSavedPhotosAlbum(m_gifData, completion);
    else
        library.writeImageToSavedPhotosAlbum(imageWithLogoRule(m_image), {}, completion);
}

// The message tries, in turn, the gallery-access text for the access-denied code, the error's
// recovery suggestion, its description and finally the generic error.
void ShareViewController::imageDidFinishSaving(
    const std::optional<platform::PhotoLibraryError> &error) {
    stopLoading();
    if (error) {
        QString message;
        if (error->code() == kAccessDeniedCode)
            message = platform::Bundle::localized("alert_access_gallery");
        else
            message = error->localizedRecoverySuggestion();
        // A failed save is never silent.
        if (message.isEmpty())
            message = error->localizedDescription();
        if (message.isEmpty())
            message = platform::Bundle::localized("error_unknown");
        m_errorString = message;
    } else {
        m_errorString.reset();
        m_imageSaved = true;
    }
    // When a promotion is requested, m_errorString or m_imageSaved stays set, and viewDidAppear
    // reports it when this screen appears again.
    if (requestPromotionAfterSave())
        return;
    if (m_errorString)
        showImageSaveError();
    else
        showImageSaveComplete();
}

// Counts each save, unless the promoted app is installed, and asks for the promotion whenever
// count minus start is a multiple of repeat. With the defaults start 1 and repeat 3: save 1 gives
// (1-1+3)%3 = 0 and shows; save 2 gives 4%3 = 1 and does not; save 4 gives 6%3 = 0 and shows. A
// repeat below 1 never shows. The counter is stored even when nothing is shown.
bool ShareViewController::requestPromotionAfterSave() {
    if (InstallTracker::isMirelleInstalled())
        return false;
    platform::UserDefaults &defaults = platform::UserDefaults::standard();
    const qint64 count = defaults.integerForKey(promotionCounterKey) + 1;
    const std::shared_ptr<RemoteSettings> remote = RemoteSettings::remoteSetting();
    const qint64 start = remote ? remote->mirellePostDownloadStartTime() : 1;
    const qint64 repeat = remote ? remote->mirellePostDownloadSeqTime() : 3;
    const bool show = repeat >= 1 && (count - start + repeat) % repeat == 0;
    defaults.setInteger(count, promotionCounterKey);
    defaults.synchronize();
    // With nobody to show the promotion, the outcome is not held back for it.
    if (!show ||
        !isSignalConnected(QMetaMethod::fromSignal(&ShareViewController::promotionScreenRequested)))
        return false;
    // The promotion's interface file takes a device suffix: ~ipad on a pad, ~iphone otherwise.
    emit promotionScreenRequested(
        QStringLiteral("MirellePromoViewController") +
            (platform::Device::isPad() ? QStringLiteral("~ipad") : QStringLiteral("~iphone")),
        true);
    return true;
}

// Takes and clears the message before showing it, so viewDidAppear cannot show it twice; the alert
// waits for a later turn of the main loop.
void ShareViewController::showImageSaveError() {
    if (!m_errorString)
        return;
    const QString message = *m_errorString;
    m_errorString.reset();
    platform::MainQueue::async([message] { showAlert(message, QString()); });
}

// When rating is allowed, rateUsCounter is read and bumped on each successful save. Only when it
// read 1, the second such save, does OK emit rateUsAlertRequested and ask the navigation
// controller to dismiss.
void ShareViewController::showImageSaveComplete() {
    if (!m_imageSaved)
        return;
    m_imageSaved = false;
    bool offerRating = false;
    if (m_rateUsAllowed) {
        platform::UserDefaults &defaults = platform::UserDefaults::standard();
        const qint64 count = defaults.integerForKey(rateUsCounterKey);
        // With nobody to show the prompt, OK only closes the alert.
        offerRating =
            count == 1 &&
            isSignalConnected(QMetaMethod::fromSignal(&ShareViewController::rateUsAlertRequested));
        defaults.setInteger(count + 1, rateUsCounterKey);
        defaults.synchronize();
    }
    platform::AlertView::Callback callback;
    if (offerRating) {
        callback = [screen = QPointer<ShareViewController>(this)](int) {
            if (!screen)
                return;
            emit screen->rateUsAlertRequested();
            if (platform::NavigationController *navigation = screen->navigationController())
                navigation->dismissViewController(true);
        };
    }
    showAlert(platform::Bundle::localized("save_image_title"), QString(), rateUsAlertTag,
              std::move(callback));
}

// Letterboxes the image, centred, on a black square whose side is the largest of its width, its
// height and instagramMinimumSide. For example, a 1200×800 image with a smaller minimum lands on
// 1200×1200, with 200-pixel bands above and below.
void ShareViewController::postToInstagramImage(const platform::Image &image) {
    stopLoading();
    const QSizeF size = image.size();
    const qreal side = std::max({size.width(), size.height(), qreal(instagramMinimumSide)});
    QImage canvas(QSize(qCeil(side), qCeil(side)), QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::black);
    QPainter painter(&canvas);
    image.drawInRect(painter,
                     QRectF(QPointF((side - size.width()) / 2, (side - size.height()) / 2), size));
    painter.end();

    // The crop screen is wrapped in a navigation controller of its own as a form sheet. It is
    // presented from this screen's navigation controller, or from this screen when there is none.
    // m_cropScreen remembers it so the delegate can be cleared later.
    auto crop = std::make_shared<CropViewController>(platform::Device::isPad()
                                                         ? QStringLiteral("CropViewController_Pad")
                                                         : QStringLiteral("CropViewController"));
    crop->setInstagramCrop(true);
    crop->setInstagramImage(platform::Image(std::move(canvas)));
    crop->setInstagramCropDelegate(this);
    m_cropScreen = crop.get();
    auto wrapper = std::make_shared<platform::NavigationController>();
    wrapper->setViewControllers({crop}, false);
    wrapper->setModalPresentationStyle(platform::ViewController::ModalPresentationStyle::FormSheet);
    platform::ViewController *presenter = navigationController();
    (presenter ? presenter : this)->presentViewController(wrapper, true);
}

// Clears the delegate first, so the crop screen cannot report again, then forgets it.
void ShareViewController::dismissCropScreen() {
    if (CropViewController *crop = m_cropScreen.data())
        crop->setInstagramCropDelegate(nullptr);
    m_cropScreen = nullptr;
    platform::ViewController *presenter = navigationController();
    if (!presenter)
        presenter = this;
    // Only the crop screen: never this screen itself.
    if (presenter->presentedViewController())
        presenter->dismissViewController(true);
}

void ShareViewController::instagramCropCancel() {
    dismissCropScreen();
}

// The cropped image gets the logo rule and then Utility's Instagram preparation; a null result, or
// one shorter than instagramMinimumSide on either side, is refused.
void ShareViewController::instagramCropApply(const platform::Image &image) {
    dismissCropScreen();
    const platform::Image prepared = Utility::prepeareForInstagramImage(imageWithLogoRule(image));
    const QSizeF size = prepared.size();
    if (prepared.isNull() || size.width() < instagramMinimumSide ||
        size.height() < instagramMinimumSide) {
        showAlert(QString(), platform::Bundle::localized("message_instagram_too_small"));
        return;
    }
    // An earlier menu is closed before the new hand-off replaces it.
    if (m_documentController) {
        m_documentController->dismissMenuAnimated(true);
        m_documentController.reset();
    }
    // Without Instagram nothing would ever take the file, and nothing would delete it.
    if (!platform::Application::shared().canOpenURL(QUrl(QStringLiteral("instagram://app")))) {
        showStoreAlert("message_instagram_title", "message_instagram_not_installed",
                       "message_instagram_no", "message_instagram_yes", instagramAlertTag,
                       instagramStorePage);
        return;
    }
    QString error;
    // The file is written only after Instagram is known to open; handOff reads it from this same
    // path.
    if (!prepared.writeJpegFile(instagramFilePath(), kHandOffJpegQuality, &error)) {
        qWarning("ShareViewController: the Instagram image was not written: %s", qPrintable(error));
        showAlert(platform::Bundle::localized("error_unknown"), QString());
        return;
    }
    handOff(instagramFilePath(), instagramUti, captionWithHashTags("message_instagram_caption"),
            Instagram);
}

// Unlike Instagram there is no crop here: the still, with the logo rule, goes straight to the
// file.
void ShareViewController::postToWhatsApp() {
    if (!platform::Application::shared().canOpenURL(QUrl(QStringLiteral("whatsapp://app")))) {
        showStoreAlert("message_whatsapp_title", "message_whatsapp_not_installed",
                       "message_whatsapp_no", "message_whatsapp_yes", whatsAppAlertTag,
                       whatsAppStorePage);
        return;
    }
    QString error;
    if (!imageWithLogoRule(m_image).writeJpegFile(whatsAppFilePath(), kHandOffJpegQuality,
                                                  &error)) {
        qWarning("ShareViewController: the WhatsApp image was not written: %s", qPrintable(error));
        showAlert(platform::Bundle::localized("error_unknown"), QString());
        return;
    }
    if (m_documentController) {
        m_documentController->dismissMenuAnimated(true);
        m_documentController.reset();
    }
    handOff(whatsAppFilePath(), whatsAppUti, captionWithHashTags("message_whatsapp_caption"),
            WhatsApp);
}

// Example: a caption "Made with it" and tags "#a #b" give "Made with it #a #b"; missing or empty
// tags leave the caption alone.
QString ShareViewController::captionWithHashTags(const char *key) const {
    const std::optional<QString> tags = SharingManager::hashTags();
    return tags && !tags->isEmpty() ? platform::Bundle::localized(key) + QLatin1Char(' ') + *tags
                                    : platform::Bundle::localized(key);
}

// Passes m_imageSaved through to the manager. No loading indicator is started on this path, and
// the event is sent as soon as the call returns.
void ShareViewController::postToFbMessneger() {
    // Messenger gets the image as it is, without the logo.
    SharingManager *manager = SharingManager::defaultManager();
    manager->setGifData(m_gifData);
    manager->setImage(m_image);
    manager->setDelegate(this);
    manager->postToFacebookMessengerAfterDownload(m_imageSaved);
    TWAnalitic::sendAction(getAction(), eventLabel(QStringLiteral("fbmessenger")));
}

void ShareViewController::handOff(const QString &filePath, const QString &uti,
                                  const QString &caption, int iconTag) {
    // The menu opens on a later turn of the main loop, as the file is written on this one.
    platform::MainQueue::async(
        [screen = QPointer<ShareViewController>(this), filePath, uti, caption, iconTag] {
            // The screen may have gone, or lost its view, by this turn; nothing is presented
            // without a view.
            ShareViewController *self = screen.data();
            QWidget *view = self && self->isViewLoaded() ? self->view() : nullptr;
            if (!view)
                return;
            auto controller = std::make_shared<platform::DocumentInteractionController>(
                QUrl::fromLocalFile(filePath));
            controller->setUti(uti);
            controller->setAnnotation({{annotationCaptionKey, caption}});
            controller->setDelegate(self);
            self->m_documentController = controller;
            // The menu is anchored on the target's button in the view's coordinates; when
            // targetButton finds none, the rect stays empty.
            QRect frame;
            if (const QWidget *icon = self->targetButton(iconTag))
                frame = QRect(icon->mapTo(view, QPoint(0, 0)), icon->size());
            if (controller->presentOpenInMenuFromRect(frame, view, true))
                return;
            // No application of the desktop takes the file: say so, and keep nothing for it.
            qWarning("ShareViewController: no application takes %s", qPrintable(uti));
            controller->setDelegate(nullptr);
            self->m_documentController.reset();
            QFile::remove(filePath);
            showAlert(platform::Bundle::localized("error_unknown"), QString());
        });
}

// Shows the alert on a later turn of the main loop, with everything captured by value. Button
// index 1, the yes button, opens the store page; any other index only closes.
void ShareViewController::showStoreAlert(const char *title, const char *message, const char *no,
                                         const char *yes, int tag, const QUrl &storePage) {
    platform::MainQueue::async([=] {
        auto *alert = new platform::AlertView(
            platform::Bundle::localized(title), platform::Bundle::localized(message),
            platform::Bundle::localized(no), {platform::Bundle::localized(yes)});
        alert->setTag(tag);
        alert->setCallback([storePage](int index) {
            if (index == 1)
                platform::Application::shared().openURL(storePage);
        });
        alert->show();
    });
}

// Any preview the document menu opens is presented from this screen.
platform::ViewController *
ShareViewController::documentInteractionControllerViewControllerForPreview(
    platform::DocumentInteractionController &) {
    return this;
}

// Called when an application takes a handed-off file. The label names Instagram or WhatsApp by
// UTI, or stays empty for another UTI, and both files are removed either way. For quilleryType -4
// the events are postprocessing_quillery_save_and_share, then save_and_share; otherwise only the
// getAction event is sent.
void ShareViewController::documentInteractionControllerDidEndSendingToApplication(
    platform::DocumentInteractionController &controller, const QString &) {
    const QString uti = controller.uti();
    qInfo("APPLICATION:%s", qPrintable(uti));
    std::optional<QString> label;
    if (uti == instagramUti)
        label = QStringLiteral("instagram");
    else if (uti == whatsAppUti)
        label = QStringLiteral("whatsApp");
    QFile::remove(instagramFilePath());
    QFile::remove(whatsAppFilePath());
    if (m_quilleryType == -4)
        TWAnalitic::sendAction(QStringLiteral("postprocessing_quillery_save_and_share"), label);
    TWAnalitic::sendAction(m_quilleryType == -4 ? QStringLiteral("save_and_share") : getAction(),
                           label);
}

// When this screen is the root of its navigation controller, as it is when presented with one of
// its own, the whole stack is dismissed; otherwise it is popped. A back without any share logs a
// cancel event.
void ShareViewController::goBack() {
    if (platform::NavigationController *navigation = navigationController()) {
        if (!navigation->viewControllers().isEmpty() &&
            navigation->viewControllers().first().get() == this)
            navigation->dismissViewController(true);
        else
            navigation->popViewController(true);
    }
    if (!m_imageShared)
        TWAnalitic::sendAction(getAction(), QStringLiteral("cancel"));
}
