#pragma once

#include "Platform/Services/DocumentInteractionControllerDelegate.h"
#include "Platform/UI/Image.h"
#include "Result/InstagraCropViewDelegate.h"
#include "Result/SharingManagerDelegate.h"
#include "Selection/ShareContent.h"
#include "Shell/BaseViewController.h"

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QPushButton>
#include <QString>

#include <memory>
#include <optional>

class CropViewController;
class QLabel;

namespace platform {
class DocumentInteractionController;
class ImageView;
class PhotoLibraryError;
} // namespace platform

// The last screen of every road: saves the finished image to the photo library or shares it.
// Save, copy link, Instagram and WhatsApp are served here, the other six targets by the
// sharing manager; the link targets first upload the image once to the image-sharing service. After
// a save it may ask for the promotion screen and, once per installation, for the rating prompt.
// Main thread.
class ShareViewController : public BaseViewController,
                            public InstagraCropViewDelegate,
                            public SharingManagerDelegate,
                            public platform::DocumentInteractionControllerDelegate {
    Q_OBJECT

public:
    // Button tags.
    enum Target {
        Facebook = 0,
        Twitter = 1,
        Instagram = 2,
        Email = 3,
        Sms = 4,
        CopyLink = 5,
        Download = 6,
        Pinterest = 7,
        Messenger = 8,
        WhatsApp = 9,
    };
    static constexpr int targetCount = 10;
    static constexpr int rateUsAlertTag = 101;
    static constexpr int instagramAlertTag = 102;
    static constexpr int whatsAppAlertTag = 103;
    static constexpr qint64 instagramMinimumSide = 613;
    static const QString analyticsName;
    static const QString instagramUti;
    static const QString whatsAppUti;
    static const QString annotationCaptionKey;
    static const QString promotionCounterKey;
    static const QString rateUsCounterKey;
    static const QUrl instagramStorePage;
    static const QUrl whatsAppStorePage;

    explicit ShareViewController(
        const QString &interfaceFile = QStringLiteral("ShareViewController"));
    ~ShareViewController() override;

    QString interfaceFile() const { return m_interfaceFile; }

    // What the opener hands over.
    void setContent(const ShareContent &content);
    platform::Image image() const { return m_image; }
    void setImage(const platform::Image &image) { m_image = image; }
    QByteArray gifData() const { return m_gifData; }
    void setGifData(const QByteArray &data) { m_gifData = data; }
    bool animatedImage() const { return m_animatedImage; }
    void setAnimatedImage(bool animated) { m_animatedImage = animated; }
    bool logoRequired() const { return m_logoRequired; }
    void setLogoRequired(bool required) { m_logoRequired = required; }
    bool rateUsAllowed() const { return m_rateUsAllowed; }
    void setRateUsAllowed(bool allowed) { m_rateUsAllowed = allowed; }
    qint64 quilleryType() const { return m_quilleryType; }
    void setQuilleryType(qint64 type) { m_quilleryType = type; }

    quint64 networkType() const { return m_networkType; }
    QString webLink() const { return m_webLink; }
    QString imgLink() const { return m_imgLink; }
    bool imageShared() const { return m_imageShared; }
    platform::DocumentInteractionController *documentController() const {
        return m_documentController.get();
    }

    // The target buttons by tag, their captions, and the icons the open-in menus start from.
    QPushButton *targetButton(int tag) const { return m_buttons.value(tag); }
    QLabel *targetLabel(int tag) const { return m_labels.value(tag); }
    QWidget *instagramIcon() const { return targetButton(Instagram); }
    QWidget *whatsAppIcon() const { return targetButton(WhatsApp); }
    platform::ImageView *imageView() const { return m_imageView; }

    // Actions.
    void selectAction(int tag);
    void goBack();

    // The steps, named as in the rest of the system.
    void uploadImage();
    void completeShareUploading(const QByteArray &data);
    void share();
    void saveImageToGallery();
    void imageDidFinishSaving(const std::optional<platform::PhotoLibraryError> &error);
    void showImageSaveError();
    void showImageSaveComplete();
    void postToInstagramImage(const platform::Image &image);
    void postToWhatsApp();
    void postToFbMessneger();
    void showError();
    QString getAction() const;

    // The presenter of the sharing manager's composers and dialogs.
    platform::ViewController *viewController() override { return this; }
    // The overlay's hide, for this screen and for the sharing manager.
    void stopLoading() override;

    void instagramCropApply(const platform::Image &image) override;
    void instagramCropCancel() override;

    platform::ViewController *documentInteractionControllerViewControllerForPreview(
        platform::DocumentInteractionController &controller) override;
    void documentInteractionControllerDidEndSendingToApplication(
        platform::DocumentInteractionController &controller, const QString &application) override;

    // "Documents/img.igo" and "Documents/img.wai" under the home root.
    static QString instagramFilePath();
    static QString whatsAppFilePath();

signals:
    // The promotion of the other application, by its interface file, shown after a save; the
    // save's outcome waits for this screen's next appearance. Unconnected, no promotion shows
    // and the outcome is reported at once.
    void promotionScreenRequested(const QString &interfaceFile, bool postDownload);
    // The rating prompt; unconnected, the second save's message closes only itself.
    void rateUsAlertRequested();

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;

private:
    // The image as it leaves the screen: stamped with the logo when required, for a still.
    platform::Image imageWithLogoRule(const platform::Image &image) const;
    // The target's word and the current template's title, as events label them.
    QString eventLabel(const QString &word) const;
    QString captionWithHashTags(const char *key) const;
    // The open-in menu starts from the icon of the target with that tag.
    void handOff(const QString &filePath, const QString &uti, const QString &caption, int iconTag);
    void showStoreAlert(const char *title, const char *message, const char *no, const char *yes,
                        int tag, const QUrl &storePage);
    // Runs the after-save promotion rule; answers whether the promotion was asked for.
    bool requestPromotionAfterSave();
    void dismissCropScreen();
    bool isPremium();

    QString m_interfaceFile;
    platform::Image m_image;
    QByteArray m_gifData;
    bool m_animatedImage = false;
    bool m_logoRequired = false;
    bool m_rateUsAllowed = false;
    qint64 m_quilleryType = -3;

    quint64 m_networkType = 0;
    QString m_webLink;
    QString m_imgLink;
    std::optional<QString> m_errorString;
    bool m_imageSaved = false;
    bool m_imageShared = false;
    std::shared_ptr<platform::DocumentInteractionController> m_documentController;
    QPointer<CropViewController> m_cropScreen;

    platform::ImageView *m_imageView = nullptr;
    QList<QPushButton *> m_buttons;
    QList<QLabel *> m_labels;
};
