#pragma once

#include "Platform/UI/CollectionViewFlowLayout.h"

// A flow layout for a one-section grid that moves the section's header to a top edge worked
// out from the vertical content offset, above the tiles, and adds the header even when its
// own place lies outside the asked rect. It is asked again on every scroll step.
class HeaderPinningFlowLayout : public platform::CollectionViewFlowLayout {
public:
    QList<platform::CollectionViewLayoutAttributes>
    layoutAttributesForElementsInRect(const QRectF &rect) const override;
    bool shouldInvalidateLayoutForBoundsChange(const QRectF &newBounds) const override;

    static constexpr int headerZIndex = 2;

protected:
    // The header's top for the grid's vertical content offset.
    virtual qreal headerTop(qreal contentOffset) const = 0;

private:
    void pin(platform::CollectionViewLayoutAttributes *attributes) const;
};
