/*
 * Runs the iPad photo selection screen for the template, editor and stickers modes. buildSections
 * creates every section once, hidden and parented to the content view;
 * lineupAppearancesForOrientation then stacks the ones that apply for the mode and stored photos,
 * and runs again on appear, rotation and resize. m_selection is the model of the chosen photos:
 * connectSelection mirrors its slot signals as PreviewButtons in m_imagesScrollView and hands
 * animation completions back to it. PhotoIntake drives camera and library picking through the
 * callbacks given in the constructor. Picked photos go straight to processing for a single-photo
 * template, or into the selection first; processing leads to the crop screen in template mode and
 * to the photo editor in the other modes.
 */
#include "IpadTemplateViewController.h"

#include "PhotoEditorRoad.h"
#include "PhotoIntake.h"
#include "PreviewButton.h"
#include "SelectionCells.h"

#include "Catalogue/CacheManager.h"
#include "Catalogue/Template.h"
#include "Platform/Components/PhotoEditor/PhotoEditorController.h"
#include "Platform/Components/PhotoEditor/PhotoEditorCustomization.h"
#include "Platform/Core/Bundle.h"
#include "Platform/Core/MainQueue.h"
#include "Platform/Core/NotificationCenter.h"
#include "Platform/Core/UserDefaults.h"
#include "Platform/Services/ImagePickerController.h"
#include "Platform/UI/AlertView.h"
#include "Platform/UI/Animation.h"
#include "Platform/UI/BarButtonItem.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/NavigationItem.h"
#include "Platform/UI/PopoverController.h"
#include "Platform/UI/ScrollView.h"
#include "Services/RemoteSettings.h"
#include "Services/TWAnalitic.h"
#include "Shell/SelectImageButton.h"
#include "Shell/kelvoAppDelegate.h"

#include <QEvent>
#include <QIcon>
#include <QLabel>
#include <QPushButton>

using platform::Application;
using platform::ImagePickerController;
using platform::ImageView;
using platform::PhotoEditorController;
using platform::PhotoEditorCustomization;
using platform::ScrollView;

// Tool names given to the photo editor in editor mode; stickers mode passes stickerTools instead.
const QStringList IpadTemplateViewController::editorTools = {
    QStringLiteral("enhance"),   QStringLiteral("focus"),  QStringLiteral("orientation"),
    QStringLiteral("crop"),      QStringLiteral("color"),  QStringLiteral("lighting"),
    QStringLiteral("sharpness"), QStringLiteral("splash"), QStringLiteral("redeye"),
    QStringLiteral("whiten"),    QStringLiteral("blemish")};

namespace {

// Heights of the stacked sections; the layout reads each section's height back, so these constants
// alone set the vertical spacing.
constexpr int kSelectionHeight = 100;
constexpr int kSelectPhotosHeight = 110;
constexpr int kStripSectionHeight = 112;
constexpr int kSampleHeight = 120;
constexpr int kTitleHeight = 28;
// Side of the template preview; the name label's portrait x of 222 is 22 + 180 + 20, which keeps
// it 20 px right of the preview.
constexpr int kPreviewSide = 180;
const QColor kSeparatorColor(219, 219, 219);
const QColor kPreviewBorder(198, 198, 198);
// Process button text colour, and the darker colour used while it is pressed.
const QColor kTitleColor(163, 255, 54);
const QColor kTitleHighlighted(87, 136, 20);

// A white, opaque section with no parent and zero width; buildSections reparents it, and the
// layout sets its width and position but keeps this height.
QWidget *makeSection(int height) {
    auto *section = new QWidget;
    section->resize(0, height);
    section->setAutoFillBackground(true);
    QPalette palette = section->palette();
    palette.setColor(QPalette::Window, Qt::white);
    section->setPalette(palette);
    return section;
}

// The title starts 4 px down and is kTitleHeight - 4 high, so content placed at y = kTitleHeight
// sits just below it.
QLabel *makeTitle(QWidget *section) {
    auto *title = new QLabel(section);
    title->setGeometry(12, 4, 600, kTitleHeight - 4);
    title->setStyleSheet(QStringLiteral("color: rgb(76, 86, 108); font-size: 14px;"));
    return title;
}

// A section of a title over a strip of thumbnails across its width.
QWidget *makeStripSection(QLabel **title, ScrollView **strip) {
    QWidget *section = makeSection(kStripSectionHeight);
    *title = makeTitle(section);
    *strip = new ScrollView(section);
    (*strip)->setGeometry(0, kTitleHeight, 0, IpadTemplateViewController::stripHeight);
    return section;
}

} // namespace

// The intake calls back into this screen: a picked photo's name is processed at once for a
// single-photo template, else added to the selection; pickers are shown and dismissed here so the
// library can open in a popover.
IpadTemplateViewController::IpadTemplateViewController()
    : m_selection(SelectionStrip::Options{true, false}),
      m_intake(std::make_unique<PhotoIntake>(PhotoIntake::Screen{
          this, [this] { return selectionAction(m_quilleryType); },
          [this](const QString &name) {
              // m_singlePhotoTemplate is read when a photo arrives, so it follows the value set in
              // viewDidLoad, not the one at construction.
              if (m_singlePhotoTemplate)
                  processImage(Image(name, QDateTime()));
              else
                  addImageWithNameAndUpdate(name);
          },
          [this] { showNoInternetMessage(); }, true,
          [this](std::shared_ptr<ImagePickerController> picker) { showPicker(std::move(picker)); },
          [this](std::function<void()> done) { dismissPicker(std::move(done)); }})) {
    // Wired before viewDidLoad drives the selection, so the strip buttons follow its changes from
    // the start.
    connectSelection();
}

// The notification observers capture this, so they are removed here; the popover is shared and may
// outlive the screen, so its delegate is cleared.
IpadTemplateViewController::~IpadTemplateViewController() {
    qInfo("Template view controller dealloc");
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    if (m_popover)
        m_popover->setDelegate(nullptr);
}

// The event filter on the view makes every later resize run the layout again.
void IpadTemplateViewController::loadView() {
    QWidget *screen = filledView(Qt::white);
    setContentView(screen);
    buildSections();
    screen->installEventFilter(this);
    setView(screen);
}

// Creates all sections once; their positions, widths and visibility are left to
// lineupAppearancesForOrientation.
void IpadTemplateViewController::buildSections() {
    m_templatePreviewView = makeSection(panelHeight);
    m_previewImageView = new ImageView(m_templatePreviewView);
    m_previewImageView->setContentMode(ImageView::ContentMode::ScaleAspectFill);
    m_previewImageView->setObjectName(QStringLiteral("previewImageView"));
    m_previewImageView->setAttribute(Qt::WA_StyledBackground);
    m_previewImageView->setStyleSheet(
        QStringLiteral("#previewImageView { border: 1px solid %1; }").arg(kPreviewBorder.name()));
    m_previewImageView->setGeometry(22, 22, kPreviewSide, kPreviewSide);
    m_templateNameLabel = new QLabel(m_templatePreviewView);
    m_templateNameLabel->setWordWrap(true);
    m_templateNameLabel->setStyleSheet(
        QStringLiteral("color: rgb(40, 44, 52); font-size: 20px; font-weight: bold;"));
    // Two badges: the first shows the face-detection or animated icon, the second the animated
    // icon only when both apply (set in viewDidLoad).
    m_firstBadge = new ImageView(m_templatePreviewView);
    m_secondBadge = new ImageView(m_templatePreviewView);
    for (ImageView *badge : {m_firstBadge, m_secondBadge}) {
        badge->setContentMode(ImageView::ContentMode::ScaleAspectFit);
        badge->resize(32, 32);
    }
    // A 1 px line between the preview panel and the sections; its geometry depends on orientation
    // and is set in the layout.
    m_separator = new QWidget;
    m_separator->setProperty("tag", separatorTag);
    m_separator->setAutoFillBackground(true);
    QPalette line = m_separator->palette();
    line.setColor(QPalette::Window, kSeparatorColor);
    m_separator->setPalette(line);

    m_addedImageView = makeSection(kSelectionHeight);
    m_imagesScrollView = new ScrollView(m_addedImageView);
    // The selection strip is centred vertically in its 100 px section; its width is set by the
    // layout.
    m_imagesScrollView->setGeometry(10, (kSelectionHeight - stripHeight) / 2, 0, stripHeight);

    m_selectPhotosView = makeSection(kSelectPhotosHeight);
    m_selectPhotosLabel = makeTitle(m_selectPhotosView);
    m_cameraButton = new SelectImageButton(m_selectPhotosView);
    m_galleryButton = new SelectImageButton(m_selectPhotosView);
    for (QPushButton *button : {m_cameraButton, m_galleryButton}) {
        QPalette text = button->palette();
        text.setColor(QPalette::ButtonText, Qt::white);
        button->setPalette(text);
    }
    connect(m_cameraButton, &QPushButton::clicked, this,
            &IpadTemplateViewController::selectImageFromCamera);
    connect(m_galleryButton, &QPushButton::clicked, this,
            &IpadTemplateViewController::selectImageFromGallery);

    m_lastUsedView = makeStripSection(&m_lastUsedLabel, &m_lastPhotosScrollView);
    m_lastResultView = makeStripSection(&m_lastEditLabel, &m_lastResultScrollView);
    m_photoFlowView = makeStripSection(&m_photoFlowLabel, &m_photoFlowScrollView);

    m_sampleView = makeSection(kSampleHeight);
    m_samplesLabel = makeTitle(m_sampleView);
    // One sample button per tag; the n-th from kFirstSampleTag sits at x = 12 + n * (side + 14)
    // and shows icon_(n + 1).jpg, e.g. the first tag shows icon_1.jpg at x 12. The tag goes to
    // selectSampleImage.
    for (int tag = kFirstSampleTag; tag <= kLastSampleTag; ++tag) {
        auto *button = new QPushButton(m_sampleView);
        button->setProperty("tag", tag);
        button->setGeometry(12 + (tag - kFirstSampleTag) * (PreviewButton::side + 14),
                            kTitleHeight + 8, PreviewButton::side, PreviewButton::side);
        button->setFlat(true);
        button->setStyleSheet(QStringLiteral("QPushButton { border: 1px solid %1; padding: 0; }")
                                  .arg(kPreviewBorder.name()));
        button->setIcon(
            platform::Image::named(QStringLiteral("icon_%1.jpg").arg(tag - kFirstSampleTag + 1))
                .pixmap());
        button->setIconSize(QSize(PreviewButton::side - 4, PreviewButton::side - 4));
        connect(button, &QPushButton::clicked, this, [this, tag] { selectSampleImage(tag); });
        m_sampleButtons.append(button);
    }
    // Sections not shown belong to the screen, not to the view.
    for (QWidget *section :
         {m_templatePreviewView, m_separator, m_addedImageView, m_selectPhotosView, m_lastUsedView,
          m_lastResultView, m_photoFlowView, m_sampleView})
        section->setParent(contentView());
    // Hidden explicitly so isPlaced reports false until the layout chooses to show a section.
    for (QWidget *section :
         {m_templatePreviewView, m_separator, m_addedImageView, m_selectPhotosView, m_lastUsedView,
          m_lastResultView, m_photoFlowView, m_sampleView})
        section->hide();
}

// Reads the rules template from the app delegate, decides whether the screen takes one photo or
// several, then builds the process button, texts, badges and, in editor mode, the photo-flow
// observers.
void IpadTemplateViewController::viewDidLoad() {
    BaseViewController::viewDidLoad();
    m_addedImages.clear();
    m_scrollViewItems.clear();
    kelvoAppDelegate *delegate = appDelegate();
    m_rulesTemplate = delegate ? delegate->obtainTemplate() : nullptr;
    // The count is capped through the template pointer itself, so a template asking for more than
    // maximumPhotos now asks for exactly that many.
    if (m_rulesTemplate && m_rulesTemplate->mphotos() > SelectionStrip::maximumPhotos)
        m_rulesTemplate->setMphotos(SelectionStrip::maximumPhotos);
    // Single-photo when there is no template or it asks for no photos at all: a pick is then
    // processed at once, and the layout leaves out the selection strip.
    m_singlePhotoTemplate = !m_rulesTemplate || (m_rulesTemplate->mphotosstrong() == 0 &&
                                                 m_rulesTemplate->mphotos() == 0);
    m_selection.setTemplate(m_rulesTemplate);
    // Slots are only built for a multi-photo template; a single-photo screen never shows them.
    if (!m_singlePhotoTemplate)
        m_selection.reloadSlots();
    m_selection.updateProcessButton();

    // Button width is 140 plus the icon's width; right-to-left layout puts the icon after the
    // text.
    const QPixmap next = platform::Image::named(QStringLiteral("ic_next.png")).pixmap();
    const int imageWidth = int(next.deviceIndependentSize().width());
    m_processButton = new QPushButton(platform::Bundle::localized("button_next"));
    m_processButton->setIcon(QIcon(next));
    m_processButton->setIconSize(next.deviceIndependentSize().toSize());
    m_processButton->setLayoutDirection(Qt::RightToLeft);
    m_processButton->setFlat(true);
    m_processButton->setFixedSize(140 + imageWidth, 34);
    m_processButton->setStyleSheet(
        QStringLiteral("QPushButton { color: %1; border: none; background: transparent; "
                       "text-align: right; font-weight: bold; } QPushButton:pressed { color: %2; }")
            .arg(kTitleColor.name(), kTitleHighlighted.name()));
    connect(m_processButton, &QPushButton::clicked, this,
            &IpadTemplateViewController::processImages);
    // The bar shows its items' views; the button hides inside one that stays.
    auto *holder = new QWidget;
    // The holder keeps the button's size, so the bar item keeps its place while the button inside
    // it is hidden.
    holder->setFixedSize(m_processButton->size());
    m_processButton->setParent(holder);
    // Starts from the selection's state; later changes come through processButtonVisibilityChanged
    // in connectSelection.
    m_processButton->setVisible(m_selection.isButtonProcessVisible());
    navigationItem()->setRightBarButtonItem(std::make_shared<platform::BarButtonItem>(holder));
    // This pointer blocks a second picker while one is open, so it starts empty.
    m_imagePickerController.clear();

    // The title key depends on the mode; any line break in the localized text is removed so the
    // title stays on one line.
    setTitle(platform::Bundle::localized(m_quilleryType == kEditorType ? "group_quillery_editor"
                                         : m_quilleryType == kStickersType
                                             ? "group_quillery_stickers"
                                             : "screen_select_photo")
                 .remove(QLatin1Char('\n')));
    m_photoFlowLabel->setText(platform::Bundle::localized("title_photoflow"));
    if (m_rulesTemplate)
        m_rulesTemplate->setMode(1);

    // Badges: face and animated gives the face icon then the animated icon; animated alone gives
    // only the animated icon in the first place; neither hides both.
    const std::shared_ptr<Template> current = delegate ? delegate->currentTemplate() : nullptr;
    const bool face = current && current->isFaceDetection();
    const bool animated = current && current->supportsAnimation();
    m_firstBadge->setPixmap(platform::Image::named(face ? QStringLiteral("ic_face_detection.png")
                                                        : QStringLiteral("ic_animated.png"))
                                .pixmap());
    m_firstBadge->setVisible(face || animated);
    m_secondBadge->setPixmap(platform::Image::named(QStringLiteral("ic_animated.png")).pixmap());
    m_secondBadge->setVisible(face && animated);
    m_selectPhotosLabel->setText(platform::Bundle::localized(
        face ? "screen_select_use_face"
             : (m_singlePhotoTemplate ? "screen_select_photo" : "screen_select_use_more")));
    m_cameraButton->setText(platform::Bundle::localized("button_camera"));
    m_galleryButton->setText(platform::Bundle::localized("button_gallery"));
    m_lastUsedLabel->setText(platform::Bundle::localized("title_last_used"));
    m_lastEditLabel->setText(platform::Bundle::localized("title_last_edited"));
    m_samplesLabel->setText(platform::Bundle::localized("title_sample"));

    // Editor mode only: becoming active asks the cache to reload the photo flow, and each flow
    // update refills its strip. The destructor removes both observers.
    if (m_quilleryType == kEditorType) {
        platform::NotificationCenter &center = platform::NotificationCenter::defaultCenter();
        center.addObserver(this, Application::didBecomeActiveNotification, nullptr,
                           [](const platform::Notification &) { CacheManager::reloadPhotoFlow(); });
        center.addObserver(this, CacheManager::flowImagesUpdateNotification, nullptr,
                           [this](const platform::Notification &) { fillPhotoFlow(); });
    }
}

// Refreshes the template name and preview each time the screen appears, then lays out again, as
// the stored photos may have changed meanwhile.
void IpadTemplateViewController::viewWillAppear(bool animated) {
    BaseViewController::viewWillAppear(animated);
    const kelvoAppDelegate *delegate = appDelegate();
    const std::shared_ptr<Template> current = delegate ? delegate->currentTemplate() : nullptr;
    m_previewTitle = current ? current->title() : QString();
    if (current)
        loadPreview(this, false, m_previewTitle, m_previewImageView,
                    [this] { return m_previewTitle; });
    m_templateNameLabel->setText(m_previewTitle);
    lineupAppearancesForOrientation(Application::shared().statusBarOrientation());
}

void IpadTemplateViewController::viewDidAppear(bool animated) {
    BaseViewController::viewDidAppear(animated);
    setScreenName(analyticsName);
    // Laid out again once the view has appeared, with its final size.
    lineupAppearancesForOrientation(Application::shared().statusBarOrientation());
}

void IpadTemplateViewController::willAnimateRotationToInterfaceOrientation(
    Application::Orientation orientation, double duration) {
    BaseViewController::willAnimateRotationToInterfaceOrientation(orientation, duration);
    lineupAppearancesForOrientation(orientation);
    // The library popover was anchored to the gallery button before the layout moved it, so it is
    // closed and the picker guard cleared, letting the buttons open a new picker.
    if (m_popover && m_popover->isPopoverVisible()) {
        m_popover->dismissPopoverAnimated(true);
        m_popover.reset();
        m_imagePickerController.clear();
    }
}

bool IpadTemplateViewController::eventFilter(QObject *watched, QEvent *event) {
    // Only resizes of the visible main view trigger a layout; every event still goes on to the
    // base class.
    if (event->type() == QEvent::Resize && isViewLoaded() && watched == view() &&
        view()->isVisible())
        lineupAppearancesForOrientation(Application::shared().statusBarOrientation());
    return BaseViewController::eventFilter(watched, event);
}

// Stacks the sections for the given orientation. The width is the longer side in landscape and the
// shorter in portrait, e.g. a 768 × 1024 content view gives 1024 in landscape. Only template mode
// shows the preview panel, on the left in landscape and on top in portrait; the other sections
// start beside or below it.
void IpadTemplateViewController::lineupAppearancesForOrientation(
    Application::Orientation orientation) {
    QWidget *content = contentView();
    if (!content)
        return;
    const bool landscape = Application::isLandscape(orientation);
    const QSize size = content->size();
    const int width =
        landscape ? std::max(size.width(), size.height()) : std::min(size.width(), size.height());
    QPoint start(0, 0);
    if (m_quilleryType == kTemplateType) {
        const QRect panel =
            landscape ? QRect(0, 0, panelWidth, size.height()) : QRect(0, 0, width, panelHeight);
        m_templatePreviewView->setGeometry(panel);
        m_templatePreviewView->show();
        // The separator runs along the panel's right edge in landscape and its bottom edge in
        // portrait, inside the panel, so it is raised above it.
        m_separator->setGeometry(landscape ? QRect(panel.width() - 1, 0, 1, panel.height())
                                           : QRect(0, panel.height() - 1, panel.width(), 1));
        m_separator->show();
        m_separator->raise();
        // The name beside the preview in portrait, under it in landscape.
        m_templateNameLabel->setGeometry(landscape ? QRect(22, 214, panelWidth - 44, 60)
                                                   : QRect(222, 22, width - 244, 60));
        const QPoint badges = landscape ? QPoint(22, 280) : QPoint(222, 90);
        m_firstBadge->move(badges);
        m_secondBadge->move(badges + QPoint(40, 0));
        start = landscape ? QPoint(panelWidth, 0) : QPoint(0, panelHeight);
    }
    CacheManager &store = CacheManager::sharedInstance();
    // A missing list counts as empty.
    const auto filled = [](const QList<Image> *list) { return list && !list->isEmpty(); };
    // Order from the top: selection strip (multi-photo only), camera and gallery, recent photos
    // when any; then the photo flow in editor mode, or last results when any and the samples in
    // the other modes.
    QList<QWidget *> shown;
    if (!m_singlePhotoTemplate)
        shown.append(m_addedImageView);
    shown.append(m_selectPhotosView);
    const bool recents = filled(store.recentImages());
    if (recents)
        shown.append(m_lastUsedView);
    bool results = false;
    bool flow = false;
    if (m_quilleryType == kEditorType) {
        flow = filled(store.flowImages());
        if (flow)
            shown.append(m_photoFlowView);
    } else {
        results = filled(store.resultImages());
        if (results)
            shown.append(m_lastResultView);
        shown.append(m_sampleView);
    }
    // Sections not chosen are hidden; the preview panel and separator are not in this list, so
    // outside template mode they stay hidden from buildSections.
    for (QWidget *section : {m_addedImageView, m_selectPhotosView, m_lastUsedView, m_lastResultView,
                             m_photoFlowView, m_sampleView}) {
        if (!shown.contains(section))
            section->hide();
    }
    // Each shown section goes right below the previous one at its own height, e.g. in portrait
    // template mode with several photos: selection at panelHeight, camera and gallery at
    // panelHeight + 100, recent photos at panelHeight + 210.
    int y = start.y();
    const int sectionWidth = width - start.x();
    for (QWidget *section : std::as_const(shown)) {
        section->setGeometry(start.x(), y, sectionWidth, section->height());
        section->show();
        y += section->height();
    }
    m_imagesScrollView->resize(sectionWidth - 20, stripHeight);
    // Two buttons with 12 px margins on each side and between: 36 px in all. A 1024 px section
    // gives 220 each; a 400 px section gives (400 - 36) / 2 = 182.
    const int buttonWidth = std::min(220, (sectionWidth - 36) / 2);
    m_cameraButton->setGeometry(12, kTitleHeight + 14, buttonWidth, 54);
    m_galleryButton->setGeometry(24 + buttonWidth, kTitleHeight + 14, buttonWidth, 54);
    for (ScrollView *strip :
         {m_lastPhotosScrollView, m_lastResultScrollView, m_photoFlowScrollView})
        strip->resize(sectionWidth, stripHeight);
    // Only strips whose sections are shown are filled.
    if (recents)
        fillLastUsed();
    if (results)
        fillLastResult();
    if (flow)
        fillPhotoFlow();
}

// The localized title carries %d, replaced by the selection's photo limit.
void IpadTemplateViewController::needDeleteImageAlert() {
    auto *alert = new platform::AlertView(
        platform::Bundle::localized("title_delete_image")
            .replace(QStringLiteral("%d"), QString::number(m_selection.limit())),
        QString(), platform::Bundle::localized("message_ok"));
    alert->show();
}

void IpadTemplateViewController::selectImageFromCamera() {
    // Ignored while a picker is open; a full selection gets the limit alert; without a camera the
    // tap does nothing.
    if (m_imagePickerController)
        return;
    if (!m_selection.isMorePhotoAllowed()) {
        needDeleteImageAlert();
        return;
    }
    if (!ImagePickerController::isSourceTypeAvailable(ImagePickerController::SourceType::Camera))
        return;
    m_intake->clickSelectFromCamera();
}

void IpadTemplateViewController::selectImageFromGallery() {
    // Same guard and limit check as the camera; the library needs no availability check here.
    if (m_imagePickerController)
        return;
    if (!m_selection.isMorePhotoAllowed()) {
        needDeleteImageAlert();
        return;
    }
    m_intake->clickSelectFromLibrary();
}

// The camera opens full screen; the library opens in a popover anchored to the gallery button,
// whose rect is mapped into content view coordinates. The guard pointer is kept before the shared
// pointer is moved away.
void IpadTemplateViewController::showPicker(std::shared_ptr<ImagePickerController> picker) {
    m_imagePickerController = picker.get();
    if (picker->sourceType() == ImagePickerController::SourceType::Camera) {
        presentViewController(std::move(picker), true);
        return;
    }
    m_popover = std::make_shared<platform::PopoverController>(std::move(picker));
    m_popover->setDelegate(this);
    m_popover->setPopoverContentSize(QSize(420, 560));
    const QRect anchor(m_galleryButton->mapTo(contentView(), QPoint(0, 0)),
                       m_galleryButton->size());
    m_popover->presentPopoverFromRect(anchor, contentView(), platform::PopoverController::ArrowAny,
                                      false);
}

// The popover is moved into a local first, so m_popover is already empty during dismissal; done
// runs at once, not after the animation. Without a popover the modal picker is dismissed with done
// as its completion.
void IpadTemplateViewController::dismissPicker(std::function<void()> done) {
    m_imagePickerController.clear();
    if (m_popover) {
        const std::shared_ptr<platform::PopoverController> popover = std::move(m_popover);
        popover->dismissPopoverAnimated(true);
        if (done)
            done();
        return;
    }
    dismissViewController(true, std::move(done));
}

// The user closed the popover by tapping outside, so the picker guard and popover are dropped.
void IpadTemplateViewController::popoverControllerDidDismissPopover(platform::PopoverController *) {
    m_imagePickerController.clear();
    m_popover.reset();
}

// A sample counts against the limit and needs a connection; pickSample turns the tag into a photo
// name, and an empty name ends the tap.
void IpadTemplateViewController::selectSampleImage(int tag) {
    if (!m_selection.isMorePhotoAllowed()) {
        needDeleteImageAlert();
        return;
    }
    if (!checkOnline(*this))
        return;
    const QString name = pickSample(m_quilleryType, tag);
    if (name.isEmpty())
        return;
    if (m_singlePhotoTemplate)
        processImage(Image(name, QDateTime()));
    else
        addImageWithNameAndUpdate(name);
}

// Template mode sends the single photo straight to processing, replacing any earlier list; the
// other modes open the photo editor instead.
void IpadTemplateViewController::processImage(const Image &image) {
    if (m_quilleryType == kTemplateType) {
        m_addedImages = {image};
        CacheManager::prepareImageForName(image.name());
        processImages();
        return;
    }
    openPhotoEditor(image);
}

void IpadTemplateViewController::addImageWithNameAndUpdate(const QString &name) {
    // Photos added by name are stamped with the current time; samples and intake-only picks
    // processed directly get no date.
    addToScrollViewImage(Image(name, QDateTime::currentDateTime()));
    m_selection.updateProcessButton();
}

// The cache is prepared only when the selection reports Added; any other result leaves it
// untouched.
void IpadTemplateViewController::addToScrollViewImage(const Image &image) {
    // The run keeps its own copy: the photo may leave the strips before it is processed.
    if (m_selection.addImage(image) == SelectionStrip::AddResult::Added)
        CacheManager::prepareImageForName(image.name());
}

// Needs a connection. The watermark setting mirrors the remote settings' logo flag, false when
// there are none, and is written out before the crop screen is requested.
void IpadTemplateViewController::processImages() {
    if (!checkOnline(*this))
        return;
    platform::UserDefaults &defaults = platform::UserDefaults::standard();
    const std::shared_ptr<RemoteSettings> settings = RemoteSettings::remoteSetting();
    defaults.setBool(settings && settings->logoRequired(), QStringLiteral("watermark"));
    defaults.synchronize();
    // The crop screen gets the named photos only, as a copy.
    emit screenRequested(QStringLiteral("CropViewController"),
                         m_singlePhotoTemplate ? m_addedImages : m_selection.namedImages());
}

// The selection model decides every change; these handlers only mirror it. m_scrollViewItems is
// indexed by slot, so each handler keeps index and slot in step.
void IpadTemplateViewController::connectSelection() {
    // A reset deletes every slot button and builds count fresh ones.
    connect(&m_selection, &SelectionStrip::slotsReset, this, [this](int count) {
        qDeleteAll(m_scrollViewItems);
        m_scrollViewItems.clear();
        for (int slot = 0; slot < count; ++slot) {
            PreviewButton *button = PreviewButton::previewButton();
            button->setDelegate(this);
            m_imagesScrollView->addSubview(button);
            m_scrollViewItems.append(button);
            // Placed after appending, since placeSlot sizes the content from the list's current
            // count.
            placeSlot(button, slot);
            button->show();
        }
    });
    connect(&m_selection, &SelectionStrip::slotAppended, this, [this](int slot) {
        PreviewButton *button = PreviewButton::previewButton();
        button->setDelegate(this);
        m_imagesScrollView->addSubview(button);
        // Inserted at its slot so later buttons keep matching their slots.
        m_scrollViewItems.insert(slot, button);
        placeSlot(button, slot);
        button->show();
    });
    connect(&m_selection, &SelectionStrip::slotFilled, this, [this](int slot, const Image &image) {
        if (PreviewButton *button = m_scrollViewItems.value(slot))
            button->setImage(image, true);
    });
    // The leaving button slides out and stays in the list until slotsMoved removes it; the guard
    // stops the completion from reaching a destroyed screen.
    connect(&m_selection, &SelectionStrip::slotLeaving, this, [this](int slot) {
        QPointer<IpadTemplateViewController> guard(this);
        slideOut(m_scrollViewItems.value(slot), [guard, slot] {
            if (guard)
                guard->m_selection.slideOutFinished(slot);
        });
    });
    // Deletes the departed button, then slides every later one left a slot and renumbers it, e.g.
    // removing slot 1 of 3 moves the old slot 2 to index 1 with number 2. The selection hears
    // reorderFinished once the animation ends.
    connect(&m_selection, &SelectionStrip::slotsMoved, this, [this](int slot) {
        if (slot < m_scrollViewItems.size())
            delete m_scrollViewItems.takeAt(slot);
        QList<platform::Animation::Change> moves;
        for (int index = slot; index < m_scrollViewItems.size(); ++index) {
            PreviewButton *button = m_scrollViewItems.at(index);
            button->setNumber(index + 1);
            moves.append(platform::Animation::position(
                button, QPoint(index * stripHeight + (stripHeight - PreviewButton::side) / 2,
                               button->y())));
        }
        m_imagesScrollView->setContentSize(
            QSizeF(qreal(m_scrollViewItems.size()) * stripHeight, stripHeight));
        QPointer<IpadTemplateViewController> guard(this);
        platform::Animation::animate(slideSeconds, moves, [guard] {
            if (guard)
                guard->m_selection.reorderFinished();
        });
    });
    connect(&m_selection, &SelectionStrip::processButtonVisibilityChanged, this,
            [this](bool visible) {
                if (m_processButton)
                    m_processButton->setVisible(visible);
            });
    connect(&m_selection, &SelectionStrip::continueRequested, this,
            &IpadTemplateViewController::processImages);
}

// Slot n sits at x = n * stripHeight + margin, centred in its cell, with the 1-based number n + 1.
// The content width uses the list's count, so the button must already be in the list.
void IpadTemplateViewController::placeSlot(PreviewButton *button, int slot) {
    const int margin = (stripHeight - PreviewButton::side) / 2;
    button->move(slot * stripHeight + margin, margin);
    button->setNumber(slot + 1);
    m_imagesScrollView->setContentSize(
        QSizeF(qreal(m_scrollViewItems.size()) * stripHeight, stripHeight));
}

// A missing button completes at once so the selection is never left waiting; otherwise the button
// moves one strip height above the top, out of sight.
void IpadTemplateViewController::slideOut(PreviewButton *button, std::function<void()> done) {
    if (!button) {
        done();
        return;
    }
    QRect frame = button->geometry();
    frame.moveTop(-stripHeight);
    platform::Animation::animate(slideSeconds, {platform::Animation::geometry(button, frame)},
                                 std::move(done));
}

// Rebuilds a stored-photo strip: old thumbnails are detached and deleted later, then one button
// per image is laid out in cells of stripHeight. Their number is -1, unlike the 1-based slot
// numbers of the selection strip.
void IpadTemplateViewController::fillStrip(ScrollView *strip, const QList<Image> &images) {
    const QList<QWidget *> children =
        strip->contentView()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    for (QWidget *child : children) {
        // Later: the thumbnail may be inside its own touch handler now.
        child->hide();
        child->setParent(nullptr);
        child->deleteLater();
    }
    const int margin = (stripHeight - PreviewButton::side) / 2;
    const qreal contentWidth = qreal(images.size()) * stripHeight;
    strip->setContentSize(QSizeF(contentWidth, stripHeight));
    for (qsizetype index = 0; index < images.size(); ++index) {
        PreviewButton *button = PreviewButton::previewButton();
        button->move(int(index) * stripHeight + margin, margin);
        button->setImage(images.at(index));
        button->setNumber(-1);
        button->setDelegate(this);
        strip->addSubview(button);
        button->show();
    }
    // A short strip stands in the middle.
    const qreal inset = contentWidth < strip->width() ? (strip->width() - contentWidth) / 2 : 0;
    // The inset is half the unused width, e.g. 300 px of content in a 700 px strip gives 200 on
    // each side, and the offset of -200 shows the content from the start.
    strip->setContentInset(QMarginsF(inset, 0, inset, 0));
    strip->setContentOffset(QPointF(-inset, 0));
}

// When recent photos run out while their section is still placed, the layout runs again and drops
// the section instead of filling an empty strip.
void IpadTemplateViewController::fillLastUsed() {
    const QList<Image> *recents = CacheManager::sharedInstance().recentImages();
    if ((!recents || recents->isEmpty()) && isPlaced(m_lastUsedView)) {
        lineupAppearancesForOrientation(Application::shared().statusBarOrientation());
        return;
    }
    fillStrip(m_lastPhotosScrollView, recents ? *recents : QList<Image>());
}

void IpadTemplateViewController::fillLastResult() {
    const QList<Image> *results = CacheManager::sharedInstance().resultImages();
    if ((!results || results->isEmpty()) && isPlaced(m_lastResultView)) {
        lineupAppearancesForOrientation(Application::shared().statusBarOrientation());
        return;
    }
    fillStrip(m_lastResultScrollView, results ? *results : QList<Image>());
}

// When having flow photos no longer matches whether the section is placed, the layout runs again,
// which fills the strip if it is now shown; an emptied flow is also cleared here, since the layout
// fills only shown strips.
void IpadTemplateViewController::fillPhotoFlow() {
    const QList<Image> *flow = CacheManager::sharedInstance().flowImages();
    const bool filled = flow && !flow->isEmpty();
    if (filled != isPlaced(m_photoFlowView)) {
        lineupAppearancesForOrientation(Application::shared().statusBarOrientation());
        if (!filled)
            fillStrip(m_photoFlowScrollView, {});
        return;
    }
    fillStrip(m_photoFlowScrollView, filled ? *flow : QList<Image>());
}

bool IpadTemplateViewController::isPlaced(const QWidget *section) const {
    // Placed by the layout, whether or not the screen shows now: about to appear, or covered.
    return section->isVisibleTo(section->parentWidget());
}

// A thumbnail belongs to the strip whose content view is its direct parent; a null or unknown
// button gives null.
ScrollView *IpadTemplateViewController::stripHolding(const QWidget *button) const {
    for (ScrollView *strip : {m_imagesScrollView, m_lastPhotosScrollView, m_lastResultScrollView,
                              m_photoFlowScrollView}) {
        if (button && button->parentWidget() == strip->contentView())
            return strip;
    }
    return nullptr;
}

// A thumbnail tap needs a connection. A single-photo screen processes the photo; otherwise only
// taps in the recent and result strips add to the selection, within the limit. Every tap refreshes
// the process button and is reported for the strip it came from.
void IpadTemplateViewController::selectImage(const Image &image, PreviewButton *button, qint64) {
    if (!checkOnline(*this))
        return;
    const ScrollView *strip = stripHolding(button);
    if (m_singlePhotoTemplate) {
        processImage(image);
    } else {
        if (strip == m_lastPhotosScrollView || strip == m_lastResultScrollView) {
            if (!m_selection.isMorePhotoAllowed())
                needDeleteImageAlert();
            else
                addToScrollViewImage(image);
        }
        m_selection.updateProcessButton();
    }
    reportStrip(m_quilleryType, strip, m_lastPhotosScrollView, m_lastResultScrollView,
                m_photoFlowScrollView);
}

// Flow photos cannot be deleted. In the selection the slot is removed by the model; a stored photo
// is forgotten, slides out, and its strip is refilled afterwards if the screen still exists.
void IpadTemplateViewController::deleteImage(const Image &image, PreviewButton *button, qint64) {
    ScrollView *strip = stripHolding(button);
    if (!strip || strip == m_photoFlowScrollView)
        return;
    if (strip == m_imagesScrollView) {
        // The slot is found from the button now: a stale index never removes another photo.
        m_selection.removeImageInSlot(int(m_scrollViewItems.indexOf(button)));
        return;
    }
    SelectionCells::forgetStoredImage(image, strip == m_lastPhotosScrollView);
    QPointer<IpadTemplateViewController> guard(this);
    const bool recent = strip == m_lastPhotosScrollView;
    slideOut(button, [guard, recent] {
        if (!guard)
            return;
        if (recent)
            guard->fillLastUsed();
        else
            guard->fillLastResult();
    });
}

// The pending delete is remembered until the menu's action runs deleteAction; flow photos and
// unknown buttons get no menu.
void IpadTemplateViewController::longPressActionForButton(PreviewButton *button, const Image &image,
                                                          qint64) {
    const ScrollView *strip = stripHolding(button);
    if (!strip || strip == m_photoFlowScrollView)
        return;
    m_currentImageInfo = DeleteInfo{button, image};
    showDeleteMenu(this, button, contentView(), [this] { deleteAction(); });
}

// The pending info is taken and cleared in one step, so a repeated action does nothing. If the
// button is gone, stripHolding finds no strip and nothing is deleted.
void IpadTemplateViewController::deleteAction() {
    if (!m_currentImageInfo)
        return;
    const DeleteInfo info = *std::exchange(m_currentImageInfo, std::nullopt);
    ScrollView *strip = stripHolding(info.button);
    if (!strip)
        return;
    if (strip == m_imagesScrollView) {
        m_selection.removeImageInSlot(int(m_scrollViewItems.indexOf(info.button.data())));
        return;
    }
    SelectionCells::forgetStoredImage(info.image, strip == m_lastPhotosScrollView);
    if (strip == m_lastPhotosScrollView)
        fillLastUsed();
    else
        fillLastResult();
}

// The editor may turn to all four orientations; editor mode passes editorTools, stickers mode
// stickerTools.
void IpadTemplateViewController::openPhotoEditor(const Image &image) {
    using Orientation = Application::Orientation;
    PhotoEditorCustomization::setSupportedOrientations(
        {Orientation::LandscapeLeft, Orientation::Portrait, Orientation::LandscapeRight,
         Orientation::PortraitUpsideDown});
    PhotoEditorRoad::openWithTools(*this, this, image,
                                   m_quilleryType == kEditorType ? editorTools : stickerTools,
                                   m_originalImage);
}

// When the edited result is ready to present, the screen is laid out again first, as the stored
// photos may have changed, then the result screen is requested.
void IpadTemplateViewController::photoEditorDidFinish(PhotoEditorController *editor,
                                                      const platform::Image &) {
    PhotoEditorRoad::finish(*this, editor, m_originalImage,
                            {m_quilleryType,
                             true,
                             {},
                             [this](const QString &interfaceFile, const ShareContent &content) {
                                 lineupAppearancesForOrientation(
                                     Application::shared().statusBarOrientation());
                                 emit presentedScreenRequested(interfaceFile, content);
                             }});
}

// The editor is closed through the navigation controller when there is one; the cancel is reported
// under the current mode's event name.
void IpadTemplateViewController::photoEditorDidCancel(PhotoEditorController *) {
    if (platform::NavigationController *navigation = navigationController())
        navigation->dismissViewController(true);
    TWAnalitic::sendAction(m_quilleryType == kEditorType ? QStringLiteral("editor_cancel")
                                                         : QStringLiteral("stickers_cancel"));
}
