/*
 * Static builders for the photo screens' table rows, plus the strip work those screens share. Each
 * builder returns a parentless white cell. The cell's widgets are its children inside layouts, and
 * the builder hands back pointers to the widgets a screen fills later. fillStrip replaces a scroll
 * view's thumbnails with a fresh PreviewButton for each record. stripHolding finds which strip
 * holds a button through the button's parent. forgetStoredImage deletes a stored photo's files and
 * its entry in the store's list.
 */
#include "SelectionCells.h"

#include "Catalogue/CacheManager.h"
#include "Platform/UI/Image.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/ScrollView.h"
#include "PreviewButton.h"
#include "Shell/SelectImageButton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QVBoxLayout>

using platform::ImageView;
using platform::ScrollView;

namespace {

// These header badges are 28 px, larger than the 18 px badge on a thumbnail.
constexpr int badgeSide = 28;
const QColor descriptionColor(76, 86, 108);
const QColor previewBorderColor(198, 198, 198);

// The one title style used by both strips and samples: 24 px tall with 10 px side margins.
QLabel *stripTitle(QWidget *cell) {
    auto *title = new QLabel(cell);
    title->setFixedHeight(SelectionCells::stripTitleHeight);
    title->setContentsMargins(10, 0, 10, 0);
    title->setStyleSheet(QStringLiteral("color: rgb(76, 86, 108); font-size: 13px;"));
    return title;
}

} // namespace

// The cell has no parent, so the caller owns it. Its white background comes from the palette,
// which autoFill paints.
QWidget *SelectionCells::cell() {
    auto *cell = new QWidget;
    cell->setAutoFillBackground(true);
    QPalette palette = cell->palette();
    palette.setColor(QPalette::Window, Qt::white);
    cell->setPalette(palette);
    return cell;
}

SelectionCells::Header SelectionCells::header() {
    Header header;
    header.cell = cell();
    auto *row = new QHBoxLayout(header.cell);
    row->setContentsMargins(10, 10, 10, 10);
    row->setSpacing(10);
    header.preview = new ImageView(header.cell);
    header.preview->setContentMode(ImageView::ContentMode::ScaleAspectFill);
    // The preview is 130 - 20 = 110 px square, filling the row height inside its 10 px top and
    // bottom margins.
    header.preview->setFixedSize(headerHeight - 20, headerHeight - 20);
    header.preview->setBorder(1, previewBorderColor);
    row->addWidget(header.preview, 0, Qt::AlignTop);
    // The right-hand column holds the badge row on top, and the description takes the rest of the
    // height (stretch 1).
    auto *side = new QVBoxLayout;
    auto *badges = new QHBoxLayout;
    header.firstBadge = new ImageView(header.cell);
    header.secondBadge = new ImageView(header.cell);
    for (ImageView *badge : {header.firstBadge, header.secondBadge}) {
        badge->setFixedSize(badgeSide, badgeSide);
        badge->setContentMode(ImageView::ContentMode::ScaleAspectFit);
        badges->addWidget(badge);
    }
    // The stretch keeps both badges at the left.
    badges->addStretch();
    side->addLayout(badges);
    header.description = new QLabel(header.cell);
    header.description->setWordWrap(true);
    header.description->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QPalette text = header.description->palette();
    text.setColor(QPalette::WindowText, descriptionColor);
    header.description->setPalette(text);
    side->addWidget(header.description, 1);
    row->addLayout(side, 1);
    return header;
}

// Cases: both flags show face then animated; face only shows face and hides the second badge;
// animation only shows animated first; neither hides both badges.
void SelectionCells::showModeBadges(const Header &header, bool faceDetection, bool animation) {
    const QPixmap face = platform::Image::named(QStringLiteral("ic_face_detection.png")).pixmap();
    const QPixmap animated = platform::Image::named(QStringLiteral("ic_animated.png")).pixmap();
    header.firstBadge->setVisible(faceDetection || animation);
    header.firstBadge->setPixmap(faceDetection ? face : animated);
    header.secondBadge->setVisible(faceDetection && animation);
    header.secondBadge->setPixmap(animated);
}

// Both out-parameters must point to writable pointers; each receives its new button. Each button
// is at least 64 - 20 = 44 px tall.
QWidget *SelectionCells::selectPhotoCell(QPushButton **camera, QPushButton **gallery) {
    QWidget *selectCell = cell();
    auto *buttons = new QHBoxLayout(selectCell);
    buttons->setContentsMargins(10, 10, 10, 10);
    buttons->setSpacing(10);
    *camera = new SelectImageButton(selectCell);
    *gallery = new SelectImageButton(selectCell);
    for (QPushButton *button : {*camera, *gallery}) {
        button->setMinimumHeight(selectPhotoHeight - 20);
        QPalette text = button->palette();
        text.setColor(QPalette::ButtonText, Qt::white);
        button->setPalette(text);
        buttons->addWidget(button);
    }
    return selectCell;
}

// The strip cell is a 24 px title over a 76 px scroll view: 100 px, stripCellHeight.
SelectionCells::Strip SelectionCells::strip() {
    Strip strip;
    strip.cell = cell();
    auto *layout = new QVBoxLayout(strip.cell);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    strip.title = stripTitle(strip.cell);
    strip.strip = new ScrollView(strip.cell);
    strip.strip->setFixedHeight(stripHeight);
    layout->addWidget(strip.title);
    layout->addWidget(strip.strip);
    return strip;
}

// The buttons carry tags 101 to 103 and show icon_1.jpg to icon_3.jpg. The 60 px icon leaves 2 px
// on each side for the 1 px border.
SelectionCells::Samples SelectionCells::samples(const std::function<void(int tag)> &tapped) {
    Samples samples;
    samples.cell = cell();
    auto *column = new QVBoxLayout(samples.cell);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    samples.title = stripTitle(samples.cell);
    column->addWidget(samples.title);
    auto *row = new QHBoxLayout;
    row->setContentsMargins(10, 0, 10, 0);
    row->setSpacing(12);
    for (int tag = firstSampleTag; tag <= lastSampleTag; ++tag) {
        auto *button = new QPushButton(samples.cell);
        button->setProperty("tag", tag);
        button->setFixedSize(PreviewButton::side, PreviewButton::side);
        button->setFlat(true);
        button->setStyleSheet(QStringLiteral("QPushButton { border: 1px solid %1; padding: 0; }")
                                  .arg(previewBorderColor.name()));
        button->setIcon(
            platform::Image::named(QStringLiteral("icon_%1.jpg").arg(tag - firstSampleTag + 1))
                .pixmap());
        button->setIconSize(QSize(PreviewButton::side - 4, PreviewButton::side - 4));
        // Each lambda holds its own copy of `tapped` and its tag. Using the button as context ends
        // the connection along with the button.
        QObject::connect(button, &QPushButton::clicked, button, [tapped, tag] { tapped(tag); });
        row->addWidget(button);
        samples.buttons.append(button);
    }
    row->addStretch();
    column->addLayout(row);
    // The bottom stretch keeps the row directly under the title.
    column->addStretch();
    return samples;
}

// Every direct child of the content view is removed, but only PreviewButtons count towards the
// answer. With a height of 76, margin = (76 - 64) / 2 = 6, so the third record (index 2) lands at
// x = 6 + 2 * 76 = 158 in a content width of 3 * 76 = 228.
int SelectionCells::fillStrip(ScrollView *strip, const QList<Image> &images,
                              PreviewButtonDelegate *delegate) {
    int removed = 0;
    const QList<QWidget *> children =
        strip->contentView()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    for (QWidget *child : children) {
        if (qobject_cast<PreviewButton *>(child))
            ++removed;
        // Later: the thumbnail may be inside its own touch handler now.
        child->hide();
        // Detached at once so findChildren and stripHolding stop seeing the child. Only its
        // deletion is deferred.
        child->setParent(nullptr);
        child->deleteLater();
    }
    // A strip that is not laid out yet has height 0, so 76 is used instead.
    const int side = strip->height() > 0 ? strip->height() : stripHeight;
    strip->setContentSize(QSizeF(qreal(images.size()) * side, side));
    const int margin = (side - PreviewButton::side) / 2;
    for (qsizetype index = 0; index < images.size(); ++index) {
        PreviewButton *button = PreviewButton::previewButton();
        button->move(margin + int(index) * side, margin);
        button->setImage(images.at(index));
        button->setNumber(-1);
        button->setDelegate(delegate);
        strip->addSubview(button);
        button->show();
    }
    return removed;
}

// A null button, or one whose parent is no strip's content view, gives null.
ScrollView *SelectionCells::stripHolding(const QWidget *button, const QList<ScrollView *> &strips) {
    for (ScrollView *strip : strips) {
        if (button && button->parentWidget() == strip->contentView())
            return strip;
    }
    return nullptr;
}

// Each kind has a photo folder and a preview folder, and both files are deleted. If the store
// returns no list, only the files go. Only the first entry with the name is removed, so any
// duplicates stay.
void SelectionCells::forgetStoredImage(const Image &image, bool recent) {
    CacheManager &store = CacheManager::sharedInstance();
    CacheManager::deleteImageWithName(image.name(), recent ? QStringLiteral("RecentImages")
                                                           : QStringLiteral("ResultsFolder"));
    CacheManager::deleteImageWithName(image.name(), recent
                                                        ? QStringLiteral("RecentImagesPreviews")
                                                        : QStringLiteral("ResultsPreviewFolder"));
    if (QList<Image> *list = recent ? store.recentImages() : store.resultImages()) {
        for (qsizetype index = 0; index < list->size(); ++index) {
            if (list->at(index).name() == image.name()) {
                list->removeAt(index);
                break;
            }
        }
    }
}
