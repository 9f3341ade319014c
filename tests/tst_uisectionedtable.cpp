/*
 * Tests the sectioned table view, along with a switch, a text field and the offset cell layout.
 * The Sections source builds one label per row and serves them from `shown`. Each test edits
 * `shown` and then tells the table through reloadData, or through insert and delete calls inside
 * beginUpdates/endUpdates. shownRows reads the table back as "text@y" strings, so a whole layout
 * compares in one line. initTestCase makes animations instant once, before any test runs.
 */
#include "Finger.h"
#include "Platform/UI/Animation.h"
#include "Platform/UI/SectionedTableView.h"
#include "Platform/UI/SectionedTableViewDataSource.h"
#include "Platform/UI/Switch.h"
#include "Platform/UI/TextField.h"
#include "Result/OffsetTableViewCell.h"

#include <QLabel>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using platform::Animation;
using platform::IndexPath;
using platform::SectionedTableView;
using RowAnimation = platform::TableView::RowAnimation;

namespace {

// Sections of labelled rows, 40 points high, under 10-point headers; the test changes what
// is shown and tells the table.
class Sections : public platform::SectionedTableViewDataSource {
public:
    // Each row gets a label reading "section.row", so counts {2, 1} give "0.0", "0.1" and "1.0".
    // `owned` holds every label, so labels are deleted with the source and not with a table that
    // shows them.
    explicit Sections(const QList<int> &counts) {
        for (int section = 0; section < counts.size(); ++section) {
            QList<QLabel *> rows;
            for (int row = 0; row < counts.at(section); ++row) {
                auto *cell = new QLabel(QStringLiteral("%1.%2").arg(section).arg(row));
                owned.emplace_back(cell);
                rows.append(cell);
            }
            cells.append(rows);
        }
        // The table starts with every cell built; tests narrow or widen `shown` from here.
        shown = cells;
    }
    int numberOfSections(SectionedTableView *) override { return int(shown.size()); }
    int numberOfRowsInSection(SectionedTableView *, int section) override {
        return int(shown.at(section).size());
    }
    QWidget *cellForRowAtIndexPath(SectionedTableView *, const IndexPath &path) override {
        return shown.at(path.section()).at(path.row());
    }
    // With 10-point headers, a section of n rows spans 10 + 40·n points, so a two-row section
    // covers y 0 to 90.
    int heightForRowAtIndexPath(SectionedTableView *, const IndexPath &) override { return 40; }
    int heightForHeaderInSection(SectionedTableView *, int) override { return 10; }

    // Every label built, by section and row, even when the table is not showing it.
    QList<QList<QLabel *>> cells;
    // What the table is told exists; tests reassign it before telling the table of a change.
    QList<QList<QLabel *>> shown;
    std::vector<std::unique_ptr<QLabel>> owned;
};

// Every shown row's text, top to bottom, with its y.
QStringList shownRows(const SectionedTableView &table) {
    QStringList rows;
    for (int section = 0; section < table.numberOfSections(); ++section) {
        for (int row = 0; row < table.numberOfRowsInSection(section); ++row) {
            auto *cell =
                qobject_cast<QLabel *>(table.cellForRowAtIndexPath(IndexPath(section, row)));
            // A row that is not a QLabel, or not visible because it has left or is still hidden,
            // reads "hidden" instead of a position.
            rows << (cell && cell->isVisible()
                         ? QStringLiteral("%1@%2").arg(cell->text()).arg(cell->y())
                         : QStringLiteral("hidden"));
        }
    }
    return rows;
}

} // namespace

class TestUiSectionedTable : public QObject {
    Q_OBJECT

private slots:
    // Set in initTestCase, so instant animations hold for every test below.
    void initTestCase() { Animation::setInstant(true); }

    void sectionsStackUnderTheirHeaders();
    void updatesTogether_data();
    void updatesTogether();
    void tapsSelectRows();
    void switchFlipsOnlyForTheUser();
    void textFieldTellsEveryEdit();
    void offsetCellLayout_data();
    void offsetCellLayout();
};

void TestUiSectionedTable::sectionsStackUnderTheirHeaders() {
    Sections source({2, 1});
    SectionedTableView table;
    table.resize(200, 300);
    table.setSectionDataSource(&source);
    table.reloadData();
    table.show();
    QCOMPARE(table.numberOfSections(), 2);
    // Trace: header 0 covers y 0–10, row 0.0 sits at 10 and row 0.1 at 50. Header 1 covers 90–100,
    // and row 1.0 sits at 100, so the content ends at 140.
    QCOMPARE(shownRows(table), (QStringList{"0.0@10", "0.1@50", "1.0@100"}));
    QCOMPARE(table.headerViewForSection(1)->geometry(), QRect(0, 90, 200, 10));
    QCOMPARE(table.contentSize(), QSizeF(200, 140));
    QCOMPARE(table.indexPathForCell(source.cells[1][0]), IndexPath(1, 0));
    // A header cell is not a row, so the lookup gives the invalid path (-1, -1).
    QCOMPARE(table.indexPathForCell(table.headerViewForSection(0)), IndexPath(-1, -1));
}

void TestUiSectionedTable::updatesTogether_data() {
    QTest::addColumn<bool>("removing");
    QTest::addColumn<QStringList>("rows");
    // Both changes name places in the table as it was: the second section, the first's last.
    QTest::newRow("delete a section and a row") << true << QStringList{"0.0@10"};
    // From a lone 0.0, inserting row 0.1 and section 1 gives 0.0@10 and 0.1@50. Header 1 then
    // covers 90–100, so 1.0 sits at 100 and 1.1 at 140.
    QTest::newRow("insert them again")
        << false << QStringList{"0.0@10", "0.1@50", "1.0@100", "1.1@140"};
}

void TestUiSectionedTable::updatesTogether() {
    QFETCH(bool, removing);
    QFETCH(QStringList, rows);
    Sections source({2, 2});
    // Inserting starts from the table that deleting leaves, so each row's start is the other row's
    // end.
    if (!removing) {
        source.shown = {{source.cells[0][0]}};
    }
    SectionedTableView table;
    table.resize(200, 300);
    table.setSectionDataSource(&source);
    table.reloadData();
    table.show();
    QVERIFY(QTest::qWaitForWindowExposed(&table));

    // The source already holds the new state when the table is told. The two changes are given
    // inside one begin/end pair, so both use the indexes from before the update.
    table.beginUpdates();
    if (removing) {
        source.shown = {{source.cells[0][0]}};
        table.deleteSections({1}, RowAnimation::Automatic);
        table.deleteRowsAtIndexPaths({IndexPath(0, 1)}, RowAnimation::Automatic);
    } else {
        source.shown = source.cells;
        table.insertSections({1}, RowAnimation::Automatic);
        table.insertRowsAtIndexPaths({IndexPath(0, 1)}, RowAnimation::Automatic);
    }
    table.endUpdates();
    // QTRY_ keeps spinning the event loop, so changes that finish through queued events are still
    // seen.
    QTRY_COMPARE(shownRows(table), rows);
    // What left is out of the table and back with its owner.
    for (const auto &section : source.cells)
        for (QLabel *cell : section)
            if (!rows.join(' ').contains(cell->text()))
                QTRY_VERIFY(!cell->parentWidget() && !cell->isVisible());
}

void TestUiSectionedTable::tapsSelectRows() {
    Sections source({1, 2});
    SectionedTableView table;
    table.resize(200, 300);
    table.setSectionDataSource(&source);
    table.reloadData();
    table.show();
    QVERIFY(QTest::qWaitForWindowExposed(&table));
    QSignalSpy selected(&table, &SectionedTableView::rowSelected);
    QSignalSpy background(&table, &SectionedTableView::backgroundTapped);
    // The tap lands inside the label for row 1.1, in that label's own coordinates.
    Finger(source.cells[1][1]).tap(QPoint(20, 20));
    QCOMPARE(selected.size(), 1);
    QCOMPARE(selected.first().first().value<IndexPath>(), IndexPath(1, 1));
    // A header and the space under the rows are no row.
    Finger(&table).tap(QPoint(20, 55));
    Finger(&table).tap(QPoint(20, 250));
    QCOMPARE(selected.size(), 1);
    QCOMPARE(background.size(), 2);
}

void TestUiSectionedTable::switchFlipsOnlyForTheUser() {
    platform::Switch control;
    control.show();
    QVERIFY(QTest::qWaitForWindowExposed(&control));
    QSignalSpy changed(&control, &platform::Switch::valueChanged);
    // Setting the value from code changes it without emitting valueChanged.
    control.setOn(true);
    QVERIFY(control.isOn());
    QVERIFY(changed.isEmpty());
    // Only the tap flips the switch, from on to off, and it emits false once.
    Finger(&control).tap(QPoint(25, 15));
    QVERIFY(!control.isOn());
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.first().first().toBool(), false);
}

void TestUiSectionedTable::textFieldTellsEveryEdit() {
    platform::TextField field;
    field.resize(200, 30);
    field.show();
    QVERIFY(QTest::qWaitForWindowExposed(&field));
    QSignalSpy edits(&field, &platform::TextField::editingChanged);
    QSignalSpy returns(&field, &platform::TextField::shouldReturn);
    // Text set from code is not counted as an edit.
    field.setText(QStringLiteral("set by code"));
    QVERIFY(edits.isEmpty());
    field.clear();
    // Tapping the field makes it first responder, so the key clicks below reach it.
    Finger(&field).tap(QPoint(100, 15));
    QVERIFY(field.isFirstResponder());
    QTest::keyClicks(&field, QStringLiteral("abc"));
    QTest::keyClick(&field, Qt::Key_Backspace);
    // Three typed letters and one backspace make four edits, leaving "ab".
    QCOMPARE(edits.size(), 4);
    QCOMPARE(field.text(), QStringLiteral("ab"));
    QTest::keyClick(&field, Qt::Key_Return);
    QCOMPARE(returns.size(), 1);
    field.resignFirstResponder();
    QVERIFY(!field.isFirstResponder());
}

void TestUiSectionedTable::offsetCellLayout_data() {
    QTest::addColumn<bool>("withImage");
    QTest::addColumn<bool>("withAccessory");
    QTest::addColumn<QRect>("image");
    QTest::addColumn<QRect>("label");
    // A 30-point image at x 20, centred; the label from its right edge to the content's.
    QTest::newRow("image, chevron")
        << true << true << QRect(20, 7, 30, 30) << QRect(50, 0, 320 - 15 - 8 - 5 - 50, 44);
    // With no image the label starts at 20 and is 320 − 15 − 51 − 5 − 20 = 229 wide.
    QTest::newRow("switch, no image")
        << false << false << QRect() << QRect(20, 0, 320 - 15 - 51 - 5 - 20, 44);
}

void TestUiSectionedTable::offsetCellLayout() {
    QFETCH(bool, withImage);
    QFETCH(bool, withAccessory);
    QFETCH(QRect, image);
    QFETCH(QRect, label);
    OffsetTableViewCell cell;
    cell.resize(320, 44);
    if (withImage) {
        QPixmap picture(30, 30);
        picture.fill(Qt::red);
        // Only the first row sets an image, so only that row checks the image geometry.
        cell.setImage(picture);
    }
    if (withAccessory)
        cell.setAccessoryType(platform::TableViewCell::AccessoryType::DisclosureIndicator);
    else
        cell.setAccessoryView(new platform::Switch);
    cell.show();
    QVERIFY(QTest::qWaitForWindowExposed(&cell));
    if (withImage)
        QCOMPARE(cell.imageView()->geometry(), image);
    QCOMPARE(cell.textLabel()->geometry(), label);
}

QTEST_MAIN(TestUiSectionedTable)
#include "tst_uisectionedtable.moc"
