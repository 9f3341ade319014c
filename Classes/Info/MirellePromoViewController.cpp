/*
 * Runs a full-screen promotion whose variant is drawn at random each time the view loads. loadView
 * builds an image with overlay labels and two buttons. viewDidLoad picks the texts and picture for
 * the variant. layoutViews places everything again on each resize of the root. Get opens the other
 * application when it is installed; otherwise it loads and presents a store sheet, and sends the
 * accept event once the sheet is shown. Closing the sheet dismisses it and then this screen. No
 * thanks or Escape sends the skip event and dismisses. Every deferred callback reaches the screen
 * only through a QPointer.
 */
#include "MirellePromoViewController.h"

#include "Services/InstallTracker.h"
#include "Services/StoreManager.h"
#include "Services/TWAnalitic.h"

#include "Platform/Core/Bundle.h"
#include "Platform/Core/Device.h"
#include "Platform/Services/StoreProductViewController.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/EscapeShortcut.h"
#include "Platform/UI/Image.h"
#include "Platform/UI/ImageView.h"

#include <QEvent>
#include <QLabel>
#include <QMutex>
#include <QPushButton>
#include <QRandomGenerator>
#include <QtDebug>

#include <algorithm>

namespace {

// Serialises replacing the shared source in setRandomSource and calling it in drawRandom.
QMutex randomMutex;
MirellePromoViewController::RandomSource randomSource;

// Calls the installed source, or Qt's global generator when none is set. The call is made under
// the lock, so the source cannot be swapped in the middle of a draw.
quint32 drawRandom() {
    QMutexLocker locker(&randomMutex);
    return randomSource ? randomSource() : QRandomGenerator::global()->generate();
}

// Creates a white, transparent-backed label owned by parent. The description label later replaces
// this style sheet with its own shaded one.
QLabel *overlayLabel(QWidget *parent, int pixelSize, bool bold) {
    auto *label = new QLabel(parent);
    QFont font(QStringLiteral("Helvetica"));
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    return label;
}

} // namespace

MirellePromoViewController::MirellePromoViewController(const QString &interfaceFile)
    : m_interfaceFile(interfaceFile) {}

// The sheet is held through shared pointers, including one captured by the load callback, so it
// can outlive this screen. Its delegate pointer back here is therefore cleared.
MirellePromoViewController::~MirellePromoViewController() {
    if (m_storeSheet)
        m_storeSheet->setDelegate(nullptr);
}

void MirellePromoViewController::setRandomSource(RandomSource source) {
    QMutexLocker locker(&randomMutex);
    randomSource = std::move(source);
}

// Variant 0 has separate accept events for m_postDownload true and false. Variant 1 sends the same
// accept event in both modes. The skip events below differ by mode for both variants.
QString MirellePromoViewController::acceptEvent() const {
    if (m_bannerType == 0)
        return m_postDownload ? QStringLiteral("get_mirellelab_bannerv1_postdownload_accept")
                              : QStringLiteral("get_mirellelab_bannerv1_indexfakegroup_accept");
    return QStringLiteral("get_mirellelab_bannerv2_indexfakegroup_accept");
}

QString MirellePromoViewController::skipEvent() const {
    if (m_bannerType == 0)
        return m_postDownload ? QStringLiteral("get_mirellelab_bannerv1_postdownload_skip")
                              : QStringLiteral("get_mirellelab_bannerv1_indexfakegroup_skip");
    return m_postDownload ? QStringLiteral("get_mirellelab_bannerv2_postdownload_skip")
                          : QStringLiteral("get_mirellelab_bannerv2_indexfakegroup_skip");
}

// Builds the widgets without geometry. layoutViews sizes them after the texts are set and again on
// each resize of m_root.
void MirellePromoViewController::loadView() {
    m_root = filledView(Qt::black);
    m_imageView = new platform::ImageView(m_root);
    m_imageView->setObjectName(QStringLiteral("imageView"));
    m_imageView->setContentMode(platform::ImageView::ContentMode::ScaleAspectFill);
    m_beforeLabel = overlayLabel(m_root, 20, true);
    m_beforeLabel->setObjectName(QStringLiteral("beforeLabel"));
    m_beforeLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_adterLabel = overlayLabel(m_root, 20, true);
    m_adterLabel->setObjectName(QStringLiteral("afterLabel"));
    m_adterLabel->setAlignment(Qt::AlignRight | Qt::AlignTop);
    m_descriptionLabel = overlayLabel(m_root, 17, false);
    m_descriptionLabel->setObjectName(QStringLiteral("descriptionLabel"));
    m_descriptionLabel->setWordWrap(true);
    m_descriptionLabel->setAlignment(Qt::AlignCenter);
    m_descriptionLabel->setStyleSheet(
        QStringLiteral("color: white; background: rgba(0, 0, 0, 140); padding: 8px;"));
    m_goMirelleButton = new QPushButton(m_root);
    m_goMirelleButton->setObjectName(QStringLiteral("goMirelleButton"));
    m_goMirelleButton->setStyleSheet(QStringLiteral(
        "QPushButton { color: white; background: #e8456b; border: none; border-radius: 6px; "
        "font: bold 17px 'Helvetica'; } QPushButton:pressed { background: #c23557; }"));
    m_declineButton = new QPushButton(m_root);
    m_declineButton->setObjectName(QStringLiteral("declineButton"));
    m_declineButton->setFlat(true);
    m_declineButton->setStyleSheet(QStringLiteral(
        "QPushButton { color: white; background: transparent; border: none; font: 15px "
        "'Helvetica'; } QPushButton:pressed { color: #cccccc; }"));
    for (QPushButton *button : {m_goMirelleButton, m_declineButton})
        button->setFocusPolicy(Qt::NoFocus);
    connect(m_goMirelleButton, &QPushButton::clicked, this,
            &MirellePromoViewController::goToMirelleAction);
    connect(m_declineButton, &QPushButton::clicked, this,
            &MirellePromoViewController::declineAction);
    // Escape clicks the decline button, so it goes through declineAction and sends the skip event
    // like a real tap. setStoreSheet turns it off while a sheet is held.
    m_escape = new platform::EscapeShortcut(m_root, [this] { m_declineButton->click(); });
    // Catches the root's resizes so the layout follows the window size.
    m_root->installEventFilter(this);
    setView(m_root);
}

void MirellePromoViewController::viewDidLoad() {
    BaseViewController::viewDidLoad();
    m_adterLabel->setText(platform::Bundle::localized("mirelle_promo_after"));
    m_beforeLabel->setText(platform::Bundle::localized("mirelle_promo_before"));
    // The lowest bit of the draw chooses the variant, anew at each load. A test source returning 6
    // gives variant 0; one returning 7 gives variant 1.
    m_bannerType = drawRandom() & 1;
    const QRect bounds = platform::Application::shared().screenBounds();
    // The tall picture is used only when the screen's longer side is exactly 667 and the device is
    // not a pad. A 375 by 667 screen qualifies; 414 by 736 does not.
    const bool tall =
        std::max(bounds.width(), bounds.height()) == 667 && !platform::Device::isPad();
    if (m_bannerType == 0) {
        m_descriptionLabel->setText(platform::Bundle::localized("mirelle_promo_description_1"));
        m_imageName = tall ? QStringLiteral("model1-667h.jpg") : QStringLiteral("model1.jpg");
    } else {
        m_descriptionLabel->setText(platform::Bundle::localized("mirelle_promo_description_2"));
        m_imageName = tall ? QStringLiteral("model2-667.jpg") : QStringLiteral("model2.jpg");
    }
    m_imageView->setPixmap(platform::Image::named(m_imageName).pixmap());
    m_goMirelleButton->setText(platform::Bundle::localized("mirelle_promo_get_app_free"));
    m_declineButton->setText(platform::Bundle::localized("mirelle_promo_decline"));
    // The layout is done after the texts are set because the description's height depends on its
    // wrapped text.
    layoutViews();
}

void MirellePromoViewController::viewDidAppear(bool animated) {
    BaseViewController::viewDidAppear(animated);
    const QRect frame = view()->geometry();
    qInfo("MirellePromoViewController frame: {{%d, %d}, {%d, %d}}", frame.x(), frame.y(),
          frame.width(), frame.height());
}

// The event is never consumed here; the base class still decides what happens to it.
bool MirellePromoViewController::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_root && event->type() == QEvent::Resize)
        layoutViews();
    return BaseViewController::eventFilter(watched, event);
}

void MirellePromoViewController::layoutViews() {
    if (!m_root)
        return;
    // Positions are computed from the bottom up. For a 375 by 667 root, Decline sits at y 615
    // (667-16-36) and Get at y 561 (615-6-48). The description sits 12 above Get, as tall as its
    // text needs at width 343, or 60 when the label reports no height.
    const int width = m_root->width();
    const int height = m_root->height();
    const int margin = 16;
    m_imageView->setGeometry(0, 0, width, height);
    // The two captions split the top row at the middle. At width 375 the left one spans 16 to 187
    // and the right one 187 to 358.
    m_beforeLabel->setGeometry(margin, margin, width / 2 - margin, 30);
    m_adterLabel->setGeometry(width / 2, margin, width / 2 - margin, 30);
    const int declineHeight = 36;
    const int goHeight = 48;
    const int declineTop = height - margin - declineHeight;
    const int goTop = declineTop - 6 - goHeight;
    m_declineButton->setGeometry(margin, declineTop, width - 2 * margin, declineHeight);
    m_goMirelleButton->setGeometry(margin, goTop, width - 2 * margin, goHeight);
    const int descriptionHeight = m_descriptionLabel->heightForWidth(width - 2 * margin) > 0
                                      ? m_descriptionLabel->heightForWidth(width - 2 * margin)
                                      : 60;
    m_descriptionLabel->setGeometry(margin, goTop - 12 - descriptionHeight, width - 2 * margin,
                                    descriptionHeight);
    // Each raise puts its widget on top, so all the overlays end above the full-size image view,
    // with the decline button topmost.
    for (QWidget *overlay :
         {static_cast<QWidget *>(m_beforeLabel), static_cast<QWidget *>(m_adterLabel),
          static_cast<QWidget *>(m_descriptionLabel), static_cast<QWidget *>(m_goMirelleButton),
          static_cast<QWidget *>(m_declineButton)})
        overlay->raise();
}

void MirellePromoViewController::goToMirelleAction() {
    // When the other application is installed, it is opened and this screen stays as it is.
    if (InstallTracker::isMirelleInstalled()) {
        InstallTracker::openMirelleApp();
        return;
    }
    // While a sheet is held, further taps start no second request.
    if (m_storeSheet)
        return;
    startLoading();
    auto sheet = std::make_shared<platform::StoreProductViewController>();
    sheet->setDelegate(this);
    // The sheet is stored before loading starts, so Escape is already off and repeated taps return
    // early while the load runs.
    setStoreSheet(sheet);
    sheet->loadProductWithIdentifier(
        StoreManager::mirelleItemIdentifier,
        [screen = QPointer<MirellePromoViewController>(this), sheet](bool loaded, const QString &) {
            MirellePromoViewController *self = screen.data();
            if (!self)
                return;
            self->stopLoading();
            // A failed load drops the sheet, which turns Escape back on and lets Get try again.
            if (!loaded) {
                self->setStoreSheet(nullptr);
                return;
            }
            self->presentViewController(sheet, true, [screen] {
                const MirellePromoViewController *shown = screen.data();
                if (!shown)
                    return;
                // The accept event is sent only once the sheet is on screen, and whatever
                // sendAction returns is saved as the install attribution.
                TWAnalitic::addLabel(std::nullopt);
                StoreManager::saveInstallAttribution(TWAnalitic::sendAction(shown->acceptEvent()));
            });
        });
}

void MirellePromoViewController::productViewControllerDidFinish(
    platform::StoreProductViewController *) {
    // The first dismissal removes the store sheet. The sheet is then released, which turns Escape
    // back on. A second dismissal then removes this screen.
    dismissViewController(true, [screen = QPointer<MirellePromoViewController>(this)] {
        MirellePromoViewController *self = screen.data();
        if (!self)
            return;
        self->setStoreSheet(nullptr);
        self->dismissViewController(true, [screen] {
            // Installation is tracked even if the screen is gone by then; only the signal needs
            // the screen.
            InstallTracker::trackInstallation();
            if (screen)
                emit screen->dismissed();
        });
    });
}

void MirellePromoViewController::setStoreSheet(
    std::shared_ptr<platform::StoreProductViewController> sheet) {
    m_storeSheet = std::move(sheet);
    // The sheet's own Escape is its Done; two in one window would cancel each other out.
    if (m_escape)
        m_escape->setEnabled(!m_storeSheet);
}

void MirellePromoViewController::declineAction() {
    // The skip event is sent before the dismissal starts, so it goes out even if the screen is
    // destroyed during the animation.
    TWAnalitic::addLabel(std::nullopt);
    TWAnalitic::sendAction(skipEvent());
    dismissScreen();
}

void MirellePromoViewController::dismissScreen() {
    // The dismissed signal is emitted only if the screen still exists when the dismissal
    // completes.
    dismissViewController(true, [screen = QPointer<MirellePromoViewController>(this)] {
        if (screen)
            emit screen->dismissed();
    });
}
