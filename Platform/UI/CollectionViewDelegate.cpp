/*
 * Gives each of the four delegate calls an empty default body, so a delegate overrides only the
 * selection or display notices it cares about; the destructor is defaulted too.
 */
#include "CollectionViewDelegate.h"

namespace platform {

CollectionViewDelegate::~CollectionViewDelegate() = default;

void CollectionViewDelegate::didSelectItemAtIndexPath(CollectionView *, const IndexPath &) {}

void CollectionViewDelegate::didDeselectItemAtIndexPath(CollectionView *, const IndexPath &) {}

void CollectionViewDelegate::willDisplayCell(CollectionView *, CollectionViewCell *,
                                             const IndexPath &) {}

void CollectionViewDelegate::didEndDisplayingCell(CollectionView *, CollectionViewCell *,
                                                  const IndexPath &) {}

} // namespace platform
