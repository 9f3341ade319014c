/*
 * Drives the whole application through Qt Test. Each test starts a fresh ApplicationMain against
 * an EventLogFixture's service, waits on the navigation stack, and taps tiles and buttons with
 * Finger as a user would. The helpers share m_delegate, which start() fills and which
 * navigation(), waitForTop(), waitForLanded() and stackNames() read, so start() must come first in
 * each test. One test walks from the home screen's group tile through the template grid, three
 * sample photos and the crop screen to the result, with animations instant. The other repeats the
 * walk with real animations and double clicks, and checks that each step pushes one screen and
 * sends one task and one event of each kind.
 */
#include "EventLogFixture.h"
#include "Finger.h"

#include "ApplicationMain.h"
#include "Browsing/RootViewController.h"
#include "Browsing/SelectTemplateViewController.h"
#include "Browsing/TemplateCollectionViewCell.h"
#include "Catalogue/CacheManager.h"
#include "Catalogue/Group.h"
#include "Catalogue/Template.h"
#include "Platform/Core/HomeRoot.h"
#include "Platform/Services/Reachability.h"
#include "Platform/UI/AlertView.h"
#include "Platform/UI/Animation.h"
#include "Platform/UI/BarButtonItem.h"
#include "Platform/UI/CollectionView.h"
#include "Platform/UI/CollectionViewCell.h"
#include "Platform/UI/NavigationBar.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/NavigationItem.h"
#include "Platform/UI/Window.h"
#include "Processing/ProcessInfo.h"
#include "Result/CropView.h"
#include "Result/CropViewController.h"
#include "Result/ResultViewController.h"
#include "Selection/MultiTemplateViewController.h"
#include "Selection/PreviewButton.h"
#include "Shell/kelvoAppDelegate.h"

#include <QPushButton>
#include <QtTest>

using platform::CollectionView;
using platform::IndexPath;

namespace {

// Upper bound, in milliseconds, for every wait on a screen in this file. qWaitFor returns as soon
// as its condition holds, so this only limits how long a failing step hangs.
constexpr int kRoadTimeoutMs = 30000;

} // namespace

// The application as its program starts it, on kelvo-service: from a group's tile on the home
// screen through the group's grid and a template of three photos to its result.
class GroupRoadTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void threePhotoTemplateFromTheHomeScreen();
    void doubleClicksOpenOneScreenEach();

private:
    // Reads the delegate that start() stored, so it must not be called before start().
    platform::NavigationController *navigation() const {
        return m_delegate->navigationController();
    }
    // Polls the top view controller until it casts to Screen and returns null if that never
    // happens within kRoadTimeoutMs. The qWaitFor result is dropped because a null screen already
    // tells the caller the wait failed.
    template <class Screen> Screen *waitForTop() {
        Screen *screen = nullptr;
        static_cast<void>(QTest::qWaitFor(
            [&] { return (screen = qobject_cast<Screen *>(navigation()->topViewController())); },
            kRoadTimeoutMs));
        return screen;
    }
    // Class names of the whole navigation stack, in the order viewControllers() gives them, which
    // the tests expect to start at RootViewController. Comparing against literal lists proves that
    // no screen was pushed twice.
    QStringList stackNames() const {
        QStringList names;
        for (const auto &screen : navigation()->viewControllers())
            names.append(QString::fromLatin1(screen->metaObject()->className()));
        return names;
    }
    // Taps the tile of that item, brought into view first; twice quickly, a double click, with
    // `doubleClick`.
    static bool tapItem(CollectionView *view, int item, bool doubleClick = false) {
        // Scrolling without animation and then laying out places the item's cell in view, so that
        // cellForItemAtIndexPath can find a cell for an item that started out of sight.
        view->scrollToItemAtIndexPath(IndexPath(0, item), CollectionView::ScrollPosition::Top,
                                      false);
        view->layoutIfNeeded();
        platform::CollectionViewCell *cell = view->cellForItemAtIndexPath(IndexPath(0, item));
        // Without a cell there is nothing to tap. Callers wrap the result in QVERIFY, so the test
        // fails here instead of waiting for a screen that never comes.
        if (!cell)
            return false;
        if (doubleClick)
            Finger(cell).doubleTap(cell->rect().center());
        else
            Finger(cell).tap(cell->rect().center());
        return true;
    }
    // The screen on top once its push has landed.
    template <class Screen> Screen *waitForLanded() {
        // During real animations, reaching the top of the stack is not enough because the pushed
        // view is still sliding in. This also waits for isAppeared() and for the view to sit at
        // the origin.
        Screen *screen = waitForTop<Screen>();
        if (screen)
            static_cast<void>(QTest::qWaitFor(
                [&] { return screen->isAppeared() && screen->view()->pos() == QPoint(0, 0); },
                kRoadTimeoutMs));
        return screen;
    }

    // The application on its home screen, on Wi-Fi, against the fixture's service.
    void start(EventLogFixture &env, ApplicationMain &program) {
        // QVERIFY returns only from start(), not from the test that called it, which is why both
        // tests check QTest::currentTestFailed() right after calling start().
        QVERIFY2(env.isReady(), qPrintable(env.errorString()));
        QString error;
        // The fixture's service writes a settings file into the fixture's scratch space, and the
        // program receives it through --settings.
        const QString settings = env.scratchPath(QStringLiteral("ServiceSettings.json"));
        QVERIFY2(env.service().writeSettingsFile(settings, &error), qPrintable(error));
        // The command line names the platform's home root and that settings file; the first
        // argument stands in the program-name position.
        QVERIFY2(program.start({QStringLiteral("kelvo"), QStringLiteral("--home"),
                                platform::HomeRoot::path(), QStringLiteral("--settings"), settings},
                               &error),
                 qPrintable(error));
        QVERIFY(QTest::qWaitForWindowExposed(program.window()));
        // The delegate is read only once the window is exposed, so the program has finished
        // starting.
        m_delegate = program.delegate();
        // Real reachability backends are switched off in initTestCase, so this simulated status is
        // the Wi-Fi state the application is given.
        m_delegate->wifiReach()->setSimulatedStatus(2);
    }
    // The index of the last item that passes; -1 when none does.
    template <class List, class Test> static int lastIndexWhere(const List &list, Test test) {
        // Walks backward so the last match wins. For example, groups named art at indexes 1 and 4
        // give 4. An empty list never enters the loop and yields -1.
        for (int index = int(list.size()) - 1; index >= 0; --index)
            if (test(list.at(index)))
                return index;
        return -1;
    }

    // Filled by start() from the running program and replaced by the next start().
    kelvoAppDelegate *m_delegate = nullptr;
};

void GroupRoadTest::initTestCase() {
    // Runs once before all tests. The double-click test turns animations back on only for its own
    // run.
    platform::Reachability::setRealBackendsEnabled(false);
    platform::Animation::setInstant(true);
}

void GroupRoadTest::threePhotoTemplateFromTheHomeScreen() {
    EventLogFixture env;
    ApplicationMain program;
    start(env, program);
    // start() can fail only by returning from itself, so the test has to check for the failure
    // here and stop.
    if (QTest::currentTestFailed())
        return;

    // The home screen's page of groups: the "art" tile opens its grid.
    auto *home = waitForTop<RootViewController>();
    QVERIFY(home);
    CollectionView *groups = home->tableForTag(RootViewController::kCategoryTableTag);
    // QTRY_VERIFY polls until the category table exists.
    QTRY_VERIFY(groups);
    const auto categoryGroups = home->categoryGroups();
    // The index found in this list is used as the tile's item number in section 0, which assumes
    // the tiles follow this list's order.
    const int artRow = lastIndexWhere(
        categoryGroups, [](const auto &group) { return group->name() == QLatin1String("art"); });
    QVERIFY(artRow >= 0);
    // Switches the home screen to the category tab before tapping, so the tapped table is the one
    // on show.
    home->selectTabAction(RootViewController::kCategoryTableTag);
    QVERIFY(tapItem(groups, artRow));
    auto *grid = waitForTop<SelectTemplateViewController>();
    QVERIFY(grid);
    // The tapped tile must have made the art group the delegate's current group.
    QCOMPARE(m_delegate->currentGroup(), categoryGroups.at(artRow));

    // Its three-photo template.
    const auto templates = categoryGroups.at(artRow)->templates();
    // Picks the last template whose mphotosstrong() equals 3; its index doubles as its item number
    // in the grid.
    const int trio =
        lastIndexWhere(templates, [](const auto &item) { return item->mphotosstrong() == 3; });
    QVERIFY(trio >= 0);
    // The title is kept so the result's process info can later be checked against it.
    const QString title = templates.at(trio)->title();
    QVERIFY(tapItem(grid->collectionView(), trio));
    auto *photos = waitForTop<MultiTemplateViewController>();
    QVERIFY(photos);
    QCOMPARE(photos->scrollViewItems().size(), 3);

    // Three samples: the third goes on to the crop screen by itself.
    for (int tag = SelectionCells::firstSampleTag; tag <= SelectionCells::lastSampleTag; ++tag) {
        QPushButton *sample = photos->sampleButton(tag);
        QTRY_VERIFY(sample->isVisible());
        Finger(sample).tap(sample->rect().center());
    }
    auto *crop = waitForTop<CropViewController>();
    QVERIFY(crop);
    QCOMPARE(crop->images().size(), 3);
    // The third image's name ties slot order to the third sample tapped.
    QCOMPARE(crop->images().at(2).name(), QStringLiteral("sample_3.jpg"));
    // The first photo is framed; the others stand as thumbnails and are never opened.
    QCOMPARE(crop->currentImageIndex(), qint64(0));
    QCOMPARE(crop->thumbnails().size(), 3);
    // Triggers the crop screen's right bar item directly instead of tapping it; the double-click
    // test taps the real button instead.
    crop->navigationItem()->rightBarButtonItem()->trigger();

    auto *result = waitForTop<ResultViewController>();
    QVERIFY(result);
    QCOMPARE(stackNames(), (QStringList{"RootViewController", "SelectTemplateViewController",
                                        "MultiTemplateViewController", "CropViewController",
                                        "ResultViewController"}));
    QCOMPARE(result->images().size(), 3);
    QVERIFY(!result->resutData().isEmpty());
    QCOMPARE(result->processInfo()->templateName(), title);
    // One task, with the three photos in slot order.
    const QList<ServiceRequest> tasks = env.service().requests(QStringLiteral("/addtask"));
    QCOMPARE(tasks.size(), 1);
    // Body and query are joined and percent-decoded, so the sample paths can be found whichever
    // part carries them and however the form escaped them.
    const QString task =
        QUrl::fromPercentEncoding(tasks.first().body + tasks.first().query.toUtf8());
    const qsizetype first = task.indexOf(QLatin1String("/samples/1.jpg"));
    const qsizetype second = task.indexOf(QLatin1String("/samples/2.jpg"));
    const qsizetype third = task.indexOf(QLatin1String("/samples/3.jpg"));
    // Each path must be present and appear in slot order. indexOf gives -1 for a missing path,
    // which fails either first >= 0 or the strict ordering.
    QVERIFY2(first >= 0 && first < second && second < third, qPrintable(task));
    program.window()->close();
}

// The same road with real animations, every step a double click: the group's tile, the
// template's tile and the crop screen's process button each open one screen, and each step
// is logged and run once. The rest of each double click comes while the push still slides,
// the tapped screen under the pointer.
void GroupRoadTest::doubleClicksOpenOneScreenEach() {
    EventLogFixture env;
    ApplicationMain program;
    start(env, program);
    if (QTest::currentTestFailed())
        return;
    // Turns real animations on for this test only. The scope guard restores instant animations
    // when the function returns, including the early returns of a failed QVERIFY.
    platform::Animation::setInstant(false);
    const auto instantAgain = qScopeGuard([] { platform::Animation::setInstant(true); });

    auto *home = waitForLanded<RootViewController>();
    QVERIFY(home);
    CollectionView *groups = home->tableForTag(RootViewController::kCategoryTableTag);
    QTRY_VERIFY(groups);
    const auto categoryGroups = home->categoryGroups();
    const int artRow = lastIndexWhere(
        categoryGroups, [](const auto &group) { return group->name() == QLatin1String("art"); });
    QVERIFY(artRow >= 0);
    home->selectTabAction(RootViewController::kCategoryTableTag);
    // Waits until the category table is visible and its left edge sits at x 0 of the window, so
    // the tab switch has finished sliding before the double tap.
    QTRY_VERIFY(groups->isVisible() && groups->mapTo(program.window(), QPoint(0, 0)).x() == 0);
    QVERIFY(tapItem(groups, artRow, true));
    // Checked right after the double tap, while the push is still sliding: the second click must
    // not have pushed a second grid.
    QCOMPARE(stackNames(), (QStringList{"RootViewController", "SelectTemplateViewController"}));
    auto *grid = waitForLanded<SelectTemplateViewController>();
    QVERIFY(grid);
    // Checked again once the push has landed, because a late second click could have pushed
    // another screen by then.
    QCOMPARE(stackNames(), (QStringList{"RootViewController", "SelectTemplateViewController"}));

    const auto templates = categoryGroups.at(artRow)->templates();
    const int trio =
        lastIndexWhere(templates, [](const auto &item) { return item->mphotosstrong() == 3; });
    QVERIFY(trio >= 0);
    QVERIFY(tapItem(grid->collectionView(), trio, true));
    auto *photos = waitForLanded<MultiTemplateViewController>();
    QVERIFY(photos);
    QCOMPARE(stackNames(), (QStringList{"RootViewController", "SelectTemplateViewController",
                                        "MultiTemplateViewController"}));

    for (int tag = SelectionCells::firstSampleTag; tag <= SelectionCells::lastSampleTag; ++tag) {
        QPushButton *sample = photos->sampleButton(tag);
        QTRY_VERIFY(sample->isVisible());
        Finger(sample).tap(sample->rect().center());
    }
    auto *crop = waitForLanded<CropViewController>();
    QVERIFY(crop);
    // The process button is looked up as the navigation bar's widget for the crop screen's right
    // item, so the double tap goes through the real button.
    QAbstractButton *process = m_delegate->navigationController()->navigationBar()->buttonForItem(
        crop->navigationItem()->rightBarButtonItem().get());
    QVERIFY(process);
    Finger(process).doubleTap(process->rect().center());
    QVERIFY(waitForLanded<ResultViewController>());
    QCOMPARE(stackNames(), (QStringList{"RootViewController", "SelectTemplateViewController",
                                        "MultiTemplateViewController", "CropViewController",
                                        "ResultViewController"}));
    // One task and one logged event of each kind, despite every step being clicked twice.
    QCOMPARE(env.service().requests(QStringLiteral("/addtask")).size(), 1);
    QCOMPARE(env.eventsSoFar({QStringLiteral("category_selected")}).size(), 1);
    QCOMPARE(env.eventsSoFar({QStringLiteral("template_selected_from_category")}).size(), 1);
    program.window()->close();
}

QTEST_MAIN(GroupRoadTest)
#include "tst_grouproad.moc"
