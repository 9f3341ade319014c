/*
 * Supplies the defaults a data source falls back on unless overridden: one section, and a null
 * view for every supplementary element.
 */
#include "CollectionViewDataSource.h"

namespace platform {

CollectionViewDataSource::~CollectionViewDataSource() = default;

int CollectionViewDataSource::numberOfSectionsInCollectionView(CollectionView *) {
    return 1;
}

CollectionReusableView *
CollectionViewDataSource::viewForSupplementaryElementOfKind(CollectionView *, const QString &,
                                                            const IndexPath &) {
    return nullptr;
}

} // namespace platform
