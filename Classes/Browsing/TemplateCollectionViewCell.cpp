/*
 * Builds a template tile from child widgets of the content view, which layoutContents places at
 * construction and at each resize. fillWithTemplate drives the three setters: setTitle starts the
 * preview load, setTemplateType picks the bottom icons and setTemplateState the badge. The preview
 * load may finish after the tile is deleted or reused, so its completion checks a guarded pointer
 * and the title it was asked for before touching the tile.
 */
#include "TemplateCollectionViewCell.h"

#include "TileFrame.h"
#include "TileImage.h"

#include "Catalogue/Template.h"

#include "Platform/Core/Device.h"
#include "Platform/UI/ActivityIndicator.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/Image.h"
#include "Platform/UI/ImageView.h"
#include "Processing/ImageLoadingManager.h"

#include <QLabel>
#include <QPointer>

const QString TemplateCollectionViewCell::reuseIdentifier =
    QStringLiteral("kTemplateCollectionViewCellIdentifier");

namespace {
constexpr int kIconSide = 24;
constexpr int kLabelHeight = 22;
} // namespace

// The preview is a child of the frame, so its geometry is relative to the frame.
TemplateCollectionViewCell::TemplateCollectionViewCell(QWidget *parent)
    : platform::CollectionViewCell(parent), m_label(new QLabel(contentView())),
      m_previewFrame(new TileFrame(contentView())),
      m_preview(new platform::ImageView(m_previewFrame)),
      m_loadActivity(
          new platform::ActivityIndicator(platform::ActivityIndicator::Style::Gray, contentView())),
      m_topCornerImage(new platform::ImageView(contentView())),
      m_bottomCornerImage(new platform::ImageView(contentView())),
      m_secondBottomCornerImage(new platform::ImageView(contentView())) {
    m_previewFrame->setColors(QColor(), QColor(197, 197, 197));
    m_preview->setContentMode(platform::ImageView::ContentMode::ScaleAspectFill);
    m_label->setAlignment(Qt::AlignCenter);
    // The icons keep the default stretch over their squares.
    for (platform::ImageView *icon :
         {m_topCornerImage, m_bottomCornerImage, m_secondBottomCornerImage})
        icon->hide();
    layoutContents();
}

void TemplateCollectionViewCell::setTitle(const QString &title) {
    m_label->setText(title);
    m_title = title;
    // The completion may run after the tile is deleted; the guard is then null and the completion
    // does nothing.
    QPointer<TemplateCollectionViewCell> guard(this);
    const bool atHand = ImageLoadingManager::defaultManager().loadTemplatePreviewForName(
        title, [guard](const platform::Image &image, const QString &name) {
            TemplateCollectionViewCell *cell = guard.data();
            // A reused tile may show another template by now.
            if (!cell || cell->m_title != name)
                return;
            cell->m_loadActivity->stopAnimating();
            cell->m_loadActivity->hide();
            TileImage::setImage(cell->m_preview, image);
        });
    // When the preview is not at hand, the old image is cleared and the spinner runs until the
    // completion stops it.
    if (!atHand) {
        TileImage::clear(m_preview);
        m_loadActivity->show();
        m_loadActivity->startAnimating();
    }
}

void TemplateCollectionViewCell::setTemplateType(int type) {
    m_templateType = type;
    // The bottom icon is shown first and hidden again only in the default case; the second icon
    // shows only for type 3.
    m_bottomCornerImage->show();
    m_secondBottomCornerImage->hide();
    switch (type) {
    case 1:
        TileImage::setBundleImage(m_bottomCornerImage, QStringLiteral("ic_animated.png"));
        break;
    case 2:
        TileImage::setBundleImage(m_bottomCornerImage, QStringLiteral("ic_face_detection.png"));
        break;
    case 3:
        TileImage::setBundleImage(m_bottomCornerImage, QStringLiteral("ic_face_detection.png"));
        // For type 3 the face icon takes the bottom-right corner and the animation icon sits to
        // its left.
        TileImage::setBundleImage(m_secondBottomCornerImage, QStringLiteral("ic_animated.png"));
        m_secondBottomCornerImage->show();
        break;
    default:
        m_bottomCornerImage->hide();
        break;
    }
}

void TemplateCollectionViewCell::setTemplateState(int state) {
    m_templateState = state;
    // Any state other than 3 hides the badge.
    if (state == 3) {
        TileImage::setBundleImage(m_topCornerImage, QStringLiteral("badge_new.png"));
        m_topCornerImage->show();
    } else {
        m_topCornerImage->hide();
    }
}

QSizeF TemplateCollectionViewCell::cellSize() {
    // The size is fixed at the first call, so a later change of screen width does not affect it.
    static const QSizeF size = [] {
        if (platform::Device::isPad())
            return QSizeF(150, 150);
        // Two tiles, 9-point insets at both sides and the 8-point gap fill the width.
        const qreal side = (platform::Application::shared().screenBounds().width() - 18 - 8) * 0.5;
        return QSizeF(side, side);
    }();
    return size;
}

void TemplateCollectionViewCell::resizeEvent(QResizeEvent *event) {
    platform::CollectionViewCell::resizeEvent(event);
    layoutContents();
}

void TemplateCollectionViewCell::layoutContents() {
    const int width = contentView()->width();
    const int height = contentView()->height();
    // The label takes the bottom 22 points; a 147-high tile gives a 125-high preview and a label
    // from 125 to 147. The clamp keeps the height at 0 for tiles shorter than the label.
    const int previewHeight = std::max(0, height - kLabelHeight);
    m_previewFrame->setGeometry(0, 0, width, previewHeight);
    // The 1-point inset leaves the frame's hairline visible round the preview.
    m_preview->setGeometry(1, 1, std::max(0, width - 2), std::max(0, previewHeight - 2));
    m_label->setGeometry(0, previewHeight, width, kLabelHeight);
    m_loadActivity->adjustSize();
    m_loadActivity->move((width - m_loadActivity->width()) / 2,
                         (previewHeight - m_loadActivity->height()) / 2);
    // Corner icons sit 4 points in from the edges of the preview area.
    m_topCornerImage->setGeometry(width - kIconSide - 4, 4, kIconSide, kIconSide);
    m_bottomCornerImage->setGeometry(width - kIconSide - 4, previewHeight - kIconSide - 4,
                                     kIconSide, kIconSide);
    // The second icon sits 4 points left of the first: its x is width − 24 − 4 − 24 − 4 = width −
    // 56.
    m_secondBottomCornerImage->setGeometry(width - 2 * kIconSide - 8, previewHeight - kIconSide - 4,
                                           kIconSide, kIconSide);
}

void TemplateCollectionViewCell::fillWithTemplate(const std::shared_ptr<Template> &entry) {
    // A null entry clears the title, stops the spinner and hides every icon and the badge.
    if (!entry) {
        setTitle(QString());
        m_loadActivity->stopAnimating();
        m_loadActivity->hide();
        setTemplateType(0);
        setTemplateState(0);
        return;
    }
    setTitle(entry->title());
    const bool animation = entry->supportsAnimation();
    const bool face = entry->isFaceDetection();
    // Animation plus face detection give 3, animation alone 1, face detection alone 2 and neither
    // 0.
    setTemplateType(animation && face ? 3 : animation ? 1 : face ? 2 : 0);
    // The state is reset before the check, so a reused tile drops a badge left over from another
    // template.
    setTemplateState(0);
    if (entry->isNew())
        setTemplateState(3);
}
