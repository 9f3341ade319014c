/*
 * Drives the phone home screen with simulated touches and checks what the user sees and what the
 * screen reports. Stage builds the application around a RootViewController with four pages tagged
 * 100 to 103, laid side by side in a horizontal pager under a strip of title buttons; screens
 * asked for through screenRequested are recorded rather than opened. Tests take page contents from
 * the delegate's catalogue and move a Finger over the pager, a page or the strip. They then
 * compare the current page, the strip's position and alpha, the delegate's choices, the recorded
 * requests, the stage's logged events, and pixels of grabbed widgets against bundle or cached
 * images. init sets the phone idiom and builds a new Stage; cleanup destroys it and makes the
 * application inactive again.
 */
#include "EventLogFixture.h"
#include "Finger.h"
#include "LocalServiceFixture.h"
#include "ScreenStage.h"

#include "Browsing/GroupCollectionViewCell.h"
#include "Browsing/RootViewController.h"
#include "Browsing/TemplateCollectionViewCell.h"
#include "Browsing/TileImage.h"
#include "Catalogue/CacheManager.h"
#include "Catalogue/Group.h"
#include "Catalogue/Template.h"
#include "Platform/Components/MessengerSharer.h"
#include "Platform/Core/Bundle.h"
#include "Platform/Core/Device.h"
#include "Platform/Core/UserDefaults.h"
#include "Platform/Services/UrlHandlers.h"
#include "Platform/UI/ActivityIndicator.h"
#include "Platform/UI/AlertView.h"
#include "Platform/UI/Animation.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/BarButtonItem.h"
#include "Platform/UI/CollectionView.h"
#include "Platform/UI/Image.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/NavigationItem.h"
#include "Platform/UI/ScrollView.h"
#include "Platform/UI/Window.h"
#include "Processing/LoadingOperation.h"
#include "Processing/ProcessImageManager.h"
#include "Processing/ProcessInfo.h"
#include "Services/RemoteSettings.h"
#include "Services/TWAnalitic.h"
#include "Shell/BaseViewController.h"
#include "Shell/kelvoAppDelegate.h"

#include <QAbstractButton>
#include <QDir>
#include <QLabel>
#include <QtTest>

#include <memory>
#include <optional>

using platform::AlertView;
using platform::Application;
using platform::CollectionView;
using platform::IndexPath;
using GroupList = kelvoAppDelegate::GroupList;

namespace {

// One screenRequested emission: the interface file it names, the mode value sent with it
// (kNoQuilleryType for template screens), and whether it was asked for modally.
struct ScreenRequest {
    QString interfaceFile;
    qint64 quilleryType = 0;
    bool modal = false;
};

// Folder where previews fetched from the host are kept; the host preview tests wait for files to
// appear here before comparing tiles with them.
QString cacheFolder() {
    return CacheManager::pathToCacheFolder(QStringLiteral("Images"));
}

// The QPointer turns null once the widget is deleted, so a button replaced while a QTRY waits
// counts as not shown.
bool isShown(const QPointer<QWidget> &widget) {
    const QWidget *shown = widget.data();
    return shown && shown->isVisible();
}

// Converted to RGB32 so that comparisons with fileImage do not depend on the source format or
// alpha.
QImage shownImage(const QLabel *label) {
    return label->pixmap().toImage().convertToFormat(QImage::Format_RGB32);
}

// Same conversion for the platform image view, which the tiles use for previews.
QImage shownImage(const platform::ImageView *view) {
    return view->pixmap().toImage().convertToFormat(QImage::Format_RGB32);
}

// A bundle preview as a tile shows it: scaled down to the pixels of the tile's image, which
// then draws it unscaled.
QImage asShown(const QImage &file, const QImage &shown) {
    // When the sizes match, the file is compared as it is. Otherwise it is smoothly scaled to the
    // tile's pixel size, which is the view size times the device pixel ratio, and the result must
    // match the rendered preview exactly.
    return file.size() == shown.size()
               ? file
               : file.scaled(shown.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// Goes through platform::Image, so the expected pixels are loaded the same way the tiles load
// theirs.
QImage fileImage(const QString &path) {
    return platform::Image::fromFile(path).displayedPixels().convertToFormat(QImage::Format_RGB32);
}

// A group whose name and title are both `name`, with one template per title that points back to
// the group by name. Id 50 is what the tile tests use for an ordinary group, against -5 for a
// promotion group.
std::shared_ptr<Group> makeGroup(const QString &name, const QStringList &titles,
                                 qint64 groupId = 50) {
    auto group = std::make_shared<Group>();
    group->setName(name);
    group->setTitle(name);
    group->setGroupId(groupId);
    QList<std::shared_ptr<Template>> templates;
    for (const QString &title : titles) {
        auto entry = std::make_shared<Template>();
        entry->setTitle(title);
        entry->setGroup(name);
        templates.append(entry);
    }
    group->setTemplates(templates);
    return group;
}

// The values that follow the label's first part: value1, value2... in order.
QStringList listedValues(const ServiceRequest &event) {
    QStringList values;
    // Counts up from value1 and stops at the first missing key, so value1 and value3 without
    // value2 give a single entry.
    for (int index = 1;; ++index) {
        const QString key = QStringLiteral("value%1").arg(index);
        if (!QUrlQuery(event.query).hasQueryItem(key))
            return values;
        values.append(EventLogFixture::item(event, key));
    }
}

// Empty when every title of the strip is bold, the current page's 15 points and white, the
// others 12 points and grey; else what differs.
QString titleMarkFault(const RootViewController &home, int currentTag) {
    // Tags 100 to 103 are the four titles from left to right; only the first title that differs is
    // reported.
    for (int tag = 100; tag <= 103; ++tag) {
        const QAbstractButton *title = home.titleButtonForTag(tag);
        const bool current = tag == currentTag;
        const QColor colour = title->palette().color(QPalette::ButtonText);
        // The grey is 0.8 of full in each channel, which is 204 of 255.
        if (!title->font().bold() || title->font().pixelSize() != (current ? 15 : 12) ||
            colour != (current ? QColor(Qt::white) : QColor::fromRgbF(0.8f, 0.8f, 0.8f)))
            return QStringLiteral("title %1: bold %2, %3 px, %4")
                .arg(tag)
                .arg(title->font().bold())
                .arg(title->font().pixelSize())
                .arg(colour.name());
    }
    return {};
}

// Where a label draws its text, in the coordinates of `in`.
QRect drawnText(const QLabel *label, const QWidget *in) {
    // boundingRect with the label's alignment gives where the text lands inside contentsRect,
    // narrower than the label when the text is short, so overlaps are judged by the drawn glyphs
    // and not by widget frames.
    const QRect text = label->fontMetrics().boundingRect(label->contentsRect(),
                                                         int(label->alignment()), label->text());
    return text.translated(label->mapTo(in, QPoint(0, 0)));
}

// Event values are lowercased, with spaces turned into underscores: "Double Exposure" becomes
// "double_exposure".
QStringList lowered(const QStringList &values) {
    QStringList result;
    for (const QString &value : values)
        result.append(value.toLower().replace(QLatin1Char(' '), QLatin1Char('_')));
    return result;
}

// The application as a phone user meets it (ScreenStage): the delegate with the bundle's
// catalogue, the previews at kelvo-service, and the home screen as the first screen of the
// window's navigation controller. The screens its taps ask for are recorded.
class Stage : public ScreenStage {
public:
    // FirstScreen::None leaves the navigation empty until show pushes the home screen, so tests
    // can change the catalogue, defaults or messenger mark first.
    Stage() : ScreenStage(FirstScreen::None) {}

    // Builds a new home screen on each call and records every screen it asks for. context is the
    // receiver, so the connection ends with the Stage. Returns whether the push succeeded.
    bool show() {
        home = std::make_shared<RootViewController>();
        QObject::connect(home.get(), &RootViewController::screenRequested, &context,
                         [this](const QString &file, qint64 mode, bool modal) {
                             requests.append({file, mode, modal});
                         });
        return push(home);
    }

    // page(tag) is the collection view for title tag 100 to 103, pager holds all four side by
    // side, and strip holds the title buttons.
    CollectionView *page(int tag) const { return home->tableForTag(tag); }
    platform::ScrollView *pager() const { return home->tablesScrollView(); }
    platform::ScrollView *strip() const { return home->titleScrollView(); }

    // Taps the middle of the part of the tile that shows.
    bool tapItem(int tag, int row) {
        // Lays the page out first so the cell for the row exists; returns false without tapping
        // when the row has no cell, for example when it is scrolled out of view.
        CollectionView *table = page(tag);
        table->layoutIfNeeded();
        platform::CollectionViewCell *cell = table->cellForItemAtIndexPath(IndexPath(0, row));
        if (!cell)
            return false;
        // Taps only the visible part of the tile, so a tile half under the strip or off the page
        // is still hit inside the page.
        Finger(table).tapShownPart(cell);
        return true;
    }
    void tapTitle(int tag) {
        QAbstractButton *button = home->titleButtonForTag(tag);
        Finger(button).tap(button->rect().center());
    }
    // Taps the titles from the current page's on to that page's, each shown when tapped.
    void showPage(int tag) {
        while (home->currentTable() != tag) {
            const int before = home->currentTable();
            // Moves one title at a time toward the target, because a title has to be on show in
            // the strip to be tapped. Stops when a tap leaves the page unchanged, so a title that
            // does not respond cannot loop forever.
            tapTitle(before + (tag > before ? 1 : -1));
            if (home->currentTable() == before)
                return;
        }
    }

    // A catalogue that was never set reads as an empty list.
    GroupList catalogue() { return delegate.arrGroups().value_or(GroupList()); }

    std::shared_ptr<RootViewController> home;
    QList<ScreenRequest> requests;
    // Receiver for the connections made by show and by tests; they are disconnected when the Stage
    // is destroyed.
    QObject context;
};

// A fresh pull from further down the page, past its top; held still before it is let go.
void pullPastTop(QWidget *page) {
    Finger pull(page);
    pull.press(QPoint(160, 100));
    // Ten 40-point steps take the finger from y 100 down to y 500, 400 points in all, well past
    // the page's top.
    for (int step = 1; step <= 10; ++step)
        pull.moveTo(QPoint(160, 100 + 40 * step), 20);
    pull.release(300);
}

} // namespace

class PhoneHomeTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void pagesAndTitles();
    void draggingPastHalfSwitchesTheTitle_data();
    void draggingPastHalfSwitchesTheTitle();
    void tappingATitleShowsItsPage_data();
    void tappingATitleShowsItsPage();
    void titleStripFollowsPageScrolling_data();
    void titleStripFollowsPageScrolling();
    void titleStripSlides();
    void titleStripComesBackWholeAfterAHeldDrag_data();
    void titleStripComesBackWholeAfterAHeldDrag();
    void templateTap_data();
    void templateTap();
    void groupTap_data();
    void groupTap();
    void tileFilling_data();
    void tileFilling();
    void groupTitleEndsBeforeItsCounter_data();
    void groupTitleEndsBeforeItsCounter();
    void premiumTileFirstPaint_data();
    void premiumTileFirstPaint();
    void infoButtonAsksForAbout_data();
    void infoButtonAsksForAbout();
    void returningClearsTheChoice();
    void leftButtonFollowsMessengerMark_data();
    void leftButtonFollowsMessengerMark();
    void messengerButtonOpensMessenger_data();
    void messengerButtonOpensMessenger();
    void shortCatalogue_data();
    void shortCatalogue();
    void vanishedTemplateRowDoesNothing();
    void startPageShowsBundlePreviews();
    void hostPreviewsReachTheTiles();
    void latePreviewOfReusedTileIsDropped();

private:
    // Built in init and destroyed in cleanup, so no widgets or connections outlive a test.
    std::unique_ptr<Stage> m_stage;
};

void PhoneHomeTest::init() {
    // Set before the Stage exists, so everything it builds sees the phone idiom.
    platform::Device::setIdiom(platform::Device::Idiom::Phone);
    m_stage = std::make_unique<Stage>();
    // Fails at once, with the log's own error text, when the event log fixture could not start.
    QVERIFY2(m_stage->events->isReady(), qPrintable(m_stage->events->errorString()));
}

void PhoneHomeTest::cleanup() {
    m_stage.reset();
    // Takes the shared application out of whatever state a test left it in, such as Active after
    // leftButtonFollowsMessengerMark.
    Application::shared().enterState(Application::State::Inactive);
}

void PhoneHomeTest::pagesAndTitles() {
    Stage &stage = *m_stage;
    QVERIFY(stage.show());
    const GroupList groups = stage.catalogue();
    // More than four groups means the group page, which starts at group index 3, has at least two
    // tiles.
    QVERIFY(groups.size() > 4);

    // A phone page is 320 points wide, and the offsets below are multiples of it.
    const int width = stage.pager()->width();
    QCOMPARE(width, 320);
    const QStringList titles{"Instagram", "Halloween", "Categories", "Featured"};
    // Templates of the second, third and first groups; the group page holds the rest.
    const QList<int> counts{int(groups.at(1)->templates().size()),
                            int(groups.at(2)->templates().size()), int(groups.size() - 3),
                            int(groups.at(0)->templates().size())};
    // Title buttons must lie from left to right in tag order; starting at -1 lets the first one at
    // x 0 pass.
    int previousTitleX = -1;
    for (int index = 0; index < 4; ++index) {
        const int tag = 100 + index;
        CollectionView *table = stage.page(tag);
        QVERIFY(table);
        // Page i starts at x = i × 320, so tag 103 starts at 960, and each page fills the pager's
        // height.
        QCOMPARE(table->geometry(), QRect(index * width, 0, width, stage.pager()->height()));
        // Tag 100 lists group 1's templates, 101 group 2's and 103 group 0's, while 102 has one
        // tile per group from index 3 on, hence size − 3.
        QCOMPARE(table->numberOfItemsInSection(0), counts.at(index));
        QAbstractButton *title = stage.home->titleButtonForTag(tag);
        QCOMPARE(title->text(), titles.at(index));
        QVERIFY(title->x() > previousTitleX);
        previousTitleX = title->x();
    }

    // The first tiles of each page, as the user sees them.
    stage.page(100)->layoutIfNeeded();
    auto *instagram = qobject_cast<TemplateCollectionViewCell *>(
        stage.page(100)->cellForItemAtIndexPath(IndexPath(0, 0)));
    QVERIFY(instagram);
    QCOMPARE(instagram->title(), groups.at(1)->templates().first()->title());
    stage.page(102)->layoutIfNeeded();
    auto *firstGroup = qobject_cast<GroupCollectionViewCell *>(
        stage.page(102)->cellForItemAtIndexPath(IndexPath(0, 0)));
    QVERIFY(firstGroup);
    // The group page's row 0 is group 3; groupTap and groupTitleEndsBeforeItsCounter use row =
    // index − 3 for the same reason.
    QCOMPARE(firstGroup->groupName(), groups.at(3)->name());
    QCOMPARE(firstGroup->titleText(), groups.at(3)->title());
    QCOMPARE(firstGroup->geometry().size(), GroupCollectionViewCell::cellSize().toSize());
    // The first tile sits 9 points in from the page's top-left corner.
    QCOMPARE(firstGroup->geometry().topLeft(), QPoint(9, 9));

    // The screen opens on the group page, its title bold, white and centred in the strip.
    QCOMPARE(stage.home->currentTable(), 102);
    // Tag 102 is the third page, so the pager starts two widths in, at 640.
    QCOMPARE(stage.pager()->contentOffset(), QPointF(2 * width, 0));
    QVERIFY(stage.pager()->isPagingEnabled());
    const QString marks = titleMarkFault(*stage.home, 102);
    QVERIFY2(marks.isEmpty(), qPrintable(marks));
    QAbstractButton *categories = stage.home->titleButtonForTag(102);
    const int centre = categories->mapTo(stage.strip(), categories->rect().center()).x();
    // Within a point of the strip's middle, which allows for integer rounding of both centres.
    QVERIFY2(qAbs(centre - stage.strip()->width() / 2) <= 1, qPrintable(QString::number(centre)));
    QVERIFY(stage.strip()->geometry().top() == 0);
    // Without the messenger mark, the left bar button is the info button.
    QCOMPARE(stage.home->navigationItem()->leftBarButtonItem(), stage.home->btnInfo());

    // The bar's title is the wordmark, whole.
    auto *titleView = qobject_cast<QLabel *>(stage.home->navigationItem()->titleView());
    QVERIFY(titleView);
    const QString logo = platform::Bundle::main().pathForResource("lumatic.png", QString());
    QVERIFY(!logo.isEmpty());
    // The wordmark is drawn unscaled, at the pixel size of its own file.
    QCOMPARE(shownImage(titleView), fileImage(logo));
    QCOMPARE(titleView->size(), QImage(logo).size());
    QVERIFY(titleView->isVisible());
}

void PhoneHomeTest::draggingPastHalfSwitchesTheTitle_data() {
    // Direction -1 moves the finger left and brings in the page on the right (103); +1 brings in
    // the page on the left (101).
    QTest::addColumn<int>("direction");
    QTest::addColumn<int>("nextTag");
    QTest::newRow("to the left") << -1 << 103;
    QTest::newRow("to the right") << 1 << 101;
}

void PhoneHomeTest::draggingPastHalfSwitchesTheTitle() {
    QFETCH(int, direction);
    QFETCH(int, nextTag);
    Stage &stage = *m_stage;
    QVERIFY(stage.show());
    const int width = stage.pager()->width();

    Finger finger(stage.pager());
    // Starts 130 points from the centre on the side the finger leaves, at x 290 or 30 for a width
    // of 320, so the whole drag stays on screen.
    const QPoint start(width / 2 - direction * 130, 300);
    finger.press(start);
    // Short of the middle: still the group page.
    for (int step = 1; step <= 10; ++step)
        finger.moveTo(start + QPoint(direction * 12 * step, 0), 20);
    // Ten 12-point steps cover 120 points, less than half of 320, so the current page is still 102
    // while the finger is held.
    QVERIFY(stage.pager()->isDragging());
    QCOMPARE(stage.home->currentTable(), 102);
    // Past it: the next title is marked while the finger is still down.
    for (int step = 1; step <= 6; ++step)
        finger.moveTo(start + QPoint(direction * (120 + 10 * step), 0), 20);
    QVERIFY(stage.pager()->isDragging());
    // Steps of 10 from 130 to 180 points cross the 160-point half-way mark, which switches the
    // current page and its title marks before release.
    QCOMPARE(stage.home->currentTable(), nextTag);
    const QString marks = titleMarkFault(*stage.home, nextTag);
    QVERIFY2(marks.isEmpty(), qPrintable(marks));
    finger.release(300);
    // After release the pager settles on the new page's offset: 960 for 103 or 320 for 101.
    QTRY_COMPARE(stage.pager()->contentOffset(), QPointF((nextTag - 100) * width, 0));
    QCOMPARE(stage.home->currentTable(), nextTag);
}

void PhoneHomeTest::tappingATitleShowsItsPage_data() {
    // Each list is tapped in order, and a later tap starts from the page the earlier one left; 101
    // then 100 reaches a title that is on show only after the strip has moved.
    QTest::addColumn<QList<int>>("taps");
    QTest::newRow("featured") << QList<int>{103};
    QTest::newRow("halloween") << QList<int>{101};
    QTest::newRow("instagram, through halloween") << QList<int>{101, 100};
    QTest::newRow("back to the groups") << QList<int>{103, 102};
}

void PhoneHomeTest::tappingATitleShowsItsPage() {
    QFETCH(QList<int>, taps);
    Stage &stage = *m_stage;
    QVERIFY(stage.show());
    for (int tag : taps) {
        QAbstractButton *title = stage.home->titleButtonForTag(tag);
        // The title must be on show in the strip to be tapped.
        const QRect inStrip(title->mapTo(stage.strip(), QPoint(0, 0)), title->size());
        // Fails when the title to tap lies outside the strip's visible rect at the moment its turn
        // comes.
        QVERIFY(stage.strip()->rect().intersects(inStrip));
        stage.tapTitle(tag);
        QCOMPARE(stage.home->currentTable(), tag);
        // Checked straight after the tap: the pager is already at (tag − 100) widths, with
        // animations instant.
        QCOMPARE(stage.pager()->contentOffset(), QPointF((tag - 100) * stage.pager()->width(), 0));
        const QString marks = titleMarkFault(*stage.home, tag);
        QVERIFY2(marks.isEmpty(), qPrintable(marks));
        const int centre = title->mapTo(stage.strip(), title->rect().center()).x();
        // The tapped title has been scrolled to the middle of the strip.
        QVERIFY(qAbs(centre - stage.strip()->width() / 2) <= 1);
    }
}

void PhoneHomeTest::titleStripFollowsPageScrolling_data() {
    // Either the page's vertical offsets set in turn from its top (-30), or what a finger does
    // after scrolling the page down.
    QTest::addColumn<QList<qreal>>("offsets");
    QTest::addColumn<QString>("then");
    QTest::addColumn<bool>("shown");
    // The then column names what the finger does after scrolling down: "down" keeps going, "up"
    // moves back 3 points, "top" pulls past the top again, and "page" swipes to the next page. The
    // shown column says whether the strip is on screen at the end.
    QTest::newRow("further down") << QList<qreal>() << "down" << false;
    QTest::newRow("up by a point") << QList<qreal>() << "up" << true;
    QTest::newRow("pulled to the top") << QList<qreal>() << "top" << true;
    QTest::newRow("another page") << QList<qreal>() << "page" << true;
    // Offsets are measured against the starting value of minus the strip height, so -10 is still
    // inside the inset while 10 is past the page's top.
    QTest::newRow("down within the inset") << QList<qreal>{-10} << "" << true;
    QTest::newRow("down past the top") << QList<qreal>{10} << "" << false;
    // From a hidden strip at 200, moving up by half a point is not enough to bring it back, but a
    // full point is.
    QTest::newRow("hidden, up by half a point") << QList<qreal>{200, 199.5} << "" << false;
    QTest::newRow("hidden, up by a point") << QList<qreal>{200, 199} << "" << true;
    QTest::newRow("hidden, at the top") << QList<qreal>{200, 0} << "" << true;
    QTest::newRow("hidden, further down") << QList<qreal>{200, 300} << "" << false;
}

void PhoneHomeTest::titleStripFollowsPageScrolling() {
    QFETCH(QList<qreal>, offsets);
    QFETCH(QString, then);
    QFETCH(bool, shown);
    Stage &stage = *m_stage;
    QVERIFY(stage.show());
    CollectionView *table = stage.page(102);
    const int stripHeight = stage.strip()->height();
    // Pages start scrolled to minus the strip's height, which leaves room for the strip above the
    // first row.
    QCOMPARE(table->contentOffset().y(), -stripHeight);

    if (!offsets.isEmpty()) {
        // currentScroll follows the page's vertical offset as an integer and starts at minus the
        // strip height.
        QCOMPARE(stage.home->currentScroll(), qint64(-stripHeight));
        // Every offset but the last only sets up the state; only the last one is judged.
        const qreal last = offsets.takeLast();
        for (qreal y : std::as_const(offsets))
            table->setContentOffset(QPointF(0, y));
        // The longer sequences start with the strip hidden.
        QCOMPARE(stage.strip()->geometry().top(), offsets.isEmpty() ? 0 : -stripHeight);
        table->setContentOffset(QPointF(0, last));
        QCOMPARE(stage.strip()->geometry().top(), shown ? 0 : -stripHeight);
        // Hidden means moved up by its full height and fully transparent; shown means back at 0
        // and opaque. With instant animations there is nothing in between.
        QCOMPARE(platform::Animation::alpha(stage.strip()), shown ? 1.0 : 0.0);
        // qint64(last) truncates, so the 199.5 row expects 199.
        QCOMPARE(stage.home->currentScroll(), qint64(last));
        // The strip itself never scrolls vertically; only its position changes.
        QCOMPARE(stage.strip()->contentOffset().y(), 0.0);
        return;
    }

    // The user scrolls the group page down: the strip slides up out of sight.
    Finger finger(table);
    finger.press(QPoint(160, 400));
    for (int step = 1; step <= 10; ++step)
        finger.moveTo(QPoint(160, 400 - 20 * step), 20);
    // Ten 20-point steps up from y 400 drag 200 points, enough to pass the top inset into positive
    // offsets.
    QVERIFY(table->contentOffset().y() > 0);
    // A hidden strip sits exactly its own height above the top, at the full width of 320.
    QCOMPARE(stage.strip()->geometry(), QRect(0, -stripHeight, 320, stripHeight));
    QCOMPARE(platform::Animation::alpha(stage.strip()), 0.0);
    QCOMPARE(stage.home->currentScroll(), qint64(table->contentOffset().y()));

    if (then == QLatin1String("down")) {
        finger.moveTo(QPoint(160, 150), 20);
        finger.release(300);
    } else if (then == QLatin1String("up")) {
        const qreal before = table->contentOffset().y();
        // From y 200 the finger goes back 3 points: the page scrolls up but stays past its top,
        // which is enough to bring the strip back.
        finger.moveTo(QPoint(160, 203), 20);
        QVERIFY(table->contentOffset().y() < before);
        QVERIFY(table->contentOffset().y() > 0);
        finger.release(300);
    } else if (then == QLatin1String("top")) {
        finger.release(300);
        // A new pull after release; the QTRY waits until the page has settled at or above its top.
        pullPastTop(table);
        QTRY_VERIFY(table->contentOffset().y() <= 0);
    } else {
        finger.release(300);
        // A swipe on the pager from x 250 to x 20 moves to the next page, 103, where the strip's
        // state is judged again.
        Finger(stage.pager()).drag(QPoint(250, 300), QPoint(20, 300), 10, 20);
        QTRY_COMPARE(stage.home->currentTable(), 103);
    }
    QCOMPARE(stage.strip()->geometry().top(), shown ? 0 : -stripHeight);
    QCOMPARE(platform::Animation::alpha(stage.strip()), shown ? 1.0 : 0.0);
    QCOMPARE(stage.strip()->contentOffset().y(), 0.0);
}

void PhoneHomeTest::titleStripSlides() {
    Stage &stage = *m_stage;
    QVERIFY(stage.show());
    // Turns on real animations so the strip's slide and fade can be caught halfway.
    platform::Animation::setInstant(false);
    CollectionView *table = stage.page(102);
    Finger finger(table);
    finger.press(QPoint(160, 400));
    for (int step = 1; step <= 10; ++step)
        finger.moveTo(QPoint(160, 400 - 20 * step), 20);
    // Still on its way up and fading, then gone.
    const int stripHeight = stage.strip()->height();
    // Checked right after the drag, before the animation ends: the strip has moved part of the way
    // and is not yet transparent.
    QVERIFY(stage.strip()->y() > -stripHeight);
    QVERIFY(platform::Animation::alpha(stage.strip()) > 0.0);
    QTRY_COMPARE(stage.strip()->y(), -stripHeight);
    QTRY_COMPARE(platform::Animation::alpha(stage.strip()), 0.0);
    finger.release(300);
    // Back to instant animations, which the other tests expect.
    platform::Animation::setInstant(true);
}

void PhoneHomeTest::titleStripComesBackWholeAfterAHeldDrag_data() {
    QTest::addColumn<QString>("then");
    QTest::newRow("another page") << "page";
    QTest::newRow("pulled to the top") << "top";
}

// The finger stays down and goes on up the page while the strip slides away, so the page
// scrolls under a strip that is part of the way up.
void PhoneHomeTest::titleStripComesBackWholeAfterAHeldDrag() {
    QFETCH(QString, then);
    Stage &stage = *m_stage;
    QVERIFY(stage.show());
    platform::Animation::setInstant(false);
    CollectionView *table = stage.page(102);
    platform::ScrollView *strip = stage.strip();
    // Shown is at the top, full width and titleStripHeight tall; hidden is the same rect moved up
    // by its own height.
    const QRect shown(0, 0, 320, RootViewController::titleStripHeight);
    const QRect hidden = shown.translated(0, -shown.height());
    QCOMPARE(strip->geometry(), shown);

    Finger finger(table);
    QPoint at(160, 460);
    finger.press(at);
    // Moves up 10 points at a time until the page scrolls past its top, giving up once the finger
    // reaches y 300.
    while (table->contentOffset().y() <= 0 && at.y() > 300) {
        at.ry() -= 10;
        finger.moveTo(at, 20);
    }
    QVERIFY(table->contentOffset().y() > 0);
    // Up to 20 more 5-point moves while the strip animates. Each turn first waits for the strip to
    // move or be fully off screen, and its height must never change, so the strip slides rather
    // than shrinks under the moving page.
    for (int step = 0; step < 20 && strip->geometry() != hidden; ++step) {
        const QRect before = strip->geometry();
        QTRY_VERIFY(strip->geometry() != before || strip->y() + strip->height() <= 0);
        QCOMPARE(strip->height(), shown.height());
        at.ry() -= 5;
        finger.moveTo(at, 20);
    }
    finger.release(300);
    // After release the strip must end fully hidden and transparent before its return is tested.
    QTRY_COMPARE(strip->geometry(), hidden);
    QTRY_COMPARE(platform::Animation::alpha(strip), 0.0);

    if (then == QLatin1String("page")) {
        Finger(stage.pager()).drag(QPoint(250, 300), QPoint(20, 300), 10, 20);
        QTRY_COMPARE(stage.home->currentTable(), 103);
    } else {
        pullPastTop(table);
        QTRY_VERIFY(table->contentOffset().y() <= 0);
    }
    QTRY_COMPARE(strip->geometry(), shown);
    QTRY_COMPARE(platform::Animation::alpha(strip), 1.0);
    // Whichever page is now current has its content offset at minus the strip height, so its first
    // row sits just below the strip.
    QCOMPARE(stage.page(stage.home->currentTable())->contentOffset().y(), -shown.height());
    // No band of the page shows through where the strip belongs: its first and last rows,
    // above and below the titles, are the strip's own colour all across.
    const QImage screen = stage.home->view()->grab().toImage();
    // grab returns device pixels, so points are multiplied by the ratio: x 10 at ratio 2 reads
    // pixel 20.
    const qreal scale = screen.devicePixelRatio();
    // The strip rect's first row (0) and last row (height − 1).
    for (int y : {shown.top(), shown.bottom()}) {
        for (int x = 0; x < shown.width(); ++x) {
            const QColor pixel = screen.pixelColor(QPointF(x * scale, y * scale).toPoint());
            QVERIFY2(pixel == strip->backgroundColor(),
                     qPrintable(QStringLiteral("%1 at (%2, %3)").arg(pixel.name()).arg(x).arg(y)));
        }
    }
    platform::Animation::setInstant(true);
}

void PhoneHomeTest::templateTap_data() {
    QTest::addColumn<int>("tag");
    QTest::addColumn<int>("groupIndex");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("screen");
    // network is passed to setNetworkStatus, and 0 is the value in the rows named "no network".
    QTest::addColumn<int>("network");
    QTest::addColumn<bool>("logo");
    // The bundle's catalogue: "Double Exposure" takes two photos, "Insta Grid" up to four.
    QTest::newRow("featured, one photo") << 103 << 0 << 0 << "template_selected_from_popular"
                                         << "TemplateViewController" << 2 << false;
    QTest::newRow("featured, two photos, no network")
        << 103 << 0 << 5 << "template_selected_from_popular"
        << "MultiTemplateViewController" << 0 << true;
    QTest::newRow("instagram, one photo") << 100 << 1 << 1 << "template_selected_from_instagram"
                                          << "TemplateViewController" << 1 << true;
    QTest::newRow("instagram, up to four") << 100 << 1 << 5 << "template_selected_from_instagram"
                                           << "MultiTemplateViewController" << 2 << false;
    QTest::newRow("halloween, no network") << 101 << 2 << 2 << "template_selected_from_helloween"
                                           << "TemplateViewController" << 0 << false;
}

void PhoneHomeTest::templateTap() {
    QFETCH(int, tag);
    QFETCH(int, groupIndex);
    QFETCH(int, row);
    QFETCH(QString, action);
    QFETCH(QString, screen);
    QFETCH(int, network);
    QFETCH(bool, logo);
    Stage &stage = *m_stage;
    const std::shared_ptr<RemoteSettings> settings = RemoteSettings::remoteSetting();
    settings->checkMirelleSettingsFromData(
        QStringLiteral(R"({"branding":{"by_default":%1}})").arg(logo ? "true" : "false").toUtf8());
    platform::UserDefaults &defaults = platform::UserDefaults::standard();
    // A caption left under "text" and Animation set to false; the tap must remove the first and
    // set the second to true.
    defaults.setObject(QStringLiteral("a caption"), QStringLiteral("text"));
    defaults.setBool(false, QStringLiteral("Animation"));
    // Stored as the opposite of logo, so the check after the tap shows that the tap set watermark
    // from the remote branding default.
    defaults.setBool(!logo, QStringLiteral("watermark"));
    QVERIFY(stage.show());
    // Left over from an earlier tap on the instagram page.
    stage.delegate.setInstagramPrefered(true);
    // Network status for this row, set after show so the tap sees it.
    stage.setNetworkStatus(network);

    // Reaches the page by tapping titles one at a time, as a user would.
    stage.showPage(tag);
    const std::shared_ptr<Group> group = stage.catalogue().at(groupIndex);
    const std::shared_ptr<Template> tapped = group->templates().at(row);
    QVERIFY(stage.tapItem(tag, row));

    QCOMPARE(stage.requests.size(), 1);
    QCOMPARE(stage.requests.first().interfaceFile, screen);
    // Template screens carry kNoQuilleryType and are pushed, not shown modally.
    QCOMPARE(stage.requests.first().quilleryType, RootViewController::kNoQuilleryType);
    QVERIFY(!stage.requests.first().modal);
    QCOMPARE(stage.delegate.currentGroup(), group);
    QCOMPARE(stage.delegate.currentTemplate(), tapped);
    // The preference set above stays true only for a tap on page 100; a tap on any other page
    // clears it.
    QCOMPARE(stage.delegate.instagramPrefered(), tag == 100);
    QVERIFY(!defaults.hasValueForKey(QStringLiteral("text")));
    QCOMPARE(defaults.boolForKey(QStringLiteral("Animation")), true);
    QCOMPARE(defaults.boolForKey(QStringLiteral("watermark")), logo);
    QVERIFY(AlertView::visibleAlerts().isEmpty());

    // The title, then the fully shown tiles of the page: the first three rows of two.
    const QList<ServiceRequest> sent = stage.eventsOf(action);
    QCOMPARE(sent.size(), 1);
    // e_value is the tapped title lowered, so "Double Exposure" gives "double_exposure".
    QCOMPARE(EventLogFixture::item(sent.first(), QStringLiteral("e_value")),
             lowered({tapped->title()}).first());
    QStringList expected;
    // Up to six titles, three rows of two, or fewer when the group is shorter.
    for (int index = 0; index < std::min<int>(6, int(group->templates().size())); ++index)
        expected.append(group->templates().at(index)->title());
    QCOMPARE(listedValues(sent.first()), lowered(expected));

    // Puts the branding default back to false for the tests that follow.
    settings->checkMirelleSettingsFromData(R"({"branding":{"by_default":false}})");
}

// mode is the quillery type sent with the request, becomesCurrent says whether the tapped group
// replaces the earlier choice, and requestCleared whether the process request set before the tap
// is dropped. An empty screen means no request is expected, and an empty label means no event is
// expected.
void PhoneHomeTest::groupTap_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("network");
    QTest::addColumn<QString>("screen");
    QTest::addColumn<qint64>("mode");
    QTest::addColumn<bool>("modal");
    QTest::addColumn<QString>("label");
    QTest::addColumn<bool>("becomesCurrent");
    QTest::addColumn<bool>("requestCleared");
    QTest::newRow("ordinary") << "new" << 2 << "SelectTemplateViewController" << qint64(0) << false
                              << "new" << true << false;
    QTest::newRow("ordinary, no network")
        << "new" << 0 << "" << qint64(0) << false << "new" << true << false;
    QTest::newRow("editor, no network") << "editor" << 0 << "TemplateViewController" << qint64(-1)
                                        << false << "editor" << false << true;
    QTest::newRow("stickers") << "stickers" << 2 << "TemplateViewController" << qint64(-2) << false
                              << "stickers" << false << true;
    // The promotion group opens its screen modally and logs no category event.
    QTest::newRow("promotion, no network") << "promo" << 0 << "MirellePromoViewController~iphone"
                                           << qint64(0) << true << "" << false << true;
}

void PhoneHomeTest::groupTap() {
    QFETCH(QString, name);
    QFETCH(int, network);
    QFETCH(QString, screen);
    QFETCH(qint64, mode);
    QFETCH(bool, modal);
    QFETCH(QString, label);
    QFETCH(bool, becomesCurrent);
    QFETCH(bool, requestCleared);
    Stage &stage = *m_stage;
    QVERIFY(stage.show());
    stage.setNetworkStatus(network);
    const GroupList groups = stage.catalogue();
    const auto found = std::find_if(groups.cbegin(), groups.cend(),
                                    [&name](const auto &group) { return group->name() == name; });
    QVERIFY(found != groups.cend());
    // The group page starts with group 3, so the group at index 5 is row 2.
    const int row = int(found - groups.cbegin()) - 3;
    // A choice made before, which only an ordinary group replaces.
    const std::shared_ptr<Group> earlier = groups.first();
    stage.delegate.setCurrentGroup(earlier);
    // A process request that exists before the tap; the rows with requestCleared expect it to be
    // gone afterwards.
    auto request = std::make_shared<ProcessInfo>();
    ProcessImageManager::defaultManager()->setProcessInfo(request);

    CollectionView *table = stage.page(102);
    // Scrolls without animation so the row has a cell before it is tapped.
    table->scrollToItemAtIndexPath(IndexPath(0, row), CollectionView::ScrollPosition::None, false);
    QVERIFY(stage.tapItem(102, row));

    if (screen.isEmpty()) {
        QVERIFY(stage.requests.isEmpty());
    } else {
        QCOMPARE(stage.requests.size(), 1);
        QCOMPARE(stage.requests.first().interfaceFile, screen);
        QCOMPARE(stage.requests.first().quilleryType, mode);
        QCOMPARE(stage.requests.first().modal, modal);
    }
    // Only the ordinary group's own test of the network shows the alert.
    const QList<AlertView *> alerts = AlertView::visibleAlerts();
    // An alert appears only for an ordinary group with no network; the editor, stickers and
    // promotion rows show none even when offline.
    QCOMPARE(alerts.size(), becomesCurrent && network == 0 ? 1 : 0);
    if (!alerts.isEmpty())
        QCOMPARE(alerts.first()->tag(), BaseViewController::noInternetAlertTag);
    QCOMPARE(stage.delegate.currentGroup(), becomesCurrent ? *found : earlier);
    QCOMPARE(ProcessImageManager::defaultManager()->processInfo(),
             requestCleared ? nullptr : request);

    const QList<ServiceRequest> sent = stage.eventsOf(QStringLiteral("category_selected"));
    if (label.isEmpty()) {
        QVERIFY(sent.isEmpty());
        return;
    }
    QCOMPARE(sent.size(), 1);
    QCOMPARE(EventLogFixture::item(sent.first(), QStringLiteral("e_value")), label);
    // The first two rows of group tiles show whole.
    QStringList expected;
    // Groups 3 to 6, the first two rows of two on the group page.
    for (int index = 3; index < 7; ++index)
        expected.append(groups.at(index)->name());
    QCOMPARE(listedValues(sent.first()), lowered(expected));
}

void PhoneHomeTest::infoButtonAsksForAbout_data() {
    QTest::addColumn<bool>("opens");
    QTest::newRow("a screen opens") << true;
    QTest::newRow("nothing opens") << false;
}

void PhoneHomeTest::infoButtonAsksForAbout() {
    QFETCH(bool, opens);
    Stage &stage = *m_stage;
    QVERIFY(stage.show());
    // When opens is set, answers the request by pushing an empty view controller over the home
    // screen.
    if (opens) {
        QObject::connect(stage.home.get(), &RootViewController::screenRequested, &stage.context,
                         [&stage] {
                             stage.navigation->pushViewController(
                                 std::make_shared<platform::ViewController>(), false);
                         });
    }
    auto *info = qobject_cast<QAbstractButton *>(stage.home->btnInfo()->customView());
    QVERIFY(info);
    QVERIFY(info->isVisible());
    Finger(info).tap(info->rect().center());
    QCOMPARE(stage.requests.size(), 1);
    QCOMPARE(stage.requests.first().interfaceFile, QStringLiteral("AboutViewController"));
    QVERIFY(!stage.requests.first().modal);
    // The left button goes with the screen it opened, and only then.
    QCOMPARE(stage.home->navigationItem()->leftBarButtonItems().isEmpty(), opens);
    if (!opens) {
        QCOMPARE(stage.home->navigationItem()->leftBarButtonItem(), stage.home->btnInfo());
        QVERIFY(info->isVisible());
        return;
    }
    stage.navigation->popViewController(false);
    // After the pop, the info button comes back once the home screen has appeared again.
    QTRY_VERIFY(stage.home->isAppeared());
    QCOMPARE(stage.home->navigationItem()->leftBarButtonItem(), stage.home->btnInfo());
    QTRY_VERIFY(info->isVisible());
}

// type and state are what the tile reports after the second fill: type 2 for an ordinary group, 4
// for promotion id -5, 3 for a template with both animation and face detection, and state 3 for a
// new template, which also shows the top corner image.
void PhoneHomeTest::tileFilling_data() {
    QTest::addColumn<bool>("groupTile");
    QTest::addColumn<qint64>("groupId");
    QTest::addColumn<int>("fresh");
    QTest::addColumn<bool>("animation");
    QTest::addColumn<bool>("face");
    QTest::addColumn<bool>("isNew");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("counter");
    QTest::addColumn<QString>("badge");
    QTest::newRow("group, nothing new")
        << true << qint64(50) << 0 << false << false << false << 2 << 0 << ""
        << "";
    QTest::newRow("group, three new")
        << true << qint64(50) << 3 << false << false << false << 2 << 0 << "+3"
        << "";
    QTest::newRow("promotion group")
        << true << qint64(-5) << 0 << false << false << false << 4 << 0 << ""
        << "badge_promo.png";
    QTest::newRow("template, animation and face")
        << false << qint64(50) << 0 << true << true << false << 3 << 0 << ""
        << "";
    QTest::newRow("new template") << false << qint64(50) << 0 << false << false << true << 0 << 3
                                  << ""
                                  << "";
}

// A made-up group or template first fills the tile with the opposite marks, then changes and
// is filled again over the same tile.
void PhoneHomeTest::tileFilling() {
    QFETCH(bool, groupTile);
    QFETCH(qint64, groupId);
    QFETCH(int, fresh);
    QFETCH(bool, animation);
    QFETCH(bool, face);
    QFETCH(bool, isNew);
    QFETCH(int, type);
    QFETCH(int, state);
    QFETCH(QString, counter);
    QFETCH(QString, badge);
    Stage &stage = *m_stage;
    const std::shared_ptr<Group> group =
        makeGroup(QStringLiteral("made up"), {QStringLiteral("Made Up")});
    const std::shared_ptr<Template> entry = group->templates().first();
    const auto describe = [&](bool opposite) {
        // opposite flips every mark: id 50 becomes -5 and -5 becomes 50, a count of 0 becomes 7
        // and any other count becomes 0, and each bool is inverted.
        group->setGroupId(opposite ? (groupId == -5 ? 50 : -5) : groupId);
        group->setNewTemplatesNumber(opposite ? (fresh > 0 ? 0 : 7) : fresh);
        entry->setSupportsAnimation(animation != opposite);
        entry->setIsFaceDetection(face != opposite);
        entry->setTemplateNew(isNew != opposite);
    };
    // The first fill uses the opposite marks, so the second fill has to replace every mark rather
    // than just fill a blank tile.
    describe(true);
    GroupList groups = stage.catalogue();
    // The group page starts with the fourth group; the featured page shows the first.
    groups[groupTile ? 3 : 0] = group;
    // The catalogue is changed before show, so the pages are built from it.
    stage.delegate.setArrGroups(groups);
    QVERIFY(stage.show());
    CollectionView *table = stage.page(groupTile ? 102 : 103);
    table->layoutIfNeeded();
    platform::CollectionViewCell *before = table->cellForItemAtIndexPath(IndexPath(0, 0));
    QVERIFY(before);

    describe(false);
    // Reloading the row reuses the same cell object, as the comparison shows, so any mark left
    // from the first fill would still be visible.
    table->reloadItemsAtIndexPaths({IndexPath(0, 0)});
    platform::CollectionViewCell *cell = table->cellForItemAtIndexPath(IndexPath(0, 0));
    QCOMPARE(cell, before);
    if (groupTile) {
        auto *tile = qobject_cast<GroupCollectionViewCell *>(cell);
        QVERIFY(tile);
        QCOMPARE(tile->groupName(), group->name());
        QCOMPARE(tile->titleText(), group->title());
        QCOMPARE(tile->type(), type);
        QCOMPARE(tile->counterTitleText(), counter);
        QCOMPARE(tile->groupCounter()->text(), counter);
        // The badge view's name property tells which image it holds; it is empty when there is no
        // badge.
        QCOMPARE(tile->badgeImageView()->property(TileImage::nameProperty).toString(), badge);
    } else {
        auto *tile = qobject_cast<TemplateCollectionViewCell *>(cell);
        QVERIFY(tile);
        QCOMPARE(tile->title(), entry->title());
        QCOMPARE(tile->templateType(), type);
        QCOMPARE(tile->templateState(), state);
        // The corner image is shown only for state 3.
        QCOMPARE(tile->topCornerImage()->isVisibleTo(tile), state == 3);
    }
}

void PhoneHomeTest::groupTitleEndsBeforeItsCounter_data() {
    // Both bundle groups have new templates; only the longer title has to be shortened to fit
    // beside its counter.
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("shortened");
    QTest::newRow("long title") << "christmas" << true;
    QTest::newRow("short title") << "new" << false;
}

// The bundle's groups as their tiles show them on the group page.
void PhoneHomeTest::groupTitleEndsBeforeItsCounter() {
    QFETCH(QString, name);
    QFETCH(bool, shortened);
    Stage &stage = *m_stage;
    QVERIFY(stage.show());
    const GroupList groups = stage.catalogue();
    const auto found = std::find_if(groups.cbegin(), groups.cend(),
                                    [&name](const auto &group) { return group->name() == name; });
    QVERIFY(found != groups.cend());
    const std::shared_ptr<Group> group = *found;
    // At least one new template, so the tile shows a +N counter beside the title.
    QVERIFY(group->newTemplatesNumber() >= 1);
    const int row = int(found - groups.cbegin()) - 3;
    CollectionView *table = stage.page(102);
    table->scrollToItemAtIndexPath(IndexPath(0, row), CollectionView::ScrollPosition::None, false);
    table->layoutIfNeeded();
    auto *tile =
        qobject_cast<GroupCollectionViewCell *>(table->cellForItemAtIndexPath(IndexPath(0, row)));
    QVERIFY(tile);
    QVERIFY(tile->isVisible());
    QCOMPARE(tile->titleText(), group->title());
    const QString title = tile->groupTitle()->text();
    if (shortened) {
        // chopped(1) removes the ellipsis, and what remains must be a leading part of the full
        // title.
        QVERIFY2(title.endsWith(QChar(0x2026)), qPrintable(title));
        QVERIFY2(group->title().startsWith(title.chopped(1)), qPrintable(title));
    } else {
        QCOMPARE(title, group->title());
    }
    const QRect titleText = drawnText(tile->groupTitle(), tile);
    const QRect counterText = drawnText(tile->groupCounter(), tile);
    QCOMPARE(tile->groupCounter()->text(), QStringLiteral("+%1").arg(group->newTemplatesNumber()));
    // Compared by drawn text rather than label frames: the title's last pixel must lie left of the
    // counter's first.
    QVERIFY2(titleText.right() < counterText.left(),
             qPrintable(QStringLiteral("title to %1, counter from %2")
                            .arg(titleText.right())
                            .arg(counterText.left())));
    QVERIFY(tile->rect().contains(titleText));
}

void PhoneHomeTest::premiumTileFirstPaint_data() {
    // Each row pairs a stored device id with the premium variant it must give and the frame fill
    // and border colours expected for that variant.
    QTest::addColumn<QString>("deviceId");
    QTest::addColumn<int>("variant");
    QTest::addColumn<QColor>("fill");
    QTest::addColumn<QColor>("border");
    QTest::newRow("gold frame") << "E1C0B0F0-F08C-4D3D-A02A-A56BE89414CD" << 2
                                << QColor(254, 248, 196) << QColor(234, 201, 134);
    QTest::newRow("plain frame") << "3F2504E0-4F89-41D3-9A0C-0305E82C3301" << 0 << QColor(Qt::white)
                                 << QColor(197, 197, 197);
}

// The premium group's tile as the group page first shows it, before any scrolling.
void PhoneHomeTest::premiumTileFirstPaint() {
    QFETCH(QString, deviceId);
    QFETCH(int, variant);
    QFETCH(QColor, fill);
    QFETCH(QColor, border);
    Stage &stage = *m_stage;
    // Stored before show, so the first paint already uses the variant checked on the next line.
    platform::UserDefaults::standard().setObject(deviceId, QStringLiteral("tarnwell_photo_uuid"));
    QCOMPARE(TWAnalitic::platinumType(), variant);
    QVERIFY(stage.show());
    CollectionView *table = stage.page(102);
    GroupCollectionViewCell *tile = nullptr;
    // Only visible cells are searched, so the tile must be on the first screen without any
    // scrolling.
    for (platform::CollectionViewCell *cell : table->visibleCells()) {
        auto *group = qobject_cast<GroupCollectionViewCell *>(cell);
        if (group && group->groupName() == QLatin1String("platinum"))
            tile = group;
    }
    QVERIFY(tile);
    // The preview's name is "premium" followed by variant + 1: variant 2 gives premium3.jpg.
    QCOMPARE(tile->groupPreview()->property(TileImage::nameProperty).toString(),
             QStringLiteral("premium%1.jpg").arg(variant + 1));
    // The frame's fill in the strip between the preview and the title, and its edge.
    const QRect preview(tile->groupPreview()->mapTo(tile, QPoint(0, 0)),
                        tile->groupPreview()->size());
    // Three points below the preview in the tile's middle column, and checked to be outside the
    // title label, so the sample falls on the frame's fill.
    const QPoint inside(tile->width() / 2, preview.bottom() + 3);
    QVERIFY(!tile->groupTitle()->geometry().contains(tile->groupTitle()->mapFrom(tile, inside)));
    const QImage drawn = tile->grab().toImage();
    const qreal scale = drawn.devicePixelRatio();
    QCOMPARE(drawn.pixelColor((QPointF(inside) * scale).toPoint()), fill);
    // The left edge at mid-height and the bottom row at mid-width sample the border colour.
    QCOMPARE(drawn.pixelColor((QPointF(0, tile->height() / 2) * scale).toPoint()), border);
    QCOMPARE(drawn.pixelColor((QPointF(tile->width() / 2, tile->height() - 1) * scale).toPoint()),
             border);
}

void PhoneHomeTest::returningClearsTheChoice() {
    Stage &stage = *m_stage;
    QVERIFY(stage.show());
    // A screen over the home screen while a group and template are chosen, then back.
    stage.navigation->pushViewController(std::make_shared<platform::ViewController>(), false);
    const GroupList groups = stage.catalogue();
    stage.delegate.setCurrentGroup(groups.at(1));
    stage.delegate.setCurrentTemplate(groups.at(1)->templates().first());
    stage.navigation->popViewController(false);
    QTRY_VERIFY(stage.home->isAppeared());
    // Coming back to the home screen clears both choices and restores the info button.
    QCOMPARE(stage.delegate.currentGroup(), nullptr);
    QCOMPARE(stage.delegate.currentTemplate(), nullptr);
    QCOMPARE(stage.home->navigationItem()->leftBarButtonItem(), stage.home->btnInfo());
}

void PhoneHomeTest::leftButtonFollowsMessengerMark_data() {
    // atLaunch is the mark set before show; afterwards is the mark set while the application is in
    // the background, before it becomes active again.
    QTest::addColumn<bool>("atLaunch");
    QTest::addColumn<bool>("afterwards");
    QTest::newRow("never") << false << false;
    QTest::newRow("from the start") << true << true;
    QTest::newRow("set before an activation") << false << true;
    QTest::newRow("cleared before an activation") << true << false;
}

void PhoneHomeTest::leftButtonFollowsMessengerMark() {
    QFETCH(bool, atLaunch);
    QFETCH(bool, afterwards);
    Stage &stage = *m_stage;
    stage.delegate.setFromFacebookMessenger(atLaunch);
    QVERIFY(stage.show());
    const auto expected = [&stage](bool messenger) {
        return messenger ? stage.home->btnMessenger() : stage.home->btnInfo();
    };
    QCOMPARE(stage.home->navigationItem()->leftBarButtonItem(), expected(atLaunch));

    // Going to the background clears the mark; the return from Messenger sets it again.
    Application::shared().enterState(Application::State::Background);
    stage.delegate.setFromFacebookMessenger(afterwards);
    Application::shared().enterState(Application::State::Active);
    QCOMPARE(stage.home->navigationItem()->leftBarButtonItem(), expected(afterwards));
    // A QPointer, so a button deleted while the QTRY waits reads as not shown.
    const QPointer<QWidget> button = expected(afterwards)->customView();
    QTRY_VERIFY(isShown(button));
}

void PhoneHomeTest::messengerButtonOpensMessenger_data() {
    QTest::addColumn<bool>("installed");
    QTest::newRow("installed") << true;
    QTest::newRow("not installed") << false;
}

void PhoneHomeTest::messengerButtonOpensMessenger() {
    QFETCH(bool, installed);
    Stage &stage = *m_stage;
    // The answer to whether the messenger scheme can be opened, that is, whether the app is
    // installed.
    platform::UrlHandlers::setAnswerForTesting(platform::MessengerSharer::scheme, installed);
    QList<QUrl> opened;
    // Records URLs instead of opening them; the opener is reset right after the tap, before any
    // check can end the test.
    Application::shared().setUrlOpener([&opened](const QUrl &url) {
        opened.append(url);
        return true;
    });
    stage.delegate.setFromFacebookMessenger(true);
    QVERIFY(stage.show());
    auto *button = qobject_cast<QAbstractButton *>(stage.home->btnMessenger()->customView());
    QVERIFY(button);
    QVERIFY(button->isVisible());
    Finger(button).tap(button->rect().center());
    Application::shared().setUrlOpener({});
    QCOMPARE(opened.size(), installed ? 1 : 0);
    if (installed)
        QCOMPARE(opened.first().scheme(), platform::MessengerSharer::scheme);
    // The messenger button asks for no screen.
    QVERIFY(stage.requests.isEmpty());
}

void PhoneHomeTest::shortCatalogue_data() {
    QTest::addColumn<int>("groups");
    // -1 leaves the catalogue unset; any other value keeps that many leading groups.
    QTest::newRow("none") << -1;
    QTest::newRow("empty") << 0;
    QTest::newRow("two groups") << 2;
    QTest::newRow("three groups") << 3;
}

void PhoneHomeTest::shortCatalogue() {
    QFETCH(int, groups);
    Stage &stage = *m_stage;
    const GroupList full = stage.catalogue();
    stage.delegate.setArrGroups(groups < 0 ? std::nullopt
                                           : std::optional<GroupList>(full.mid(0, groups)));
    QVERIFY(stage.show());
    // Pages of the groups that exist are filled; the others stay empty.
    const QList<int> groupOfPage{1, 2, -1, 0};
    for (int index = 0; index < 4; ++index) {
        const int tag = 100 + index;
        const int group = groupOfPage.at(index);
        const int expected =
            group >= 0 && group < groups ? int(full.at(group)->templates().size()) : 0;
        QCOMPARE(stage.page(tag)->numberOfItemsInSection(0), expected);
    }
    // No row has a fourth group, so there are never any category groups.
    QVERIFY(stage.home->categoryGroups().isEmpty());

    // A tap where a tile would be does nothing on an empty page.
    for (int tag : {100, 101, 102, 103}) {
        stage.showPage(tag);
        // Taps at (80, 100), where the first tile would be.
        Finger(stage.page(tag)).tap(QPoint(80, 100));
    }
    // Any request must be for a template screen, and rows with no groups at all must make no
    // request.
    for (const ScreenRequest &request : std::as_const(stage.requests))
        QVERIFY(groups >= 1 && request.interfaceFile.contains(QLatin1String("Template")));
    if (groups < 2)
        QVERIFY(stage.requests.isEmpty());
}

void PhoneHomeTest::vanishedTemplateRowDoesNothing() {
    Stage &stage = *m_stage;
    QVERIFY(stage.show());
    // A single tap moves from 102 to the next title, 103.
    stage.tapTitle(103);
    const GroupList groups = stage.catalogue();
    // The catalogue changes under the shown tiles: the first group keeps one template.
    GroupList changed = groups;
    // Same name and id but only one template, so row 3 on page 103 no longer has a template in the
    // catalogue.
    changed[0] = makeGroup(groups.first()->name(), {groups.first()->templates().first()->title()},
                           groups.first()->groupId());
    CollectionView *table = stage.page(103);
    table->layoutIfNeeded();
    auto *tile =
        qobject_cast<TemplateCollectionViewCell *>(table->cellForItemAtIndexPath(IndexPath(0, 3)));
    QVERIFY(tile);
    // Waits until row 3 shows a preview, so that clearing it afterwards can be seen.
    QTRY_VERIFY(!tile->preview()->pixmap().isNull());
    stage.delegate.setArrGroups(changed);
    // Filled again, the tile of the vanished row keeps nothing of its template.
    table->reloadItemsAtIndexPaths({IndexPath(0, 3)});
    tile =
        qobject_cast<TemplateCollectionViewCell *>(table->cellForItemAtIndexPath(IndexPath(0, 3)));
    QVERIFY(tile);
    QVERIFY(tile->title().isEmpty());
    QVERIFY(tile->label()->text().isEmpty());
    QVERIFY(tile->preview()->pixmap().isNull());
    QVERIFY(!tile->loadActivity()->isVisible());
    // Type and state are back to 0.
    QCOMPARE(tile->templateType(), 0);
    QCOMPARE(tile->templateState(), 0);
    // The tile still takes the tap, but nothing is chosen, asked for or logged.
    QVERIFY(stage.tapItem(103, 3));
    QVERIFY(stage.requests.isEmpty());
    QCOMPARE(stage.delegate.currentTemplate(), nullptr);
    QCOMPARE(stage.delegate.currentGroup(), nullptr);
    QVERIFY(stage.eventsOf(QStringLiteral("template_selected_from_popular")).isEmpty());
    // The row still there works.
    QVERIFY(stage.tapItem(103, 0));
    QCOMPARE(stage.requests.size(), 1);
    // Row 0 maps to the new group's only template.
    QCOMPARE(stage.delegate.currentTemplate(), changed.first()->templates().first());
}

void PhoneHomeTest::startPageShowsBundlePreviews() {
    Stage &stage = *m_stage;
    QVERIFY(stage.show());
    CollectionView *table = stage.page(102);
    table->layoutIfNeeded();
    const QList<platform::CollectionViewCell *> cells = table->visibleCells();
    // At least four tiles are on screen at the start.
    QVERIFY(cells.size() >= 4);
    for (platform::CollectionViewCell *cell : cells) {
        auto *tile = qobject_cast<GroupCollectionViewCell *>(cell);
        QVERIFY(tile);
        // The premium tile's preview depends on the variant, which premiumTileFirstPaint covers.
        if (tile->groupName() == QLatin1String("platinum"))
            continue;
        // Each group's preview ships in the bundle as the group name plus ".jpg".
        const QString file = platform::Bundle::main().pathForResource(
            tile->groupName() + QStringLiteral(".jpg"), QString());
        QVERIFY2(!file.isEmpty(), qPrintable(tile->groupName()));
        QTRY_VERIFY(!tile->groupPreview()->pixmap().isNull());
        const QImage shown = shownImage(tile->groupPreview());
        QCOMPARE(shown, asShown(fileImage(file), shown));
        // At the pixels it is drawn at, so the first frame scales nothing.
        QCOMPARE(shown.size(), tile->groupPreview()->size() * tile->devicePixelRatio());
    }
    // The featured page's previews ship in the bundle too: nothing is asked of the host.
    stage.tapTitle(103);
    stage.page(103)->layoutIfNeeded();
    for (platform::CollectionViewCell *cell : stage.page(103)->visibleCells()) {
        auto *tile = qobject_cast<TemplateCollectionViewCell *>(cell);
        // fileNameForTitle turns a template title into the preview file name; these tests use it
        // for bundle, host and cache files alike.
        const QString file = platform::Bundle::main().pathForResource(
            LoadingOperation::fileNameForTitle(tile->title()), QString());
        QVERIFY2(!file.isEmpty(), qPrintable(tile->title()));
        QTRY_COMPARE(shownImage(tile->preview()), fileImage(file));
        // No loading indicator, because the bundle image is available at once.
        QVERIFY(!tile->loadActivity()->isVisible());
    }
    // The local service received no preview request.
    QVERIFY(
        stage.events->service().requests(LocalServiceFixture::previewPath(QString())).isEmpty());
}

// A catalogue whose instagram page holds templates without bundle previews, one of them also
// on the halloween page.
void PhoneHomeTest::hostPreviewsReachTheTiles() {
    Stage &stage = *m_stage;
    GroupList groups = stage.catalogue();
    const QStringList hostTitles{"Charcoal Drawing", "Ink Outline", "Colored Pencils", "Blueprint"};
    // Page 100 shows group 1 and page 101 shows group 2, so Ink Outline appears on both pages.
    groups[1] = makeGroup(QStringLiteral("sketch"), hostTitles);
    groups[2] = makeGroup(QStringLiteral("art"), {QStringLiteral("Ink Outline")});
    stage.delegate.setArrGroups(groups);
    const QString inkFile = LoadingOperation::fileNameForTitle(QStringLiteral("Ink Outline"));
    // Ink Outline is answered after 300 ms, so both of its tiles are waiting for it at the same
    // time.
    stage.events->service().script(LocalServiceFixture::previewPath(inkFile),
                                   ScriptedResponse::delayed(300));
    QVERIFY(stage.show());

    stage.showPage(100);
    stage.page(100)->layoutIfNeeded();
    stage.page(101)->layoutIfNeeded();
    QList<TemplateCollectionViewCell *> tiles;
    for (int tag : {100, 101}) {
        for (platform::CollectionViewCell *cell : stage.page(tag)->visibleCells())
            tiles.append(qobject_cast<TemplateCollectionViewCell *>(cell));
    }
    // Four tiles on page 100 and one on page 101.
    QCOMPARE(tiles.size(), hostTitles.size() + 1);
    for (TemplateCollectionViewCell *tile : std::as_const(tiles)) {
        const QString file = LoadingOperation::fileNameForTitle(tile->title());
        const QString kept = QDir(cacheFolder()).filePath(file);
        // Allows each tile up to 10 s to finish loading; after that the cached file must exist and
        // match what the tile shows.
        QTRY_VERIFY_WITH_TIMEOUT(!tile->loadActivity()->isVisible(), 10000);
        QTRY_VERIFY(QFile::exists(kept));
        QCOMPARE(shownImage(tile->preview()), fileImage(kept));
    }
    // One request per title, though two tiles waited for the same preview.
    for (const QString &title : hostTitles)
        QCOMPARE(stage.events->service()
                     .requests(LocalServiceFixture::previewPath(
                         LoadingOperation::fileNameForTitle(title)))
                     .size(),
                 1);
}

void PhoneHomeTest::latePreviewOfReusedTileIsDropped() {
    Stage &stage = *m_stage;
    GroupList groups = stage.catalogue();
    // A long page of templates whose previews come from the host, the first one slowly.
    QStringList titles;
    // Titles from the anim and sketch groups; more than 16 of them make the page scroll well past
    // its first tiles.
    for (const std::shared_ptr<Group> &group : groups) {
        if (group->name() == QLatin1String("anim") || group->name() == QLatin1String("sketch"))
            for (const std::shared_ptr<Template> &entry : group->templates())
                titles.append(entry->title());
    }
    QVERIFY(titles.size() > 16);
    // Replaces group 0, which page 103 shows.
    groups[0] = makeGroup(QStringLiteral("long"), titles);
    stage.delegate.setArrGroups(groups);
    const QString slow = LoadingOperation::fileNameForTitle(titles.first());
    // The first title's preview is answered after 800 ms, which leaves time to scroll its tile
    // away and have it reused.
    stage.events->service().script(LocalServiceFixture::previewPath(slow),
                                   ScriptedResponse::delayed(800));
    QVERIFY(stage.show());
    stage.tapTitle(103);
    CollectionView *table = stage.page(103);
    table->layoutIfNeeded();
    // A QPointer, so a deleted cell fails the checks below instead of being read.
    QPointer<TemplateCollectionViewCell> first =
        qobject_cast<TemplateCollectionViewCell *>(table->cellForItemAtIndexPath(IndexPath(0, 0)));
    QVERIFY(first);
    // Still loading the slow preview.
    QVERIFY(first->loadActivity()->isVisible());

    // The user scrolls to the end before the first preview arrives: its tile is reused.
    Finger finger(table);
    // Four upward drags of 390 points each reach the end of the page.
    for (int flick = 0; flick < 4; ++flick)
        finger.drag(QPoint(160, 450), QPoint(160, 60), 10, 30);
    const int last = int(titles.size()) - 1;
    QTRY_VERIFY(table->cellForItemAtIndexPath(IndexPath(0, last)));
    QVERIFY(first);
    const std::optional<IndexPath> reusedAt = table->indexPathForCell(first);
    // The same cell object now serves a different row.
    QVERIFY(reusedAt && reusedAt->item() != 0);
    const QString shownTitle = titles.at(reusedAt->item());
    QCOMPARE(first->title(), shownTitle);

    const QString slowKept = QDir(cacheFolder()).filePath(slow);
    // Waits for the slow preview to arrive and be cached.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(slowKept), 10000);
    const QString kept =
        QDir(cacheFolder()).filePath(LoadingOperation::fileNameForTitle(shownTitle));
    QTRY_VERIFY_WITH_TIMEOUT(!first->loadActivity()->isVisible(), 10000);
    // Twenty more event-loop turns give any late delivery of the slow preview time to reach the
    // tile.
    for (int turn = 0; turn < 20; ++turn)
        QCoreApplication::processEvents();
    QCOMPARE(shownImage(first->preview()), fileImage(kept));
    // The tile shows its own row's preview, not the one that arrived for row 0.
    QVERIFY(shownImage(first->preview()) != fileImage(slowKept));
}

QTEST_MAIN(PhoneHomeTest)
#include "tst_phonehome.moc"
