/*
 * Shows the sections of a SectionedTableViewDataSource as one flat list of Entry items, which it
 * serves to the base TableView through its own private TableViewDataSource. numberOfRows re-reads
 * the source into m_entries and m_rowCounts, and cellForRow and heightForRow answer from those
 * entries, turning a header entry (row -1) into a clear widget made on demand. Changes are batched
 * between beginUpdates and endUpdates: deletions become flat indexes in a snapshot taken at the
 * outermost begin, while insertions are kept as sections and paths and only located in the
 * source's new list when runUpdates executes. The public queries and taps map flat indexes back to
 * sections and rows.
 */
#include "SectionedTableView.h"

#include "SectionedTableViewDataSource.h"

#include <algorithm>

namespace platform {

SectionedTableView::SectionedTableView(QWidget *parent) : TableView(parent) {
    // The base table asks this object for its rows.
    TableView::setDataSource(this);
}

SectionedTableView::~SectionedTableView() = default;

// Walks the sections in order, adding a header entry only when its height is positive, then one
// entry per row; negative counts become zero. Example: two sections with 2 and 0 rows and a header
// height of 20 on section 1 only give (0,0), (0,1), (1,-1) and row counts {2, 0}.
QList<SectionedTableView::Entry> SectionedTableView::sourceEntries(QList<int> *rowCounts) {
    QList<Entry> entries;
    if (rowCounts)
        rowCounts->clear();
    if (!m_source)
        return entries;
    const int sections = std::max(0, m_source->numberOfSections(this));
    for (int section = 0; section < sections; ++section) {
        if (m_source->heightForHeaderInSection(this, section) > 0)
            entries.append({section, -1});
        const int rows = std::max(0, m_source->numberOfRowsInSection(this, section));
        for (int row = 0; row < rows; ++row)
            entries.append({section, row});
        if (rowCounts)
            rowCounts->append(rows);
    }
    return entries;
}

// A linear search; -1 means the place is not in that list.
int SectionedTableView::flatIndex(const QList<Entry> &entries, int section, int row) {
    for (int index = 0; index < entries.size(); ++index) {
        if (entries.at(index).section == section && entries.at(index).row == row)
            return index;
    }
    return -1;
}

// Includes the header's index, so deleting or inserting a section also covers its header row.
QList<int> SectionedTableView::sectionIndexes(const QList<Entry> &entries, int section) {
    QList<int> indexes;
    for (int index = 0; index < entries.size(); ++index) {
        if (entries.at(index).section == section)
            indexes.append(index);
    }
    return indexes;
}

QWidget *SectionedTableView::headerView(int section) {
    // Header widgets are made lazily up to `section`, owned by m_headers and reused; mouse events
    // pass through them to what lies beneath.
    while (int(m_headers.size()) <= section) {
        auto header = std::make_unique<QWidget>();
        header->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_headers.push_back(std::move(header));
    }
    return m_headers.at(size_t(section)).get();
}

int SectionedTableView::numberOfRows(TableView *) {
    // Each count request replaces the list, so the other queries answer from the source as last
    // read here.
    m_entries = sourceEntries(&m_rowCounts);
    return int(m_entries.size());
}

QWidget *SectionedTableView::cellForRow(TableView *, int row) {
    // A row outside the list gives the (-1, -1) sentinel and so no cell.
    const Entry entry = m_entries.value(row, Entry{-1, -1});
    if (entry.section < 0 || !m_source)
        return nullptr;
    if (entry.row < 0)
        return headerView(entry.section);
    return m_source->cellForRowAtIndexPath(this, IndexPath(entry.section, entry.row));
}

int SectionedTableView::heightForRow(TableView *, int row) {
    const Entry entry = m_entries.value(row, Entry{-1, -1});
    if (entry.section < 0 || !m_source)
        return 0;
    if (entry.row < 0)
        return m_source->heightForHeaderInSection(this, entry.section);
    return m_source->heightForRowAtIndexPath(this, IndexPath(entry.section, entry.row));
}

int SectionedTableView::numberOfSections() const {
    return int(m_rowCounts.size());
}

int SectionedTableView::numberOfRowsInSection(int section) const {
    // Returns 0 for a section outside the table.
    return m_rowCounts.value(section);
}

QWidget *SectionedTableView::cellForRowAtIndexPath(const IndexPath &indexPath) const {
    // A negative row would match the header entry, so such paths give null.
    if (indexPath.row() < 0)
        return nullptr;
    const int index = flatIndex(m_entries, indexPath.section(), indexPath.row());
    return index < 0 ? nullptr : TableView::cellForRow(index);
}

IndexPath SectionedTableView::indexPathForCell(const QWidget *cell) const {
    const int index = rowForCell(cell);
    // A header has row -1 and gives the invalid path like any other widget.
    if (index < 0 || index >= m_entries.size() || m_entries.at(index).row < 0)
        return {-1, -1};
    return {m_entries.at(index).section, m_entries.at(index).row};
}

QWidget *SectionedTableView::headerViewForSection(int section) const {
    const int index = flatIndex(m_entries, section, -1);
    return index < 0 ? nullptr : TableView::cellForRow(index);
}

void SectionedTableView::beginUpdates() {
    // Only the outermost call takes the snapshot, so every deletion in nested blocks names a place
    // in the table as it was before the first begin.
    if (m_updateDepth++ > 0)
        return;
    m_entriesBefore = m_entries;
    // Each change raises this with std::max, so the batch runs with the greatest animation asked
    // for, by enum order.
    m_updateAnimation = RowAnimation::None;
}

void SectionedTableView::endUpdates() {
    // An unmatched call at depth zero is ignored; only the one closing the outermost block runs
    // the changes.
    if (m_updateDepth == 0 || --m_updateDepth > 0)
        return;
    runUpdates();
}

void SectionedTableView::insertSections(const QList<int> &sections, RowAnimation animation) {
    // Outside a block this begin/end pair runs the change at once; inside one it joins the batch.
    beginUpdates();
    m_insertedSections.append(sections);
    m_updateAnimation = std::max(m_updateAnimation, animation);
    endUpdates();
}

void SectionedTableView::deleteSections(const QList<int> &sections, RowAnimation animation) {
    beginUpdates();
    for (int section : sections)
        m_deletedRows.append(sectionIndexes(m_entriesBefore, section));
    m_updateAnimation = std::max(m_updateAnimation, animation);
    endUpdates();
}

void SectionedTableView::insertRowsAtIndexPaths(const QList<IndexPath> &paths,
                                                RowAnimation animation) {
    beginUpdates();
    // Kept as paths, since their flat places depend on the list after every change.
    m_insertedRows.append(paths);
    m_updateAnimation = std::max(m_updateAnimation, animation);
    endUpdates();
}

void SectionedTableView::deleteRowsAtIndexPaths(const QList<IndexPath> &paths,
                                                RowAnimation animation) {
    beginUpdates();
    for (const IndexPath &path : paths) {
        const int index = flatIndex(m_entriesBefore, path.section(), path.row());
        // Paths not in the snapshot are dropped.
        if (index >= 0)
            m_deletedRows.append(index);
    }
    m_updateAnimation = std::max(m_updateAnimation, animation);
    endUpdates();
}

void SectionedTableView::runUpdates() {
    // The gathered state is copied and cleared before deleteRows and insertRows run.
    QList<int> deleted = m_deletedRows;
    const QList<int> insertedSections = m_insertedSections;
    const QList<IndexPath> insertedRows = m_insertedRows;
    const RowAnimation animation = m_updateAnimation;
    m_deletedRows.clear();
    m_insertedSections.clear();
    m_insertedRows.clear();
    m_entriesBefore.clear();

    // A row named twice, as by both a section and a row deletion, is removed once: {3, 1, 3}
    // becomes {1, 3}.
    std::sort(deleted.begin(), deleted.end());
    deleted.erase(std::unique(deleted.begin(), deleted.end()), deleted.end());
    if (!deleted.isEmpty())
        deleteRows(deleted, animation);
    // Insertions are located in the list the source gives now.
    const QList<Entry> after = sourceEntries();
    QList<int> inserted;
    for (int section : insertedSections)
        inserted.append(sectionIndexes(after, section));
    for (const IndexPath &path : insertedRows) {
        const int index = flatIndex(after, path.section(), path.row());
        if (index >= 0)
            inserted.append(index);
    }
    // Rows that nobody named still follow the source.
    if (!inserted.isEmpty() || deleted.isEmpty())
        insertRows(inserted, animation);
}

// The first row whose rectangle holds the point decides; a header hit or no hit counts as the
// background.
void SectionedTableView::tapped(const QPointF &contentPoint) {
    for (int index = 0; index < TableView::numberOfRows(); ++index) {
        if (!rectForRow(index).contains(contentPoint.toPoint()))
            continue;
        const Entry entry = m_entries.value(index, Entry{-1, -1});
        if (entry.section >= 0 && entry.row >= 0) {
            emit rowSelected(IndexPath(entry.section, entry.row));
            return;
        }
        break;
    }
    emit backgroundTapped();
}

} // namespace platform
