/*
 * Shows a data source's items and section headers as reusable views placed by a flow layout inside
 * a scroll view's content. layout() loads counts (cached until reloadData), prepares the layout,
 * sets the content size and clamps the offset. lineUpShownViews() then keeps the m_shown map from
 * element keys (an empty kind for cells, else the element kind) to views in step with the layout's
 * elements in bounds. Leaving views go back to per-kind-and-identifier pools or are deleted, and
 * dequeue() hands them out again or makes new ones from registered factories. Selection is a set
 * of index paths that shown cells only mirror.
 */
#include "CollectionView.h"

#include "CollectionReusableView.h"
#include "CollectionViewCell.h"
#include "CollectionViewDataSource.h"
#include "CollectionViewDelegate.h"
#include "CollectionViewFlowLayout.h"

#include <QScopedValueRollback>

#include <algorithm>

namespace platform {

namespace {

// Edges rounded one by one, so that neighbouring frames neither overlap nor leave a gap.
QRect pixelRect(const QRectF &frame) {
    // Example: frames spanning 0 to 10.4 and 10.4 to 20.8 become 0 to 10 (width 10) and 10 to 21
    // (width 11), meeting exactly at 10.
    const int left = qRound(frame.left());
    const int top = qRound(frame.top());
    return {left, top, qRound(frame.right()) - left, qRound(frame.bottom()) - top};
}

} // namespace

const QString CollectionView::elementKindSectionHeader =
    QStringLiteral("CollectionElementKindSectionHeader");

CollectionView::CollectionView(std::unique_ptr<CollectionViewFlowLayout> layout, QWidget *parent)
    : ScrollView(parent),
      m_layout(layout ? std::move(layout) : std::make_unique<CollectionViewFlowLayout>()) {
    // The layout points back at this view and starts invalid, so the first layout() prepares it; a
    // null layout argument gets a default flow layout.
    m_layout->m_collectionView = this;
    m_layout->m_valid = false;
}

CollectionView::~CollectionView() {
    // Unlinks the layout before the unique_ptr member destroys it.
    m_layout->m_collectionView = nullptr;
}

void CollectionView::setDataSource(CollectionViewDataSource *dataSource) {
    m_dataSource = dataSource;
    // A new data source discards counts, selection and shown views through reloadData.
    reloadData();
}

CollectionViewDelegate *CollectionView::delegate() const {
    // The delegate is stored by the scroll view; one of another type reads as none here.
    return dynamic_cast<CollectionViewDelegate *>(ScrollView::delegate());
}

void CollectionView::setDelegate(CollectionViewDelegate *delegate) {
    ScrollView::setDelegate(delegate);
    // Sizes may come from the delegate.
    m_layout->invalidateLayout();
}

void CollectionView::registerCellClass(const QString &identifier, CellFactory factory) {
    // Cells share the factory map with supplementary views under an empty kind; registering an
    // identifier again replaces its factory, and an empty factory yields null.
    m_factories.insert({QString(), identifier},
                       [factory = std::move(factory)]() -> CollectionReusableView * {
                           return factory ? factory() : nullptr;
                       });
}

void CollectionView::registerSupplementaryViewClass(const QString &kind, const QString &identifier,
                                                    SupplementaryViewFactory factory) {
    m_factories.insert({kind, identifier}, std::move(factory));
}

CollectionViewCell *CollectionView::dequeueReusableCell(const QString &identifier,
                                                        const IndexPath &) {
    // The index path plays no part; cells come from the empty-kind pool.
    return static_cast<CollectionViewCell *>(dequeue(QString(), identifier));
}

CollectionReusableView *CollectionView::dequeueReusableSupplementaryView(const QString &kind,
                                                                         const QString &identifier,
                                                                         const IndexPath &) {
    return dequeue(kind, identifier);
}

CollectionReusableView *CollectionView::dequeue(const QString &kind, const QString &identifier) {
    const PoolKey key{kind, identifier};
    QList<CollectionReusableView *> &pool = m_pool[key];
    // The most recently pooled view is reused first, after prepareForReuse clears it.
    if (!pool.isEmpty()) {
        CollectionReusableView *view = pool.takeLast();
        view->prepareForReuse();
        return view;
    }
    // With nothing pooled, a new view comes from the factory, tagged so putAway() can return it to
    // this pool, hidden until lineUpShownViews() places it, and parented to the content view; with
    // no factory the answer is null.
    const SupplementaryViewFactory factory = m_factories.value(key);
    if (!factory) {
        qWarning("CollectionView: nothing registered under \"%s\"%s%s", qUtf8Printable(identifier),
                 kind.isEmpty() ? "" : " for the kind ", qUtf8Printable(kind));
        return nullptr;
    }
    CollectionReusableView *view = factory();
    if (!view)
        return nullptr;
    view->m_reuseIdentifier = identifier;
    view->m_elementKind = kind;
    view->hide();
    view->setParent(contentView());
    return view;
}

int CollectionView::numberOfSections() {
    loadCounts();
    // Counts are loaded lazily from the data source and kept until reloadData().
    return int(m_itemCounts.size());
}

int CollectionView::numberOfItemsInSection(int section) {
    loadCounts();
    // An out-of-range section has no items rather than failing.
    return section >= 0 && section < m_itemCounts.size() ? m_itemCounts.at(section) : 0;
}

void CollectionView::reloadData() {
    // Nothing is asked of the data source here: the next layout() reloads the counts and, through
    // m_reloadShown, puts away every shown view so each element is asked for anew.
    m_countsLoaded = false;
    m_reloadShown = true;
    m_selected.clear();
    clearHighlight();
    m_layout->invalidateLayout();
}

void CollectionView::reloadItemsAtIndexPaths(const QList<IndexPath> &indexPaths) {
    // Laid out first so m_shown is current; the shown items among the paths are put away and the
    // relayout asks the data source for them again, while items not on show need nothing.
    layoutIfNeeded();
    QList<ElementKey> shown;
    for (const IndexPath &indexPath : indexPaths) {
        if (!isValidItem(indexPath)) {
            qWarning() << "CollectionView: no item to reload at" << indexPath;
            continue;
        }
        if (m_shown.contains({QString(), indexPath}))
            shown.append({QString(), indexPath});
    }
    putAway(shown);
    m_layout->invalidateLayout();
    layoutIfNeeded();
}

void CollectionView::setNeedsLayout() {
    // Requests coalesce: one queued call runs layout(false) on a later turn of the event loop,
    // however often this is called before it.
    m_needsLayout = true;
    if (m_layoutPosted)
        return;
    m_layoutPosted = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_layoutPosted = false;
            layout(false);
        },
        Qt::QueuedConnection);
}

void CollectionView::layoutIfNeeded() {
    // Unlike the queued layout, this also builds elements held back for lying outside the window's
    // visible area.
    layout(true);
}

void CollectionView::layout(bool wholeBounds) {
    // Returns early when re-entered from a callback, or when counts, layout and flags are all
    // current and no held-back elements need building.
    if (m_inLayout ||
        (!m_needsLayout && m_countsLoaded && m_layout->m_valid && !(wholeBounds && m_heldBack)))
        return;
    const QScopedValueRollback<bool> guard(m_inLayout, true);
    m_needsLayout = false;
    // Unloaded counts mean the data changed, so the layout must be prepared again.
    if (!m_countsLoaded)
        m_layout->m_valid = false;
    loadCounts();
    if (m_reloadShown) {
        m_reloadShown = false;
        putAway(m_shown.keys());
    }
    for (int pass = 0; pass < 2 && !m_layout->m_valid; ++pass) {
        // Marked valid before prepareLayout, so an invalidation during the pass is seen by the
        // loop; the inset prepared with is kept for layoutSubviews() to compare.
        m_layout->m_valid = true;
        m_preparedInset = contentInset();
        m_layout->prepareLayout();
        setContentSize(m_layout->collectionViewContentSize());
        // Content that shrank under the offset brings the offset back inside; a layout that
        // follows the offset is prepared once more for it.
        const QPointF offset = contentOffset();
        const QPointF maximum = maximumContentOffset();
        // Example: with a maximum y offset of 100 and a minimum of 0, a y of 300 becomes 100 and a
        // y of -20 becomes 0.
        const QPointF inside(
            std::max(std::min(offset.x(), maximum.x()), minimumContentOffset().x()),
            std::max(std::min(offset.y(), maximum.y()), minimumContentOffset().y()));
        if (inside != offset)
            setContentOffset(inside);
    }
    lineUpShownViews(wholeBounds);
    m_needsLayout = false;
}

QRectF CollectionView::windowArea() const {
    // A hidden view shows nothing; it is told when it is shown.
    if (!isVisible())
        return {};
    // Starts from the view's rect and clips it by each ancestor's rect up to the window while
    // summing positions; the result is shifted back into this view's coordinates and then by the
    // content offset into content coordinates.
    QRect area = rect();
    QPoint shift;
    for (const QWidget *widget = this; !widget->isWindow() && widget->parentWidget();
         widget = widget->parentWidget()) {
        shift += widget->pos();
        area = area.translated(widget->pos()) & widget->parentWidget()->rect();
    }
    return QRectF(area.translated(-shift)).translated(contentOffset());
}

QList<CollectionViewCell *> CollectionView::visibleCells() {
    layoutIfNeeded();
    QList<CollectionViewCell *> cells;
    for (auto it = m_shown.cbegin(); it != m_shown.cend(); ++it) {
        // Cells are the entries with an empty kind; supplementary views are skipped.
        if (it.key().first.isEmpty())
            cells.append(static_cast<CollectionViewCell *>(it->view));
    }
    return cells;
}

QList<IndexPath> CollectionView::indexPathsForVisibleItems() {
    layoutIfNeeded();
    QList<IndexPath> indexPaths;
    for (auto it = m_shown.cbegin(); it != m_shown.cend(); ++it) {
        if (it.key().first.isEmpty())
            indexPaths.append(it.key().second);
    }
    return indexPaths;
}

CollectionViewCell *CollectionView::cellForItemAtIndexPath(const IndexPath &indexPath) {
    layoutIfNeeded();
    const auto found = m_shown.constFind({QString(), indexPath});
    return found == m_shown.cend() ? nullptr : static_cast<CollectionViewCell *>(found->view);
}

std::optional<IndexPath> CollectionView::indexPathForCell(const CollectionViewCell *cell) {
    layoutIfNeeded();
    for (auto it = m_shown.cbegin(); it != m_shown.cend(); ++it) {
        if (it.key().first.isEmpty() && it->view == cell)
            return it.key().second;
    }
    return std::nullopt;
}

std::optional<IndexPath> CollectionView::indexPathForItemAtPoint(const QPointF &point) {
    layoutIfNeeded();
    std::optional<CollectionViewLayoutAttributes> top;
    // Several elements can cover the point: the cell with the highest zIndex wins, and among equal
    // ones the later answer wins because of >=; headers and items beyond the counts are ignored.
    for (const auto &attributes :
         m_layout->layoutAttributesForElementsInRect(QRectF(point, QSizeF(1, 1)))) {
        if (attributes.representedElementCategory() ==
                CollectionViewLayoutAttributes::Category::Cell &&
            attributes.frame().contains(point) && isValidItem(attributes.indexPath()) &&
            (!top || attributes.zIndex() >= top->zIndex()))
            top = attributes;
    }
    return top ? std::optional<IndexPath>(top->indexPath()) : std::nullopt;
}

std::optional<CollectionViewLayoutAttributes>
CollectionView::layoutAttributesForItemAtIndexPath(const IndexPath &indexPath) {
    layoutIfNeeded();
    return m_layout->layoutAttributesForItemAtIndexPath(indexPath);
}

std::optional<CollectionViewLayoutAttributes>
CollectionView::layoutAttributesForSupplementaryElementOfKind(const QString &kind,
                                                              const IndexPath &indexPath) {
    layoutIfNeeded();
    return m_layout->layoutAttributesForSupplementaryViewOfKind(kind, indexPath);
}

CollectionReusableView *
CollectionView::supplementaryViewForElementKind(const QString &kind, const IndexPath &indexPath) {
    layoutIfNeeded();
    const auto found = m_shown.constFind({kind, indexPath});
    // An empty kind is the cells' key, so no cell is ever returned here.
    return found == m_shown.cend() || kind.isEmpty() ? nullptr : found->view;
}

void CollectionView::scrollToItemAtIndexPath(const IndexPath &indexPath, ScrollPosition position,
                                             bool animated) {
    const auto attributes = layoutAttributesForItemAtIndexPath(indexPath);
    if (!attributes) {
        qWarning() << "CollectionView: no item to scroll to at" << indexPath;
        return;
    }
    const QRectF frame = attributes->frame();
    if (position == ScrollPosition::None) {
        // None scrolls only as far as needed to bring the frame into view.
        scrollRectToVisible(frame, animated);
        return;
    }
    // Positions are taken inside the insets, where the content rests.
    const QMarginsF inset = contentInset();
    const qreal innerWidth = width() - inset.left() - inset.right();
    const qreal innerHeight = height() - inset.top() - inset.bottom();
    QPointF target = contentOffset();
    // Only the axis the position names moves. Example: inset top 64, item top 200 and Top give a y
    // of 136, so the item rests just under the inset; the result is clamped before scrolling.
    switch (position) {
    case ScrollPosition::Top:
        target.setY(frame.top() - inset.top());
        break;
    case ScrollPosition::CenteredVertically:
        target.setY(frame.center().y() - innerHeight / 2 - inset.top());
        break;
    case ScrollPosition::Bottom:
        target.setY(frame.bottom() - innerHeight - inset.top());
        break;
    case ScrollPosition::Left:
        target.setX(frame.left() - inset.left());
        break;
    case ScrollPosition::CenteredHorizontally:
        target.setX(frame.center().x() - innerWidth / 2 - inset.left());
        break;
    case ScrollPosition::Right:
        target.setX(frame.right() - innerWidth - inset.left());
        break;
    case ScrollPosition::None:
        break;
    }
    setContentOffset(clampedOffset(target), animated);
}

void CollectionView::setAllowsMultipleSelection(bool allows) {
    m_allowsMultipleSelection = allows;
    if (allows || m_selected.size() <= 1)
        return;
    // Down to one: the first selected item stays.
    const QList<IndexPath> selected = indexPathsForSelectedItems();
    // Selected paths come sorted, so the lowest index path is the one kept.
    for (qsizetype index = 1; index < selected.size(); ++index)
        deselectItemAtIndexPath(selected.at(index));
}

QList<IndexPath> CollectionView::indexPathsForSelectedItems() const {
    QList<IndexPath> selected(m_selected.cbegin(), m_selected.cend());
    std::sort(selected.begin(), selected.end());
    return selected;
}

void CollectionView::selectItemAtIndexPath(const IndexPath &indexPath, bool animated,
                                           ScrollPosition position) {
    layoutIfNeeded();
    if (!isValidItem(indexPath)) {
        qWarning() << "CollectionView: no item to select at" << indexPath;
        return;
    }
    // Every other path is deselected first so the new one ends up alone; programmatic selection
    // makes no delegate callbacks.
    if (!m_allowsMultipleSelection) {
        for (const IndexPath &other : indexPathsForSelectedItems()) {
            if (other != indexPath)
                deselectItemAtIndexPath(other);
        }
    }
    // The set holds the selection even for items not on show; lineUpShownViews applies it when
    // their cells appear.
    m_selected.insert(indexPath);
    setCellSelected(indexPath, true);
    if (position != ScrollPosition::None)
        scrollToItemAtIndexPath(indexPath, position, animated);
}

void CollectionView::deselectItemAtIndexPath(const IndexPath &indexPath) {
    m_selected.remove(indexPath);
    setCellSelected(indexPath, false);
}

void CollectionView::layoutSubviews() {
    // Lines are as long as the view less its side insets.
    if (m_layout->m_valid && (m_layout->shouldInvalidateLayoutForBoundsChange(bounds()) ||
                              contentInset() != m_preparedInset))
        m_layout->m_valid = false;
    m_needsLayout = true;
    layout(false);
}

void CollectionView::windowAreaChanged() {
    // Only held-back elements depend on the window area; otherwise moves and shows do nothing
    // here.
    if (!m_heldBack)
        return;
    m_needsLayout = true;
    layout(false);
}

void CollectionView::moveEvent(QMoveEvent *event) {
    ScrollView::moveEvent(event);
    windowAreaChanged();
}

void CollectionView::showEvent(QShowEvent *event) {
    ScrollView::showEvent(event);
    windowAreaChanged();
}

void CollectionView::touchBegan(const QPointF &contentPoint) {
    // A press highlights only a shown cell at the point; the highlight lasts until a cancel, a tap
    // or the cell being put away.
    if (!m_allowsSelection)
        return;
    const std::optional<IndexPath> indexPath = indexPathForItemAtPoint(contentPoint);
    if (!indexPath)
        return;
    if (CollectionViewCell *cell = cellForItemAtIndexPath(*indexPath)) {
        m_highlighted = indexPath;
        cell->setHighlighted(true);
    }
}

void CollectionView::touchCancelled() {
    clearHighlight();
}

void CollectionView::tapped(const QPointF &contentPoint) {
    clearHighlight();
    if (!m_allowsSelection)
        return;
    if (const std::optional<IndexPath> indexPath = indexPathForItemAtPoint(contentPoint))
        selectByUser(*indexPath);
}

bool CollectionView::isValidItem(const IndexPath &indexPath) {
    // A negative section yields zero items, so any path in it is invalid.
    return indexPath.item() >= 0 && indexPath.item() < numberOfItemsInSection(indexPath.section());
}

void CollectionView::loadCounts() {
    if (m_countsLoaded)
        return;
    m_countsLoaded = true;
    m_itemCounts.clear();
    if (!m_dataSource)
        return;
    // Negative counts from the data source are taken as zero with a warning; with no data source
    // there are no sections.
    int sections = m_dataSource->numberOfSectionsInCollectionView(this);
    if (sections < 0) {
        qWarning("CollectionView: %d sections taken as none", sections);
        sections = 0;
    }
    for (int section = 0; section < sections; ++section) {
        int items = m_dataSource->numberOfItemsInSection(this, section);
        if (items < 0) {
            qWarning("CollectionView: %d items in section %d taken as none", items, section);
            items = 0;
        }
        m_itemCounts.append(items);
    }
}

void CollectionView::lineUpShownViews(bool wholeBounds) {
    // Cleared here and set again for each new element whose frame misses the visible area; an
    // empty area, as for a hidden view, holds back every new element, while wholeBounds builds all
    // of them.
    m_heldBack = false;
    const QRectF shownArea = wholeBounds ? QRectF() : windowArea();
    QMap<ElementKey, CollectionViewLayoutAttributes> wanted;
    // Empty bounds want nothing, so every shown view is put away.
    if (!bounds().isEmpty()) {
        for (const auto &attributes : m_layout->layoutAttributesForElementsInRect(bounds())) {
            const bool item = attributes.representedElementCategory() ==
                              CollectionViewLayoutAttributes::Category::Cell;
            // A layout may answer for elements the counts no longer hold.
            if (item ? !isValidItem(attributes.indexPath())
                     : attributes.indexPath().section() < 0 ||
                           attributes.indexPath().section() >= numberOfSections() ||
                           attributes.representedElementKind().isEmpty())
                continue;
            wanted.insert(
                {item ? QString() : attributes.representedElementKind(), attributes.indexPath()},
                attributes);
        }
    }

    // Elements that left go back to the pool first, so that the new ones can take their views.
    QList<ElementKey> leaving;
    for (auto it = m_shown.cbegin(); it != m_shown.cend(); ++it) {
        if (!wanted.contains(it.key()))
            leaving.append(it.key());
    }
    putAway(leaving);

    bool restack = false;
    for (auto it = wanted.cbegin(); it != wanted.cend(); ++it) {
        const CollectionViewLayoutAttributes &attributes = it.value();
        auto shown = m_shown.find(it.key());
        if (shown == m_shown.end()) {
            if (!wholeBounds && !attributes.frame().intersects(shownArea)) {
                m_heldBack = true;
                continue;
            }
            CollectionReusableView *view = viewForElement(attributes);
            if (!view)
                continue;
            shown = m_shown.insert(it.key(), {view, attributes.zIndex()});
            view->setGeometry(pixelRect(attributes.frame()));
            // A newly shown cell starts unhighlighted, takes its selection from m_selected, and is
            // announced to the delegate before it is shown.
            if (it.key().first.isEmpty()) {
                auto *cell = static_cast<CollectionViewCell *>(view);
                cell->setHighlighted(false);
                cell->setSelected(m_selected.contains(attributes.indexPath()));
                if (CollectionViewDelegate *listener = delegate())
                    listener->willDisplayCell(this, cell, attributes.indexPath());
            }
            view->show();
            restack = true;
            continue;
        }
        // Elements already on show only move; restacking happens only when a zIndex changed or a
        // view was added.
        restack = restack || shown->zIndex != attributes.zIndex();
        shown->zIndex = attributes.zIndex();
        shown->view->setGeometry(pixelRect(attributes.frame()));
    }
    if (restack)
        lineUpStacking();
}

void CollectionView::lineUpStacking() {
    QList<Shown> order = m_shown.values();
    // Raising each view in ascending zIndex leaves the highest on top; the stable sort keeps equal
    // ones in the map's key order.
    std::stable_sort(order.begin(), order.end(),
                     [](const Shown &a, const Shown &b) { return a.zIndex < b.zIndex; });
    for (const Shown &shown : order)
        shown.view->raise();
}

CollectionReusableView *
CollectionView::viewForElement(const CollectionViewLayoutAttributes &attributes) {
    if (!m_dataSource)
        return nullptr;
    const IndexPath indexPath = attributes.indexPath();
    const bool item =
        attributes.representedElementCategory() == CollectionViewLayoutAttributes::Category::Cell;
    CollectionReusableView *view = item ? m_dataSource->cellForItemAtIndexPath(this, indexPath)
                                        : m_dataSource->viewForSupplementaryElementOfKind(
                                              this, attributes.representedElementKind(), indexPath);
    if (!view) {
        if (item)
            qWarning() << "CollectionView: the data source gave no cell for" << indexPath;
        return nullptr;
    }
    // A view already showing another element is refused rather than taken from it.
    for (const Shown &shown : std::as_const(m_shown)) {
        if (shown.view == view) {
            qWarning() << "CollectionView: the view given for" << indexPath
                       << "is on show for another element";
            return nullptr;
        }
    }
    // A view handed out without dequeuing leaves the pool it was in.
    m_pool[{view->m_elementKind, view->m_reuseIdentifier}].removeOne(view);
    if (view->parentWidget() != contentView())
        view->setParent(contentView());
    return view;
}

void CollectionView::putAway(const QList<ElementKey> &keys) {
    // Collected first, then hidden and pooled, and only then reported to the delegate, so its
    // callbacks see the shown map and pools already consistent.
    QList<std::pair<ElementKey, CollectionReusableView *>> gone;
    for (const ElementKey &key : keys) {
        const auto found = m_shown.constFind(key);
        if (found == m_shown.cend())
            continue;
        gone.append({key, found->view});
        m_shown.remove(key);
    }
    for (const auto &[key, view] : gone) {
        // A highlighted cell that is put away loses both the highlight and the record of it.
        if (key.first.isEmpty() && m_highlighted == key.second) {
            m_highlighted.reset();
            static_cast<CollectionViewCell *>(view)->setHighlighted(false);
        }
        view->hide();
        // A view made outside the pool has no identifier to be dequeued by.
        if (view->m_reuseIdentifier.isEmpty())
            view->deleteLater();
        else
            m_pool[{view->m_elementKind, view->m_reuseIdentifier}].append(view);
    }
    CollectionViewDelegate *listener = delegate();
    if (!listener)
        return;
    for (const auto &[key, view] : gone) {
        if (key.first.isEmpty())
            listener->didEndDisplayingCell(this, static_cast<CollectionViewCell *>(view),
                                           key.second);
    }
}

void CollectionView::setCellSelected(const IndexPath &indexPath, bool selected) {
    const auto found = m_shown.constFind({QString(), indexPath});
    if (found != m_shown.cend())
        static_cast<CollectionViewCell *>(found->view)->setSelected(selected);
}

void CollectionView::clearHighlight() {
    if (!m_highlighted)
        return;
    // The record is cleared even when the cell is no longer shown.
    const auto found = m_shown.constFind({QString(), *m_highlighted});
    m_highlighted.reset();
    if (found != m_shown.cend())
        static_cast<CollectionViewCell *>(found->view)->setHighlighted(false);
}

void CollectionView::selectByUser(const IndexPath &indexPath) {
    // Delegate callbacks may destroy this view; the guard stops the deselection loop once it is
    // gone.
    const QPointer<CollectionView> alive(this);
    // With multiple selection, a tap on a selected item toggles it off and reports only the
    // deselection.
    if (m_allowsMultipleSelection && m_selected.contains(indexPath)) {
        deselectItemAtIndexPath(indexPath);
        if (CollectionViewDelegate *listener = delegate())
            listener->didDeselectItemAtIndexPath(this, indexPath);
        return;
    }
    if (!m_allowsMultipleSelection) {
        for (const IndexPath &other : indexPathsForSelectedItems()) {
            if (other == indexPath)
                continue;
            deselectItemAtIndexPath(other);
            if (CollectionViewDelegate *listener = delegate())
                listener->didDeselectItemAtIndexPath(this, other);
            if (!alive)
                return;
        }
    }
    m_selected.insert(indexPath);
    setCellSelected(indexPath, true);
    if (CollectionViewDelegate *listener = delegate())
        listener->didSelectItemAtIndexPath(this, indexPath);
}

} // namespace platform
