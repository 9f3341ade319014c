#include "DeluxeCollectionReusableView.h"

#include "Core/Bundle.h"
#include "Core/NotificationCenter.h"
#include "UI/Application.h"
#include "UI/Image.h"
#include "UI/ImageView.h"

#include <QEvent>
#include <QLabel>

const QString DeluxeCollectionReusableView::reuseIdentifier =
    QStringLiteral("kDeluxeReusableViewIdentifier");

namespace {

// The texts sit right of the banner's crown.
constexpr int kTextLeft = 120;

} // namespace

DeluxeCollectionReusableView::DeluxeCollectionReusableView(QWidget *parent)
    : platform::CollectionReusableView(parent) {
    m_imageView = new platform::ImageView(this);
    m_imageView->setContentMode(platform::ImageView::ContentMode::ScaleAspectFill);
    m_groupLabel = new QLabel(this);
    m_groupLabel->setStyleSheet(
        QStringLiteral("color: rgb(75, 50, 24); font-size: 24px; font-weight: bold;"));
    m_descriptionLabel = new QLabel(this);
    m_descriptionLabel->setWordWrap(true);
    m_descriptionLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_descriptionLabel->setStyleSheet(QStringLiteral("color: rgb(75, 50, 24); font-size: 14px;"));
    platform::NotificationCenter::defaultCenter().addObserver(
        this, platform::Application::deviceOrientationDidChangeNotification, nullptr,
        [this](const platform::Notification &) { updateImage(); });
    updateImage();
}

DeluxeCollectionReusableView::~DeluxeCollectionReusableView() {
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}

void DeluxeCollectionReusableView::setGroupTitle(const QString &title) {
    m_groupTitle = title;
    m_groupLabel->setText(title);
    m_descriptionLabel->setText(platform::Bundle::localized("exclusive_group_description"));
}

void DeluxeCollectionReusableView::updateImage() {
    using Orientation = platform::Application::Orientation;
    const Orientation orientation = platform::Application::shared().statusBarOrientation();
    const bool portrait =
        orientation == Orientation::Portrait || orientation == Orientation::PortraitUpsideDown;
    m_bannerName = portrait ? QStringLiteral("banner_deluxe_bgr-portrait.png")
                            : QStringLiteral("banner_deluxe_bgr-landscape.png");
    m_imageView->setPixmap(platform::Image::named(m_bannerName).pixmap());
}

void DeluxeCollectionReusableView::prepareForReuse() {
    platform::CollectionReusableView::prepareForReuse();
    updateImage();
}

bool DeluxeCollectionReusableView::event(QEvent *event) {
    // About to move into a view: the banner may be stale after a turn while it was pooled.
    if (event->type() == QEvent::ParentAboutToChange || event->type() == QEvent::ParentChange)
        updateImage();
    return platform::CollectionReusableView::event(event);
}

void DeluxeCollectionReusableView::resizeEvent(QResizeEvent *event) {
    platform::CollectionReusableView::resizeEvent(event);
    m_imageView->setGeometry(rect());
    m_groupLabel->setGeometry(kTextLeft, 16, width() - kTextLeft - 16, 32);
    m_descriptionLabel->setGeometry(kTextLeft, 52, width() - kTextLeft - 16, height() - 60);
}
