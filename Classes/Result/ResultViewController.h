#pragma once

#include "Catalogue/Image.h"
#include "Platform/Components/PhotoEditor/PhotoEditorControllerDelegate.h"
#include "Platform/UI/Image.h"
#include "Platform/UI/ScrollViewDelegate.h"
#include "Result/EffectSettingsViewControllerDelegate.h"
#include "Selection/ShareContent.h"
#include "Shell/BaseViewController.h"

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <memory>

class ProcessInfo;
class QPushButton;

namespace platform {
class AnimatedImageView;
class BarButtonItem;
class ImageView;
class TapGesture;
class ZoomScrollView;
} // namespace platform

// The result of a processing run, fitted into a zooming area: a still (with the logo when the
// request asked for it) or an animation played from its GIF data. From here the result goes
// to the save-and-share screen or to Messenger, a tap on a still opens the photo editor, and
// the options run the same photos again. Text templates point new users to the options with
// a tooltip. Main thread only.
class ResultViewController : public BaseViewController,
                             public platform::ScrollViewDelegate,
                             public platform::PhotoEditorControllerDelegate,
                             public EffectSettingsViewControllerDelegate {
    Q_OBJECT

public:
    static const QString analyticsName;
    static const QString processingScreen;
    static const QString shareScreen;
    static const QString optionsScreen;
    static constexpr double maximumZoomScale = 3.0;
    static constexpr qint64 quilleryTypeResult = -3;
    static constexpr qint64 quilleryTypeEdited = -4;
    // The tooltip: shown this long after a new result, fading in, on screen, fading out.
    static constexpr double tipDelaySeconds = 2.0;
    static constexpr double tipFadeInSeconds = 0.5;
    static constexpr double tipShownSeconds = 10.0;
    static constexpr double tipFadeOutSeconds = 1.0;
    static constexpr double tipForcedFadeOutSeconds = 0.5;
    static constexpr int tipBoxWidth = 180;
    static constexpr int tipBoxHeight = 80;

    explicit ResultViewController(
        const QString &interfaceFile = QStringLiteral("ResultViewController"));
    ~ResultViewController() override;

    QString interfaceFile() const { return m_interfaceFile; }

    // Whether the data decodes as an image this screen can show.
    static bool canShowResultData(const QByteArray &data);

    std::shared_ptr<ProcessInfo> processInfo() const { return m_processInfo; }
    void setProcessInfo(std::shared_ptr<ProcessInfo> processInfo);
    QList<Image> images() const { return m_images; }
    void setImages(const QList<Image> &images) { m_images = images; }
    // A new result, decoded at once; the next appearance lays it out and counts it for the
    // tooltip. Data that does not decode leaves the screen empty and harmless.
    void setResutData(const QByteArray &data);
    QByteArray resutData() const { return m_resutData; }

    // The result as decoded (the first frame of an animation), without the logo.
    platform::Image originalImage() const { return m_originalImage; }
    // What the screen shows of a still: the original, or it with the logo.
    platform::Image resultImage() const { return m_resultImage; }
    // The frames of the result: more than one only for an animation; 0 for data that did
    // not decode.
    int frameCount() const { return m_frameCount; }
    bool isAnimated() const { return m_frameCount > 1; }
    // The GIF bytes of an animated result; empty for a still.
    QByteArray gifData() const { return m_gifData; }

    // Fits the result into the area, centred, at zoom 1.
    void showResults();
    // The share (or Messenger) and options items, and the tap gestures once.
    void fillRightItems();

    // Bar actions.
    void clickShare();
    void shareToMessenger();
    void clickSettings();
    // Gestures on the zooming area; points in the image view's coordinates.
    void singleTapAction();
    void handleDoubleTap(const QPointF &point);

    // The tooltip.
    void showTip();
    void hideTip();
    void forceHideTip();
    void showSettingsOnTip();
    // Waiting to show it after a new result.
    bool isTipScheduled() const { return m_tipDelayTimer.isActive(); }
    // The layer while it is on screen, and its button.
    QWidget *tipPopup() const { return m_tipPopup; }
    QPushButton *tipButton() const { return m_tipButton; }
    // The timer that hides the shown tooltip.
    const QTimer &tipTimer() const { return m_tipTimer; }

    platform::ZoomScrollView *scroll() const { return m_scroll; }
    // The result's view: an animated image view for an animation.
    platform::ImageView *imageView() const { return m_imageView; }
    platform::AnimatedImageView *animatedImageView() const;
    std::shared_ptr<platform::BarButtonItem> shareButton() const { return m_shareButton; }
    std::shared_ptr<platform::BarButtonItem> settingsButton() const { return m_settingsButton; }
    platform::TapGesture *singleTapGesture() const { return m_singleTapGesture; }
    platform::TapGesture *doubleTapGesture() const { return m_doubleTapGesture; }

    // The photo editor's reports.
    void photoEditorDidFinish(platform::PhotoEditorController *editor,
                              const platform::Image &image) override;
    void photoEditorDidCancel(platform::PhotoEditorController *editor) override;

    // The options screen applied changed options: the same photos run again with them.
    void effectSettingsApplied() override;

signals:
    // The save-and-share screen to present, by its interface file, with what it shares: the
    // root of a navigation controller of its own in the form-sheet style, presented from this
    // screen's navigation controller, animated.
    void presentedScreenRequested(const QString &interfaceFile, const ShareContent &content);
    // The processing screen to push, reset and given the photos and the changed request.
    void screenRequested(const QString &interfaceFile, const QList<Image> &images,
                         std::shared_ptr<ProcessInfo> processInfo);

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void discardImageView();
    void checkTip();
    void removeTip();
    // The tooltip's box keeps to the top right corner.
    int tipBoxLeft();
    std::shared_ptr<platform::BarButtonItem> barItem(const QString &image,
                                                     void (ResultViewController::*action)());
    void openShareScreen(const ShareContent &content);
    static void finishEditRender(QPointer<ResultViewController> screen,
                                 const platform::Image &original, const platform::Image &rendered,
                                 const QString &error);

    QString m_interfaceFile;
    QList<Image> m_images;
    std::shared_ptr<ProcessInfo> m_processInfo;
    QByteArray m_resutData;
    platform::Image m_originalImage;
    platform::Image m_resultImage;
    int m_frameCount = 0;
    QByteArray m_gifData;
    // Not yet counted for the tooltip: a turned tablet may lay it out before it appears.
    bool m_newResult = false;

    platform::ZoomScrollView *m_scroll = nullptr;
    platform::ImageView *m_imageView = nullptr;
    std::shared_ptr<platform::BarButtonItem> m_shareButton;
    std::shared_ptr<platform::BarButtonItem> m_settingsButton;
    platform::TapGesture *m_singleTapGesture = nullptr;
    platform::TapGesture *m_doubleTapGesture = nullptr;

    // The tooltip's layer, while on screen, with its button and its tap.
    QWidget *m_tipPopup = nullptr;
    QPushButton *m_tipButton = nullptr;
    platform::TapGesture *m_tipGesture = nullptr;
    // Members, so they stop when the screen goes.
    QTimer m_tipDelayTimer;
    QTimer m_tipTimer;
};
