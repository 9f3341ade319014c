#pragma once

#include "IndexPath.h"

#include <QString>

namespace platform {

class CollectionReusableView;
class CollectionView;
class CollectionViewCell;

// What a collection view shows: its sections, their items, and a view for each element,
// dequeued from the collection view by reuse identifier. Not owned by the collection view.
class CollectionViewDataSource {
public:
    virtual ~CollectionViewDataSource();

    // One section unless told otherwise.
    virtual int numberOfSectionsInCollectionView(CollectionView *collectionView);
    virtual int numberOfItemsInSection(CollectionView *collectionView, int section) = 0;
    virtual CollectionViewCell *cellForItemAtIndexPath(CollectionView *collectionView,
                                                       const IndexPath &indexPath) = 0;
    // A supplementary view (a section header) the layout placed; none unless told otherwise.
    virtual CollectionReusableView *
    viewForSupplementaryElementOfKind(CollectionView *collectionView, const QString &kind,
                                      const IndexPath &indexPath);
};

} // namespace platform
