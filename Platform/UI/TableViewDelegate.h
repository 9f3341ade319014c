#pragma once

namespace platform {

class TableView;

// Told when the user taps a row of a table view; the row is selected first. Not owned.
class TableViewDelegate {
public:
    virtual ~TableViewDelegate() = default;

    virtual void didSelectRow(TableView *tableView, int row) = 0;
};

} // namespace platform
