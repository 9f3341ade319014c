#pragma once

#include "IndexPath.h"
#include "TableView.h"
#include "TableViewDataSource.h"

#include <QList>

#include <memory>
#include <vector>

namespace platform {

class SectionedTableViewDataSource;

// A table whose rows come in sections, each headed by a clear gap of the height its data
// source gives, shown as one list of rows (a header is a row of its own). Rows and whole
// sections come and go with the list's animations; several changes made between
// beginUpdates() and endUpdates() run as one: deletions name places in the table as it was,
// insertions places in the table as it becomes. A tap on a row emits rowSelected(); a tap
// beside every row emits backgroundTapped(). Main thread.
class SectionedTableView : public TableView, private TableViewDataSource {
    Q_OBJECT

public:
    explicit SectionedTableView(QWidget *parent = nullptr);
    ~SectionedTableView() override;

    SectionedTableViewDataSource *sectionDataSource() const { return m_source; }
    void setSectionDataSource(SectionedTableViewDataSource *source) { m_source = source; }

    // What the table shows now, which may lag behind its data source until it is told.
    int numberOfSections() const;
    int numberOfRowsInSection(int section) const;
    // The cell shown at that place; null when there is none.
    QWidget *cellForRowAtIndexPath(const IndexPath &indexPath) const;
    // The place of a shown cell; an invalid (-1, -1) path for any other widget.
    IndexPath indexPathForCell(const QWidget *cell) const;
    // The clear header of a shown section; null without one.
    QWidget *headerViewForSection(int section) const;

    void beginUpdates();
    void endUpdates();
    void insertSections(const QList<int> &sections, RowAnimation animation);
    void deleteSections(const QList<int> &sections, RowAnimation animation);
    void insertRowsAtIndexPaths(const QList<IndexPath> &paths, RowAnimation animation);
    void deleteRowsAtIndexPaths(const QList<IndexPath> &paths, RowAnimation animation);

signals:
    void rowSelected(const platform::IndexPath &indexPath);
    void backgroundTapped();

protected:
    void tapped(const QPointF &contentPoint) override;

private:
    // One shown row of the list: a section's header (row -1) or one of its rows.
    struct Entry {
        int section;
        int row;
    };

    // The list as the data source has it now; with the row count of every section.
    QList<Entry> sourceEntries(QList<int> *rowCounts = nullptr);
    static int flatIndex(const QList<Entry> &entries, int section, int row);
    static QList<int> sectionIndexes(const QList<Entry> &entries, int section);
    QWidget *headerView(int section);
    void runUpdates();

    // TableViewDataSource: the list as one section.
    int numberOfRows(TableView *tableView) override;
    QWidget *cellForRow(TableView *tableView, int row) override;
    int heightForRow(TableView *tableView, int row) override;

    SectionedTableViewDataSource *m_source = nullptr;
    // The list as the table last took it from the source.
    QList<Entry> m_entries;
    QList<int> m_rowCounts;
    std::vector<std::unique_ptr<QWidget>> m_headers;
    // Changes gathered between beginUpdates() and endUpdates().
    int m_updateDepth = 0;
    QList<Entry> m_entriesBefore;
    QList<int> m_deletedRows;
    QList<IndexPath> m_insertedRows;
    QList<int> m_insertedSections;
    RowAnimation m_updateAnimation = RowAnimation::None;
};

} // namespace platform
