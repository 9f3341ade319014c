/*
 * Supplies the default answers of a flow-layout delegate. Each method ignores the collection view
 * and the index it is asked about, and returns the matching property of the layout passed in. A
 * delegate that overrides none of them therefore lays out exactly as the layout would with no
 * delegate.
 */
#include "CollectionViewDelegateFlowLayout.h"

#include "CollectionViewFlowLayout.h"

namespace platform {

CollectionViewDelegateFlowLayout::~CollectionViewDelegateFlowLayout() = default;

QSizeF CollectionViewDelegateFlowLayout::sizeForItemAtIndexPath(CollectionView *,
                                                                CollectionViewFlowLayout *layout,
                                                                const IndexPath &) {
    // The layout is dereferenced unchecked; the flow layout always passes itself here.
    return layout->itemSize();
}

QMarginsF CollectionViewDelegateFlowLayout::insetForSectionAtIndex(CollectionView *,
                                                                   CollectionViewFlowLayout *layout,
                                                                   int) {
    return layout->sectionInset();
}

qreal CollectionViewDelegateFlowLayout::minimumLineSpacingForSectionAtIndex(
    CollectionView *, CollectionViewFlowLayout *layout, int) {
    return layout->minimumLineSpacing();
}

qreal CollectionViewDelegateFlowLayout::minimumInteritemSpacingForSectionAtIndex(
    CollectionView *, CollectionViewFlowLayout *layout, int) {
    return layout->minimumInteritemSpacing();
}

QSizeF CollectionViewDelegateFlowLayout::referenceSizeForHeaderInSection(
    CollectionView *, CollectionViewFlowLayout *layout, int) {
    return layout->headerReferenceSize();
}

} // namespace platform
