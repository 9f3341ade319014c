/*
 * Places the header at the scroll offset, never above the content's top.
 */
#include "TemplateCollectionViewFlowLayout.h"

qreal TemplateCollectionViewFlowLayout::headerTop(qreal contentOffset) const {
    return contentOffset >= 0 ? contentOffset : 0;
}
