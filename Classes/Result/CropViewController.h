#pragma once

#include "Catalogue/Image.h"
#include "Platform/UI/Image.h"
#include "Result/CropData.h"
#include "Selection/PreviewButtonDelegate.h"
#include "Shell/BaseViewController.h"

#include <QList>
#include <QString>

#include <memory>

class CropView;
class InstagraCropViewDelegate;
class ProcessInfo;
class QPushButton;

namespace platform {
class BarButtonItem;
class ScrollView;
} // namespace platform

// The screen between the chosen photos and the processing run: one photo at a time under a
// crop frame of an aspect the template allows, turned in quarter turns, panned and zoomed,
// the photos switched through a strip of thumbnails. The process button turns every crop into
// the processing request. In the Instagram mode it crops one canvas square and hands the cut
// to its delegate.
class CropViewController : public BaseViewController, public PreviewButtonDelegate {
    Q_OBJECT

public:
    static const QString analyticsName;
    // The screen the process button names.
    static const QString processingScreen;
    static constexpr int stripHeight = 76;
    static constexpr int toolBarHeight = 50;
    static constexpr qint64 photoMinimumSize = 99;
    static constexpr qint64 instagramMinimumSize = 613;
    static const QColor highlightColor;

    explicit CropViewController(
        const QString &interfaceFile = QStringLiteral("CropViewController"));
    ~CropViewController() override;

    QString interfaceFile() const { return m_interfaceFile; }

    QList<Image> images() const { return m_images; }
    void setImages(const QList<Image> &images) { m_images = images; }
    QList<CropData> imagesData() const { return m_imagesData; }
    qint64 currentImageIndex() const { return m_currentImageIndex; }
    float currentAspect() const { return m_currentAspect; }
    float currentAspectSquare() const { return m_currentAspectSquare; }
    float currentAspectHor() const { return m_currentAspectHor; }
    float currentAspectVert() const { return m_currentAspectVert; }

    bool instagramCrop() const { return m_instagramCrop; }
    void setInstagramCrop(bool value) { m_instagramCrop = value; }
    platform::Image instagramImage() const { return m_instagramImage; }
    void setInstagramImage(const platform::Image &image) { m_instagramImage = image; }
    // Not owned; its owner clears it before it goes.
    void setInstagramCropDelegate(InstagraCropViewDelegate *delegate) {
        m_instagramCropDelegate = delegate;
    }

    // The aspect a photo opens with: the template's ratio for its slot nearest to its own.
    float getFirstAspectForImage(qint64 index) const;
    void setImageAtIndex(qint64 index);
    void setControlsForCrop(qint64 index);
    void updateAspectButtons();
    void saveDataForImage(qint64 index);

    // Actions.
    void clickProcess();
    void clickRotateLeft();
    void clickRotateRight();
    void clickSquareFrame();
    void clickHorFrame();
    void clickVertFrame();
    // Tag 100 plus a photo's position: shows that photo, the strip's highlight left alone.
    void clickPreview(int tag);
    void cancelPrepareForInstagram();
    void startZooming();
    void endZooming();

    void selectImage(const Image &image, PreviewButton *button, qint64 index) override;

    // The widgets on show.
    platform::ScrollView *scrollView() const { return m_scrollView; }
    CropView *cropView() const { return m_cropView; }
    QWidget *toolBarView() const { return m_toolBarView; }
    QPushButton *itemHorFrame() const { return m_itemHorFrame; }
    QPushButton *itemVertFrame() const { return m_itemVertFrame; }
    QPushButton *itemSquareFrame() const { return m_itemSquareFrame; }
    QWidget *rotateButton() const { return m_rotateButton; }
    QPushButton *rotateLeftButton() const { return m_rotateLeftButton; }
    QPushButton *rotateRightButton() const { return m_rotateRightButton; }
    // The strip's thumbnails, in photo order.
    QList<PreviewButton *> thumbnails() const;

signals:
    // The processing screen to open with the photos and the request built for them.
    void screenRequested(const QString &interfaceFile, const QList<Image> &images,
                         std::shared_ptr<ProcessInfo> processInfo);

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;

private:
    void fillStrip();
    void highlightThumbnail(qint64 index);
    // The ratios the template allows for photo `index`.
    QList<float> ratiosForImage(qint64 index) const;
    platform::Image imageAt(qint64 index) const;
    std::shared_ptr<ProcessInfo> buildRequest() const;
    void applyInstagramCrop();
    bool isPremium();

    QString m_interfaceFile;
    QList<Image> m_images;
    QList<CropData> m_imagesData;
    qint64 m_currentImageIndex = 0;
    float m_currentAspect = 0;
    float m_currentAspectSquare = 0;
    float m_currentAspectHor = 0;
    float m_currentAspectVert = 0;
    bool m_instagramCrop = false;
    platform::Image m_instagramImage;
    InstagraCropViewDelegate *m_instagramCropDelegate = nullptr;

    platform::ScrollView *m_scrollView = nullptr;
    CropView *m_cropView = nullptr;
    QWidget *m_toolBarView = nullptr;
    QPushButton *m_itemHorFrame = nullptr;
    QPushButton *m_itemVertFrame = nullptr;
    QPushButton *m_itemSquareFrame = nullptr;
    QWidget *m_rotateButton = nullptr;
    QPushButton *m_rotateLeftButton = nullptr;
    QPushButton *m_rotateRightButton = nullptr;
    std::shared_ptr<platform::BarButtonItem> m_processItem;
};
