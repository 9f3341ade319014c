#pragma once

#include "IndexPath.h"
#include "ScrollViewDelegate.h"

namespace platform {

class CollectionView;
class CollectionViewCell;

// What a collection view tells its delegate besides its scrolling: taps that select or
// deselect items, and cells coming on and going off the screen. Every call has an empty
// default.
class CollectionViewDelegate : public ScrollViewDelegate {
public:
    ~CollectionViewDelegate() override;

    // The user tapped the item and it is now selected.
    virtual void didSelectItemAtIndexPath(CollectionView *collectionView,
                                          const IndexPath &indexPath);
    // A tap took the selection away from the item.
    virtual void didDeselectItemAtIndexPath(CollectionView *collectionView,
                                            const IndexPath &indexPath);
    // The cell, filled for the item, is about to show.
    virtual void willDisplayCell(CollectionView *collectionView, CollectionViewCell *cell,
                                 const IndexPath &indexPath);
    // The cell left the screen and went back to the reuse pool.
    virtual void didEndDisplayingCell(CollectionView *collectionView, CollectionViewCell *cell,
                                      const IndexPath &indexPath);
};

} // namespace platform
