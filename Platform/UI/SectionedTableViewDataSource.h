#pragma once

class QWidget;

namespace platform {

class IndexPath;
class SectionedTableView;

// What a sectioned table shows: its sections, each with an optional header gap and rows, each
// row a cell widget that the data source keeps (the table shows it and hands it back when
// the row goes). Not owned by the table.
class SectionedTableViewDataSource {
public:
    virtual ~SectionedTableViewDataSource() = default;

    virtual int numberOfSections(SectionedTableView *) { return 1; }
    virtual int numberOfRowsInSection(SectionedTableView *tableView, int section) = 0;
    virtual QWidget *cellForRowAtIndexPath(SectionedTableView *tableView,
                                           const IndexPath &indexPath) = 0;
    virtual int heightForRowAtIndexPath(SectionedTableView *, const IndexPath &) { return 44; }
    // Above the section's first row a clear header of this height; none for 0.
    virtual int heightForHeaderInSection(SectionedTableView *, int) { return 0; }
};

} // namespace platform
