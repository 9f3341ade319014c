#pragma once

#include "CollectionViewFlowLayout.h"
#include "CollectionViewLayoutAttributes.h"
#include "IndexPath.h"
#include "ScrollView.h"

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace platform {

class CollectionReusableView;
class CollectionViewCell;
class CollectionViewDataSource;
class CollectionViewDelegate;

// A scroll view of items in sections, placed by a flow layout. Only the elements whose
// frames meet the visible part of the content are live widgets: the data source fills them
// from views it dequeues by reuse identifier, and an element that scrolls out hands its view
// back to the reuse pool. A tap on an item selects it and tells the delegate; a drag scrolls.
// Counts are read again, and every element asked for again, after reloadData(), on the next
// turn of the main loop or at the first question about what is shown, whichever comes first.
// Elements that the window cannot show (on a page of a pager out of view, or while hidden) wait
// to be made until they come into view or until a question about what is shown; either way the
// answers are as if they had been made with the rest. Main thread only.
class CollectionView : public ScrollView {
    Q_OBJECT

public:
    enum class ScrollPosition {
        None,
        Top,
        CenteredVertically,
        Bottom,
        Left,
        CenteredHorizontally,
        Right
    };
    using CellFactory = std::function<CollectionViewCell *()>;
    using SupplementaryViewFactory = std::function<CollectionReusableView *()>;

    // The kind of a section's header.
    static const QString elementKindSectionHeader;

    // Takes the layout; a plain flow layout when none is given.
    explicit CollectionView(std::unique_ptr<CollectionViewFlowLayout> layout = {},
                            QWidget *parent = nullptr);
    ~CollectionView() override;

    CollectionViewFlowLayout *collectionViewLayout() const { return m_layout.get(); }

    // Neither is owned: each outlives the view or is cleared first.
    CollectionViewDataSource *dataSource() const { return m_dataSource; }
    void setDataSource(CollectionViewDataSource *dataSource);
    CollectionViewDelegate *delegate() const;
    void setDelegate(CollectionViewDelegate *delegate);

    // How to make a new view when the pool under the identifier is empty.
    void registerCellClass(const QString &identifier, CellFactory factory);
    template <class Cell> void registerCellClass(const QString &identifier) {
        registerCellClass(identifier, [] { return new Cell; });
    }
    void registerSupplementaryViewClass(const QString &kind, const QString &identifier,
                                        SupplementaryViewFactory factory);
    template <class View>
    void registerSupplementaryViewClass(const QString &kind, const QString &identifier) {
        registerSupplementaryViewClass(kind, identifier, [] { return new View; });
    }
    // A view from the pool, after its prepareForReuse(), or a new one; null with a warning
    // for an identifier never registered.
    CollectionViewCell *dequeueReusableCell(const QString &identifier, const IndexPath &indexPath);
    CollectionReusableView *dequeueReusableSupplementaryView(const QString &kind,
                                                             const QString &identifier,
                                                             const IndexPath &indexPath);

    // The counts the data source gave at the last reload.
    int numberOfSections();
    int numberOfItemsInSection(int section);

    // Forgets the counts, every shown element and the selection.
    void reloadData();
    // Asks the data source again for these items (their sizes too); the counts stay.
    void reloadItemsAtIndexPaths(const QList<IndexPath> &indexPaths);
    // Lays out on the next turn of the main loop, or at layoutIfNeeded().
    void setNeedsLayout();
    // Lays out now, with every element in the bounds made, whether the window shows it or not.
    void layoutIfNeeded();

    // The items on show, in index path order.
    QList<CollectionViewCell *> visibleCells();
    QList<IndexPath> indexPathsForVisibleItems();
    // The cell on show for the item; null when it is not shown.
    CollectionViewCell *cellForItemAtIndexPath(const IndexPath &indexPath);
    std::optional<IndexPath> indexPathForCell(const CollectionViewCell *cell);
    // The item whose frame holds a content point.
    std::optional<IndexPath> indexPathForItemAtPoint(const QPointF &point);
    std::optional<CollectionViewLayoutAttributes>
    layoutAttributesForItemAtIndexPath(const IndexPath &indexPath);
    std::optional<CollectionViewLayoutAttributes>
    layoutAttributesForSupplementaryElementOfKind(const QString &kind, const IndexPath &indexPath);
    // The supplementary view on show; null when it is not shown.
    CollectionReusableView *supplementaryViewForElementKind(const QString &kind,
                                                            const IndexPath &indexPath);
    // Brings the item to the position (or, for None, just into view), within the edges.
    void scrollToItemAtIndexPath(const IndexPath &indexPath, ScrollPosition position,
                                 bool animated);

    bool allowsSelection() const { return m_allowsSelection; }
    void setAllowsSelection(bool allows) { m_allowsSelection = allows; }
    // Off, selecting an item deselects the others.
    bool allowsMultipleSelection() const { return m_allowsMultipleSelection; }
    void setAllowsMultipleSelection(bool allows);
    QList<IndexPath> indexPathsForSelectedItems() const;
    // Selection by code: the delegate is not told.
    void selectItemAtIndexPath(const IndexPath &indexPath, bool animated, ScrollPosition position);
    void deselectItemAtIndexPath(const IndexPath &indexPath);

protected:
    void layoutSubviews() override;
    void windowAreaChanged() override;
    void moveEvent(QMoveEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void touchBegan(const QPointF &contentPoint) override;
    void touchCancelled() override;
    void tapped(const QPointF &contentPoint) override;

private:
    // Items have an empty kind.
    using ElementKey = std::pair<QString, IndexPath>;
    struct Shown {
        CollectionReusableView *view;
        int zIndex;
    };

    bool isValidItem(const IndexPath &indexPath);
    void loadCounts();
    // Without `wholeBounds`, new elements are made only where the window shows the view.
    void layout(bool wholeBounds);
    // The part of the content that the window can show, through every enclosing widget; none
    // while hidden.
    QRectF windowArea() const;
    void lineUpShownViews(bool wholeBounds);
    // Higher z-indexes above, items below headers of the same z-index.
    void lineUpStacking();
    CollectionReusableView *viewForElement(const CollectionViewLayoutAttributes &attributes);
    // Takes the views out of the shown set, pools them and tells the delegate.
    void putAway(const QList<ElementKey> &keys);
    CollectionReusableView *dequeue(const QString &kind, const QString &identifier);
    void setCellSelected(const IndexPath &indexPath, bool selected);
    void clearHighlight();
    // A tap's selection, told to the delegate.
    void selectByUser(const IndexPath &indexPath);

    std::unique_ptr<CollectionViewFlowLayout> m_layout;
    CollectionViewDataSource *m_dataSource = nullptr;
    // By kind and reuse identifier; items have an empty kind.
    using PoolKey = std::pair<QString, QString>;
    QMap<PoolKey, SupplementaryViewFactory> m_factories;
    QMap<PoolKey, QList<CollectionReusableView *>> m_pool;
    QMap<ElementKey, Shown> m_shown;

    QMarginsF m_preparedInset;
    QList<int> m_itemCounts;
    bool m_countsLoaded = false;
    bool m_reloadShown = false;
    bool m_needsLayout = true;
    bool m_layoutPosted = false;
    bool m_inLayout = false;
    // Elements in the bounds wait, unmade, for the window to show them.
    bool m_heldBack = false;

    bool m_allowsSelection = true;
    bool m_allowsMultipleSelection = false;
    QSet<IndexPath> m_selected;
    std::optional<IndexPath> m_highlighted;
};

} // namespace platform
