#pragma once

#include "Catalogue/Image.h"
#include "PhotoPicking.h"
#include "Platform/Components/PhotoEditor/PhotoEditorControllerDelegate.h"
#include "Platform/Services/ImagePickerController.h"
#include "Platform/UI/Image.h"
#include "Platform/UI/PopoverControllerDelegate.h"
#include "PreviewButtonDelegate.h"
#include "SelectionStrip.h"
#include "ShareContent.h"
#include "Shell/BaseViewController.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class PhotoIntake;
class Template;
class QLabel;
class QPushButton;

namespace platform {
class ImagePickerController;
class ImageView;
class PopoverController;
class ScrollView;
} // namespace platform

// The tablet's one photo screen, for a template of any number of photos and for the photo
// editor's two groups. A template's panel lies across the top in portrait and down the left
// side in landscape; beside it the sections: the numbered selection strip (templates of several
// photos), the camera and gallery buttons (the library in a popover), the recent photos, the
// results or, for the editor group, the newest library photos, and the samples. A one-photo
// template goes on to the crop screen with the first photo; several go when the strip is
// complete or "Next" is tapped; the editor groups open the photo editor and then the
// save-and-share screen.
class IpadTemplateViewController : public BaseViewController,
                                   public PreviewButtonDelegate,
                                   public platform::PhotoEditorControllerDelegate,
                                   public platform::PopoverControllerDelegate,
                                   public PhotoPicking {
    Q_OBJECT

public:
    static constexpr int panelHeight = 225;
    static constexpr int panelWidth = 250;
    static constexpr int separatorTag = 101;
    static constexpr double slideSeconds = 0.3;
    // The photo editor's tools on the tablet in the editor group's mode.
    static const QStringList editorTools;

    IpadTemplateViewController();
    ~IpadTemplateViewController() override;

    qint64 quilleryType() const { return m_quilleryType; }
    void setQuilleryType(qint64 type) { m_quilleryType = type; }
    bool singlePhotoTemplate() const { return m_singlePhotoTemplate; }

    // Places the sections for the orientation.
    void lineupAppearancesForOrientation(platform::Application::Orientation orientation);

    void selectImageFromCamera();
    void selectImageFromGallery();
    void selectSampleImage(int tag);
    // The single-photo flow's continuation.
    void processImage(const Image &image);
    // A picked photo of the several-photo flow.
    void addImageWithNameAndUpdate(const QString &name);
    // The hand-off to the crop screen.
    void processImages();
    void fillLastUsed();
    void fillLastResult();
    void fillPhotoFlow();
    void deleteAction();

    // Thumbnails.
    void deleteImage(const Image &image, PreviewButton *button, qint64 index) override;
    void selectImage(const Image &image, PreviewButton *button, qint64 index) override;
    void longPressActionForButton(PreviewButton *button, const Image &image, qint64 index) override;

    void photoEditorDidFinish(platform::PhotoEditorController *editor,
                              const platform::Image &image) override;
    void photoEditorDidCancel(platform::PhotoEditorController *editor) override;
    void popoverControllerDidDismissPopover(platform::PopoverController *popover) override;

    // What a user sees, for those who look at the screen.
    SelectionStrip &selection() { return m_selection; }
    QList<PreviewButton *> scrollViewItems() const { return m_scrollViewItems; }
    QPushButton *processButton() const { return m_processButton; }
    platform::PopoverController *popover() const { return m_popover.get(); }
    platform::ImagePickerController *imagePickerController() const {
        return m_imagePickerController;
    }
    PhotoIntake *photoIntake() const { return m_intake.get(); }
    QWidget *templatePreviewView() const { return m_templatePreviewView; }
    QWidget *addedImageView() const { return m_addedImageView; }
    QWidget *selectPhotosView() const { return m_selectPhotosView; }
    QWidget *lastUsedView() const { return m_lastUsedView; }
    QWidget *lastResultView() const { return m_lastResultView; }
    QWidget *photoFlowView() const { return m_photoFlowView; }
    QWidget *sampleView() const { return m_sampleView; }
    platform::ImageView *previewImageView() const { return m_previewImageView; }
    QLabel *templateNameLabel() const { return m_templateNameLabel; }
    platform::ImageView *firstBadge() const { return m_firstBadge; }
    platform::ImageView *secondBadge() const { return m_secondBadge; }
    QLabel *selectPhotosLabel() const { return m_selectPhotosLabel; }
    QPushButton *cameraButton() const { return m_cameraButton; }
    QPushButton *galleryButton() const { return m_galleryButton; }
    QPushButton *sampleButton(int tag) const {
        return m_sampleButtons.value(tag - kFirstSampleTag);
    }
    platform::ScrollView *imagesScrollView() const { return m_imagesScrollView; }
    platform::ScrollView *lastPhotosScrollView() const { return m_lastPhotosScrollView; }
    platform::ScrollView *lastResultScrollView() const { return m_lastResultScrollView; }
    platform::ScrollView *photoFlowScrollView() const { return m_photoFlowScrollView; }
    const platform::Image &originalImage() const { return m_originalImage; }

signals:
    // The screen to open next, with the photos to give it: pushed, animated.
    void screenRequested(const QString &interfaceFile, const QList<Image> &images);
    // The save-and-share screen as a form sheet over the navigation controller.
    void presentedScreenRequested(const QString &interfaceFile, const ShareContent &content);

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void willAnimateRotationToInterfaceOrientation(platform::Application::Orientation orientation,
                                                   double duration) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildSections();
    void needDeleteImageAlert();
    // Puts the photo into the selection strip, and a copy into the run's folder when it goes in.
    void addToScrollViewImage(const Image &image);
    void showPicker(std::shared_ptr<platform::ImagePickerController> picker);
    void dismissPicker(std::function<void()> done);
    void openPhotoEditor(const Image &image);
    void fillStrip(platform::ScrollView *strip, const QList<Image> &images);
    platform::ScrollView *stripHolding(const QWidget *button) const;
    // Whether the layout has put the section on the screen.
    bool isPlaced(const QWidget *section) const;
    void slideOut(PreviewButton *button, std::function<void()> done);
    // The selection strip's widgets follow the model.
    void connectSelection();
    void placeSlot(PreviewButton *button, int slot);

    qint64 m_quilleryType = kTemplateType;
    bool m_singlePhotoTemplate = true;
    // The template of the flow, the cap and the strip's rules alike.
    std::shared_ptr<Template> m_rulesTemplate;
    SelectionStrip m_selection;
    QList<Image> m_addedImages;
    QList<PreviewButton *> m_scrollViewItems;
    std::unique_ptr<PhotoIntake> m_intake;
    std::shared_ptr<platform::PopoverController> m_popover;
    QPointer<platform::ImagePickerController> m_imagePickerController;
    platform::Image m_originalImage;
    QString m_previewTitle;

    struct DeleteInfo {
        QPointer<PreviewButton> button;
        Image image;
    };
    std::optional<DeleteInfo> m_currentImageInfo;

    QPushButton *m_processButton = nullptr;
    QWidget *m_templatePreviewView = nullptr;
    QWidget *m_separator = nullptr;
    QWidget *m_addedImageView = nullptr;
    QWidget *m_selectPhotosView = nullptr;
    QWidget *m_lastUsedView = nullptr;
    QWidget *m_lastResultView = nullptr;
    QWidget *m_photoFlowView = nullptr;
    QWidget *m_sampleView = nullptr;
    platform::ImageView *m_previewImageView = nullptr;
    QLabel *m_templateNameLabel = nullptr;
    platform::ImageView *m_firstBadge = nullptr;
    platform::ImageView *m_secondBadge = nullptr;
    QLabel *m_selectPhotosLabel = nullptr;
    QPushButton *m_cameraButton = nullptr;
    QPushButton *m_galleryButton = nullptr;
    QList<QPushButton *> m_sampleButtons;
    platform::ScrollView *m_imagesScrollView = nullptr;
    platform::ScrollView *m_lastPhotosScrollView = nullptr;
    platform::ScrollView *m_lastResultScrollView = nullptr;
    platform::ScrollView *m_photoFlowScrollView = nullptr;
    QLabel *m_lastUsedLabel = nullptr;
    QLabel *m_lastEditLabel = nullptr;
    QLabel *m_photoFlowLabel = nullptr;
    QLabel *m_samplesLabel = nullptr;
};
