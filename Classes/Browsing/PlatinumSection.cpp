/*
 * Builds a header view that shows a bundle banner, picked by the screen's size and filling the
 * whole view, with a centred, word-wrapped description from the remote settings over its lower
 * part. The constructor sets up both subviews and then calls awakeFromNib to load their content,
 * so a header made in code shows content at once. resizeEvent places both subviews. deluxeSize
 * measures the banner once and keeps that size for later layout.
 */
#include "PlatinumSection.h"

#include "Platform/Core/Device.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/Image.h"
#include "Platform/UI/ImageView.h"
#include "Services/RemoteSettings.h"

#include <QLabel>

#include <cmath>

const QString PlatinumSection::reuseIdentifier = QStringLiteral("kDeluxeDecriptionIdentifier");

namespace {

// Reads the screen bounds at call time, so the answer follows the screen as it is when the call is
// made.
QString currentBannerName() {
    return PlatinumSection::bannerNameForScreen(
        QSizeF(platform::Application::shared().screenBounds().size()));
}

} // namespace

PlatinumSection::PlatinumSection(QWidget *parent)
    : platform::CollectionReusableView(parent), m_imageView(new platform::ImageView(this)),
      m_descriptionLabel(new QLabel(this)) {
    m_imageView->setContentMode(platform::ImageView::ContentMode::ScaleAspectFill);
    m_descriptionLabel->setWordWrap(true);
    m_descriptionLabel->setAlignment(Qt::AlignCenter);
    m_descriptionLabel->setStyleSheet(
        QStringLiteral("color: rgb(75, 50, 24); font-size: 13px; background: transparent;"));
    awakeFromNib();
}

QString PlatinumSection::bannerNameForScreen(const QSizeF &screen) {
    // The longer side is truncated and does not depend on orientation: 375×667 and 667×375 both
    // give 667 and the "-667h" banner, and 667.9 also truncates to 667.
    const auto longer = qint64(std::trunc(std::max(screen.width(), screen.height())));
    return longer == 667 ? QStringLiteral("banner_deluxe_bgr-667h.png")
                         : QStringLiteral("banner_deluxe_bgr.png");
}

QSizeF PlatinumSection::deluxeSize() {
    // A function-local static, so the image is measured on the first call only; a later change of
    // screen does not change the returned size.
    static const QSizeF size = platform::Image::named(currentBannerName()).size();
    return size;
}

QString PlatinumSection::descriptionFor(const QVariantMap &descriptions, const QString &language) {
    // A missing language key falls back to the "en" entry; when that is missing too, the default
    // QVariant turns into an empty string.
    const QVariant text = descriptions.value(language, descriptions.value(QStringLiteral("en")));
    return text.toString();
}

void PlatinumSection::awakeFromNib() {
    m_imageView->setPixmap(platform::Image::named(currentBannerName()).pixmap());
    const std::shared_ptr<RemoteSettings> settings = RemoteSettings::remoteSetting();
    // Without remote settings an empty map is passed, so the label is left empty.
    m_descriptionLabel->setText(
        descriptionFor(settings ? settings->deluxeDescription() : QVariantMap(),
                       platform::Device::preferredLanguage()));
}

void PlatinumSection::resizeEvent(QResizeEvent *event) {
    platform::CollectionReusableView::resizeEvent(event);
    m_imageView->setGeometry(rect());
    // Over the banner's calm lower part.
    const int top = int(height() * 0.55);
    // For example, a height of 129 gives top = int(70.95) = 70, so the label spans from y 70 to y
    // 129, inset 10 on each side.
    m_descriptionLabel->setGeometry(10, top, width() - 20, height() - top);
}
