#pragma once

#include "HeaderPinningFlowLayout.h"

// Glues the header to the visible top edge while the grid is pulled down past its top; the
// header scrolls away with the tiles otherwise.
class PlatinumCollectionViewFlowLayout : public HeaderPinningFlowLayout {
protected:
    qreal headerTop(qreal contentOffset) const override;
};
