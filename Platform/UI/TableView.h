#pragma once

#include "ScrollView.h"

#include <QList>
#include <QPointer>

namespace platform {

class TableViewDataSource;
class TableViewDelegate;

// A vertical list of rows, each a full-width cell widget of its own height, one under the
// other. Rows come and go with a slide or a fade: a deleted row slides out to the right or
// fades, the rows under it move up, an inserted row fades in; animations land at once while
// Animation's instant switch is on. Cells belong to the data source: the table takes them
// into its content and, when their row goes, hides them and gives them back. One row at most
// is selected: a tap selects its row and tells the delegate; a selected TableViewCell shows
// it. Main thread.
class TableView : public ScrollView {
    Q_OBJECT

public:
    enum class RowAnimation { None, Fade, Right, Automatic };
    enum class ScrollPosition { None, Top, Middle, Bottom };

    static constexpr double rowAnimationSeconds = 0.3;

    explicit TableView(QWidget *parent = nullptr);
    ~TableView() override;

    TableViewDataSource *dataSource() const { return m_dataSource; }
    void setDataSource(TableViewDataSource *dataSource) { m_dataSource = dataSource; }
    TableViewDelegate *tableDelegate() const { return m_tableDelegate; }
    void setTableDelegate(TableViewDelegate *delegate) { m_tableDelegate = delegate; }

    // Selects the row (another selected row is deselected) and scrolls it into the position;
    // the delegate is not told. A row past the end selects nothing.
    void selectRow(int row, bool animated, ScrollPosition position);
    void deselectRow(int row, bool animated);
    // -1 when no row is selected.
    int indexForSelectedRow() const { return m_selectedRow; }

    // Asks the data source for every row again and shows them at once.
    void reloadData();
    // The source has these rows in addition (new indexes) or no longer (old indexes).
    void insertRows(const QList<int> &rows, RowAnimation animation);
    void deleteRows(const QList<int> &rows, RowAnimation animation);
    // Every row again, the cells that stay fading back in.
    void reloadSection(RowAnimation animation);

    int numberOfRows() const { return int(m_cells.size()); }
    // The cell shown in that row; null past the end.
    QWidget *cellForRow(int row) const;
    // -1 when the widget is no row's cell.
    int rowForCell(const QWidget *cell) const;
    // The row's frame in content coordinates.
    QRect rectForRow(int row) const;

protected:
    void layoutSubviews() override;
    void tapped(const QPointF &contentPoint) override;

private:
    // Reads the rows from the data source.
    QList<QPointer<QWidget>> sourceCells();
    // Places every row where it belongs, moving them there when animated.
    void placeRows(bool animated);
    void release(QWidget *cell);
    // Marks the cells by the selected row.
    void showSelection();

    TableViewDataSource *m_dataSource = nullptr;
    TableViewDelegate *m_tableDelegate = nullptr;
    int m_selectedRow = -1;
    QList<QPointer<QWidget>> m_cells;
    QList<int> m_heights;
    // Cells taken in since the rows were last placed.
    QList<QPointer<QWidget>> m_fresh;
};

} // namespace platform
