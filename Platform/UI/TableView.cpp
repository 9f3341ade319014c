/*
 * Stacks the data source's cells vertically and keeps m_cells and m_heights as parallel
 * row-indexed lists. sourceCells rebuilds both from the data source, takes new cells into the
 * content view and marks them in m_fresh. The reload, insert and delete calls compare the cells
 * before and after that rebuild to release the ones gone and choose what to animate. placeRows
 * then computes each row's y, sets the content size and refreshes the selection. m_selectedRow
 * indexes the same lists.
 */
#include "TableView.h"

#include "Animation.h"
#include "TableViewCell.h"
#include "TableViewDataSource.h"
#include "TableViewDelegate.h"

#include <algorithm>

namespace platform {

TableView::TableView(QWidget *parent) : ScrollView(parent) {}

TableView::~TableView() {
    // The cells are the data source's: hand them back rather than delete them with the table.
    for (const QPointer<QWidget> &cell : std::as_const(m_cells))
        release(cell);
}

QList<QPointer<QWidget>> TableView::sourceCells() {
    QList<QPointer<QWidget>> cells;
    // Heights are cleared even without a data source, so both lists end up empty together.
    m_heights.clear();
    if (!m_dataSource)
        return cells;
    const int count = m_dataSource->numberOfRows(this);
    for (int row = 0; row < count; ++row) {
        QWidget *cell = m_dataSource->cellForRow(this, row);
        cells.append(cell);
        m_heights.append(m_dataSource->heightForRow(this, row));
        // A cell already in the content view stays where it is and is not fresh, so placeRows can
        // slide it to its new row. A null cell still takes its row and height.
        if (cell && cell->parentWidget() != contentView()) {
            addSubview(cell);
            cell->show();
            m_fresh.append(cell);
        }
    }
    return cells;
}

void TableView::release(QWidget *cell) {
    // Only cells this table holds are released. Resetting alpha to 1 means a cell faded out on
    // deletion comes back opaque if the source shows it again. Unparenting hands it back without
    // deleting it.
    if (!cell || cell->parentWidget() != contentView())
        return;
    cell->hide();
    Animation::setAlpha(cell, 1);
    cell->setParent(nullptr);
}

void TableView::reloadData() {
    // The old list is copied before it is replaced, so a cell present both before and after is
    // kept rather than released.
    const QList<QPointer<QWidget>> old = m_cells;
    m_cells = sourceCells();
    for (const QPointer<QWidget> &cell : old) {
        if (!m_cells.contains(cell))
            release(cell);
    }
    // Showing at full alpha undoes a fade or hide left by an interrupted insert or delete
    // animation.
    for (const QPointer<QWidget> &cell : std::as_const(m_cells)) {
        if (cell) {
            cell->show();
            Animation::setAlpha(cell, 1);
        }
    }
    placeRows(false);
}

void TableView::insertRows(const QList<int> &rows, RowAnimation animation) {
    m_cells = sourceCells();
    // Rows are placed before the fade, so new cells start in place (they are fresh) while the rows
    // around them slide. Only the listed rows fade in from 0.
    placeRows(animation != RowAnimation::None);
    for (int row : rows) {
        QWidget *cell = cellForRow(row);
        if (!cell || animation == RowAnimation::None)
            continue;
        Animation::setAlpha(cell, 0);
        Animation::animate(rowAnimationSeconds, {Animation::alpha(cell, 1)});
    }
}

void TableView::deleteRows(const QList<int> &rows, RowAnimation animation) {
    QList<QPointer<QWidget>> going;
    // The going cells are taken by their old indexes, before sourceCells replaces m_cells.
    for (int row : rows)
        going.append(cellForRow(row));
    m_cells = sourceCells();
    for (const QPointer<QWidget> &entry : std::as_const(going)) {
        QWidget *cell = entry;
        // A cell the source still returns, possibly in another row, is not deleted.
        if (!cell || m_cells.contains(entry))
            continue;
        // Raised so the leaving cell stays above the rows sliding up into its place.
        cell->raise();
        if (animation == RowAnimation::None) {
            release(cell);
            continue;
        }
        QList<Animation::Change> changes;
        // Right slides the cell out by the table's width; Fade and Automatic fade it to 0.
        if (animation == RowAnimation::Right)
            changes.append(Animation::geometry(cell, cell->geometry().translated(width(), 0)));
        else
            changes.append(Animation::alpha(cell, 0));
        // The cell is released only if it is still absent when the animation ends. A reload in
        // between that brings it back keeps it, and the QPointer turns null if the cell is deleted
        // meanwhile.
        Animation::animate(rowAnimationSeconds, changes, [this, entry] {
            if (entry && !m_cells.contains(entry))
                release(entry);
        });
    }
    placeRows(animation != RowAnimation::None);
}

void TableView::reloadSection(RowAnimation animation) {
    // reloadData places every row without motion; then each cell fades in from 0.
    reloadData();
    if (animation == RowAnimation::None)
        return;
    for (const QPointer<QWidget> &cell : std::as_const(m_cells)) {
        if (!cell)
            continue;
        Animation::setAlpha(cell, 0);
        Animation::animate(rowAnimationSeconds, {Animation::alpha(cell, 1)});
    }
}

QWidget *TableView::cellForRow(int row) const {
    // value() gives null for any index out of range, negatives included.
    return m_cells.value(row);
}

int TableView::rowForCell(const QWidget *cell) const {
    for (int row = 0; row < m_cells.size(); ++row) {
        if (cell && m_cells.at(row) == cell)
            return row;
    }
    return -1;
}

QRect TableView::rectForRow(int row) const {
    // Sums the heights above the row. With heights 44, 60, 44, row 2 is at y 104 with height 44. A
    // row past the end sits at the total height with height 0.
    int y = 0;
    for (int index = 0; index < row && index < m_heights.size(); ++index)
        y += m_heights.at(index);
    return {0, y, width(), m_heights.value(row)};
}

void TableView::placeRows(bool animated) {
    int y = 0;
    QList<Animation::Change> moves;
    for (int row = 0; row < m_cells.size(); ++row) {
        const int height = m_heights.value(row);
        if (QWidget *cell = m_cells.at(row)) {
            const QRect frame(0, y, width(), height);
            // A row that just arrived starts in its place; the others move there.
            if (animated && !m_fresh.contains(cell) && cell->geometry() != frame)
                moves.append(Animation::geometry(cell, frame));
            else
                cell->setGeometry(frame);
        }
        y += height;
    }
    m_fresh.clear();
    setContentSize(QSizeF(width(), y));
    showSelection();
    if (!moves.isEmpty())
        Animation::animate(rowAnimationSeconds, moves);
}

// Only cells whose width differs from the table's are re-laid. Adding 1 to both sides of
// qFuzzyCompare avoids its failure at zero.
void TableView::layoutSubviews() {
    ScrollView::layoutSubviews();
    int y = 0;
    for (int row = 0; row < m_cells.size(); ++row) {
        const int height = m_heights.value(row);
        if (QWidget *cell = m_cells.at(row); cell && cell->width() != width())
            cell->setGeometry(0, y, width(), height);
        y += height;
    }
    if (!qFuzzyCompare(contentSize().width() + 1, width() + 1.0))
        setContentSize(QSizeF(width(), y));
}

void TableView::selectRow(int row, bool animated, ScrollPosition position) {
    // Selection happens before scrolling, so ScrollPosition::None selects without moving.
    if (row < 0 || row >= m_cells.size())
        return;
    m_selectedRow = row;
    showSelection();
    const QRect frame = rectForRow(row);
    const qreal visible = height() - contentInset().top() - contentInset().bottom();
    // The floor of -inset.top keeps maxY no smaller than the clamp's lower bound when the content
    // is shorter than the view.
    const qreal maxY = std::max<qreal>(-contentInset().top(),
                                       contentSize().height() - height() + contentInset().bottom());
    qreal y = contentOffset().y();
    switch (position) {
    case ScrollPosition::None:
        return;
    case ScrollPosition::Top:
        // For example, with a 64 top inset, a row at y 200 scrolls to 136.
        y = frame.top() - contentInset().top();
        break;
    case ScrollPosition::Middle:
        y = frame.center().y() - contentInset().top() - visible / 2;
        break;
    case ScrollPosition::Bottom:
        // QRect::bottom is top + height − 1, hence the + 1 to reach the row's lower edge.
        y = frame.bottom() + 1 - height() + contentInset().bottom();
        break;
    }
    setContentOffset(QPointF(contentOffset().x(), std::clamp(y, -contentInset().top(), maxY)),
                     animated);
}

void TableView::deselectRow(int row, bool) {
    // Only the selected row can be deselected; the animated flag is ignored.
    if (row != m_selectedRow || row < 0)
        return;
    m_selectedRow = -1;
    showSelection();
}

void TableView::showSelection() {
    // A selection past the end, left by a shrinking reload, is dropped.
    if (m_selectedRow >= m_cells.size())
        m_selectedRow = -1;
    for (int row = 0; row < m_cells.size(); ++row) {
        // Only TableViewCell cells show selection; other widgets are left alone.
        if (auto *cell = qobject_cast<TableViewCell *>(m_cells.at(row).data()))
            cell->setSelected(row == m_selectedRow);
    }
}

void TableView::tapped(const QPointF &contentPoint) {
    ScrollView::tapped(contentPoint);
    // Rows tile from 0 without gaps, so at most one contains the point. A tap below the last row
    // changes nothing. The delegate hears of it after the cells show the new selection.
    for (int row = 0; row < m_cells.size(); ++row) {
        if (!rectForRow(row).contains(contentPoint.toPoint()))
            continue;
        m_selectedRow = row;
        showSelection();
        if (m_tableDelegate)
            m_tableDelegate->didSelectRow(this, row);
        return;
    }
}

} // namespace platform
