/*
 * Lays out items of one style in a horizontal ScrollView row. The row is centred when the items
 * fit and starts at the left edge and scrolls when they do not. A tap, in content coordinates,
 * becomes itemTapped with the key of the item under it. Items are held through QPointer, so
 * items() skips any item that has been deleted.
 */
#include "PhotoEditStrip.h"

#include <algorithm>

namespace platform {

namespace {

// edge pads both ends of the row; rim pads above and below the tallest item.
constexpr int edge = 12;
constexpr int rim = 4;

} // namespace

int PhotoEditStrip::spacing() const {
    // Tools sit close, as their captions leave room between their pictures.
    return m_style == PhotoEditStripItem::Style::Tool ? 2 : 8;
}

PhotoEditStrip::PhotoEditStrip(PhotoEditStripItem::Style style, QWidget *parent)
    : ScrollView(parent), m_style(style) {
    setDecelerationRate(decelerationRateFast);
}

PhotoEditStripItem *PhotoEditStrip::addItem(const QString &key, const QString &title,
                                            PhotoEditStripItem::Picture picture) {
    auto *item = new PhotoEditStripItem(m_style, key, title, std::move(picture));
    addSubview(item);
    item->show();
    m_items.append(item);
    // Lays the row out again and calls updateGeometry, so the new item gets a position and parent
    // layouts see the wider size hint.
    layoutSubviews();
    updateGeometry();
    return item;
}

QList<PhotoEditStripItem *> PhotoEditStrip::items() const {
    QList<PhotoEditStripItem *> list;
    for (const auto &item : m_items) {
        if (item)
            list.append(item);
    }
    return list;
}

PhotoEditStripItem *PhotoEditStrip::item(const QString &key) const {
    for (PhotoEditStripItem *item : items()) {
        if (item->key() == key)
            return item;
    }
    return nullptr;
}

void PhotoEditStrip::setSelectedKey(const QString &key) {
    for (PhotoEditStripItem *item : items())
        item->setSelected(item->key() == key);
}

QSize PhotoEditStrip::sizeHint() const {
    int height = 0;
    // The width counts a spacing after every item, including the last. For example, chips 60 and
    // 80 wide with spacing 8 give 24 + 68 + 88 = 180.
    int width = 2 * edge;
    for (PhotoEditStripItem *item : items()) {
        height = std::max(height, item->sizeHint().height());
        width += item->sizeHint().width() + spacing();
    }
    return {width, height + 2 * rim};
}

void PhotoEditStrip::layoutSubviews() {
    ScrollView::layoutSubviews();
    int total = 0;
    for (PhotoEditStripItem *item : items())
        total += item->sizeHint().width() + spacing();
    // Drops the spacing after the last item; max keeps an empty strip at 0 rather than -spacing.
    total = std::max(0, total - spacing());
    // Centred when everything fits; otherwise from the left edge, scrolling.
    int x = std::max(edge, (width() - total) / 2);
    for (PhotoEditStripItem *item : items()) {
        const QSize size = item->sizeHint();
        item->setGeometry(x, (height() - size.height()) / 2, size.width(), size.height());
        x += size.width() + spacing();
    }
    // The content is never narrower than the view, so a centred row does not scroll.
    const QSizeF content(std::max(width(), x - spacing() + edge), height());
    if (content != contentSize())
        setContentSize(content);
}

void PhotoEditStrip::tapped(const QPointF &contentPoint) {
    for (PhotoEditStripItem *item : items()) {
        // Checked against the geometry set in layoutSubviews; the first item containing the
        // rounded point wins.
        if (item->geometry().contains(contentPoint.toPoint())) {
            emit itemTapped(item->key());
            return;
        }
    }
}

} // namespace platform
