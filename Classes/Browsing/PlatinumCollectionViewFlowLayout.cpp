/*
 * Places the grid header at the visible top only while the grid is pulled down past its top.
 */
#include "PlatinumCollectionViewFlowLayout.h"

qreal PlatinumCollectionViewFlowLayout::headerTop(qreal contentOffset) const {
    return contentOffset <= 0 ? contentOffset : 0;
}
