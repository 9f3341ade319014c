/*
 * Builds layout attributes through two factories that fix the element category. Cells get an empty
 * kind and supplementary views carry the given kind. Both start with a default frame and z-index 0
 * until the layout sets them.
 */
#include "CollectionViewLayoutAttributes.h"

namespace platform {

CollectionViewLayoutAttributes::CollectionViewLayoutAttributes(Category category,
                                                               const QString &kind,
                                                               const IndexPath &indexPath)
    : m_category(category), m_kind(kind), m_indexPath(indexPath) {}

CollectionViewLayoutAttributes CollectionViewLayoutAttributes::forCell(const IndexPath &indexPath) {
    return {Category::Cell, {}, indexPath};
}

CollectionViewLayoutAttributes
CollectionViewLayoutAttributes::forSupplementaryView(const QString &kind,
                                                     const IndexPath &indexPath) {
    return {Category::SupplementaryView, kind, indexPath};
}

} // namespace platform
