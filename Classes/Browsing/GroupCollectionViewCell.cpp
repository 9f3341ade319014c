/*
 * A tile of the group grid: a bordered frame holding a square preview, a badge in the top-right
 * corner, a centred title and a right-aligned counter along the bottom. setGroupName picks the
 * preview. The "platinum" group shows a bundled premium image for the analytics platinum variant,
 * and the frame turns gold for variant 2. Any other group loads its preview asynchronously at the
 * tile's pixel size, and the result is dropped if the tile has since been given another name or
 * deleted. The title is elided again whenever its text, the counter's text or the layout changes,
 * so it keeps clear of the counter text.
 */
#include "GroupCollectionViewCell.h"

#include "TileFrame.h"
#include "TileImage.h"

#include "Platform/UI/Application.h"
#include "Platform/UI/Image.h"
#include "Platform/UI/ImageView.h"
#include "Processing/ImageLoadingManager.h"
#include "Services/TWAnalitic.h"

#include <QLabel>
#include <QPointer>

#include <algorithm>

const QString GroupCollectionViewCell::reuseIdentifier =
    QStringLiteral("kGroupCollectionViewCellIdentifier");

namespace {
constexpr int kTitleHeight = 22;
constexpr int kBadgeSide = 32;
// The least room between the title and the tile's edge or the counter.
constexpr int kTitleMargin = 4;

// The square preview above the title, inside the frame's line.
int previewSide(int width, int height) {
    // For a 147×184 tile: min(147 − 2, 184 − 22 − 2) = 145. The result is clamped at 0 for tiny
    // tiles.
    return std::max(0, std::min(width - 2, height - kTitleHeight - 2));
}
} // namespace

GroupCollectionViewCell::GroupCollectionViewCell(QWidget *parent)
    : platform::CollectionViewCell(parent), m_frameView(new TileFrame(contentView())),
      m_groupPreview(new platform::ImageView(m_frameView)),
      m_badgeImageView(new platform::ImageView(m_frameView)), m_groupTitle(new QLabel(m_frameView)),
      m_groupCounter(new QLabel(m_frameView)) {
    m_groupPreview->setContentMode(platform::ImageView::ContentMode::ScaleAspectFill);
    m_groupTitle->setAlignment(Qt::AlignCenter);
    m_groupCounter->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Starts with the ordinary frame and preview before any group is set.
    setPlatinumType(kOrdinaryVariant);
    layoutContents();
}

void GroupCollectionViewCell::setGroupName(const QString &name) {
    m_groupName = name;
    if (name == QLatin1String("platinum")) {
        setPlatinumType(quint64(TWAnalitic::platinumType()));
        return;
    }
    setPlatinumType(kOrdinaryVariant);
    TileImage::clear(m_groupPreview);
    // The tile may be deleted before the load finishes; the guard then reads null.
    QPointer<GroupCollectionViewCell> guard(this);
    // The preview comes at the pixel size its tile shows it at.
    const QSize tile = cellSize().toSize();
    const int side = previewSide(tile.width(), tile.height());
    ImageLoadingManager::defaultManager().loadGroupPreviewForName(
        name,
        [guard](const platform::Image &image, const QString &loadedName) {
            GroupCollectionViewCell *cell = guard.data();
            // The tile may have been reused for another group meanwhile.
            if (!cell || cell->m_groupName != loadedName)
                return;
            TileImage::setImage(cell->m_groupPreview, image);
        },
        QSize(side, side) * devicePixelRatioF());
}

void GroupCollectionViewCell::setTitleText(const QString &text) {
    m_titleText = text;
    fitTitle();
}

void GroupCollectionViewCell::setCounterTitleText(const QString &text) {
    m_counterTitleText = text;
    m_groupCounter->setText(text);
    fitTitle();
}

void GroupCollectionViewCell::setType(int type) {
    m_type = type;
    // Type 4 shows the promo badge and type 2 clears it. Any other type leaves the badge as it
    // was.
    if (type == 4)
        TileImage::setBundleImage(m_badgeImageView, QStringLiteral("badge_promo.png"));
    else if (type == 2)
        TileImage::clear(m_badgeImageView);
}

void GroupCollectionViewCell::setPlatinumType(quint64 variant) {
    m_platinumType = variant;
    // Variant 2 gets the gold fill and border. Every other variant gets white with a grey border.
    const bool gold = variant == 2;
    m_frameView->setColors(gold ? QColor(254, 248, 196) : QColor(Qt::white),
                           gold ? QColor(234, 201, 134) : QColor(197, 197, 197));
    const QString premium = premiumImageName(variant);
    if (premium.isEmpty())
        TileImage::clear(m_groupPreview);
    else
        TileImage::setBundleImage(m_groupPreview, premium);
}

QString GroupCollectionViewCell::premiumImageName(quint64 variant) {
    // Variants 0, 1 and 2 give "premium1.jpg" to "premium3.jpg". Higher ones give an empty name,
    // and the preview is cleared.
    return variant <= 2 ? QStringLiteral("premium%1.jpg").arg(variant + 1) : QString();
}

QSizeF GroupCollectionViewCell::cellSize() {
    static const QSizeF size = [] {
        // Computed once, on the first call, from the screen width: 320 gives (320 − 26) × 0.5 =
        // 147 wide and 183.75 high. Later screen changes do not alter it.
        const qreal width = (platform::Application::shared().screenBounds().width() - 18 - 8) * 0.5;
        return QSizeF(width, width * 1.25);
    }();
    return size;
}

void GroupCollectionViewCell::resizeEvent(QResizeEvent *event) {
    platform::CollectionViewCell::resizeEvent(event);
    layoutContents();
}

void GroupCollectionViewCell::layoutContents() {
    const int width = contentView()->width();
    const int height = contentView()->height();
    m_frameView->setGeometry(0, 0, width, height);
    const int side = previewSide(width, height);
    m_groupPreview->setGeometry(1, 1, side, side);
    m_badgeImageView->setGeometry(width - kBadgeSide - 2, 2, kBadgeSide, kBadgeSide);
    m_groupTitle->setGeometry(1, height - kTitleHeight - 1, width - 2, kTitleHeight);
    // The counter is 44 wide, ending 4 pixels from the right edge, on the title's row.
    m_groupCounter->setGeometry(width - 48, height - kTitleHeight - 1, 44, kTitleHeight);
    fitTitle();
}

void GroupCollectionViewCell::fitTitle() {
    // The title stays centred on the tile, so it may take twice the room between the centre
    // and the counter's text.
    const QRect title = m_groupTitle->geometry();
    qreal room = title.width() - 2 * kTitleMargin;
    if (!m_counterTitleText.isEmpty()) {
        const QRect counter = m_groupCounter->geometry();
        const int counterLeft = counter.right() + 1 -
                                m_groupCounter->fontMetrics().horizontalAdvance(m_counterTitleText);
        // For a 147-wide tile, the title is at x 1 and 145 wide, with its centre at 73.5. The
        // counter ends at 142, so a 20-pixel counter text starts at 123. The room is then min(145
        // − 8, 2 × (123 − 4 − 73.5)) = 91.
        room = std::min(room, 2 * (counterLeft - kTitleMargin - (title.x() + title.width() * 0.5)));
    }
    m_groupTitle->setText(m_groupTitle->fontMetrics().elidedText(m_titleText, Qt::ElideRight,
                                                                 std::max(0, int(room))));
}
