#pragma once

#include "HeaderPinningFlowLayout.h"

// Keeps the header on the visible top edge while the tiles scroll up beneath it; pulled down
// past its top, the grid leaves the header at the top of its content.
class TemplateCollectionViewFlowLayout : public HeaderPinningFlowLayout {
protected:
    qreal headerTop(qreal contentOffset) const override;
};
