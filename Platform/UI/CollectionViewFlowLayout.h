#pragma once

#include "CollectionViewLayoutAttributes.h"
#include "IndexPath.h"

#include <QList>
#include <QMarginsF>
#include <QRectF>
#include <QSizeF>

#include <optional>

namespace platform {

class CollectionView;

// Lays the items of each section out in lines: a vertical layout fills rows from left to
// right and stacks them downwards, a horizontal one fills columns from top to bottom and
// stacks them rightwards. Each section has an optional header across the whole line, then
// its inset; items of a line keep at least the inter-item spacing and lines at least the
// line spacing. A full line spreads its spare room evenly between its items; the last line of
// a section keeps the spacing of the line before it, so that columns line up. Items are
// centred across their line. Sizes, insets and spacings come from the collection view's
// delegate when it is a CollectionViewDelegateFlowLayout, else from the properties here.
//
// The answers are virtual so that a layout can move elements (for instance pin a header);
// such a layout answers true to shouldInvalidateLayoutForBoundsChange() to be asked again as
// the view scrolls.
class CollectionViewFlowLayout {
public:
    enum class ScrollDirection { Vertical, Horizontal };

    CollectionViewFlowLayout();
    virtual ~CollectionViewFlowLayout();
    CollectionViewFlowLayout(const CollectionViewFlowLayout &) = delete;
    CollectionViewFlowLayout &operator=(const CollectionViewFlowLayout &) = delete;

    // The view it lays out; set by the collection view that takes the layout.
    CollectionView *collectionView() const { return m_collectionView; }

    ScrollDirection scrollDirection() const { return m_scrollDirection; }
    void setScrollDirection(ScrollDirection direction);
    QSizeF itemSize() const { return m_itemSize; }
    void setItemSize(const QSizeF &size);
    qreal minimumLineSpacing() const { return m_minimumLineSpacing; }
    void setMinimumLineSpacing(qreal spacing);
    qreal minimumInteritemSpacing() const { return m_minimumInteritemSpacing; }
    void setMinimumInteritemSpacing(qreal spacing);
    QMarginsF sectionInset() const { return m_sectionInset; }
    void setSectionInset(const QMarginsF &inset);
    QSizeF headerReferenceSize() const { return m_headerReferenceSize; }
    void setHeaderReferenceSize(const QSizeF &size);

    // Works out every frame from the collection view's counts and size; the collection view
    // calls it when the layout was invalidated.
    virtual void prepareLayout();
    virtual QSizeF collectionViewContentSize() const;
    // Every element whose frame meets `rect`, items and headers.
    virtual QList<CollectionViewLayoutAttributes>
    layoutAttributesForElementsInRect(const QRectF &rect) const;
    virtual std::optional<CollectionViewLayoutAttributes>
    layoutAttributesForItemAtIndexPath(const IndexPath &indexPath) const;
    // The header of indexPath's section, when it has one.
    virtual std::optional<CollectionViewLayoutAttributes>
    layoutAttributesForSupplementaryViewOfKind(const QString &kind,
                                               const IndexPath &indexPath) const;
    // Whether moving the visible part of the content to `newBounds` needs a new layout; by
    // default only a change of size does.
    virtual bool shouldInvalidateLayoutForBoundsChange(const QRectF &newBounds) const;
    // The frames are worked out again before the view next lays out.
    void invalidateLayout();

private:
    friend class CollectionView;

    struct Section {
        std::optional<CollectionViewLayoutAttributes> header;
        QList<QRectF> items;
    };

    void lineUpSection(int section, qreal *position);

    CollectionView *m_collectionView = nullptr;
    bool m_valid = false;
    ScrollDirection m_scrollDirection = ScrollDirection::Vertical;
    QSizeF m_itemSize{50, 50};
    qreal m_minimumLineSpacing = 10;
    qreal m_minimumInteritemSpacing = 10;
    QMarginsF m_sectionInset;
    QSizeF m_headerReferenceSize;

    QList<Section> m_sections;
    QSizeF m_contentSize;
    // The room for one line, across the scrolling direction.
    qreal m_lineRoom = 0;
    QSizeF m_preparedSize;
};

} // namespace platform
