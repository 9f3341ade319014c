/*
 * Works out and serves the frames of a flow layout. Setters store a property and invalidate.
 * prepareLayout() rebuilds m_sections by running lineUpSection() once per section in order,
 * passing one running position across the scrolling direction through all of them. The query
 * methods only read the stored frames and content size, so they show what the last prepareLayout()
 * produced until the collection view prepares again.
 */
#include "CollectionViewFlowLayout.h"

#include "CollectionView.h"
#include "CollectionViewDelegateFlowLayout.h"

#include <algorithm>

namespace platform {

namespace {

// Sizes worked out in halves and quarters of points fill a line exactly; rounding must not
// push the last item onto a line of its own.
constexpr qreal fitTolerance = 0.001;

} // namespace

CollectionViewFlowLayout::CollectionViewFlowLayout() = default;

CollectionViewFlowLayout::~CollectionViewFlowLayout() = default;

void CollectionViewFlowLayout::setScrollDirection(ScrollDirection direction) {
    m_scrollDirection = direction;
    // Each setter invalidates even when the value is unchanged, so the next layout pass works out
    // every frame again.
    invalidateLayout();
}

void CollectionViewFlowLayout::setItemSize(const QSizeF &size) {
    m_itemSize = size;
    invalidateLayout();
}

void CollectionViewFlowLayout::setMinimumLineSpacing(qreal spacing) {
    m_minimumLineSpacing = spacing;
    invalidateLayout();
}

void CollectionViewFlowLayout::setMinimumInteritemSpacing(qreal spacing) {
    m_minimumInteritemSpacing = spacing;
    invalidateLayout();
}

void CollectionViewFlowLayout::setSectionInset(const QMarginsF &inset) {
    m_sectionInset = inset;
    invalidateLayout();
}

void CollectionViewFlowLayout::setHeaderReferenceSize(const QSizeF &size) {
    m_headerReferenceSize = size;
    invalidateLayout();
}

void CollectionViewFlowLayout::prepareLayout() {
    // Cleared first so that without a view the layout has no elements and an empty content size.
    m_sections.clear();
    m_contentSize = {};
    m_lineRoom = 0;
    CollectionView *view = m_collectionView;
    if (!view)
        return;
    const QMarginsF inset = view->contentInset();
    // Kept for shouldInvalidateLayoutForBoundsChange(), which compares new bounds with this size.
    m_preparedSize = QSizeF(view->size());
    const bool vertical = m_scrollDirection == ScrollDirection::Vertical;
    // Room across the scrolling direction, clamped at zero so insets wider than the view give no
    // negative line; e.g. a view 320 wide with content insets of 10 and 10 gives 300.
    m_lineRoom = std::max(0.0, vertical ? view->width() - inset.left() - inset.right()
                                        : view->height() - inset.top() - inset.bottom());
    qreal position = 0;
    const int sections = view->numberOfSections();
    // Sections must go in order: each starts where the one before left the position.
    for (int section = 0; section < sections; ++section)
        lineUpSection(section, &position);
    // The content spans the line room across and the total stacked depth along the scrolling
    // direction.
    m_contentSize = vertical ? QSizeF(m_lineRoom, position) : QSizeF(position, m_lineRoom);
}

void CollectionViewFlowLayout::lineUpSection(int sectionIndex, qreal *position) {
    CollectionView *view = m_collectionView;
    // Null when the view's delegate is not a flow delegate or there is none; every lookup below
    // then falls back to this layout's own properties.
    auto *sizer = dynamic_cast<CollectionViewDelegateFlowLayout *>(view->delegate());
    const bool vertical = m_scrollDirection == ScrollDirection::Vertical;
    // "Along" runs within a line, "across" from one line to the next.
    const auto along = [vertical](const QSizeF &size) {
        return vertical ? size.width() : size.height();
    };
    const auto across = [vertical](const QSizeF &size) {
        return vertical ? size.height() : size.width();
    };
    // Turns a place within a line and a place across lines into a rect, swapping the axes for a
    // horizontal layout.
    const auto frame = [vertical](qreal alongAt, qreal acrossAt, const QSizeF &size) {
        return vertical ? QRectF(QPointF(alongAt, acrossAt), size)
                        : QRectF(QPointF(acrossAt, alongAt), size);
    };

    Section section;
    const QSizeF headerSize = sizer
                                  ? sizer->referenceSizeForHeaderInSection(view, this, sectionIndex)
                                  : m_headerReferenceSize;
    const qreal headerDepth = across(headerSize);
    // A header spans the whole line room, not the room inside the section inset, and comes before
    // the section's leading inset.
    if (headerDepth > 0) {
        auto header = CollectionViewLayoutAttributes::forSupplementaryView(
            CollectionView::elementKindSectionHeader, IndexPath(sectionIndex, 0));
        header.setFrame(
            frame(0, *position,
                  vertical ? QSizeF(m_lineRoom, headerDepth) : QSizeF(headerDepth, m_lineRoom)));
        section.header = header;
        *position += headerDepth;
    }

    const QMarginsF inset =
        sizer ? sizer->insetForSectionAtIndex(view, this, sectionIndex) : m_sectionInset;
    const qreal lineSpacing =
        sizer ? sizer->minimumLineSpacingForSectionAtIndex(view, this, sectionIndex)
              : m_minimumLineSpacing;
    const qreal itemSpacing =
        sizer ? sizer->minimumInteritemSpacingForSectionAtIndex(view, this, sectionIndex)
              : m_minimumInteritemSpacing;
    const qreal lineStart = vertical ? inset.left() : inset.top();
    // Room left inside this section's insets; e.g. 300 less a left of 15 and a right of 15 leaves
    // 270.
    const qreal lineRoom = m_lineRoom - lineStart - (vertical ? inset.right() : inset.bottom());
    *position += vertical ? inset.top() : inset.left();

    const int count = view->numberOfItemsInSection(sectionIndex);
    QList<QSizeF> sizes;
    sizes.reserve(count);
    for (int item = 0; item < count; ++item) {
        const QSizeF size =
            sizer ? sizer->sizeForItemAtIndexPath(view, this, IndexPath(sectionIndex, item))
                  : m_itemSize;
        // Negative sizes are clamped to zero in each dimension.
        sizes.append(size.expandedTo(QSizeF(0, 0)));
    }

    // Frames are stored by item number, the same number IndexPath::item() gives.
    section.items.resize(count);
    // The spread spacing of the latest full line, kept for a last line that still fits with it.
    qreal fullLineSpacing = itemSpacing;
    // Greedy fill: the first item of a line always starts it, even when wider than the room; later
    // items join while the total with spacings stays within the room plus the tolerance.
    for (int first = 0; first < count;) {
        qreal used = along(sizes.at(first));
        int end = first + 1;
        while (end < count &&
               used + itemSpacing + along(sizes.at(end)) <= lineRoom + fitTolerance) {
            used += itemSpacing + along(sizes.at(end));
            ++end;
        }
        const int inLine = end - first;
        qreal spacing = itemSpacing;
        // A line followed by more items is full, so its spare room is shared evenly between its
        // gaps. E.g. room 270 and three items of 80 at spacing 10 use 260, so spacing becomes 10 +
        // 10/2 = 15 and the items end exactly at 270. The max keeps the minimum when the tolerance
        // lets used slightly exceed the room.
        if (end < count) {
            if (inLine > 1)
                spacing = std::max(itemSpacing, itemSpacing + (lineRoom - used) / (inLine - 1));
            fullLineSpacing = spacing;
        } else if (inLine > 1 && used + (inLine - 1) * (fullLineSpacing - itemSpacing) <=
                                     lineRoom + fitTolerance) {
            spacing = fullLineSpacing;
        }
        // Line spacing goes only between lines, never before the first.
        if (first > 0)
            *position += lineSpacing;
        // A line is as deep as its deepest item, and shallower items are centred in it; e.g. with
        // depth 60, an item 40 deep sits 10 below the line's start.
        qreal depth = 0;
        for (int item = first; item < end; ++item)
            depth = std::max(depth, across(sizes.at(item)));
        qreal alongAt = lineStart;
        for (int item = first; item < end; ++item) {
            const QSizeF size = sizes.at(item);
            section.items[item] = frame(alongAt, *position + (depth - across(size)) / 2, size);
            alongAt += along(size) + spacing;
        }
        *position += depth;
        first = end;
    }
    *position += vertical ? inset.bottom() : inset.right();
    m_sections.append(section);
}

QSizeF CollectionViewFlowLayout::collectionViewContentSize() const {
    return m_contentSize;
}

QList<CollectionViewLayoutAttributes>
CollectionViewFlowLayout::layoutAttributesForElementsInRect(const QRectF &rect) const {
    QList<CollectionViewLayoutAttributes> found;
    // Scans every header and item frame, so the cost grows with the number of items, not with the
    // size of the rect.
    for (int sectionIndex = 0; sectionIndex < m_sections.size(); ++sectionIndex) {
        const Section &section = m_sections.at(sectionIndex);
        if (section.header && section.header->frame().intersects(rect))
            found.append(*section.header);
        for (int item = 0; item < section.items.size(); ++item) {
            if (!section.items.at(item).intersects(rect))
                continue;
            // Item attributes are built afresh on each call, with z-index 0; headers come back as
            // stored.
            auto attributes =
                CollectionViewLayoutAttributes::forCell(IndexPath(sectionIndex, item));
            attributes.setFrame(section.items.at(item));
            found.append(attributes);
        }
    }
    return found;
}

std::optional<CollectionViewLayoutAttributes>
CollectionViewFlowLayout::layoutAttributesForItemAtIndexPath(const IndexPath &indexPath) const {
    // An out-of-range section or item gives nullopt, as does any index before the first
    // prepareLayout().
    if (indexPath.section() < 0 || indexPath.section() >= m_sections.size())
        return std::nullopt;
    const QList<QRectF> &items = m_sections.at(indexPath.section()).items;
    if (indexPath.item() < 0 || indexPath.item() >= items.size())
        return std::nullopt;
    auto attributes = CollectionViewLayoutAttributes::forCell(indexPath);
    attributes.setFrame(items.at(indexPath.item()));
    return attributes;
}

std::optional<CollectionViewLayoutAttributes>
CollectionViewFlowLayout::layoutAttributesForSupplementaryViewOfKind(
    const QString &kind, const IndexPath &indexPath) const {
    if (kind != CollectionView::elementKindSectionHeader || indexPath.section() < 0 ||
        indexPath.section() >= m_sections.size())
        return std::nullopt;
    // Also nullopt when the section has no header; the item part of indexPath is ignored.
    return m_sections.at(indexPath.section()).header;
}

bool CollectionViewFlowLayout::shouldInvalidateLayoutForBoundsChange(
    const QRectF &newBounds) const {
    // Scrolling alone keeps the size and so never asks for a new layout; a resize does, because
    // the line room depends on the view's size.
    return newBounds.size() != m_preparedSize;
}

void CollectionViewFlowLayout::invalidateLayout() {
    m_valid = false;
    // Without a view only the flag changes; the frames stay until prepareLayout() runs.
    if (m_collectionView)
        m_collectionView->setNeedsLayout();
}

} // namespace platform
