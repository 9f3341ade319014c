/*
 * Shows one processing result and acts on it. setResutData decodes the result once and works out
 * the image, the GIF bytes, the frame count and a logo copy. These all decide how the result is
 * shown and shared. On each appearance, showResults builds the image view if needed and fits it
 * into the zoom scroll view, and fillRightItems rebuilds the share and options buttons and adds
 * the tap gestures once. A single tap on a still opens the photo editor, whose full-size render
 * goes to the results cache and on to the share screen. The options sheet changes the shared
 * request and asks for a new run of the same photos. Two timers fade a tooltip pointing at the
 * options in and out.
 */
#include "Result/ResultViewController.h"

#include "Catalogue/CacheManager.h"
#include "Catalogue/Template.h"
#include "Platform/Components/MessengerSharer.h"
#include "Platform/Components/PhotoEditor/PhotoEditorController.h"
#include "Platform/Core/Bundle.h"
#include "Platform/Core/Device.h"
#include "Platform/Core/MainQueue.h"
#include "Platform/Core/NotificationCenter.h"
#include "Platform/Core/UserDefaults.h"
#include "Platform/UI/AnimatedImageView.h"
#include "Platform/UI/Animation.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/BarButtonItem.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/NavigationItem.h"
#include "Platform/UI/TapGesture.h"
#include "Platform/UI/ZoomScrollView.h"
#include "Processing/ProcessInfo.h"
#include "Result/EffectSettingsViewController.h"
#include "Result/PerRunOptions.h"
#include "Services/TWAnalitic.h"
#include "Shell/kelvoAppDelegate.h"
#include "Utilities/Utility.h"

#include <QBuffer>
#include <QEvent>
#include <QImageReader>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using platform::Animation;
using platform::UserDefaults;

const QString ResultViewController::analyticsName = QStringLiteral("result");
const QString ResultViewController::processingScreen = QStringLiteral("ProcessViewController");
const QString ResultViewController::shareScreen = QStringLiteral("ShareViewController");
const QString ResultViewController::optionsScreen = QStringLiteral("EffectSettingsViewController");

namespace {

// Once set, tooltips stop for good: checkTip returns straight away.
const QString kPopupVisible = QStringLiteral("PopupVisible");
const QString kPopupCounter = QStringLiteral("PopUpVisibleCounter");
constexpr int kTipMargin = 10;
constexpr int kBarButtonSidePad = 32;

// The frames of GIF data; 0 when it is no GIF.
int gifFrameCount(const QByteArray &data) {
    // Reads the bytes from memory, so no file is needed to check the format and count the frames.
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    if (reader.format() != "gif")
        return 0;
    // A reader that cannot count its frames does not yield a negative number.
    return std::max(0, reader.imageCount());
}

} // namespace

ResultViewController::ResultViewController(const QString &interfaceFile)
    : m_interfaceFile(interfaceFile) {
    // Coarse timers may fire a little early; the tooltip keeps to its times.
    m_tipDelayTimer.setTimerType(Qt::PreciseTimer);
    m_tipTimer.setTimerType(Qt::PreciseTimer);
    // The first timer waits before the tooltip shows; the second, started after the fade-in, hides
    // it.
    m_tipDelayTimer.setSingleShot(true);
    m_tipDelayTimer.setInterval(int(tipDelaySeconds * 1000));
    connect(&m_tipDelayTimer, &QTimer::timeout, this, &ResultViewController::showTip);
    m_tipTimer.setSingleShot(true);
    m_tipTimer.setInterval(int(tipShownSeconds * 1000));
    connect(&m_tipTimer, &QTimer::timeout, this, &ResultViewController::hideTip);
}

ResultViewController::~ResultViewController() {
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}

bool ResultViewController::canShowResultData(const QByteArray &data) {
    // Decodes the data in full, so a truncated or non-image payload is refused before a result
    // screen gets it.
    return !platform::Image::fromData(data).isNull();
}

void ResultViewController::setProcessInfo(std::shared_ptr<ProcessInfo> processInfo) {
    m_processInfo = std::move(processInfo);
}

void ResultViewController::setResutData(const QByteArray &data) {
    m_resutData = data;
    kelvoAppDelegate *delegate = appDelegate();
    const std::shared_ptr<Template> current = delegate ? delegate->currentTemplate() : nullptr;
    // Frames are counted only for a template that animates, so a GIF from any other template shows
    // as a still.
    const int frames = current && current->supportsAnimation() ? gifFrameCount(data) : 0;
    QString error;
    m_originalImage = platform::Image::fromData(data, &error);
    if (m_originalImage.isNull())
        qWarning("ResultViewController: the result does not decode: %s", qPrintable(error));
    // Only a GIF of two frames or more plays; anything else is a still.
    m_gifData = frames >= 2 && !m_originalImage.isNull() ? data : QByteArray();
    // m_frameCount is 0 when the data does not decode, 1 for a still, and the frame count for a
    // GIF. Example: a GIF of one frame leaves m_gifData empty and counts 1, so it takes the logo
    // like a still.
    m_frameCount = m_originalImage.isNull() ? 0 : m_gifData.isEmpty() ? 1 : frames;
    m_resultImage = m_originalImage;
    // The logo goes only on the shown still. m_originalImage stays without it, for the editor, the
    // options and sharing.
    if (m_processInfo && m_processInfo->isWaterMark() && m_frameCount == 1)
        m_resultImage = Utility::addLogoToImage(m_originalImage);
    m_newResult = true;
    // Drops the old view so the next showResults builds one for the new result; m_newResult lets
    // the next appearance check the tooltip.
    discardImageView();
}

platform::AnimatedImageView *ResultViewController::animatedImageView() const {
    // Null when the current view is a still.
    return qobject_cast<platform::AnimatedImageView *>(m_imageView);
}

void ResultViewController::discardImageView() {
    delete m_imageView;
    m_imageView = nullptr;
}

void ResultViewController::loadView() {
    auto *screen = filledView(Qt::black);
    auto *layout = new QVBoxLayout(screen);
    layout->setContentsMargins(0, 0, 0, 0);
    m_scroll = new platform::ZoomScrollView(screen);
    m_scroll->setDelegate(this);
    layout->addWidget(m_scroll);
    // The area changes with the window (a turned tablet): the result is fitted again, and the
    // tooltip keeps to the top right corner.
    m_scroll->installEventFilter(this);
    // Resizes of the scroll view refit the image; resizes of the whole view move the tooltip.
    screen->installEventFilter(this);
    setContentView(m_scroll);
    setView(screen);
}

void ResultViewController::viewDidLoad() {
    BaseViewController::viewDidLoad();
    setScreenName(analyticsName);
    kelvoAppDelegate *delegate = appDelegate();
    if (const std::shared_ptr<Template> current = delegate ? delegate->currentTemplate() : nullptr)
        setTitle(current->title());
    platform::NotificationCenter &center = platform::NotificationCenter::defaultCenter();
    // Rebuilds the bar buttons when the application becomes active again, so their icons follow
    // the current group.
    center.addObserver(this, platform::Application::didBecomeActiveNotification, nullptr,
                       [this](const platform::Notification &) { fillRightItems(); });
    if (platform::Device::isPad())
        center.addObserver(this, platform::Application::didChangeStatusBarOrientationNotification,
                           nullptr, [this](const platform::Notification &) { showResults(); });
}

void ResultViewController::viewWillAppear(bool animated) {
    BaseViewController::viewWillAppear(animated);
    // Checked once per new result, not on each return from the editor, the options or the share
    // screen.
    if (m_newResult) {
        m_newResult = false;
        checkTip();
    }
    showResults();
    fillRightItems();
}

bool ResultViewController::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::Resize) {
        // Refits only once a view exists; showResults called without a view would build one.
        if (watched == m_scroll && m_imageView)
            showResults();
        if (watched == view() && m_tipPopup) {
            m_tipPopup->setGeometry(view()->rect());
            if (QWidget *box = m_tipButton ? m_tipButton->parentWidget() : nullptr)
                box->move(tipBoxLeft(), 0);
        }
    }
    return BaseViewController::eventFilter(watched, event);
}

void ResultViewController::showResults() {
    if (!m_scroll)
        return;
    // The view is built lazily and kept until discardImageView, so repeated layouts reuse it.
    if (!m_imageView) {
        if (m_frameCount > 1) {
            auto *animated = new platform::AnimatedImageView;
            animated->setAnimationData(m_gifData);
            m_imageView = animated;
        } else {
            m_imageView = new platform::ImageView;
            m_imageView->setPixmap(m_resultImage.pixmap());
        }
        m_scroll->setZoomScale(1);
        m_scroll->setZoomingView(m_imageView);
        m_imageView->show();
    }
    const QSizeF area = m_scroll->size();
    m_scroll->setMinimumZoomScale(1);
    m_scroll->setMaximumZoomScale(maximumZoomScale);
    // Zoom goes back to 1 before fitting, so the fitted frame is measured unzoomed.
    m_scroll->setZoomScale(1);
    const QSizeF image = m_resultImage.size();
    // An empty image (undecodable data) or a scroll view not yet laid out leaves the view
    // unfitted.
    if (image.isEmpty() || area.isEmpty())
        return;
    const float r = float(image.width() / image.height());
    const float areaRatio = float(area.width() / area.height());
    // Fits by the wider ratio. Example: image 1000x500 (r = 2) in a 400x600 area (ratio 0.67)
    // gives a fitted size of 400x200, a vertical inset of 200, a horizontal inset of 0, and an
    // offset of (0, -200), which centres it.
    const QSizeF fitted = r > areaRatio ? QSizeF(area.width(), area.width() / r)
                                        : QSizeF(area.height() * r, area.height());
    m_scroll->setZoomingViewFrame(QRectF(m_scroll->zoomingViewFrame().topLeft(), fitted));
    m_scroll->setContentSize(fitted);
    const double vertical = (area.height() - fitted.height()) / 2;
    const double horizontal = (area.width() - fitted.width()) / 2;
    m_scroll->setContentInset(QMarginsF(horizontal, vertical, horizontal, vertical));
    m_scroll->setContentOffset(QPointF(-horizontal, -vertical));
}

std::shared_ptr<platform::BarButtonItem>
ResultViewController::barItem(const QString &image, void (ResultViewController::*action)()) {
    kelvoAppDelegate *delegate = appDelegate();
    QString name = image;
    if (delegate && delegate->isPlatinumGroup())
        name.insert(name.lastIndexOf(QLatin1Char('.')), QStringLiteral("_deluxe"));
    const QPixmap pixmap = platform::Image::named(name).pixmap();
    auto *button = new QPushButton;
    button->setFlat(true);
    button->setStyleSheet(
        QStringLiteral("QPushButton { border: none; padding: 0; background: transparent; }"));
    const QSize side = platform::Device::isPad()
                           ? QSize(kBarButtonSidePad, kBarButtonSidePad)
                           : pixmap.deviceIndependentSize().toSize().expandedTo(QSize(1, 1));
    button->setFixedSize(side);
    button->setIconSize(side);
    button->setIcon(pixmap);
    connect(button, &QPushButton::clicked, this, action);
    return std::make_shared<platform::BarButtonItem>(button);
}

void ResultViewController::fillRightItems() {
    kelvoAppDelegate *delegate = appDelegate();
    // Inside the messenger the share button shares straight to it; elsewhere it opens the share
    // screen.
    m_shareButton =
        delegate && delegate->fromFacebookMessenger()
            ? barItem(QStringLiteral("ic_fb_messenger_action_bar.png"),
                      &ResultViewController::shareToMessenger)
            : barItem(QStringLiteral("ic_share.png"), &ResultViewController::clickShare);
    m_settingsButton =
        barItem(QStringLiteral("ic_settings.png"), &ResultViewController::clickSettings);
    navigationItem()->setRightBarButtonItems({m_shareButton, m_settingsButton});
    // The buttons are rebuilt on each call, but the gestures are made only once, and only after
    // the scroll view exists.
    if (m_doubleTapGesture || !m_scroll)
        return;
    m_doubleTapGesture = new platform::TapGesture(m_scroll, 2);
    m_singleTapGesture = new platform::TapGesture(m_scroll, 1);
    // The single tap waits until the double tap fails, so a double tap zooms without also opening
    // the editor.
    m_singleTapGesture->requireToFail(m_doubleTapGesture);
    connect(m_doubleTapGesture, &platform::TapGesture::recognized, this, [this] {
        if (m_imageView)
            handleDoubleTap(m_doubleTapGesture->location(m_imageView));
    });
    connect(m_singleTapGesture, &platform::TapGesture::recognized, this,
            &ResultViewController::singleTapAction);
}

void ResultViewController::handleDoubleTap(const QPointF &point) {
    if (!m_scroll || !m_imageView)
        return;
    const double scale = m_scroll->zoomScale();
    const QSizeF unzoomed = m_scroll->zoomingViewFrame().size() / scale;
    // Any zoom other than 1 goes back to the whole image.
    if (scale != 1) {
        // The whole image, centred as the layout left it.
        m_scroll->zoomToRect(QRectF(QPointF(0, 0), unzoomed), true);
        return;
    }
    // A rect half the unzoomed size, centred on the tap, zooms to 2. Example: unzoomed 400x200, a
    // tap at (100, 50) gives the rect (0, 0, 200, 100).
    m_scroll->zoomToRect(QRectF(point.x() - unzoomed.width() / 4, point.y() - unzoomed.height() / 4,
                                unzoomed.width() / 2, unzoomed.height() / 2),
                         true);
}

void ResultViewController::singleTapAction() {
    // Only a still opens in the editor.
    if (m_frameCount != 1)
        return;
    platform::NavigationController *navigation = navigationController();
    if (!navigation)
        return;
    TWAnalitic::sendAction(QStringLiteral("postprocessing_quillery_bytap"));
    // Sets up the editor before one is created.
    EffectSettingsViewController::configureEditor();
    QString error;
    const std::shared_ptr<platform::PhotoEditorController> editor =
        platform::PhotoEditorController::create(m_originalImage, &error);
    if (!editor) {
        qWarning("ResultViewController: the photo editor cannot open: %s", qPrintable(error));
        return;
    }
    editor->setDelegate(this);
    navigation->presentViewController(editor, true);
}

void ResultViewController::photoEditorDidFinish(platform::PhotoEditorController *editor,
                                                const platform::Image &) {
    platform::NavigationController *navigation = navigationController();
    if (!navigation)
        return;
    // The guards cover the screen or the editor being deleted before the dismissal animation ends.
    QPointer<ResultViewController> guard(this);
    QPointer<platform::PhotoEditorController> reporter(editor);
    navigation->dismissViewController(true, [guard, reporter] {
        ResultViewController *screen = guard.data();
        if (!screen || !reporter)
            return;
        screen->startLoading();
        const platform::Image original = screen->m_originalImage;
        // The editor's reported image is not used: the edits are rendered again onto the full-size
        // original.
        reporter->renderFullSize(
            original, [guard, original](const platform::Image &rendered, const QString &error) {
                finishEditRender(guard, original, rendered, error);
            });
    });
}

void ResultViewController::finishEditRender(QPointer<ResultViewController> screen,
                                            const platform::Image &original,
                                            const platform::Image &rendered, const QString &error) {
    // The screen is touched on the main thread only; it may be gone by then.
    platform::MainQueue::async([screen] {
        if (screen)
            screen->stopLoading();
    });
    if (!error.isEmpty()) {
        qWarning("ResultViewController: the edited result was not rendered: %s", qPrintable(error));
        return;
    }
    // A null render falls back to the unedited original.
    const platform::Image edited = rendered.isNull() ? original : rendered;
    // The edited image is stored in the results cache before the share screen opens.
    CacheManager::addToResults(edited.pngData());
    platform::MainQueue::async([screen, edited] {
        ResultViewController *result = screen.data();
        if (!result)
            return;
        ShareContent content;
        content.image = edited;
        content.quilleryType = quilleryTypeEdited;
        const ProcessInfo *info = result->m_processInfo.get();
        content.logoRequired = info && info->isWaterMark();
        result->openShareScreen(content);
    });
}

void ResultViewController::photoEditorDidCancel(platform::PhotoEditorController *) {
    if (platform::NavigationController *navigation = navigationController())
        navigation->dismissViewController(true);
}

void ResultViewController::openShareScreen(const ShareContent &content) {
    emit presentedScreenRequested(shareScreen, content);
}

void ResultViewController::clickShare() {
    // Undecodable data gives nothing to share.
    if (m_frameCount < 1)
        return;
    ShareContent content;
    content.animatedImage = m_frameCount > 1;
    content.image = m_originalImage;
    content.gifData = m_gifData;
    content.quilleryType = quilleryTypeResult;
    content.rateUsAllowed = true;
    // A logo is asked for only on a still, matching setResutData, which marks only stills.
    content.logoRequired = m_processInfo && m_processInfo->isWaterMark() && m_frameCount < 2;
    openShareScreen(content);
}

void ResultViewController::shareToMessenger() {
    using platform::MessengerSharer;
    const int capabilities = MessengerSharer::messengerPlatformCapabilities();
    // A GIF result only ever goes as a GIF; without that capability nothing is shared.
    if (!m_gifData.isEmpty()) {
        if (capabilities & MessengerSharer::CapabilityAnimatedGIF)
            MessengerSharer::shareAnimatedGIF(m_gifData);
        return;
    }
    if (!(capabilities & MessengerSharer::CapabilityImage))
        return;
    // The downloaded bytes: never with the logo.
    const platform::Image downloaded = platform::Image::fromData(m_resutData);
    if (!downloaded.isNull())
        MessengerSharer::shareImage(downloaded.displayedPixels());
}

void ResultViewController::clickSettings() {
    // Taken before anything else; showSettingsOnTip calls this before forceHideTip so that the
    // popup still exists here.
    const bool tooltipTapped = m_tipPopup != nullptr;
    UserDefaults &defaults = UserDefaults::standard();
    defaults.setBool(true, kPopupVisible);
    defaults.synchronize();
    // A tooltip still waiting to show would point at options the user has found.
    m_tipDelayTimer.stop();
    if (platform::NavigationController *navigation = navigationController()) {
        auto options = std::make_shared<EffectSettingsViewController>(
            platform::Device::isPad() ? optionsScreen + QStringLiteral("_Pad") : optionsScreen);
        options->setDelegate(this);
        options->setTooltipTapped(tooltipTapped);
        options->setImage(m_originalImage);
        auto sheet = std::make_shared<platform::NavigationController>();
        // The options screen is wrapped in its own navigation controller so it gets a bar within
        // the form sheet.
        sheet->setViewControllers({options}, false);
        sheet->setModalPresentationStyle(
            platform::ViewController::ModalPresentationStyle::FormSheet);
        navigation->presentViewController(sheet, true);
    }
    TWAnalitic::sendAction(tooltipTapped
                               ? QStringLiteral("settings_screen_open_after_addtexttooltip")
                               : QStringLiteral("settings_screen_open"));
}

void ResultViewController::checkTip() {
    UserDefaults &defaults = UserDefaults::standard();
    if (defaults.boolForKey(kPopupVisible))
        return;
    kelvoAppDelegate *delegate = appDelegate();
    const std::shared_ptr<Template> current = delegate ? delegate->currentTemplate() : nullptr;
    if (!current || !current->isText())
        return;
    const qint64 n = defaults.integerForKey(kPopupCounter);
    // Counts per text-template result. Example: the tooltip is due for counts 0, 1, 5, 8, 11 and
    // so on; counts 2, 3, 4, 6 and 7 skip it. The count rises either way.
    if (n < 2 || (n >= 4 && (n - 2) % 3 == 0))
        m_tipDelayTimer.start();
    defaults.setInteger(n + 1, kPopupCounter);
    defaults.synchronize();
}

void ResultViewController::showTip() {
    // A tooltip already up is not stacked with a second one.
    if (m_tipPopup)
        return;
    TWAnalitic::sendAction(QStringLiteral("addtext_tooltip_shown"));
    QWidget *screen = view();
    auto *layer = new QWidget(screen);
    // The layer covers the whole view, so a tap anywhere hides the tooltip at once.
    layer->setGeometry(screen->rect());
    Animation::setAlpha(layer, 0);
    m_tipGesture = new platform::TapGesture(layer, 1);
    connect(m_tipGesture, &platform::TapGesture::recognized, this,
            &ResultViewController::forceHideTip);

    auto *box = new QWidget(layer);
    // The box keeps to the top right corner, kTipMargin from the right edge.
    box->setGeometry(tipBoxLeft(), 0, tipBoxWidth, tipBoxHeight);
    auto *arrow = new QLabel(box);
    const QPixmap arrowImage = platform::Image::named(QStringLiteral("hint_arrow.png")).pixmap();
    arrow->setPixmap(arrowImage);
    const QSize arrowSize = arrowImage.deviceIndependentSize().toSize();
    arrow->setGeometry(platform::Device::isPad() ? 108 : 115, 0, arrowSize.width(),
                       arrowSize.height());

    m_tipButton = new QPushButton(box);
    m_tipButton->setGeometry(0, arrowSize.height(), tipBoxWidth, tipBoxHeight - arrowSize.height());
    m_tipButton->setStyleSheet(QStringLiteral("QPushButton { background-color: rgba(255, 255, "
                                              "255, 230); border: none; border-radius: 3px; }"));
    // A button's own title does not wrap: a label in it carries the text, up to three lines.
    auto *title = new QLabel(platform::Bundle::localized("screen_process_tip"), m_tipButton);
    title->setAttribute(Qt::WA_TransparentForMouseEvents);
    title->setWordWrap(true);
    title->setAlignment(Qt::AlignCenter);
    title->setStyleSheet(QStringLiteral("color: black; background: transparent;"));
    QFont font(QStringLiteral("Helvetica"));
    font.setWeight(QFont::Light);
    font.setPixelSize(15);
    title->setFont(font);
    // The button's height holds three lines of this font.
    title->setGeometry(m_tipButton->rect().adjusted(4, 0, -4, 0));
    connect(m_tipButton, &QPushButton::clicked, this, &ResultViewController::showSettingsOnTip);

    // Set before the fade-in, so the callbacks can tell whether this layer is still the current
    // tooltip.
    m_tipPopup = layer;
    layer->show();
    layer->raise();
    QPointer<ResultViewController> guard(this);
    QPointer<QWidget> shown(layer);
    Animation::animate(tipFadeInSeconds, {Animation::alpha(layer, 1)}, [guard, shown] {
        ResultViewController *result = guard.data();
        // The timer starts only if this layer was not removed or replaced during the fade-in.
        if (result && shown && result->m_tipPopup == shown.data())
            result->m_tipTimer.start();
    });
}

int ResultViewController::tipBoxLeft() {
    // The content fills the view.
    return view()->width() - tipBoxWidth - kTipMargin;
}

void ResultViewController::removeTip() {
    if (m_tipPopup) {
        m_tipPopup->hide();
        // deleteLater deletes the layer and the widgets in it once control returns to the event
        // loop, not inside the callback that asked for it.
        m_tipPopup->deleteLater();
    }
    m_tipPopup = nullptr;
    m_tipButton = nullptr;
    m_tipGesture = nullptr;
    m_tipTimer.stop();
}

void ResultViewController::hideTip() {
    QWidget *layer = m_tipPopup;
    if (!layer)
        return;
    QPointer<ResultViewController> guard(this);
    QPointer<QWidget> fading(layer);
    Animation::animate(tipFadeOutSeconds, {Animation::alpha(layer, 0)}, [guard, fading] {
        ResultViewController *screen = guard.data();
        if (screen && fading && screen->m_tipPopup == fading.data())
            screen->removeTip();
    });
}

void ResultViewController::forceHideTip() {
    QWidget *layer = m_tipPopup;
    if (!layer)
        return;
    // The gesture goes first, so further taps cannot start the fade again, and the timer stops so
    // the timed fade does not also run.
    delete m_tipGesture;
    m_tipGesture = nullptr;
    m_tipTimer.stop();
    QPointer<ResultViewController> guard(this);
    QPointer<QWidget> fading(layer);
    Animation::animate(tipForcedFadeOutSeconds, {Animation::alpha(layer, 0)}, [guard, fading] {
        ResultViewController *screen = guard.data();
        if (screen && fading && screen->m_tipPopup == fading.data())
            screen->removeTip();
    });
}

void ResultViewController::showSettingsOnTip() {
    clickSettings();
    forceHideTip();
}

void ResultViewController::effectSettingsApplied() {
    if (!m_processInfo)
        return;
    kelvoAppDelegate *delegate = appDelegate();
    const std::shared_ptr<Template> current = delegate ? delegate->currentTemplate() : nullptr;
    // Changes the shared request in place, so the new run and this screen see the same options.
    PerRunOptions::applyTo(*m_processInfo, current && current->supportsAnimation());
    emit screenRequested(processingScreen, m_images, m_processInfo);
}
