/*
 * Runs a Qt Test suite against the platform collection view and its flow layout in real, exposed
 * windows. A Catalogue serves as both data source and flow-layout delegate. It hands out Tile
 * cells that count their reuses, and it records every question and event the view sends. Most
 * tests build a Stage, adjust the Catalogue's fields, call show(), then drive the view with a
 * Finger or with calls. They then compare frames, visible and selected index paths, and the
 * Catalogue's records against numbers derived from the sizes, insets and spacings. Further tests
 * cover a layout subclass that pins a header, paging scroll views that hold several collection
 * views, and a data source that gives bad answers.
 */
#include "Finger.h"
#include "Platform/UI/Animation.h"
#include "Platform/UI/CollectionReusableView.h"
#include "Platform/UI/CollectionView.h"
#include "Platform/UI/CollectionViewCell.h"
#include "Platform/UI/CollectionViewDataSource.h"
#include "Platform/UI/CollectionViewDelegateFlowLayout.h"
#include "Platform/UI/CollectionViewFlowLayout.h"
#include "Platform/UI/IndexPath.h"
#include "TestHome.h"

#include <QLabel>
#include <QRegularExpression>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

using platform::Animation;
using platform::CollectionReusableView;
using platform::CollectionView;
using platform::CollectionViewCell;
using platform::CollectionViewDataSource;
using platform::CollectionViewDelegate;
using platform::CollectionViewDelegateFlowLayout;
using platform::CollectionViewFlowLayout;
using platform::CollectionViewLayoutAttributes;
using platform::IndexPath;

namespace platform {
// Readable index paths in failure messages.
char *toString(const IndexPath &indexPath) {
    // QCOMPARE finds this overload by argument-dependent lookup, so a failing IndexPath comparison
    // prints "(section, item)"; QTest::toString returns a heap string that the test framework
    // frees.
    return QTest::toString(
        QStringLiteral("(%1, %2)").arg(indexPath.section()).arg(indexPath.item()));
}
} // namespace platform

namespace {

// Reuse identifiers shared by registration and dequeue; both sides must use the same string, or
// the view finds nothing registered under the name asked for.
const QString tileIdentifier = QStringLiteral("tile");
const QString headerIdentifier = QStringLiteral("header");

// A tile that shows its item's name and counts how often it is handed out again.
class Tile : public CollectionViewCell {
public:
    // The label is parented to the cell's content view, so it moves and is deleted with the cell;
    // reuses points at a counter owned by the Catalogue that made the tile.
    explicit Tile(int *reuses) : m_reuses(reuses), label(new QLabel(contentView())) {}

    // The view calls this when it hands out an existing cell again, so the counter measures reuse
    // rather than creation, and the label is emptied until the data source sets the new item's
    // name.
    void prepareForReuse() override {
        ++*m_reuses;
        label->clear();
    }

private:
    // Not owned; the Catalogue whose counter this is must outlive every tile it created.
    int *m_reuses;

public:
    // Read through textOf and set by cellForItemAtIndexPath; public so tests can check what a cell
    // shows.
    QLabel *label;
};

// Section header whose label the Catalogue sets to "Section n".
class Header : public CollectionReusableView {
public:
    Header() : label(new QLabel(this)) {}
    QLabel *label;
};

// Sections of named items, sized and spaced per section or per item, and everything the
// collection view tells. Names are "section-item" until changed.
class Catalogue : public CollectionViewDataSource, public CollectionViewDelegateFlowLayout {
public:
    // counts gives the number of items per section; its length is the number of sections.
    explicit Catalogue(QList<int> counts) : items(std::move(counts)) {}

    // Tests may replace this list and then call reloadData to change the data the view sees.
    QList<int> items;
    // Overrides of the default "section-item" name for particular index paths.
    QMap<IndexPath, QString> names;
    // Per-item sizes; items missing here fall back to itemSize.
    QMap<IndexPath, QSizeF> sizes;
    QSizeF itemSize{147, 147};
    // Missing sections read as 0, and a zero height gives a section no header at all.
    QList<qreal> headerHeights;
    // QMarginsF takes left, top, right, bottom, so {5, 10, 5, 10} means 5 on the sides and 10
    // above and below.
    QMarginsF inset{9, 9, 9, 9};
    qreal lineSpacing = 8;
    qreal itemSpacing = 8;

    // Tiles made by the registered factory; compared with the number of cells the view holds to
    // prove reuse.
    int created = 0;
    int reuses = 0;
    // Every index path the view asked a cell for, in order; tests clear it to see what a later
    // step asks.
    QList<IndexPath> asked;
    QList<IndexPath> selected;
    QList<IndexPath> deselected;
    // displayed minus endedDisplay is the number of cells currently on show.
    int displayed = 0;
    int endedDisplay = 0;

    // QMap::value returns the fallback when no override exists, e.g. item 3 of section 2 reads
    // "2-3".
    QString name(const IndexPath &indexPath) const {
        return names.value(indexPath,
                           QStringLiteral("%1-%2").arg(indexPath.section()).arg(indexPath.item()));
    }

    // Must run before the view is shown: the view needs a cell factory, a header class, a data
    // source and a delegate in place before its first layout.
    void registerWith(CollectionView *view) {
        // The factory captures this, so the view's later cell creations bump this Catalogue's
        // counter.
        view->registerCellClass(tileIdentifier, [this] {
            ++created;
            return new Tile(&reuses);
        });
        view->registerSupplementaryViewClass<Header>(CollectionView::elementKindSectionHeader,
                                                     headerIdentifier);
        view->setDataSource(this);
        view->setDelegate(this);
    }

    // The length of items is the section count, so an empty list means no sections.
    int numberOfSectionsInCollectionView(CollectionView *) override { return int(items.size()); }
    int numberOfItemsInSection(CollectionView *, int section) override {
        // Out-of-range sections read as zero items, using QList::value's default.
        return items.value(section);
    }
    CollectionViewCell *cellForItemAtIndexPath(CollectionView *view,
                                               const IndexPath &indexPath) override {
        asked.append(indexPath);
        // The cast holds only because tileIdentifier is registered to make Tile objects in
        // registerWith.
        auto *tile = static_cast<Tile *>(view->dequeueReusableCell(tileIdentifier, indexPath));
        tile->label->setText(name(indexPath));
        return tile;
    }
    // Called only for sections whose header reference height is non-zero, as sectionsWithHeaders
    // checks for section 1.
    CollectionReusableView *viewForSupplementaryElementOfKind(CollectionView *view,
                                                              const QString &kind,
                                                              const IndexPath &indexPath) override {
        auto *header = static_cast<Header *>(
            view->dequeueReusableSupplementaryView(kind, headerIdentifier, indexPath));
        header->label->setText(QStringLiteral("Section %1").arg(indexPath.section()));
        return header;
    }

    QSizeF sizeForItemAtIndexPath(CollectionView *, CollectionViewFlowLayout *,
                                  const IndexPath &indexPath) override {
        // sizes wins over itemSize, so reloadItemsAsksOnlyForThem can make one item 200 high while
        // the rest stay 147.
        return sizes.value(indexPath, itemSize);
    }
    QMarginsF insetForSectionAtIndex(CollectionView *, CollectionViewFlowLayout *, int) override {
        return inset;
    }
    qreal minimumLineSpacingForSectionAtIndex(CollectionView *, CollectionViewFlowLayout *,
                                              int) override {
        return lineSpacing;
    }
    qreal minimumInteritemSpacingForSectionAtIndex(CollectionView *, CollectionViewFlowLayout *,
                                                   int) override {
        return itemSpacing;
    }
    QSizeF referenceSizeForHeaderInSection(CollectionView *, CollectionViewFlowLayout *,
                                           int section) override {
        // Width 0 is given because a vertical flow layout stretches the header to the view's
        // width, e.g. 320 in sectionsWithHeaders.
        return {0, headerHeights.value(section)};
    }

    // Selection events are appended in order, so tests can check both which items were selected
    // and the order of taps.
    void didSelectItemAtIndexPath(CollectionView *, const IndexPath &indexPath) override {
        selected.append(indexPath);
    }
    void didDeselectItemAtIndexPath(CollectionView *, const IndexPath &indexPath) override {
        deselected.append(indexPath);
    }
    // Counts only; paired with didEndDisplayingCell to tell how many cells are live.
    void willDisplayCell(CollectionView *, CollectionViewCell *, const IndexPath &) override {
        ++displayed;
    }
    void didEndDisplayingCell(CollectionView *, CollectionViewCell *, const IndexPath &) override {
        ++endedDisplay;
    }
};

// A shown phone-sized window with a collection view filling it.
class Stage {
public:
    // The layout defaults to an empty pointer, which the view is given as is; tests pass a
    // subclass to change placement.
    explicit Stage(QList<int> counts, std::unique_ptr<CollectionViewFlowLayout> layout = {})
        : catalogue(std::move(counts)), view(new CollectionView(std::move(layout), &window)) {
        // 320 by 568 points: the window and the view fill the same phone-sized area, so view and
        // window coordinates coincide.
        window.resize(320, 568);
        view->setGeometry(0, 0, 320, 568);
        // Registration happens in the constructor, but the view asks for data only once shown, so
        // tests may still edit the Catalogue before show().
        catalogue.registerWith(view);
    }

    // Shows the window with the catalogue as set up by then.
    bool show() {
        // Returns false if the window never becomes exposed, letting callers fail through QVERIFY.
        window.show();
        return QTest::qWaitForWindowExposed(&window);
    }

    QWidget window;
    Catalogue catalogue;
    CollectionView *view;
};

// Every item whose frame meets the visible part of the content, by the layout's answers.
QList<IndexPath> itemsMeetingBounds(CollectionView *view) {
    // Computes the expected visible set independently of the view's cell bookkeeping, by
    // intersecting each item's layout frame with the view's bounds.
    QList<IndexPath> meeting;
    for (int section = 0; section < view->numberOfSections(); ++section) {
        for (int item = 0; item < view->numberOfItemsInSection(section); ++item) {
            const auto attributes = view->layoutAttributesForItemAtIndexPath({section, item});
            // An item without attributes, e.g. one the layout refused, never counts as meeting.
            if (attributes && attributes->frame().intersects(view->bounds()))
                meeting.append({section, item});
        }
    }
    return meeting;
}

// Only valid for cells made from the Tile factory.
QString textOf(CollectionViewCell *cell) {
    return static_cast<Tile *>(cell)->label->text();
}

// Keeps the first section's header on the visible top edge above the tiles, also when its
// own place has scrolled away.
class PinnedHeaderLayout : public CollectionViewFlowLayout {
public:
    // Asks the base flow layout what lies in rect, then moves every header found so it sits at the
    // current top of the visible area.
    QList<CollectionViewLayoutAttributes>
    layoutAttributesForElementsInRect(const QRectF &rect) const override {
        QList<CollectionViewLayoutAttributes> found =
            CollectionViewFlowLayout::layoutAttributesForElementsInRect(rect);
        bool hasHeader = false;
        for (auto &attributes : found) {
            if (attributes.representedElementKind() == CollectionView::elementKindSectionHeader) {
                pin(&attributes);
                hasHeader = true;
            }
        }
        // Once the header's own place has scrolled out of rect, the base layout no longer returns
        // it, so it is fetched by index path (0, 0) and added with its pinned frame.
        if (!hasHeader) {
            if (auto header = layoutAttributesForSupplementaryViewOfKind(
                    CollectionView::elementKindSectionHeader, {0, 0})) {
                pin(&*header);
                found.append(*header);
            }
        }
        return found;
    }
    // Returning true makes the layout recompute on each scroll, so pin() sees the new content
    // offset every time.
    bool shouldInvalidateLayoutForBoundsChange(const QRectF &) const override { return true; }

private:
    void pin(CollectionViewLayoutAttributes *attributes) const {
        // Clamped at 0 so that overscroll past the top, a negative offset, leaves the header at
        // its own place rather than above the content.
        const qreal offset = std::max<qreal>(0, collectionView()->contentOffset().y());
        QRectF frame = attributes->frame();
        // Moving top to the content offset puts the header at the visible top edge, e.g. offset
        // 300 gives frame top 300, which is window y 0.
        frame.moveTop(offset);
        attributes->setFrame(frame);
        // A z index of 2 keeps the header drawn above the tiles, which the test checks by
        // hit-testing where they overlap.
        attributes->setZIndex(2);
    }
};

} // namespace

// Each slot below is a Qt Test case; a slot ending in _data supplies the rows for the slot of the
// same name.
class TestUiCollectionView : public QObject {
    Q_OBJECT

private slots:
    // Instant animations make scrolls and layout changes finish within the call, so checks can run
    // right after it.
    void init() { Animation::setInstant(true); }
    void cleanup() { Animation::setInstant(false); }

    void flowLayoutPlacesItems_data();
    void flowLayoutPlacesItems();
    void layoutPropertiesServeADelegateThatDoesNotSize();
    void sectionsWithHeaders();
    void layoutCanPinAHeaderAboveScrolledTiles();
    void onlyVisibleItemsAreLiveAndCellsAreReused();
    void reusedCellsShowTheirNewItemAndSelection();
    void tapSelectsTheItemUnderTheFinger_data();
    void tapSelectsTheItemUnderTheFinger();
    void tapOnTheCellWidgetSelectsIt();
    void selectionFollowsTaps();
    void onlyAPrimaryClickSelectsAndADoubleClickIsOne_data();
    void onlyAPrimaryClickSelectsAndADoubleClickIsOne();
    void pressHighlightsAndDragDoesNotSelect();
    void dragCarryingThePressedTileOutOfSightStillEnds();
    void pressWhoseReleaseWasLostDoesNotBlockTheNext();
    void reloadDataShowsTheNewData();
    void reloadDataBringsTheOffsetInside();
    void reloadItemsAsksOnlyForThem();
    void scrollToItem_data();
    void scrollToItem();
    void sidewaysDragOverAPageMovesThePager();
    void pagesOutOfTheWindowMakeTheirCellsWhenShownOrAsked();
    void badAnswersAreRefused();

private:
    TestHome m_home;
};

// Each row gives the view size, item sizes, insets and spacings, and the frames and content size
// the flow layout must produce for one section.
void TestUiCollectionView::flowLayoutPlacesItems_data() {
    QTest::addColumn<bool>("horizontal");
    QTest::addColumn<QSize>("viewSize");
    QTest::addColumn<QList<QSizeF>>("itemSizes");
    QTest::addColumn<QMarginsF>("inset");
    QTest::addColumn<qreal>("lineSpacing");
    QTest::addColumn<qreal>("itemSpacing");
    QTest::addColumn<QList<QRectF>>("frames");
    QTest::addColumn<QSizeF>("contentSize");

    const QSizeF phoneTile(147, 147);
    // 320 wide less insets of 9 leaves 302; two 147 tiles take 294, and the remaining 8 is the
    // spacing, so x is 9 and 164. Rows sit at 9 and 164, and the height is 164 + 147 + 9 = 320.
    QTest::newRow("two tiles fill a phone row")
        << false << QSize(320, 568) << QList<QSizeF>(4, phoneTile) << QMarginsF(9, 9, 9, 9) << 8.0
        << 8.0
        << QList<QRectF>{{9, 9, 147, 147},
                         {164, 9, 147, 147},
                         {9, 164, 147, 147},
                         {164, 164, 147, 147}}
        << QSizeF(320, 320);
    // 375 less 18 leaves 357, and two 174.5 tiles take 349, leaving a gap of 8, so the second
    // column starts at 9 + 174.5 + 8 = 191.5.
    QTest::newRow("a wider phone fills its row in half points")
        << false << QSize(375, 667) << QList<QSizeF>(3, QSizeF(174.5, 174.5))
        << QMarginsF(9, 9, 9, 9) << 8.0 << 8.0
        << QList<QRectF>{{9, 9, 174.5, 174.5}, {191.5, 9, 174.5, 174.5}, {9, 191.5, 174.5, 174.5}}
        << QSizeF(375, 375);
    // Four 150 tiles take 600 of the 750 available, leaving 150 spread over three gaps of 50, so x
    // is 9, 209, 409, 609. The last row packs into the same columns. The height is 158 + 150 + 9
    // bottom = 317.
    QTest::newRow("full rows spread, the last keeps their columns")
        << false << QSize(768, 1024) << QList<QSizeF>(7, QSizeF(150, 150)) << QMarginsF(9, 0, 9, 9)
        << 8.0 << 8.0
        << QList<QRectF>{{9, 0, 150, 150},    {209, 0, 150, 150}, {409, 0, 150, 150},
                         {609, 0, 150, 150},  {9, 158, 150, 150}, {209, 158, 150, 150},
                         {409, 158, 150, 150}}
        << QSizeF(768, 317);
    // The first row holds 40 + 10 + 40 = 90 of 100; spreading puts the second item at x 60. The
    // row is 60 high, so the 40-high item is centred at y 10, and the next row starts at 60 + 5 =
    // 65.
    QTest::newRow("mixed heights centred in their row")
        << false << QSize(100, 300) << QList<QSizeF>{{40, 40}, {40, 60}, {100, 20}} << QMarginsF()
        << 5.0 << 10.0 << QList<QRectF>{{0, 10, 40, 40}, {60, 0, 40, 60}, {0, 65, 100, 20}}
        << QSizeF(100, 85);
    // A 150-wide item in a 100-wide row keeps its size at x 0, and the next item starts a new row
    // at 30 + 5 = 35; the content width stays that of the view.
    QTest::newRow("an item wider than the row stands alone")
        << false << QSize(100, 300) << QList<QSizeF>{{150, 30}, {30, 30}} << QMarginsF() << 5.0
        << 10.0 << QList<QRectF>{{0, 0, 150, 30}, {0, 35, 30, 30}} << QSizeF(100, 65);
    // With horizontal scrolling, items stack down a column of 180 available height at y 10 and
    // 110; the columns are lineSpacing 5 apart, at x 10 and 95, giving width 95 + 80 + 10 = 185.
    QTest::newRow("horizontal columns")
        << true << QSize(300, 200) << QList<QSizeF>(4, QSizeF(80, 80)) << QMarginsF(10, 10, 10, 10)
        << 5.0 << 4.0
        << QList<QRectF>{{10, 10, 80, 80}, {10, 110, 80, 80}, {95, 10, 80, 80}, {95, 110, 80, 80}}
        << QSizeF(185, 200);
    // With no items, the section still takes its top and bottom insets, 9 + 9 = 18.
    QTest::newRow("an empty section keeps its insets")
        << false << QSize(320, 568) << QList<QSizeF>() << QMarginsF(9, 9, 9, 9) << 8.0 << 8.0
        << QList<QRectF>() << QSizeF(320, 18);
}

void TestUiCollectionView::flowLayoutPlacesItems() {
    QFETCH(bool, horizontal);
    QFETCH(QSize, viewSize);
    QFETCH(QList<QSizeF>, itemSizes);
    QFETCH(QMarginsF, inset);
    QFETCH(qreal, lineSpacing);
    QFETCH(qreal, itemSpacing);
    QFETCH(QList<QRectF>, frames);
    QFETCH(QSizeF, contentSize);

    // One section with as many items as the row lists; the sizes go in per item below.
    Stage stage({int(itemSizes.size())});
    // Both window and view are resized, because Stage fixed both at the phone size.
    stage.window.resize(viewSize);
    stage.view->resize(viewSize);
    stage.view->collectionViewLayout()->setScrollDirection(
        horizontal ? CollectionViewFlowLayout::ScrollDirection::Horizontal
                   : CollectionViewFlowLayout::ScrollDirection::Vertical);
    // Sizes are set per item, so mixed sizes bypass the Catalogue's single itemSize.
    for (int item = 0; item < itemSizes.size(); ++item)
        stage.catalogue.sizes.insert({0, item}, itemSizes.at(item));
    stage.catalogue.inset = inset;
    stage.catalogue.lineSpacing = lineSpacing;
    stage.catalogue.itemSpacing = itemSpacing;
    QVERIFY(stage.show());

    QList<QRectF> laidOut;
    // value() throws std::bad_optional_access if the layout gives no attributes, which fails the
    // test.
    for (int item = 0; item < itemSizes.size(); ++item)
        laidOut.append(stage.view->layoutAttributesForItemAtIndexPath({0, item}).value().frame());
    QCOMPARE(laidOut, frames);
    // The content offset is 0 after showing, so layout coordinates equal view coordinates for the
    // checks below.
    QCOMPARE(stage.view->contentSize(), contentSize);
    // What shows is where the layout put it.
    for (CollectionViewCell *cell : stage.view->visibleCells()) {
        // Widgets sit on whole pixels: for the 191.5 tile, the position rounds to 192 and the
        // width to round(366) - round(191.5) = 174.
        const QRectF frame = frames.at(stage.view->indexPathForCell(cell)->item());
        QCOMPARE(cell->mapTo(stage.view, QPoint(0, 0)), frame.topLeft().toPoint());
        QCOMPARE(QSizeF(cell->size()),
                 QSizeF(std::round(frame.right()) - std::round(frame.left()),
                        std::round(frame.bottom()) - std::round(frame.top())));
        QVERIFY(cell->isVisible());
    }
}

// Builds the view by hand so that the delegate is a plain CollectionViewDelegate, which answers no
// size questions, leaving the layout's own properties in charge.
void TestUiCollectionView::layoutPropertiesServeADelegateThatDoesNotSize() {
    QWidget window;
    window.resize(320, 568);
    Catalogue catalogue({5});
    // Declared after catalogue, so it is destroyed first while the view still lives as a child of
    // window.
    CollectionViewDelegate plainDelegate;
    auto *view = new CollectionView({}, &window);
    view->setGeometry(0, 0, 320, 568);
    catalogue.registerWith(view);
    // Replaces the Catalogue set by registerWith; the Catalogue stays the data source.
    view->setDelegate(&plainDelegate);
    CollectionViewFlowLayout *layout = view->collectionViewLayout();
    // QMarginsF order: left 10, top 20, right 10, bottom 20. With the 30-high header, items start
    // at y 30 + 20 = 50.
    layout->setItemSize({100, 50});
    layout->setSectionInset({10, 20, 10, 20});
    layout->setMinimumInteritemSpacing(0);
    layout->setMinimumLineSpacing(4);
    layout->setHeaderReferenceSize({0, 30});
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // Three 100-point items fill 300 points with 0 spacing; the row of two keeps the columns.
    QCOMPARE(view->layoutAttributesForItemAtIndexPath({0, 0}).value().frame(),
             QRectF(10, 50, 100, 50));
    // 320 less 20 of insets is 300, exactly three 100 items with no spacing, so the third column
    // is at 210.
    QCOMPARE(view->layoutAttributesForItemAtIndexPath({0, 2}).value().frame(),
             QRectF(210, 50, 100, 50));
    // Item 4 is second in the last row and keeps the column at x 110; the row is 50 + 50 + 4 = 104
    // down.
    QCOMPARE(view->layoutAttributesForItemAtIndexPath({0, 4}).value().frame(),
             QRectF(110, 104, 100, 50));
    // The height is 104 + 50 + 20 bottom inset = 174.
    QCOMPARE(view->contentSize(), QSizeF(320, 174));
    QVERIFY(
        view->supplementaryViewForElementKind(CollectionView::elementKindSectionHeader, {0, 0}));

    // Side insets of the view shorten the rows: two items fit where three did.
    view->setContentInset({0, 0, 100, 0});
    // A right content inset of 100 leaves 220 - 20 = 200 across, two items per row, so item 2
    // starts row 1 at x 10, y 104.
    QCOMPARE(view->layoutAttributesForItemAtIndexPath({0, 2}).value().frame(),
             QRectF(10, 104, 100, 50));
    // Five items in rows of two make three rows; the last is at 158, and 158 + 50 + 20 = 228.
    QCOMPARE(view->contentSize(), QSizeF(220, 228));
}

// Covers headers, an empty headerless section and the running vertical offset from one section
// into the next.
void TestUiCollectionView::sectionsWithHeaders() {
    Stage stage({3, 0, 2});
    // Section 1 gets height 0 and so has no header.
    stage.catalogue.headerHeights = {30, 0, 20};
    stage.catalogue.inset = {5, 10, 5, 10};
    stage.catalogue.itemSize = {96, 96};
    QVERIFY(stage.show());
    const QString header = CollectionView::elementKindSectionHeader;

    // Section 0: header, inset, a row of three, inset. Section 1: only its insets.
    // Section 2: header, inset, a row of two.
    QCOMPARE(
        stage.view->layoutAttributesForSupplementaryElementOfKind(header, {0, 0}).value().frame(),
        QRectF(0, 0, 320, 30));
    // Items start below the 30 header plus the 10 top inset, at y 40.
    QCOMPARE(stage.view->layoutAttributesForItemAtIndexPath({0, 0}).value().frame(),
             QRectF(5, 40, 96, 96));
    // A single row is also the last row, so it packs at the minimum spacing 8: 5 + 2 × (96 + 8) =
    // 213, not spread over the 310 available.
    QCOMPARE(stage.view->layoutAttributesForItemAtIndexPath({0, 2}).value().frame(),
             QRectF(213, 40, 96, 96));
    // A zero reference height yields no attributes at all, not an empty frame.
    QVERIFY(!stage.view->layoutAttributesForSupplementaryElementOfKind(header, {1, 0}));
    // Section 0 ends at 40 + 96 + 10 = 146; empty section 1 adds only its insets 10 + 10, so
    // section 2's header starts at 166.
    QCOMPARE(
        stage.view->layoutAttributesForSupplementaryElementOfKind(header, {2, 0}).value().frame(),
        QRectF(0, 166, 320, 20));
    // 166 + 20 header + 10 inset = 196; the second item packs at 5 + 96 + 8 = 109.
    QCOMPARE(stage.view->layoutAttributesForItemAtIndexPath({2, 1}).value().frame(),
             QRectF(109, 196, 96, 96));
    // 196 + 96 + 10 bottom inset = 302.
    QCOMPARE(stage.view->contentSize(), QSizeF(320, 302));

    for (int section : {0, 2}) {
        auto *shown = static_cast<Header *>(
            stage.view->supplementaryViewForElementKind(header, {section, 0}));
        QVERIFY(shown);
        QVERIFY(shown->isVisible());
        QCOMPARE(shown->label->text(), QStringLiteral("Section %1").arg(section));
        // The shown header widget must sit exactly on the frame the layout reports.
        QCOMPARE(QRectF(shown->geometry()),
                 stage.view->layoutAttributesForSupplementaryElementOfKind(header, {section, 0})
                     ->frame());
    }
    QVERIFY(!stage.view->supplementaryViewForElementKind(header, {1, 0}));
    // Visible items are listed in section-then-item order, skipping the empty section.
    QCOMPARE(stage.view->indexPathsForVisibleItems(),
             QList<IndexPath>({{0, 0}, {0, 1}, {0, 2}, {2, 0}, {2, 1}}));
    QCOMPARE(textOf(stage.view->cellForItemAtIndexPath({2, 1})), QStringLiteral("2-1"));
}

// With the pinning layout, the header must stay at window y 0 after each of eight 100-point drags,
// covering any tile beneath it.
void TestUiCollectionView::layoutCanPinAHeaderAboveScrolledTiles() {
    Stage stage({200}, std::make_unique<PinnedHeaderLayout>());
    stage.catalogue.headerHeights = {40};
    QVERIFY(stage.show());
    const QString header = CollectionView::elementKindSectionHeader;

    // Finger is a test helper driving input on the view.
    Finger finger(stage.view);
    for (int drag = 1; drag <= 8; ++drag) {
        // Each drag moves the finger up by 100 points, which the next line expects to scroll
        // exactly 100.
        finger.drag({160, 500}, {160, 400}, 5, 60);
        QCOMPARE(stage.view->contentOffset(), QPointF(0, drag * 100));
        CollectionReusableView *pinned =
            stage.view->supplementaryViewForElementKind(header, {0, 0});
        QVERIFY(pinned);
        QVERIFY(pinned->isVisible());
        // Mapped to the window, a pinned header stays at 0, 0 whatever the content offset.
        const QRect pinnedArea(pinned->mapTo(&stage.window, QPoint(0, 0)), pinned->size());
        QCOMPARE(pinnedArea, QRect(0, 0, 320, 40));
        // Where tiles have scrolled beneath it, the user sees the header.
        for (CollectionViewCell *cell : stage.view->visibleCells()) {
            const QRect overlap =
                pinnedArea & QRect(cell->mapTo(&stage.window, QPoint(0, 0)), cell->size());
            if (overlap.isEmpty())
                continue;
            // Hit-testing the middle of the overlap shows which widget is on top; it must be the
            // header or its label.
            QWidget *seen = stage.window.childAt(overlap.center());
            QVERIFY(seen == pinned || pinned->isAncestorOf(seen));
        }
    }
}

// Scrolls 500 items from top to end and checks that the view makes no more cells than fit at once
// and reuses them for the rest.
void TestUiCollectionView::onlyVisibleItemsAreLiveAndCellsAreReused() {
    Stage stage({500});
    QVERIFY(stage.show());
    // Rows of two 147-point tiles 155 points apart: a 568-point view meets at most five rows.
    const int mostShown = 2 * (int(std::ceil(568.0 / 155)) + 1);
    // At offset 0, rows start at 9, 164, 319 and 474, all under 568, so four rows of two give 8
    // cells.
    const QList<CollectionViewCell *> firstCells = stage.view->visibleCells();
    QCOMPARE(firstCells.size(), 8);

    // Content is 9 + 250 × 155 - 8 + 9 = 38760 high, so the end offset is 38760 - 568 = 38192.
    const qreal end = stage.view->maximumContentOffset().y();
    Finger finger(stage.view);
    int drags = 0;
    // The drag count caps the loop at 200, so a view that stops short of the end fails on the
    // check after it rather than spinning.
    while (stage.view->contentOffset().y() < end && drags++ < 200) {
        finger.drag({160, 520}, {160, 120}, 8, 60);
        // ceil(568 / 155) = 4, plus one row partly cut at each end, gives 5 rows, so 10 cells at
        // most.
        QVERIFY(stage.view->visibleCells().size() <= mostShown);
        // After every drag, the view's live items must match exactly the items whose frames meet
        // its bounds.
        QCOMPARE(stage.view->indexPathsForVisibleItems(), itemsMeetingBounds(stage.view));
    }
    QCOMPARE(stage.view->contentOffset().y(), end);
    QCOMPARE(stage.view->indexPathsForVisibleItems().last(), IndexPath(0, 499));

    // The creation count is printed on failure to show how far over the limit it went.
    QVERIFY2(stage.catalogue.created <= mostShown,
             qPrintable(QString::number(stage.catalogue.created)));
    // With at most 10 cells made for 500 items, almost every cell handed out must be a reused one.
    QVERIFY(stage.catalogue.reuses > 400);
    const auto cells = stage.view->contentView()->findChildren<CollectionViewCell *>(
        QString(), Qt::FindDirectChildrenOnly);
    // Reused cells remain direct children of the content view, so their count equals the number
    // ever created.
    QCOMPARE(cells.size(), stage.catalogue.created);
    // Each willDisplay must be balanced by didEndDisplaying once a cell goes away, leaving exactly
    // the visible ones.
    QCOMPARE(stage.catalogue.displayed - stage.catalogue.endedDisplay,
             stage.view->visibleCells().size());
    // Widgets of the first tiles now show items at the end, where the layout puts them.
    int reusedFirst = 0;
    for (CollectionViewCell *cell : stage.view->visibleCells()) {
        const IndexPath indexPath = *stage.view->indexPathForCell(cell);
        // Counts cells from the first screen that now serve items at the end.
        reusedFirst += firstCells.contains(cell) ? 1 : 0;
        // At offset 38192, the first row meeting the bounds is 246, so visible items run from 492
        // upward.
        QVERIFY(indexPath.item() > 480);
        QCOMPARE(textOf(cell), stage.catalogue.name(indexPath));
        const QRectF frame =
            stage.view->layoutAttributesForItemAtIndexPath(indexPath).value().frame();
        // A cell's place in the view is its layout frame shifted by the content offset.
        QCOMPARE(QPointF(cell->mapTo(stage.view, QPoint(0, 0))),
                 frame.topLeft() - stage.view->contentOffset());
    }
    QVERIFY(reusedFirst > 0);
}

// Checks that a selected item's cell, once reused for another item, does not carry the selection
// along, and that the selection returns with the item.
void TestUiCollectionView::reusedCellsShowTheirNewItemAndSelection() {
    Stage stage({500});
    QVERIFY(stage.show());
    // (60, 60) lies in item 0's tile, 9 to 156 on both axes.
    Finger(stage.view).tap({60, 60});
    QCOMPARE(stage.view->indexPathsForSelectedItems(), QList<IndexPath>({{0, 0}}));

    // At offset 3000, item 0 is far above, so its cell has been reused for some other item.
    stage.view->setContentOffset({0, 3000});
    for (CollectionViewCell *cell : stage.view->visibleCells()) {
        QVERIFY(!cell->isSelected());
        QCOMPARE(textOf(cell), stage.catalogue.name(*stage.view->indexPathForCell(cell)));
    }
    // Back at the top, item 0 gets a cell again and it must show as selected, while its neighbour
    // does not.
    stage.view->setContentOffset({0, 0});
    QVERIFY(stage.view->cellForItemAtIndexPath({0, 0})->isSelected());
    QVERIFY(!stage.view->cellForItemAtIndexPath({0, 1})->isSelected());
}

// Each row gives a content offset, a tap point in view coordinates, whether selection is allowed,
// and the selection expected.
void TestUiCollectionView::tapSelectsTheItemUnderTheFinger_data() {
    QTest::addColumn<qreal>("offsetY");
    QTest::addColumn<QPoint>("tap");
    QTest::addColumn<bool>("allowsSelection");
    QTest::addColumn<QList<IndexPath>>("expected");

    // Tiles of 147 at x 9 and 164, rows at y 9, 164, 319, 474...
    QTest::newRow("first tile") << 0.0 << QPoint(20, 20) << true << QList<IndexPath>{{0, 0}};
    // x 300 lies in the second column (164 to 311) and y 150 in row 0 (9 to 156), giving item 1.
    QTest::newRow("second column") << 0.0 << QPoint(300, 150) << true << QList<IndexPath>{{0, 1}};
    // Offset 300 turns y 50 into content y 350, inside row 2 (319 to 466); column 0 gives item 4.
    QTest::newRow("after scrolling") << 300.0 << QPoint(50, 50) << true << QList<IndexPath>{{0, 4}};
    // The top content inset of 44 lets the offset reach -44; tap y 60 becomes content y 16, still
    // inside item 0.
    QTest::newRow("scrolled into the inset")
        << -44.0 << QPoint(20, 60) << true << QList<IndexPath>{{0, 0}};
    // x 160 falls in the 8-point gap between 156 and 164, so nothing is selected.
    QTest::newRow("gap between tiles") << 0.0 << QPoint(160, 50) << true << QList<IndexPath>();
    // x 4 is inside the 9-point left section inset.
    QTest::newRow("section inset") << 0.0 << QPoint(4, 50) << true << QList<IndexPath>();
    // With selection off, a tap on a tile selects nothing and tells the delegate nothing.
    QTest::newRow("selection off") << 0.0 << QPoint(20, 20) << false << QList<IndexPath>();
}

// Checks the delegate's record, the view's selection and each visible cell's state, all against
// the same expected list.
void TestUiCollectionView::tapSelectsTheItemUnderTheFinger() {
    QFETCH(qreal, offsetY);
    QFETCH(QPoint, tap);
    QFETCH(bool, allowsSelection);
    QFETCH(QList<IndexPath>, expected);

    Stage stage({40});
    // QMarginsF order gives a top inset of 44.
    stage.view->setContentInset({0, 44, 0, 0});
    stage.view->setAllowsSelection(allowsSelection);
    QVERIFY(stage.show());
    // The offset is set after showing so that the first layout has already happened.
    stage.view->setContentOffset({0, offsetY});

    Finger(stage.view).tap(tap);

    QCOMPARE(stage.catalogue.selected, expected);
    QCOMPARE(stage.view->indexPathsForSelectedItems(), expected);
    for (CollectionViewCell *cell : stage.view->visibleCells())
        QCOMPARE(cell->isSelected(), expected.contains(*stage.view->indexPathForCell(cell)));
}

// Clicks the cell widget itself rather than the view beneath, so selection must follow the event's
// target too.
void TestUiCollectionView::tapOnTheCellWidgetSelectsIt() {
    Stage stage({40});
    QVERIFY(stage.show());
    CollectionViewCell *cell = stage.view->cellForItemAtIndexPath({0, 3});
    QVERIFY(cell);

    // QTest::mouseClick with no position clicks the widget's centre.
    QTest::mouseClick(cell, Qt::LeftButton);

    QCOMPARE(stage.catalogue.selected, QList<IndexPath>({{0, 3}}));
    QVERIFY(cell->isSelected());
}

// Covers single selection replacing the previous item, toggling under multiple selection,
// selection by code, and the switch back to single selection.
void TestUiCollectionView::selectionFollowsTaps() {
    Stage stage({10});
    QVERIFY(stage.show());
    Finger finger(stage.view);

    // Row 0 column 0 is item 0; y 180 then falls in row 1 (164 to 311), item 2.
    finger.tap({20, 20});
    // A second tap in single selection deselects item 0 and tells the delegate.
    finger.tap({20, 180});
    QCOMPARE(stage.catalogue.selected, QList<IndexPath>({{0, 0}, {0, 2}}));
    QCOMPARE(stage.catalogue.deselected, QList<IndexPath>({{0, 0}}));
    QCOMPARE(stage.view->indexPathsForSelectedItems(), QList<IndexPath>({{0, 2}}));
    QVERIFY(!stage.view->cellForItemAtIndexPath({0, 0})->isSelected());

    stage.view->setAllowsMultipleSelection(true);
    // (200, 20) is item 1, added beside item 2.
    finger.tap({200, 20});
    // Under multiple selection, tapping the already-selected item 2 deselects it.
    finger.tap({20, 180});
    QCOMPARE(stage.view->indexPathsForSelectedItems(), QList<IndexPath>({{0, 1}}));
    QCOMPARE(stage.catalogue.deselected, QList<IndexPath>({{0, 0}, {0, 2}}));

    // Selection by code neither tells the delegate nor needs a tap.
    stage.view->selectItemAtIndexPath({0, 9}, false, CollectionView::ScrollPosition::Bottom);
    // Still three entries: 0, 2 and 1 by taps; the coded selection of item 9 added none.
    QCOMPARE(stage.catalogue.selected.size(), 3);
    QVERIFY(stage.view->cellForItemAtIndexPath({0, 9})->isSelected());
    QCOMPARE(stage.view->indexPathsForSelectedItems(), QList<IndexPath>({{0, 1}, {0, 9}}));
    // Back to single selection, the first selected item stays.
    stage.view->setAllowsMultipleSelection(false);
    // Switching off multiple selection keeps item 1, selected before item 9, and drops item 9.
    QCOMPARE(stage.view->indexPathsForSelectedItems(), QList<IndexPath>({{0, 1}}));
    QVERIFY(!stage.view->cellForItemAtIndexPath({0, 9})->isSelected());
    stage.view->deselectItemAtIndexPath({0, 1});
    QVERIFY(stage.view->indexPathsForSelectedItems().isEmpty());
    // Deselection by code also leaves the delegate's record unchanged at two.
    QCOMPARE(stage.catalogue.deselected.size(), 2);
}

// A double click must select once, even where a second tap would toggle the item off; a right
// click must select nothing.
void TestUiCollectionView::onlyAPrimaryClickSelectsAndADoubleClickIsOne_data() {
    QTest::addColumn<QString>("click");
    QTest::addColumn<bool>("multiple");
    QTest::addColumn<QList<IndexPath>>("selected");
    // The click column picks which Finger method the test calls.
    QTest::newRow("double click") << "double" << false << QList<IndexPath>({{0, 0}});
    // Under multiple selection, treating the second click as a tap would deselect item 0 again.
    QTest::newRow("double click, several selected")
        << "double" << true << QList<IndexPath>({{0, 0}});
    QTest::newRow("right click") << "right" << false << QList<IndexPath>();
}

void TestUiCollectionView::onlyAPrimaryClickSelectsAndADoubleClickIsOne() {
    QFETCH(QString, click);
    QFETCH(bool, multiple);
    QFETCH(QList<IndexPath>, selected);
    Stage stage({10});
    stage.view->setAllowsMultipleSelection(multiple);
    QVERIFY(stage.show());
    Finger finger(stage.view);
    // Any value other than "double" means a right click.
    if (click == QLatin1String("double"))
        finger.doubleTap({20, 20});
    else
        finger.rightClick({20, 20});
    QCOMPARE(stage.catalogue.selected, selected);
    // No deselection may come from the second click of a double click.
    QVERIFY(stage.catalogue.deselected.isEmpty());
    QCOMPARE(stage.view->indexPathsForSelectedItems(), selected);
}

// A press highlights the tile under the finger, a release on it selects, and a drag that starts on
// a tile scrolls without selecting.
void TestUiCollectionView::pressHighlightsAndDragDoesNotSelect() {
    Stage stage({40});
    QVERIFY(stage.show());
    Finger finger(stage.view);
    CollectionViewCell *cell = stage.view->cellForItemAtIndexPath({0, 2});

    // y 200 is row 1 (164 to 311), column 0, so item 2.
    finger.press({50, 200});
    QVERIFY(cell->isHighlighted());
    finger.release();
    QVERIFY(!cell->isHighlighted());
    // Release without movement counts as a tap on item 2.
    QCOMPARE(stage.catalogue.selected, QList<IndexPath>({{0, 2}}));

    // y 400 is row 2 (319 to 466), so item 4.
    finger.press({50, 400});
    CollectionViewCell *pressed = stage.view->cellForItemAtIndexPath({0, 4});
    QVERIFY(pressed->isHighlighted());
    // Moving 100 points turns the press into a drag, which drops the highlight.
    finger.moveTo({50, 300}, 60);
    QVERIFY(!pressed->isHighlighted());
    finger.moveTo({50, 200}, 60);
    finger.release(60);
    // The finger travelled from 400 to 200, so the content scrolled 200.
    QCOMPARE(stage.view->contentOffset(), QPointF(0, 200));
    // Only the earlier tap on item 2 was recorded; the drag added nothing.
    QCOMPARE(stage.catalogue.selected.size(), 1);
}

// The pressed tile scrolls out of the view and its cell is put away mid-drag; the drag must still
// end cleanly and the next tap must work.
void TestUiCollectionView::dragCarryingThePressedTileOutOfSightStillEnds() {
    Stage stage({40});
    // The window is 200 taller and the view moves down 200, so the finger can go above the view's
    // top edge while staying inside the window.
    stage.window.resize(320, 768);
    stage.view->move(0, 200);
    QVERIFY(stage.show());
    Finger finger(stage.view);

    // The pressed tile goes up past the view's top edge with the finger and is put away.
    finger.press({50, 60});
    // The finger goes from view y 60 to -140, a 200-point drag, ending outside the view.
    for (int y = 40; y >= -140; y -= 20)
        finger.moveTo({50, y}, 60);
    // Item 0 spans content y 9 to 156, which is above offset 200 once the drag ends, so it has no
    // cell.
    QVERIFY(!stage.view->cellForItemAtIndexPath({0, 0}));
    finger.release(60);

    // The release outside the view still ends the drag at 200, and neither dragging nor tracking
    // is left on.
    QCOMPARE(stage.view->contentOffset(), QPointF(0, 200));
    QVERIFY(!stage.view->isDragging());
    QVERIFY(!stage.view->isTracking());
    // Content y 300 is row 1, column 0: item 2.
    finger.tap({50, 100});
    QCOMPARE(stage.catalogue.selected, QList<IndexPath>({{0, 2}}));
}

// A press delivered straight to a cell, with no release, must not stop the next drag or tap on the
// view.
void TestUiCollectionView::pressWhoseReleaseWasLostDoesNotBlockTheNext() {
    Stage stage({40});
    QVERIFY(stage.show());
    CollectionViewCell *lost = stage.view->cellForItemAtIndexPath({0, 0});
    // Only a press is sent; its release never arrives.
    QTest::mousePress(lost, Qt::LeftButton);
    QVERIFY(lost->isHighlighted());

    // Dragging 300 points up must clear the stale highlight and scroll by the full distance.
    Finger(stage.view).drag({250, 500}, {250, 200}, 10, 60);

    QVERIFY(!lost->isHighlighted());
    QCOMPARE(stage.view->contentOffset(), QPointF(0, 300));
    QVERIFY(!stage.view->isTracking());
    // After the 300 scroll, y 20 is content y 320, row 2 (319 to 466), and x 200 is column 1: item
    // 5.
    Finger(stage.view).tap({200, 20});
    QCOMPARE(stage.catalogue.selected, QList<IndexPath>({{0, 5}}));
}

// After reloadData the view must show the new counts and names without any call from the test, and
// must drop the old selection.
void TestUiCollectionView::reloadDataShowsTheNewData() {
    Stage stage({10});
    QVERIFY(stage.show());
    Finger(stage.view).tap({20, 20});
    QCOMPARE(stage.view->indexPathsForSelectedItems().size(), 1);

    // Shrinks from 10 items to 3 and renames item 0 before telling the view.
    stage.catalogue.items = {3};
    stage.catalogue.names.insert({0, 0}, QStringLiteral("renamed"));
    // Asks the view to reload; the test then only spins the event loop, so the new data must show
    // without any further call.
    stage.view->reloadData();
    // The next turn of the main loop shows it, without anyone asking.
    QCoreApplication::processEvents();

    // Hit-testing the window at the first tile's place finds the label widget the user would see.
    const QPoint firstTile = stage.view->mapTo(&stage.window, QPoint(20, 20));
    auto *label = qobject_cast<QLabel *>(stage.window.childAt(firstTile));
    QVERIFY(label);
    QCOMPARE(label->text(), QStringLiteral("renamed"));
    QCOMPARE(stage.view->numberOfItemsInSection(0), 3);
    QCOMPARE(stage.view->indexPathsForVisibleItems(), QList<IndexPath>({{0, 0}, {0, 1}, {0, 2}}));
    // Item 5 no longer exists, so it has no cell.
    QVERIFY(!stage.view->cellForItemAtIndexPath({0, 5}));
    // Reloading clears the selection made by the tap before it.
    QVERIFY(stage.view->indexPathsForSelectedItems().isEmpty());
    QVERIFY(!stage.view->cellForItemAtIndexPath({0, 0})->isSelected());
    // Cells left over from the 10-item layout may still be children, but only three may be
    // visible.
    const auto shown = stage.view->contentView()->findChildren<CollectionViewCell *>(
        QString(), Qt::FindDirectChildrenOnly);
    int visible = 0;
    for (CollectionViewCell *cell : shown)
        visible += cell->isVisible() ? 1 : 0;
    QCOMPARE(visible, 3);
}

// After reloading to a much shorter list, an offset far past the new end must come back inside the
// content.
void TestUiCollectionView::reloadDataBringsTheOffsetInside() {
    Stage stage({500});
    stage.view->setContentInset({0, 44, 0, 0});
    QVERIFY(stage.show());
    // Deep into 500 items; this offset is past the end of the 4-item data loaded next.
    stage.view->setContentOffset({0, 30000});
    QVERIFY(!stage.view->visibleCells().isEmpty());

    // Four items make content 9 + 155 + 147 + 9 = 320 high, shorter than the 568 view.
    stage.catalogue.items = {4};
    stage.view->reloadData();

    QCOMPARE(stage.view->indexPathsForVisibleItems(),
             QList<IndexPath>({{0, 0}, {0, 1}, {0, 2}, {0, 3}}));
    // With content shorter than the view, the only valid offset is the top, which is -44 because
    // of the top inset.
    QCOMPARE(stage.view->contentOffset(), QPointF(0, -44));
}

// Reloading particular items must ask only for those, keep other cells, apply a new size, and warn
// about an index path that does not exist.
void TestUiCollectionView::reloadItemsAsksOnlyForThem() {
    Stage stage({6});
    QVERIFY(stage.show());
    CollectionViewCell *untouched = stage.view->cellForItemAtIndexPath({0, 0});
    // Clears the record of the initial load so only the reload's questions remain.
    stage.catalogue.asked.clear();

    stage.catalogue.names.insert({0, 3}, QStringLiteral("changed"));
    // Item 3 becomes 200 high, which also makes row 1 200 high.
    stage.catalogue.sizes.insert({0, 3}, {147, 200});
    // Item 40 is past the 6 items, so one warning is expected and swallowed.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("no item to reload"));
    // Both index paths are passed; only the existing item 3 may be asked for.
    stage.view->reloadItemsAtIndexPaths({{0, 3}, {0, 40}});

    QCOMPARE(stage.catalogue.asked, QList<IndexPath>({{0, 3}}));
    QCOMPARE(textOf(stage.view->cellForItemAtIndexPath({0, 3})), QStringLiteral("changed"));
    QCOMPARE(stage.view->cellForItemAtIndexPath({0, 3})->height(), 200);
    // Cells of items that were not reloaded are kept, not remade.
    QCOMPARE(stage.view->cellForItemAtIndexPath({0, 0}), untouched);
    // Item 5 starts row 2: 9 + 147 row 0 + 8 + 200 row 1 + 8 = 372.
    QCOMPARE(stage.view->layoutAttributesForItemAtIndexPath({0, 5}).value().frame().top(),
             9 + 147 + 8 + 200 + 8.0);
}

// Each row gives a scroll position, an item, a top content inset and the expected vertical offset
// after scrolling to that item.
void TestUiCollectionView::scrollToItem_data() {
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("item");
    QTest::addColumn<qreal>("topInset");
    QTest::addColumn<qreal>("expectedY");

    using Position = CollectionView::ScrollPosition;
    // Item 40 is in row 20: y 9 + 20 * 155 = 3109, 147 high.
    QTest::newRow("top") << int(Position::Top) << 40 << 0.0 << 3109.0;
    // The 44 top inset leaves the item just below the inset: 3109 - 44 = 3065.
    QTest::newRow("top below an inset") << int(Position::Top) << 40 << 44.0 << 3065.0;
    // The item's middle 3109 + 73.5 minus half the view 284 gives 2898.5.
    QTest::newRow("centred") << int(Position::CenteredVertically) << 40 << 0.0 << 3109 + 73.5 - 284;
    // The item's bottom 3256 meets the view's bottom: 3256 - 568 = 2688.
    QTest::newRow("bottom") << int(Position::Bottom) << 40 << 0.0 << 3256.0 - 568;
    // From offset 0 the item is below, so the least scroll bringing it in aligns its bottom, the
    // same 2688.
    QTest::newRow("just into view") << int(Position::None) << 40 << 0.0 << 3256.0 - 568;
    // Placing row 249 at the top would pass the end offset 38760 - 568 = 38192, so the offset
    // stops there.
    QTest::newRow("top of the last row stops at the end")
        << int(Position::Top) << 499 << 0.0 << 9 + 250 * 155 - 8 + 9 - 568.0;
    // Aligning item 0's bottom would need an offset under -44, so it stops at the inset top.
    QTest::newRow("bottom of the first row stops at the top")
        << int(Position::Bottom) << 0 << 44.0 << -44.0;
}

// The animated flag is true, but instant animations from init() make the offset final when the
// call returns.
void TestUiCollectionView::scrollToItem() {
    QFETCH(int, position);
    QFETCH(int, item);
    QFETCH(qreal, topInset);
    QFETCH(qreal, expectedY);

    Stage stage({500});
    // QMarginsF order makes topInset the top inset.
    stage.view->setContentInset({0, topInset, 0, 0});
    QVERIFY(stage.show());

    // The position travels through the data table as an int and is cast back to the enum.
    stage.view->scrollToItemAtIndexPath({0, item}, CollectionView::ScrollPosition(position), true);

    QCOMPARE(stage.view->contentOffset(), QPointF(0, expectedY));
    QVERIFY(stage.view->indexPathsForVisibleItems().contains(IndexPath(0, item)));
}

// Two collection views side by side in a paging scroll view; a sideways drag must move the pager,
// not select or scroll a page.
void TestUiCollectionView::sidewaysDragOverAPageMovesThePager() {
    QWidget window;
    window.resize(320, 568);
    auto *pager = new platform::ScrollView(&window);
    pager->setGeometry(0, 0, 320, 568);
    // Paging snaps the content offset to whole pages of the pager's width.
    pager->setPagingEnabled(true);
    pager->setContentSize({640, 568});
    Catalogue first({20});
    Catalogue second({20});
    // Pages have no parent until added to the pager below.
    auto *firstPage = new CollectionView;
    auto *secondPage = new CollectionView;
    firstPage->setGeometry(0, 0, 320, 568);
    secondPage->setGeometry(320, 0, 320, 568);
    first.registerWith(firstPage);
    second.registerWith(secondPage);
    pager->addSubview(firstPage);
    pager->addSubview(secondPage);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // 220 points left and only 10 down: the pager takes the drag and snaps to the second page.
    Finger(firstPage).drag({280, 100}, {60, 110}, 10, 60);

    QCOMPARE(pager->contentOffset(), QPointF(320, 0));
    QCOMPARE(firstPage->contentOffset(), QPointF(0, 0));
    QVERIFY(first.selected.isEmpty());
    // The tile under the drag's start must not be left highlighted.
    QVERIFY(!firstPage->cellForItemAtIndexPath({0, 1})->isHighlighted());

    // On the second page, a tap selects and a vertical drag scrolls that page only.
    Finger(secondPage).tap({20, 20});
    QCOMPARE(second.selected, QList<IndexPath>({{0, 0}}));
    // A 300-point upward drag, mostly vertical, scrolls only the second page.
    Finger(secondPage).drag({100, 500}, {110, 200}, 10, 60);
    QCOMPARE(secondPage->contentOffset(), QPointF(0, 300));
    QCOMPARE(pager->contentOffset(), QPointF(320, 0));
}

// Three pages, two outside the window at first; a page must make cells only once some part of it
// shows, or when asked for them.
void TestUiCollectionView::pagesOutOfTheWindowMakeTheirCellsWhenShownOrAsked() {
    QWidget window;
    window.resize(320, 568);
    auto *pager = new platform::ScrollView(&window);
    pager->setGeometry(0, 0, 320, 568);
    pager->setPagingEnabled(true);
    pager->setContentSize({960, 568});
    std::vector<std::unique_ptr<Catalogue>> catalogues;
    QList<CollectionView *> pages;
    for (int index = 0; index < 3; ++index) {
        // Each page gets its own Catalogue, which must outlive the pages made below.
        catalogues.push_back(std::make_unique<Catalogue>(QList<int>{20}));
        auto *page = new CollectionView;
        // Pages sit at x 0, 320 and 640 inside the 960-wide pager content.
        page->setGeometry(index * 320, 0, 320, 568);
        catalogues.back()->registerWith(page);
        pager->addSubview(page);
        pages.append(page);
    }
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Lets pending layout work run before checking which pages asked for cells.
    QCoreApplication::processEvents();
    // Only the page in the window has asked for tiles; the others know their counts.
    QVERIFY(!catalogues[0]->asked.isEmpty());
    // Pages fully outside the window have asked for nothing yet, though they answer counts.
    QVERIFY(catalogues[1]->asked.isEmpty());
    QVERIFY(catalogues[2]->asked.isEmpty());
    QCOMPARE(pages[2]->numberOfItemsInSection(0), 20);

    // Half of the second page comes into view: its left column of tiles is made.
    pager->setContentOffset({160, 0});
    // At offset 160, the second page shows only its left 160 points.
    QVERIFY(!catalogues[1]->asked.isEmpty());
    // The left column spans x 9 to 156, so every tile asked for so far has an even item number.
    for (const IndexPath &indexPath : std::as_const(catalogues[1]->asked))
        QCOMPARE(indexPath.item() % 2, 0);
    pager->setContentOffset({320, 0});
    // Sorted, the items ever asked for on the now fully shown page must equal those meeting its
    // bounds.
    QList<IndexPath> asked = catalogues[1]->asked;
    std::sort(asked.begin(), asked.end());
    QCOMPARE(asked, itemsMeetingBounds(pages[1]));
    // The first page, now out of view, keeps its tiles.
    QCOMPARE(catalogues[0]->endedDisplay, 0);
    QCOMPARE(pages[0]->indexPathsForVisibleItems(), itemsMeetingBounds(pages[0]));

    // A question to a page out of view is answered as if its tiles had been made with the rest.
    QVERIFY(catalogues[2]->asked.isEmpty());
    // Asking an unseen page for its visible cells makes them on demand.
    const QList<CollectionViewCell *> cells = pages[2]->visibleCells();
    QCOMPARE(pages[2]->indexPathsForVisibleItems(), itemsMeetingBounds(pages[2]));
    QCOMPARE(cells.size(), itemsMeetingBounds(pages[2]).size());
    for (CollectionViewCell *cell : cells)
        QCOMPARE(textOf(cell), catalogues[2]->name(*pages[2]->indexPathForCell(cell)));
    // and those tiles stay when the page then comes into view.
    pager->setContentOffset({640, 0});
    // Bringing the page into view then keeps the same cell widgets instead of remaking them.
    QCOMPARE(pages[2]->visibleCells(), cells);
    QCOMPARE(catalogues[2]->endedDisplay, 0);
    // No extra questions were asked when the page came into view.
    QCOMPARE(catalogues[2]->asked.size(), cells.size());
    // The cells made while out of view handle taps like any other.
    Finger(pages[2]).tap({20, 20});
    QCOMPARE(catalogues[2]->selected, QList<IndexPath>({{0, 0}}));

    // A pager that grows uncovers a page though its content stayed where it was.
    pager->setContentOffset({0, 0});
    // The third page is out of view again, so reloading it asks for nothing yet.
    catalogues[2]->asked.clear();
    pages[2]->reloadData();
    QCoreApplication::processEvents();
    QVERIFY(catalogues[2]->asked.isEmpty());
    // Widening the pager to 960 at offset 0 uncovers the third page, at x 640 to 960, without any
    // scroll, and that alone must make it ask for cells.
    window.resize(960, 568);
    pager->resize(960, 568);
    QVERIFY(!catalogues[2]->asked.isEmpty());
}

// A data source giving a negative count, an unregistered identifier and a null cell must get
// warnings, not a crash, and the bad items must be left out.
void TestUiCollectionView::badAnswersAreRefused() {
    QWidget window;
    window.resize(320, 568);

    // A data source that asks for an unregistered tile, or gives none, for some items.
    class Careless : public CollectionViewDataSource {
    public:
        // No delegate is set; only data source answers drive this view.
        int numberOfSectionsInCollectionView(CollectionView *) override { return 2; }
        int numberOfItemsInSection(CollectionView *, int section) override {
            // Section 1 reports -3 items, which the view reads as 0 after a warning.
            return section == 0 ? 4 : -3;
        }
        CollectionViewCell *cellForItemAtIndexPath(CollectionView *view,
                                                   const IndexPath &indexPath) override {
            // Item 1 asks for an identifier never registered; item 2 returns null.
            if (indexPath.item() == 1)
                return view->dequeueReusableCell(QStringLiteral("unknown"), indexPath);
            if (indexPath.item() == 2)
                return nullptr;
            return view->dequeueReusableCell(tileIdentifier, indexPath);
        }
    } careless;
    auto *view = new CollectionView({}, &window);
    view->setGeometry(0, 0, 320, 568);
    // Registers the plain cell class, so item 0 and item 3 get ordinary cells.
    view->registerCellClass<CollectionViewCell>(tileIdentifier);
    view->setDataSource(&careless);
    // Each ignoreMessage must be matched by a warning, or the test fails; all four come from the
    // first layout when the window shows.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("-3 items in section 1"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("nothing registered under \"unknown\""));
    // The closing parenthesis in the pattern ties each "gave no cell" warning to item 1 or item 2.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("gave no cell.*1\\)"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("gave no cell.*2\\)"));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // Only the two items with valid cells are live.
    QCOMPARE(view->indexPathsForVisibleItems(), QList<IndexPath>({{0, 0}, {0, 3}}));
    // The negative count is stored as 0.
    QCOMPARE(view->numberOfItemsInSection(1), 0);

    // Item 9 is past the 4 items of section 0, so the scroll is refused with a warning.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("no item to scroll to"));
    view->scrollToItemAtIndexPath({0, 9}, CollectionView::ScrollPosition::Top, false);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("no item to select"));
    // Section 1 has no items, so this selection is refused and leaves the selection empty.
    view->selectItemAtIndexPath({1, 0}, false, CollectionView::ScrollPosition::None);
    QVERIFY(view->indexPathsForSelectedItems().isEmpty());
    // A negative item index gets no attributes.
    QVERIFY(!view->layoutAttributesForItemAtIndexPath({0, -1}));
    // A point outside the content maps to no index path.
    QVERIFY(!view->indexPathForItemAtPoint({-50, -50}));
}

// Creates the application object QWidget tests need and runs every slot of the test class.
QTEST_MAIN(TestUiCollectionView)
#include "tst_uicollectionview.moc"
