/*
 * Tests TableView layout, row insertion and deletion with their animations, where cells go when
 * the table is destroyed, and which clicks select a row. The Rows source serves labels from
 * `shown`; tests edit it before calling insertRows or deleteRows. `cells` keeps every label by its
 * original index, and `owned` deletes the labels after the table. Taps records the rows the
 * delegate is told of. cleanup sets animations back to real time after each test, and QTRY_ checks
 * wait for them to finish.
 */
#include "Finger.h"
#include "Platform/UI/Animation.h"
#include "Platform/UI/TableView.h"
#include "Platform/UI/TableViewDataSource.h"
#include "Platform/UI/TableViewDelegate.h"

#include <QLabel>
#include <QPointer>
#include <QtTest>

#include <memory>

using platform::Animation;
using platform::TableView;
using RowAnimation = platform::TableView::RowAnimation;

namespace {

// Rows of fixed cells, each 40 points high except the ones given.
class Rows : public platform::TableViewDataSource {
public:
    explicit Rows(int count) {
        for (int index = 0; index < count; ++index) {
            auto *cell = new QLabel(QStringLiteral("row %1").arg(index));
            cells.append(cell);
            owned.emplace_back(cell);
        }
        shown = cells;
    }
    int numberOfRows(TableView *) override { return int(shown.size()); }
    QWidget *cellForRow(TableView *, int row) override { return shown.at(row); }
    // Row 0 is 60 high and the rest 40, so rows start at y 0, 60 and 100, and three rows fill 140.
    int heightForRow(TableView *, int row) override { return row == 0 ? 60 : 40; }

    QList<QLabel *> cells;
    QList<QLabel *> shown;
    std::vector<std::unique_ptr<QLabel>> owned;
};

// The rows the table says were tapped.
class Taps : public platform::TableViewDelegate {
public:
    void didSelectRow(TableView *, int row) override { rows.append(row); }

    QList<int> rows;
};

// The table, 200 by 300, on show with the rows loaded.
void showOn(TableView &table, Rows &rows) {
    // The source is set before reloadData so that the reload reads its rows.
    table.resize(200, 300);
    table.setDataSource(&rows);
    table.reloadData();
    table.show();
}

} // namespace

class TestUiTableView : public QObject {
    Q_OBJECT

private slots:
    // Runs after every test, so instant animations never carry over into the next test.
    void cleanup() { Animation::setInstant(false); }

    void rowsStackUnderEachOther();
    void deletedRowLeaves_data();
    void deletedRowLeaves();
    void insertedRowFadesIn();
    void cellsGoBackToTheirOwner();
    void onlyAPrimaryClickSelectsAndADoubleClickIsOne_data();
    void onlyAPrimaryClickSelectsAndADoubleClickIsOne();
};

void TestUiTableView::rowsStackUnderEachOther() {
    Rows rows(3);
    TableView table;
    showOn(table, rows);
    QCOMPARE(table.numberOfRows(), 3);
    QCOMPARE(rows.cells.at(0)->geometry(), QRect(0, 0, 200, 60));
    // Row 2 starts under 60 + 40 points of rows above it.
    QCOMPARE(rows.cells.at(2)->geometry(), QRect(0, 100, 200, 40));
    QCOMPARE(table.contentSize(), QSizeF(200, 140));
    QCOMPARE(table.rowForCell(rows.cells.at(1)), 1);
    QCOMPARE(table.rectForRow(2), QRect(0, 100, 200, 40));
}

void TestUiTableView::deletedRowLeaves_data() {
    QTest::addColumn<RowAnimation>("animation");
    QTest::addColumn<bool>("slides");
    // Only Right moves the cell, so x grows; Automatic and Fade show as alpha dropping below 1.
    QTest::newRow("right") << RowAnimation::Right << true;
    QTest::newRow("automatic") << RowAnimation::Automatic << false;
    QTest::newRow("fade") << RowAnimation::Fade << false;
}

void TestUiTableView::deletedRowLeaves() {
    QFETCH(RowAnimation, animation);
    QFETCH(bool, slides);
    Rows rows(3);
    TableView table;
    showOn(table, rows);
    QVERIFY(QTest::qWaitForWindowExposed(&table));

    QLabel *going = rows.cells.at(1);
    // The source drops the row before the table is told, so the counts agree when the table asks.
    rows.shown.removeAt(1);
    table.deleteRows({1}, animation);
    // While it leaves the row is still on show, sliding right or fading.
    QVERIFY(going->isVisible());
    QTRY_VERIFY(slides ? going->x() > 0 : Animation::alpha(going) < 1.0);
    QTRY_VERIFY(!going->isVisible());
    // Once row 1 has gone, row 2 moves up to y 60 and the content shrinks to 60 + 40 = 100.
    QTRY_COMPARE(rows.cells.at(2)->geometry(), QRect(0, 60, 200, 40));
    QCOMPARE(table.numberOfRows(), 2);
    QCOMPARE(table.contentSize(), QSizeF(200, 100));
    // The removed cell is unparented but still alive, since `owned` keeps it.
    QVERIFY(going->parentWidget() == nullptr);
}

void TestUiTableView::insertedRowFadesIn() {
    Rows rows(3);
    // The table starts without row 1, so row 2 sits right under row 0, at y 60.
    rows.shown.removeAt(1);
    TableView table;
    showOn(table, rows);
    QVERIFY(QTest::qWaitForWindowExposed(&table));
    QCOMPARE(rows.cells.at(2)->y(), 60);

    rows.shown.insert(1, rows.cells.at(1));
    table.insertRows({1}, RowAnimation::Automatic);
    // The inserted cell takes its slot at once but starts partly transparent.
    QCOMPARE(rows.cells.at(1)->geometry(), QRect(0, 60, 200, 40));
    QVERIFY(Animation::alpha(rows.cells.at(1)) < 1.0);
    QTRY_COMPARE(Animation::alpha(rows.cells.at(1)), 1.0);
    // Row 2 moves down to 60 + 40 = 100 once the inserted row is in.
    QTRY_COMPARE(rows.cells.at(2)->y(), 100);
    QCOMPARE(table.numberOfRows(), 3);
}

void TestUiTableView::cellsGoBackToTheirOwner() {
    Rows rows(2);
    {
        // The table lives only in this block, so the checks below run after it is destroyed.
        TableView table;
        table.setDataSource(&rows);
        table.reloadData();
        QCOMPARE(rows.cells.at(0)->parentWidget(), table.contentView());
    }
    // The table is gone; its cells are still there, out of it.
    QVERIFY(rows.cells.at(0)->parentWidget() == nullptr);
    QVERIFY(rows.cells.at(1)->parentWidget() == nullptr);
}

void TestUiTableView::onlyAPrimaryClickSelectsAndADoubleClickIsOne_data() {
    QTest::addColumn<QString>("click");
    QTest::addColumn<QList<int>>("told");
    QTest::newRow("click") << "single" << QList<int>{1};
    // A double click is still told to the delegate only once.
    QTest::newRow("double click") << "double" << QList<int>{1};
    QTest::newRow("right click") << "right" << QList<int>();
}

void TestUiTableView::onlyAPrimaryClickSelectsAndADoubleClickIsOne() {
    QFETCH(QString, click);
    QFETCH(QList<int>, told);
    Rows rows(3);
    Taps taps;
    TableView table;
    table.setTableDelegate(&taps);
    showOn(table, rows);
    QVERIFY(QTest::qWaitForWindowExposed(&table));
    Finger finger(&table);
    // Row 1 spans QRect(0, 60, 200, 40), so QRect::center gives (99, 79).
    const QPoint inSecondRow = table.rectForRow(1).center();
    if (click == QLatin1String("single"))
        finger.tap(inSecondRow);
    else if (click == QLatin1String("double"))
        finger.doubleTap(inSecondRow);
    else
        finger.rightClick(inSecondRow);
    QCOMPARE(taps.rows, told);
    // Without a selection the index is -1.
    QCOMPARE(table.indexForSelectedRow(), told.isEmpty() ? -1 : 1);
}

QTEST_MAIN(TestUiTableView)
#include "tst_uitableview.moc"
