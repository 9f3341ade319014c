/*
 * Pins the grid's section header. Every header found in the asked rect, or else the section-0
 * header fetched on its own, gets a frame at x 0, the top that headerTop() gives for the current
 * vertical offset, and the z-index that draws it over the tiles.
 */
#include "HeaderPinningFlowLayout.h"

#include "Platform/UI/CollectionView.h"

using platform::CollectionView;
using platform::CollectionViewLayoutAttributes;

QList<CollectionViewLayoutAttributes>
HeaderPinningFlowLayout::layoutAttributesForElementsInRect(const QRectF &rect) const {
    QList<CollectionViewLayoutAttributes> found =
        CollectionViewFlowLayout::layoutAttributesForElementsInRect(rect);
    bool hasHeader = false;
    for (CollectionViewLayoutAttributes &attributes : found) {
        if (attributes.representedElementKind() == CollectionView::elementKindSectionHeader) {
            pin(&attributes);
            hasHeader = true;
        }
    }
    // Once the header's own place has scrolled out of rect, it is fetched for section 0 and
    // appended, so it stays drawn.
    if (!hasHeader) {
        if (std::optional<CollectionViewLayoutAttributes> header =
                layoutAttributesForSupplementaryViewOfKind(CollectionView::elementKindSectionHeader,
                                                           platform::IndexPath(0, 0))) {
            pin(&*header);
            found.append(*header);
        }
    }
    return found;
}

// Returning true makes every scroll step run the query above again, so the header follows the
// offset.
bool HeaderPinningFlowLayout::shouldInvalidateLayoutForBoundsChange(const QRectF &) const {
    return true;
}

void HeaderPinningFlowLayout::pin(CollectionViewLayoutAttributes *attributes) const {
    // Without a collection view the offset counts as 0.
    const qreal offset = collectionView() ? collectionView()->contentOffset().y() : 0;
    const QRectF frame = attributes->frame();
    attributes->setFrame(QRectF(0, headerTop(offset), frame.width(), frame.height()));
    attributes->setZIndex(headerZIndex);
}
