#pragma once

#include "CollectionViewDelegate.h"

#include <QMarginsF>
#include <QSizeF>

namespace platform {

class CollectionViewFlowLayout;

// A collection view delegate that sizes a flow layout's elements. Each answer defaults to
// the layout's own property, so a delegate overrides only what varies.
class CollectionViewDelegateFlowLayout : public CollectionViewDelegate {
public:
    ~CollectionViewDelegateFlowLayout() override;

    virtual QSizeF sizeForItemAtIndexPath(CollectionView *collectionView,
                                          CollectionViewFlowLayout *layout,
                                          const IndexPath &indexPath);
    virtual QMarginsF insetForSectionAtIndex(CollectionView *collectionView,
                                             CollectionViewFlowLayout *layout, int section);
    // Between lines (rows of a vertical layout, columns of a horizontal one).
    virtual qreal minimumLineSpacingForSectionAtIndex(CollectionView *collectionView,
                                                      CollectionViewFlowLayout *layout,
                                                      int section);
    // Between items of one line.
    virtual qreal minimumInteritemSpacingForSectionAtIndex(CollectionView *collectionView,
                                                           CollectionViewFlowLayout *layout,
                                                           int section);
    // Only the height counts in a vertical layout and only the width in a horizontal one;
    // zero there means no header.
    virtual QSizeF referenceSizeForHeaderInSection(CollectionView *collectionView,
                                                   CollectionViewFlowLayout *layout, int section);
};

} // namespace platform
