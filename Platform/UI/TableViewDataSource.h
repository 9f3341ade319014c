#pragma once

class QWidget;

namespace platform {

class TableView;

// What a table view shows: its rows, each a cell widget that the data source keeps (the
// table shows it and hands it back when the row goes), at the height the source gives.
// One section. Not owned by the table view.
class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;

    virtual int numberOfRows(TableView *tableView) = 0;
    virtual QWidget *cellForRow(TableView *tableView, int row) = 0;
    virtual int heightForRow(TableView *tableView, int row) = 0;
};

} // namespace platform
