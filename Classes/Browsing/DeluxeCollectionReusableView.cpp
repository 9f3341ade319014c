/*
 * Header of the premium group's template grid: a banner image stretched over the whole view, with
 * the group title and the localized description laid over it at fixed positions. The banner is
 * picked again from the application's current status-bar orientation on construction, on each
 * orientation-change notification, on reuse and just before the view changes parent. The observer
 * registered in the constructor is removed in the destructor, so the notification no longer
 * reaches the view once it is being destroyed.
 */
#include "DeluxeCollectionReusableView.h"

#include "Platform/Core/Bundle.h"
#include "Platform/Core/NotificationCenter.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/Image.h"
#include "Platform/UI/ImageView.h"

#include <QEvent>
#include <QLabel>

using platform::Application;

namespace {

// The banner's crown and name fill its upper band; the title and the description go under it.
constexpr int kBannerBand = 64;
// The title's row, right under the band. The description takes the rest of the height.
constexpr int kTitleHeight = 28;
// Left and right inset of both labels.
constexpr int kMargin = 16;

} // namespace

const QString DeluxeCollectionReusableView::reuseIdentifier =
    QStringLiteral("kDeluxeReusableViewIdentifier");

DeluxeCollectionReusableView::DeluxeCollectionReusableView(QWidget *parent)
    : platform::CollectionReusableView(parent), m_imageView(new platform::ImageView(this)),
      m_groupLabel(new QLabel(this)), m_descriptionLabel(new QLabel(this)) {
    // Whole: the banners are drawn at the grid's width, and a narrower grid still shows its name.
    m_imageView->setContentMode(platform::ImageView::ContentMode::ScaleAspectFit);
    m_groupLabel->setStyleSheet(QStringLiteral(
        "color: rgb(75, 50, 24); font-size: 20px; font-weight: bold; background: transparent;"));
    m_descriptionLabel->setStyleSheet(
        QStringLiteral("color: rgb(75, 50, 24); font-size: 14px; background: transparent;"));
    m_descriptionLabel->setWordWrap(true);
    // The banner turns with the interface.
    platform::NotificationCenter::defaultCenter().addObserver(
        this, Application::didChangeStatusBarOrientationNotification, nullptr,
        [this](const platform::Notification &) { updateImage(); });
    updateImage();
}

DeluxeCollectionReusableView::~DeluxeCollectionReusableView() {
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}

// Any value other than the two portrait orientations, including 0, gives the landscape banner.
QString DeluxeCollectionReusableView::bannerNameForOrientation(int orientation) {
    const auto value = Application::Orientation(orientation);
    return value == Application::Orientation::Portrait ||
                   value == Application::Orientation::PortraitUpsideDown
               ? QStringLiteral("banner_deluxe_bgr-portrait.png")
               : QStringLiteral("banner_deluxe_bgr-landscape.png");
}

void DeluxeCollectionReusableView::updateImage() {
    m_imageView->setPixmap(
        platform::Image::named(
            bannerNameForOrientation(int(Application::shared().statusBarOrientation())))
            .pixmap());
}

void DeluxeCollectionReusableView::setGroupTitle(const QString &title) {
    m_groupTitle = title;
    m_groupLabel->setText(title);
    // The description does not depend on the title. It is set here so that it appears together
    // with the title.
    m_descriptionLabel->setText(platform::Bundle::localized("exclusive_group_description"));
}

void DeluxeCollectionReusableView::prepareForReuse() {
    platform::CollectionReusableView::prepareForReuse();
    updateImage();
}

// The view is about to move into another superview, possibly after an orientation change it did
// not see while detached.
bool DeluxeCollectionReusableView::event(QEvent *event) {
    // About to move into another superview.
    if (event->type() == QEvent::ParentAboutToChange)
        updateImage();
    return platform::CollectionReusableView::event(event);
}

void DeluxeCollectionReusableView::resizeEvent(QResizeEvent *event) {
    platform::CollectionReusableView::resizeEvent(event);
    m_imageView->setGeometry(rect());
    // For a view 320 wide, the title gets (16, 64, 288×28) and the description starts at 92. At
    // headerHeight 129 the description is 129 − 92 − 2 = 35 high.
    m_groupLabel->setGeometry(kMargin, kBannerBand, width() - 2 * kMargin, kTitleHeight);
    const int descriptionTop = kBannerBand + kTitleHeight;
    m_descriptionLabel->setGeometry(kMargin, descriptionTop, width() - 2 * kMargin,
                                    height() - descriptionTop - 2);
}
