/*
 * Runs the crop screen. Each time the screen appears, it rebuilds one CropData record per photo,
 * or a single record for the Instagram canvas. It then shows photo 0 and fills the thumbnail
 * strip. Before loading another photo, a switch first saves the crop view's rect and angle into
 * the current photo's record, so edits outlive the switch only in those records. The aspect
 * buttons offer the square, wide and tall ratios the template allows for the current slot, and the
 * icon of the one in use is marked. The process button saves the last photo, refuses if any record
 * lacks an image size, and emits the built request; in Instagram mode it cuts the canvas and hands
 * the cut to the delegate instead.
 */
#include "Result/CropViewController.h"

#include "Catalogue/CacheManager.h"
#include "Catalogue/Template.h"
#include "Platform/Core/Bundle.h"
#include "Platform/Core/Device.h"
#include "Platform/Core/UserDefaults.h"
#include "Platform/UI/AlertView.h"
#include "Platform/UI/BarButtonItem.h"
#include "Platform/UI/NavigationBar.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/NavigationItem.h"
#include "Platform/UI/ScrollView.h"
#include "Processing/ProcessInfo.h"
#include "Processing/ProcessInfoCartoon.h"
#include "Result/CropView.h"
#include "Result/InstagraCropViewDelegate.h"
#include "Selection/PreviewButton.h"
#include "Shell/kelvoAppDelegate.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

const QString CropViewController::analyticsName = QStringLiteral("Crop");
const QString CropViewController::processingScreen = QStringLiteral("ProcessViewController");
const QColor CropViewController::highlightColor = QColor(75, 186, 255);

namespace {

// Shorthand for a bundled image as a pixmap, used for every icon on this screen.
QPixmap named(const QString &name) {
    return platform::Image::named(name).pixmap();
}

// Tags handed to clickPreview are this base plus a photo's position, so tag 102 selects photo 2.
constexpr int kPreviewTagBase = 100;
constexpr int kToolButtonSide = 40;
const QColor kPremiumTitleColor(72, 50, 24);
const QColor kNextTitleColor(163, 255, 54);
const QColor kNextHighlightedColor(87, 136, 20);

// A flat, borderless, icon-only button, 40 by 40 with an icon of the same size, parented to the
// given widget.
QPushButton *toolButton(QWidget *parent, const QString &image) {
    auto *button = new QPushButton(parent);
    button->setFlat(true);
    button->setFixedSize(kToolButtonSide, kToolButtonSide);
    button->setIconSize(QSize(kToolButtonSide, kToolButtonSide));
    button->setIcon(named(image));
    button->setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 0; }"));
    return button;
}

} // namespace

CropViewController::CropViewController(const QString &interfaceFile)
    : m_interfaceFile(interfaceFile) {}

CropViewController::~CropViewController() = default;

// Stacks the screen from top to bottom: thumbnail strip, crop view (which takes the spare height
// through stretch 1), then a tool bar. The tool bar holds the two rotate buttons on the left and
// the three aspect buttons pushed to the right.
void CropViewController::loadView() {
    auto *screen = filledView(Qt::black);
    auto *layout = new QVBoxLayout(screen);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_scrollView = new platform::ScrollView(screen);
    m_scrollView->setFixedHeight(stripHeight);
    m_scrollView->setBackgroundColor(QColor(30, 30, 30));
    layout->addWidget(m_scrollView);

    m_cropView = new CropView(screen);
    layout->addWidget(m_cropView, 1);

    m_toolBarView = new QWidget(screen);
    m_toolBarView->setFixedHeight(toolBarHeight);
    auto *bar = new QHBoxLayout(m_toolBarView);
    bar->setContentsMargins(8, 5, 8, 5);
    // The rotate buttons sit in one container so setControlsForCrop can hide both at once in
    // Instagram mode.
    m_rotateButton = new QWidget(m_toolBarView);
    auto *turns = new QHBoxLayout(m_rotateButton);
    turns->setContentsMargins(0, 0, 0, 0);
    m_rotateLeftButton = toolButton(m_rotateButton, QStringLiteral("ic_rotate_left.png"));
    m_rotateRightButton = toolButton(m_rotateButton, QStringLiteral("ic_rotate_right.png"));
    turns->addWidget(m_rotateLeftButton);
    turns->addWidget(m_rotateRightButton);
    bar->addWidget(m_rotateButton);
    bar->addStretch();
    m_itemSquareFrame = toolButton(m_toolBarView, QStringLiteral("ic_crop_square.png"));
    m_itemHorFrame = toolButton(m_toolBarView, QStringLiteral("ic_crop_hor.png"));
    m_itemVertFrame = toolButton(m_toolBarView, QStringLiteral("ic_crop_ver.png"));
    for (QPushButton *button : {m_itemSquareFrame, m_itemHorFrame, m_itemVertFrame})
        bar->addWidget(button);
    layout->addWidget(m_toolBarView);

    connect(m_rotateLeftButton, &QPushButton::clicked, this, &CropViewController::clickRotateLeft);
    connect(m_rotateRightButton, &QPushButton::clicked, this,
            &CropViewController::clickRotateRight);
    connect(m_itemSquareFrame, &QPushButton::clicked, this, &CropViewController::clickSquareFrame);
    connect(m_itemHorFrame, &QPushButton::clicked, this, &CropViewController::clickHorFrame);
    connect(m_itemVertFrame, &QPushButton::clicked, this, &CropViewController::clickVertFrame);
    // The crop view's zoom signals toggle the navigation bar's touch handling for the length of a
    // pinch.
    connect(m_cropView, &CropView::zoomingStarted, this, &CropViewController::startZooming);
    connect(m_cropView, &CropView::zoomingEnded, this, &CropViewController::endZooming);
    setContentView(m_cropView);
    setView(screen);
}

// False when there is no app delegate; otherwise the platinum group picks the deluxe icon set.
bool CropViewController::isPremium() {
    kelvoAppDelegate *delegate = appDelegate();
    return delegate && delegate->isPlatinumGroup();
}

void CropViewController::viewDidLoad() {
    BaseViewController::viewDidLoad();
    setTitle(platform::Bundle::localized("screen_crop_photo_title"));
    platform::NavigationController *navigation = navigationController();
    // The back button is added only when this screen is the root of its navigation stack; it
    // reports a cancel to the Instagram delegate, if one is set.
    if (navigation && !navigation->viewControllers().isEmpty() &&
        navigation->viewControllers().first().get() == this) {
        auto back = std::make_shared<platform::BarButtonItem>(named(
            isPremium() ? QStringLiteral("ic_back_deluxe.png") : QStringLiteral("ic_back.png")));
        connect(back.get(), &platform::BarButtonItem::triggered, this,
                &CropViewController::cancelPrepareForInstagram);
        navigationItem()->setLeftBarButtonItem(back);
    }
}

void CropViewController::viewWillAppear(bool animated) {
    BaseViewController::viewWillAppear(animated);
    const bool premium = isPremium();
    // On a pad the process item is a titled button with its icon drawn to the right of the text
    // (right-to-left layout), 140 pixels wider than the icon and 34 high. In the premium set the
    // title keeps one colour when pressed.
    if (platform::Device::isPad()) {
        const QPixmap image =
            named(premium ? QStringLiteral("ic_next_deluxe.png") : QStringLiteral("ic_next.png"));
        auto *button = new QPushButton(platform::Bundle::localized("button_next"));
        button->setFlat(true);
        button->setIcon(image);
        button->setLayoutDirection(Qt::RightToLeft);
        button->setFixedSize(int(image.deviceIndependentSize().width()) + 140, 34);
        const QColor normal = premium ? kPremiumTitleColor : kNextTitleColor;
        const QColor pressed = premium ? kPremiumTitleColor : kNextHighlightedColor;
        button->setStyleSheet(QStringLiteral("QPushButton { border: none; color: %1; text-align: "
                                             "right; } QPushButton:pressed { color: %2; }")
                                  .arg(normal.name(), pressed.name()));
        connect(button, &QPushButton::clicked, this, &CropViewController::clickProcess);
        m_processItem = std::make_shared<platform::BarButtonItem>(button);
    } else {
        m_processItem = std::make_shared<platform::BarButtonItem>(
            named(premium ? QStringLiteral("ic_ok_deluxe.png") : QStringLiteral("ic_ok.png")));
        connect(m_processItem.get(), &platform::BarButtonItem::triggered, this,
                &CropViewController::clickProcess);
    }
    navigationItem()->setRightBarButtonItem(m_processItem);

    // Records are rebuilt on every appearance, so crops and turns made before the screen last went
    // away start over from defaults; each record holds only its photo's size at first.
    m_imagesData.clear();
    if (m_instagramCrop) {
        CropData record;
        record.setImageSize(m_instagramImage.size());
        m_imagesData.append(record);
        m_cropView->setMinimumSize(instagramMinimumSize);
    } else {
        for (qint64 index = 0; index < m_images.size(); ++index) {
            CropData record;
            record.setImageSize(imageAt(index).size());
            m_imagesData.append(record);
        }
        m_cropView->setMinimumSize(photoMinimumSize);
    }
    // Showing photo 0 before filling the strip matches the strip's own highlight, which also
    // starts at 0.
    setImageAtIndex(0);
    fillStrip();
}

void CropViewController::viewDidAppear(bool animated) {
    BaseViewController::viewDidAppear(animated);
    setScreenName(analyticsName);
}

// Out-of-range positions give a null image; the others are looked up in the cache by the photo's
// name, so a photo missing from the cache comes back null as well.
platform::Image CropViewController::imageAt(qint64 index) const {
    if (index < 0 || index >= m_images.size())
        return {};
    return CacheManager::getCachedImageWithName(m_images.at(index).name());
}

// Returns at once once the strip has been removed, so a strip deleted for a single photo is not
// rebuilt on a later appearance.
void CropViewController::fillStrip() {
    if (!m_scrollView)
        return;
    const qint64 count = m_instagramCrop ? 1 : m_images.size();
    if (count < 2) {
        // The crop view takes the strip's place.
        delete m_scrollView;
        m_scrollView = nullptr;
        return;
    }
    // Old thumbnails go first because this runs on every appearance.
    qDeleteAll(thumbnails());
    // Thumbnails are squares as tall as the strip, with 3 pixels between them: with 3 photos at
    // height 76 they sit at x 0, 79 and 158, and the content is 3 × 79 − 3 = 234 wide.
    const int h = m_scrollView->height() > 0 ? m_scrollView->height() : stripHeight;
    for (qint64 index = 0; index < count; ++index) {
        PreviewButton *button = PreviewButton::previewButton();
        button->setGeometry(int(index) * (h + 3), 0, h, h);
        button->setImage(m_images.at(index));
        // Numbers are 1-based; thumbnails() sorts by them and highlightThumbnail matches position
        // plus 1.
        button->setNumber(index + 1);
        button->setDelegate(this);
        button->setAutoFillBackground(true);
        m_scrollView->addSubview(button);
        button->show();
    }
    m_scrollView->setContentSize(QSizeF(double(count) * (h + 3) - 3, h));
    highlightThumbnail(0);
}

QList<PreviewButton *> CropViewController::thumbnails() const {
    QList<PreviewButton *> buttons;
    if (!m_scrollView)
        return buttons;
    // Collects the PreviewButton children of the strip's content and ignores other children.
    for (QObject *child : m_scrollView->contentView()->children()) {
        if (auto *button = qobject_cast<PreviewButton *>(child))
            buttons.append(button);
    }
    std::sort(buttons.begin(), buttons.end(),
              [](PreviewButton *a, PreviewButton *b) { return a->number() < b->number(); });
    return buttons;
}

void CropViewController::highlightThumbnail(qint64 index) {
    for (PreviewButton *button : thumbnails()) {
        QPalette palette = button->palette();
        palette.setColor(QPalette::Window,
                         button->number() == index + 1 ? highlightColor : QColor(Qt::transparent));
        button->setPalette(palette);
    }
}

// Takes the template's entry for this photo's slot, or entry 0 when the template lists fewer slots
// than there are photos. Values that are not finite or not above zero are dropped. No app
// delegate, no template, no aspects or a non-list entry give an empty list.
QList<float> CropViewController::ratiosForImage(qint64 index) const {
    QList<float> ratios;
    kelvoAppDelegate *delegate = const_cast<CropViewController *>(this)->appDelegate();
    const std::shared_ptr<Template> current = delegate ? delegate->currentTemplate() : nullptr;
    if (!current)
        return ratios;
    const QVariantList aspects = current->aspects();
    if (aspects.isEmpty())
        return ratios;
    const QVariant entry = index < aspects.size() ? aspects.at(index) : aspects.at(0);
    for (const QVariant &ratio : entry.toList()) {
        const float value = ratio.toFloat();
        if (std::isfinite(value) && value > 0)
            ratios.append(value);
    }
    return ratios;
}

// Instagram mode is always square. Otherwise the photo's own width/height ratio is matched against
// the template's ratios. With no template ratios, the photo keeps its own ratio.
float CropViewController::getFirstAspectForImage(qint64 index) const {
    if (m_instagramCrop)
        return 1;
    const QSizeF size = imageAt(index).size();
    // A photo that did not decode has no ratio of its own.
    const float p = size.isEmpty() ? 0.0f : float(size.width() / size.height());
    const QList<float> ratios = ratiosForImage(index);
    if (ratios.isEmpty())
        return p;
    kelvoAppDelegate *delegate = const_cast<CropViewController *>(this)->appDelegate();
    const bool square = delegate && delegate->instagramPrefered();
    // Picks the nearest ratio; because of the <=, a tie goes to the later one. With p = 1 and
    // ratios [0.5, 1.5], both are 0.5 away and 1.5 wins. An undecoded photo has p = 0, so the
    // smallest ratio wins.
    float candidate = ratios.first();
    float distance = std::abs(candidate - p);
    for (const float ratio : ratios) {
        // When square is preferred, a 1 anywhere in the list wins over any nearer ratio as soon as
        // the loop reaches it.
        if (square && ratio == 1.0f)
            return 1;
        if (std::abs(ratio - p) <= distance) {
            candidate = ratio;
            distance = std::abs(ratio - p);
        }
    }
    return candidate;
}

// Instagram mode hides all aspect and rotate controls, because its frame is fixed square.
void CropViewController::setControlsForCrop(qint64 index) {
    if (m_instagramCrop) {
        for (QWidget *control :
             {static_cast<QWidget *>(m_itemSquareFrame), static_cast<QWidget *>(m_itemHorFrame),
              static_cast<QWidget *>(m_itemVertFrame), m_rotateButton})
            control->setVisible(false);
        return;
    }
    // Slots are cleared first, so a photo whose template entry has fewer than two ratios shows no
    // aspect buttons. With [1, 1.5, 0.75], square is 1, wide is 1.5 and tall is 0.75; if several
    // ratios fall on one side, the last of them fills that slot.
    m_currentAspectSquare = m_currentAspectHor = m_currentAspectVert = 0;
    const QList<float> ratios = ratiosForImage(index);
    if (ratios.size() >= 2) {
        for (const float ratio : ratios) {
            if (ratio == 1.0f)
                m_currentAspectSquare = 1;
            else if (ratio > 1.0f)
                m_currentAspectHor = ratio;
            else
                m_currentAspectVert = ratio;
        }
    }
    m_itemSquareFrame->setVisible(m_currentAspectSquare != 0);
    m_itemHorFrame->setVisible(m_currentAspectHor != 0);
    m_itemVertFrame->setVisible(m_currentAspectVert != 0);
}

void CropViewController::updateAspectButtons() {
    // The button whose slot equals the current aspect gets the icon with the "1" suffix, the
    // others the plain one. When the opening aspect is the photo's own ratio, no button is marked.
    const auto inUse = [this](float slot) { return slot == m_currentAspect ? "1" : ""; };
    m_itemSquareFrame->setIcon(
        named(QStringLiteral("ic_crop_square%1.png").arg(inUse(m_currentAspectSquare))));
    m_itemHorFrame->setIcon(
        named(QStringLiteral("ic_crop_hor%1.png").arg(inUse(m_currentAspectHor))));
    m_itemVertFrame->setIcon(
        named(QStringLiteral("ic_crop_ver%1.png").arg(inUse(m_currentAspectVert))));
}

// Instagram mode ignores the index and always shows record 0 with the canvas image.
void CropViewController::setImageAtIndex(qint64 index) {
    if (!m_instagramCrop && (index < 0 || index >= m_images.size()))
        return;
    m_currentImageIndex = m_instagramCrop ? 0 : index;
    const platform::Image photo = m_instagramCrop ? m_instagramImage : imageAt(index);
    // Controls come first because they reset the aspect slots that updateAspectButtons compares
    // against.
    setControlsForCrop(m_currentImageIndex);
    m_currentAspect = getFirstAspectForImage(m_currentImageIndex);
    updateAspectButtons();
    m_cropView->setCropAspect(m_currentAspect);
    // A photo that did not decode shows nothing, never the photo shown before it.
    if (photo.isNull())
        m_cropView->removeImage();
    else
        m_cropView->setImage(photo);
    // value() yields a default record when the position has none. The stored angle and rect are
    // applied after the aspect and image, so the photo reopens as it was last saved.
    const CropData record = m_imagesData.value(m_currentImageIndex);
    m_cropView->setRotationAngle(record.rotationAngle());
    m_cropView->setCropRect(record.cropRect());
}

// Positions outside the records are ignored, including any call before the first appearance has
// built them.
void CropViewController::saveDataForImage(qint64 index) {
    if (index < 0 || index >= m_imagesData.size())
        return;
    m_cropView->finishTurning();
    m_imagesData[index].setCropRect(m_cropView->cropRect());
    m_imagesData[index].setRotationAngle(m_cropView->rotationAngle());
}

// The current photo must be saved before setImageAtIndex moves m_currentImageIndex and loads the
// new photo's rect into the crop view; reversed, the new photo's state would be written into its
// own record.
void CropViewController::selectImage(const Image &, PreviewButton *, qint64 index) {
    if (index < 0 || index >= m_images.size())
        return;
    highlightThumbnail(index);
    saveDataForImage(m_currentImageIndex);
    setImageAtIndex(index);
}

void CropViewController::clickPreview(int tag) {
    const qint64 index = tag - kPreviewTagBase;
    if (index < 0 || index >= m_images.size())
        return;
    saveDataForImage(m_currentImageIndex);
    setImageAtIndex(index);
}

// A click on the aspect already in use does nothing. The three frame handlers differ only in which
// slot they take.
void CropViewController::clickSquareFrame() {
    if (m_currentAspectSquare == m_currentAspect)
        return;
    m_currentAspect = m_currentAspectSquare;
    updateAspectButtons();
    m_cropView->setCropAspect(m_currentAspect, true);
}

void CropViewController::clickHorFrame() {
    if (m_currentAspectHor == m_currentAspect)
        return;
    m_currentAspect = m_currentAspectHor;
    updateAspectButtons();
    m_cropView->setCropAspect(m_currentAspect, true);
}

void CropViewController::clickVertFrame() {
    if (m_currentAspectVert == m_currentAspect)
        return;
    m_currentAspect = m_currentAspectVert;
    updateAspectButtons();
    m_cropView->setCropAspect(m_currentAspect, true);
}

void CropViewController::clickRotateRight() {
    // Angles are quarter turns kept in 0..3; adding 3 is one turn back without going negative, so
    // 0 turns left to 3.
    m_cropView->setRotationAngle((m_cropView->rotationAngle() + 1) % 4, true);
}

void CropViewController::clickRotateLeft() {
    m_cropView->setRotationAngle((m_cropView->rotationAngle() + 3) % 4, true);
}

// The bar only stops taking touches: disabled, it would be drawn greyed out for the pinch.
void CropViewController::startZooming() {
    if (platform::NavigationController *navigation = navigationController())
        navigation->navigationBar()->setAttribute(Qt::WA_TransparentForMouseEvents, true);
}

// Gives the navigation bar its touches back once the pinch ends.
void CropViewController::endZooming() {
    if (platform::NavigationController *navigation = navigationController())
        navigation->navigationBar()->setAttribute(Qt::WA_TransparentForMouseEvents, false);
}

void CropViewController::clickProcess() {
    if (m_instagramCrop) {
        applyInstagramCrop();
        return;
    }
    // The photo on screen is saved first, so its latest edits go into the request.
    saveDataForImage(m_currentImageIndex);
    // A photo whose stored image is gone or broken has no size to crop by: nothing is sent.
    for (const CropData &record : std::as_const(m_imagesData)) {
        if (record.imageSize().isEmpty()) {
            auto *alert =
                new platform::AlertView(QString(), platform::Bundle::localized("error_unknown"),
                                        platform::Bundle::localized("message_ok"));
            alert->show();
            return;
        }
    }
    const std::shared_ptr<ProcessInfo> request = buildRequest();
    // No request is emitted without a current template.
    if (request)
        emit screenRequested(processingScreen, m_images, request);
}

// Builds a caricature request for the "anim" group and a collage request for every other group.
// Both carry one crop description and one rotation in degrees per record, in photo order; angle 3
// becomes 270.
std::shared_ptr<ProcessInfo> CropViewController::buildRequest() const {
    kelvoAppDelegate *delegate = const_cast<CropViewController *>(this)->appDelegate();
    const std::shared_ptr<Template> current = delegate ? delegate->currentTemplate() : nullptr;
    if (!current)
        return nullptr;
    QList<double> rotations;
    QStringList crops;
    for (const CropData &record : m_imagesData) {
        rotations.append(double(float(record.rotationAngle() * 90)));
        crops.append(record.description());
    }
    platform::UserDefaults &defaults = platform::UserDefaults::standard();
    if (current->group() == QLatin1String("anim")) {
        auto cartoon = std::make_shared<ProcessInfoCartoon>();
        cartoon->setCartoonEffectType(current->templateId());
        cartoon->setCropRects(crops);
        cartoon->setRotations(rotations);
        // The animation and face-autocrop options read as on until first stored: a missing key is
        // written as true before it is read.
        for (const QString &key : {QStringLiteral("Animation"), QStringLiteral("Face autocrop")}) {
            if (!defaults.objectForKey(key).isValid())
                defaults.setBool(true, key);
        }
        cartoon->setUseMorphing(defaults.boolForKey(QStringLiteral("Animation")));
        cartoon->setIsCropPortrait(defaults.boolForKey(QStringLiteral("Face autocrop")));
        cartoon->setUseCartoon(defaults.boolForKey(QStringLiteral("Cartoon effect")));
        return cartoon;
    }
    auto collage = std::make_shared<ProcessInfo>();
    collage->setCropRects(crops);
    collage->setRotations(rotations);
    collage->setTemplateName(current->title());
    collage->setIsCropPortrait(false);
    collage->setText(defaults.stringForKey(QStringLiteral("text")));
    collage->setWaterMark(defaults.boolForKey(QStringLiteral("watermark")));
    // A collage is animated only if the template supports animation and the stored animation
    // option is on.
    collage->setAnimated(current->supportsAnimation() &&
                         defaults.boolForKey(QStringLiteral("Animation")));
    return collage;
}

void CropViewController::applyInstagramCrop() {
    const QRectF rect = m_cropView->cropRect();
    const QImage canvas = m_instagramImage.displayedPixels();
    // Origin and size rounded on their own, so a square stays square.
    const QRect pixels =
        QRect(qRound(rect.x()), qRound(rect.y()), qRound(rect.width()), qRound(rect.height()))
            .intersected(canvas.rect());
    const QImage cut = canvas.copy(pixels);
    qInfo("Rect:(%g,%g,%g,%g)", rect.x(), rect.y(), rect.width(), rect.height());
    qInfo("Image size:(%d,%d)", cut.width(), cut.height());
    // With no delegate the cut is only logged and then dropped.
    if (m_instagramCropDelegate)
        m_instagramCropDelegate->instagramCropApply(platform::Image(cut));
}

void CropViewController::cancelPrepareForInstagram() {
    if (m_instagramCropDelegate)
        m_instagramCropDelegate->instagramCropCancel();
}
