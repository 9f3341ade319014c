/*
 * Drives the tablet build of the application end to end inside the test process, tapping its
 * screens as a user would and checking which screens the navigation controller holds after each
 * step. Tablet starts the program against the event-log fixture's service with a written settings
 * file and extra command-line options. It then offers helpers that find groups and templates, tap
 * their rows and tiles, and wait for a given screen to reach the top of the navigation stack. Each
 * test builds its own Tablet, so every test starts a fresh program. State that outlives a test,
 * such as instant animations, the shared processing controller, orientation and application state,
 * is set in initTestCase and put back in cleanup after every test.
 */
#include "EventLogFixture.h"
#include "Finger.h"
#include "ProcessingBanners.h"
#include "ScriptedResponse.h"

#include "StoredPhotos.h"

#include "ApplicationMain.h"
#include "Browsing/IpadRootViewController.h"
#include "Browsing/TemplateCollectionViewCell.h"
#include "Catalogue/CacheManager.h"
#include "Catalogue/Group.h"
#include "Catalogue/Template.h"
#include "Platform/Core/HomeRoot.h"
#include "Platform/Core/NotificationCenter.h"
#include "Platform/Services/ImagePickerController.h"
#include "Platform/Services/PhotoLibrary.h"
#include "Platform/Services/Reachability.h"
#include "Platform/Services/StoreProductViewController.h"
#include "Platform/UI/Animation.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/BarButtonItem.h"
#include "Platform/UI/CollectionView.h"
#include "Platform/UI/NavigationBar.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/NavigationItem.h"
#include "Platform/UI/PopoverController.h"
#include "Platform/UI/ScrollView.h"
#include "Platform/UI/TableView.h"
#include "Platform/UI/Window.h"
#include "Processing/ProcessImageManager.h"
#include "Processing/ProcessInfo.h"
#include "Result/CropViewController.h"
#include "Result/ProcessViewController.h"
#include "Result/ResultViewController.h"
#include "Selection/IpadTemplateViewController.h"
#include "Selection/PhotoIntake.h"
#include "Selection/PreviewButton.h"
#include "Shell/kelvoAppDelegate.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <algorithm>
#include <optional>

using platform::Application;

namespace {

// Limit for waits that span screen changes and processing runs; waits that pass no timeout use
// Qt's default of 5000 ms instead.
constexpr int kRoadTimeoutMs = 30000;

// Lists the class names of the navigation stack from bottom to top. Tests compare it with the
// expected stack and print it when a wait for the result screen fails.
QStringList stackOf(const platform::NavigationController *navigation) {
    QStringList names;
    for (const auto &screen : navigation->viewControllers())
        names << QString::fromLatin1(screen->metaObject()->className());
    return names;
}

// Counts only visible PreviewButtons that are direct children of the strip's content view, so
// hidden buttons left in the strip do not change a thumbnail count.
QList<PreviewButton *> thumbnailsOf(platform::ScrollView *strip) {
    QList<PreviewButton *> buttons;
    for (QWidget *child : strip->contentView()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (auto *button = qobject_cast<PreviewButton *>(child); button && button->isVisible())
            buttons << button;
    return buttons;
}

// The tablet application running in this process against kelvo-service, on Wi-Fi, its home
// screen on show.
class Tablet {
public:
    // Works in a fixed order: fixture ready, settings written, program started, window exposed,
    // reachability set, home screen found. The first failing step returns false; for the first
    // three steps its reason is left in error for the caller's QVERIFY2 message.
    bool start(const QStringList &options = {}) {
        if (!events.isReady()) {
            error = events.errorString();
            return false;
        }
        // The settings file goes in the fixture's scratch folder and is handed to the program with
        // --settings, so the program reads what the fixture's service wrote.
        const QString settings = events.scratchPath(QStringLiteral("ServiceSettings.json"));
        if (!events.service().writeSettingsFile(settings, &error) ||
            !program.start(QStringList{"kelvo", "--idiom", "tablet", "--home",
                                       platform::HomeRoot::path(), "--settings", settings} +
                               options,
                           &error))
            return false;
        if (!QTest::qWaitForWindowExposed(program.window())) {
            error = QStringLiteral("the window did not show");
            return false;
        }
        // The simulated status is set only after the window is exposed, because the delegate and
        // its reachability object come from the started program.
        program.delegate()->wifiReach()->setSimulatedStatus(2);
        return home() != nullptr;
    }
    platform::NavigationController *navigation() const {
        return program.delegate()->navigationController();
    }
    // The home screen is the bottom of the navigation stack; this is null if the stack is empty or
    // its first screen is of another class.
    IpadRootViewController *home() const {
        return qobject_cast<IpadRootViewController *>(
            navigation()->viewControllers().value(0).get());
    }
    // Polls the top view controller until it casts to Screen, for up to kRoadTimeoutMs. It returns
    // null on timeout, so callers must QVERIFY the result.
    template <typename Screen> Screen *waitForTop() const {
        Screen *screen = nullptr;
        const bool shown = QTest::qWaitFor(
            [&] { return (screen = qobject_cast<Screen *>(navigation()->topViewController())); },
            kRoadTimeoutMs);
        return shown ? screen : nullptr;
    }
    // Taps the group's row, as a user choosing it in the table.
    void tapGroupRow(const std::function<bool(const Group &)> &which) {
        // Scans groups in delegate order and stops at the first one that matches. A failed
        // QVERIFY2 below records the failure and returns only from this helper.
        const QList<std::shared_ptr<Group>> groups = program.delegate()->arrGroups().value();
        int row = 0;
        while (row < groups.size() && !which(*groups.at(row)))
            ++row;
        QVERIFY2(row < groups.size(), "no such group");
        platform::TableView *table = home()->groupsTableView();
        // The row is scrolled into view without animation so that cellForRow has a cell to tap at
        // once.
        table->scrollRectToVisible(table->rectForRow(row), false);
        QWidget *cell = table->cellForRow(row);
        Finger(table).tap(cell->mapTo(table, cell->rect().center()));
    }
    // The photo screen of the template with that title: its group's row, then its tile.
    IpadTemplateViewController *openTemplate(const QString &title) {
        // Looks through every group's templates. If several templates share the title, the last
        // one found wins, and item is its position inside that group.
        std::shared_ptr<Group> group;
        qsizetype item = -1;
        const QList<std::shared_ptr<Group>> groups = program.delegate()->arrGroups().value();
        for (const auto &candidate : groups) {
            for (qsizetype index = 0; index < candidate->templates().size(); ++index)
                if (candidate->templates().at(index)->title() == title) {
                    group = candidate;
                    item = index;
                }
        }
        if (!group)
            return nullptr;
        // Groups are matched by address, so the row of this exact group object is tapped even if
        // another group has equal fields.
        tapGroupRow([&group](const Group &candidate) { return &candidate == group.get(); });
        platform::CollectionView *grid = home()->templateCollectionView();
        // The first layout pass gives the grid the new group's items before the scroll. The second
        // pass, after the scroll, creates the cell so cellForItemAtIndexPath does not return null.
        grid->layoutIfNeeded();
        grid->scrollToItemAtIndexPath(platform::IndexPath(0, int(item)),
                                      platform::CollectionView::ScrollPosition::None, false);
        grid->layoutIfNeeded();
        platform::CollectionViewCell *tile =
            grid->cellForItemAtIndexPath(platform::IndexPath(0, int(item)));
        if (!tile)
            return nullptr;
        // The tile may be only partly on screen after a scroll with position None, so the tap
        // lands on its shown part.
        Finger(grid).tapShownPart(tile);
        return waitForTop<IpadTemplateViewController>();
    }
    // The crop screen's "Next" button in the bar.
    static void tapNext(CropViewController *crop) {
        // The button is the bar item's custom view, so it is null until the crop screen sets one.
        // QTRY_VERIFY waits for it to exist and show.
        QWidget *next = crop->navigationItem()->rightBarButtonItem()->customView();
        QTRY_VERIFY(next && next->isVisible());
        Finger(next).tap(next->rect().center());
    }

    // Supplies the service, the scratch folder and the readiness check used by start.
    EventLogFixture events;
    ApplicationMain program;
    // Filled by start when a step fails, for use in failure messages.
    QString error;
};

// The library's file dialog in the tablet's popover; null when the popover does not show it.
QFileDialog *libraryDialog(const IpadTemplateViewController *screen) {
    // Follows popover, then its content as an image picker, then that picker's file dialog. A
    // missing link at any step yields null.
    const platform::PopoverController *popover = screen->popover();
    auto *picker =
        popover ? qobject_cast<platform::ImagePickerController *>(popover->contentViewController())
                : nullptr;
    return picker ? picker->fileDialog() : nullptr;
}

// A photo of a camera's kind, in the test's scratch folder.
QString writePhoto(const QString &folder, const QString &name) {
    // An 800×600 image filled with one colour, saved as JPEG at quality 90. The path is returned
    // only if saving succeeded; otherwise the string is empty, which callers check.
    QImage photo(800, 600, QImage::Format_RGB32);
    photo.fill(QColor(90, 140, 200));
    // Creates the folder and any missing parents, because scratch and album folders may not exist
    // yet.
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(name);
    return photo.save(path, "JPG", 90) ? path : QString();
}

} // namespace

// The tablet as its user walks it, in the running application: a template tile of the home
// screen, a sample on the photo screen, the crop screen's check mark, the result.
class TabletRoadTest : public QObject {
    Q_OBJECT

private slots:
    // Each slot below builds its own Tablet; the _data slots feed rows to the slot of the same
    // name.
    void initTestCase();
    void cleanup();
    void templateToResult_data();
    void templateToResult();
    void libraryPopoverCloses_data();
    void libraryPopoverCloses();
    void editorOpensAgainWithPhotosInTheFlow();
    void recentPhotoTakenOutStillProcesses();
    void groupListReachableAfterTurningUpright();
    void resultComesThroughTheStoreSheet_data();
    void resultComesThroughTheStoreSheet();
};

// Turns real reachability backends off and makes animations instant for the whole run. Tests that
// want real animations switch them on themselves, and cleanup switches them back.
void TabletRoadTest::initTestCase() {
    platform::Reachability::setRealBackendsEnabled(false);
    platform::Animation::setInstant(true);
}

// Runs after every test, even a failed one. The processing controller is shared across tests and
// keeps its state, so it is reset here along with portrait orientation and the inactive state.
void TabletRoadTest::cleanup() {
    platform::Animation::setInstant(true);
    ProcessViewController::defaultController()->resetController();
    Application::shared().setStatusBarOrientation(Application::Orientation::Portrait);
    Application::shared().enterState(Application::State::Inactive);
}

// Each row gives the extra start options and the window size that orientation must produce.
void TabletRoadTest::templateToResult_data() {
    QTest::addColumn<QStringList>("orientation");
    QTest::addColumn<QSize>("window");
    QTest::newRow("portrait") << QStringList() << QSize(768, 1024);
    QTest::newRow("landscape") << QStringList{"--orientation", "landscape"} << QSize(1024, 768);
}

void TabletRoadTest::templateToResult() {
    QFETCH(QStringList, orientation);
    QFETCH(QSize, window);
    Tablet tablet;
    QVERIFY2(tablet.start(orientation), qPrintable(tablet.error));
    QCOMPARE(tablet.program.window()->size(), window);
    kelvoAppDelegate *delegate = tablet.program.delegate();
    platform::NavigationController *navigation = tablet.navigation();
    IpadRootViewController *home = tablet.home();

    // The first group is current at the first launch; its first template is tapped.
    const std::shared_ptr<Group> group = delegate->currentGroup();
    QVERIFY(group);
    QVERIFY(!group->templates().isEmpty());
    const std::shared_ptr<Template> chosen = group->templates().first();
    platform::CollectionView *grid = home->templateCollectionView();
    grid->layoutIfNeeded();
    platform::CollectionViewCell *tile = grid->cellForItemAtIndexPath(platform::IndexPath(0, 0));
    QVERIFY(tile);
    Finger(grid).tap(tile->mapTo(grid, tile->rect().center()));

    IpadTemplateViewController *photoScreen = nullptr;
    // This wait uses the default timeout, because the photo screen appears without a server round
    // trip.
    QVERIFY(QTest::qWaitFor([&] {
        return (photoScreen =
                    qobject_cast<IpadTemplateViewController *>(navigation->topViewController()));
    }));
    QVERIFY(photoScreen->templatePreviewView()->isVisible());
    QCOMPARE(photoScreen->templateNameLabel()->text(), chosen->title());
    QPushButton *sample = photoScreen->sampleButton(IpadTemplateViewController::kFirstSampleTag);
    QVERIFY(sample);
    QVERIFY(QTest::qWaitFor([sample] { return sample && sample->isVisible(); }));
    // Enough samples for a template of several photos, one for the others.
    const int photos = chosen->mphotosstrong() > 0 ? chosen->mphotosstrong() : 1;
    for (int photo = 0; photo < photos; ++photo)
        Finger(sample).tap(QPoint(10, 10));

    CropViewController *crop = nullptr;
    QVERIFY(QTest::qWaitFor([&] {
        return (crop = qobject_cast<CropViewController *>(navigation->topViewController()));
    }));
    // The crop screen must hold exactly one image per sample tap.
    QCOMPARE(crop->images().size(), photos);
    Tablet::tapNext(crop);
    ResultViewController *result = nullptr;
    // Processing goes through the service, so this wait uses the long timeout and prints the stack
    // if the result screen never comes.
    QVERIFY2(QTest::qWaitFor(
                 [&] {
                     return (result = qobject_cast<ResultViewController *>(
                                 navigation->topViewController()));
                 },
                 kRoadTimeoutMs),
             qPrintable(stackOf(navigation).join(' ')));
    QVERIFY(!result->resutData().isEmpty());
    QCOMPARE(result->processInfo()->templateName(), chosen->title());
    // The result screen must be pushed on top of the crop screen, with nothing removed below it.
    QCOMPARE(stackOf(navigation),
             (QStringList{"IpadRootViewController", "IpadTemplateViewController",
                          "CropViewController", "ResultViewController"}));
}

// The four ways the library popover can close: a picked file, Cancel, a Ctrl+R rotation, or a tap
// outside its panel.
void TabletRoadTest::libraryPopoverCloses_data() {
    QTest::addColumn<QString>("end");
    QTest::newRow("pick") << "pick";
    QTest::newRow("cancel") << "cancel";
    QTest::newRow("rotation") << "rotation";
    QTest::newRow("outside touch") << "outside";
}

// The popover fades out with real animations, whatever closes it and whoever lets it go first.
void TabletRoadTest::libraryPopoverCloses() {
    QFETCH(QString, end);
    Tablet tablet;
    QVERIFY2(tablet.start(), qPrintable(tablet.error));
    // The file to pick is written before the screen opens so the dialog can accept its path.
    const QString photo = writePhoto(tablet.events.scratchPath(QStringLiteral("picked")),
                                     QStringLiteral("party.jpg"));
    QVERIFY(!photo.isEmpty());
    IpadTemplateViewController *screen = tablet.openTemplate(QStringLiteral("Photo Booth"));
    QVERIFY(screen);
    QVERIFY(!screen->singlePhotoTemplate());
    platform::Window *window = tablet.program.window();
    // Real animations are switched on only after the screen is open, so opening the template does
    // not wait on fades.
    platform::Animation::setInstant(false);
    const auto overlays = [window] {
        return window->findChildren<QWidget *>(QStringLiteral("popoverOverlay")).size();
    };

    Finger(screen->galleryButton()).tap(screen->galleryButton()->rect().center());
    QFileDialog *dialog = libraryDialog(screen);
    QVERIFY(dialog);
    QTRY_VERIFY(dialog->isVisible());
    // The panel frame is kept now because the popover is gone once it closes, and the outside tap
    // needs the frame.
    const QRect panel = screen->popover()->panelFrame();
    if (end == QLatin1String("pick")) {
        // The dialog's own file-name field and button box are found among its children by object
        // name and type.
        auto *field = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        auto *buttons = dialog->findChild<QDialogButtonBox *>();
        QVERIFY(field && buttons);
        field->setText(photo);
        QAbstractButton *open = buttons->button(QDialogButtonBox::Open);
        // Open becomes enabled only after the dialog reacts to the typed path, hence the retrying
        // check.
        QTRY_VERIFY(open->isEnabled());
        // The spy is attached before the click so that a pickEnded sent during the click is not
        // missed. The wait then allows up to 20 s for the photo to be taken in.
        QSignalSpy ended(screen->photoIntake(), &PhotoIntake::pickEnded);
        QTest::mouseClick(open, Qt::LeftButton);
        QVERIFY(ended.wait(20000));
    } else if (end == QLatin1String("cancel")) {
        QAbstractButton *cancel =
            dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Cancel);
        QVERIFY(cancel);
        QTest::mouseClick(cancel, Qt::LeftButton);
    } else if (end == QLatin1String("rotation")) {
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        // Ctrl+R turns the window; starting from portrait 768×1024, the turned window is 1024×768.
        QTest::keyClick(window, Qt::Key_R, Qt::ControlModifier);
        QTRY_COMPARE(window->size(), QSize(1024, 768));
    } else {
        // Taps 30 px above the panel when there are more than 60 px of room there, otherwise 30 px
        // below it. For example, a panel top of 200 gives a tap at y 170; a top of 40 gives bottom
        // + 30.
        Finger(window).tap(panel.top() > 60 ? QPoint(panel.center().x(), panel.top() - 30)
                                            : QPoint(panel.center().x(), panel.bottom() + 30));
    }
    QTRY_VERIFY(!screen->popover());
    // The fade runs to its end and takes the overlay with it.
    QCOMPARE(overlays(), 1);
    QTRY_COMPARE(overlays(), 0);
    QVERIFY(!screen->imagePickerController());
    // The chosen photo arrives; the others choose nothing.
    QCOMPARE(screen->selection().namedImages().size(), end == QLatin1String("pick") ? 1 : 0);

    // The gallery opens again and closes again.
    Finger(screen->galleryButton()).tap(screen->galleryButton()->rect().center());
    // The popover exists right after the tap, with no wait, and is then closed programmatically
    // with animation.
    QVERIFY(screen->popover());
    QVERIFY(screen->popover()->isPopoverVisible());
    screen->popover()->dismissPopoverAnimated(true);
    QTRY_COMPARE(overlays(), 0);
}

// The editor group with photos in the photo flow, opened a second time: the screen lays itself
// out before it shows, and again when the flow is updated while another screen covers it.
void TabletRoadTest::editorOpensAgainWithPhotosInTheFlow() {
    Tablet tablet;
    QVERIFY2(tablet.start(), qPrintable(tablet.error));
    // The photo is written into the library's saved-photos folder so the photo flow finds it. The
    // scope guard deletes the whole folder when the test returns, whether it passes or fails.
    const QString album = platform::PhotoLibrary().savedPhotosPath();
    QVERIFY(!writePhoto(album, QStringLiteral("IMG_0001.JPG")).isEmpty());
    const auto cleanAlbum = qScopeGuard([album] { QDir(album).removeRecursively(); });
    platform::NavigationController *navigation = tablet.navigation();
    const auto openEditor = [&tablet] {
        // Picks the group whose id is -1; the screen it opens reports a quillery type of -1, which
        // is checked below.
        tablet.tapGroupRow([](const Group &group) { return group.groupId() == -1; });
        return tablet.waitForTop<IpadTemplateViewController>();
    };

    IpadTemplateViewController *screen = openEditor();
    QVERIFY(screen);
    QCOMPARE(screen->quilleryType(), qint64(-1));
    // The first opening may fill the strip after the screen shows, hence the retrying check for
    // the one photo.
    QTRY_COMPARE(thumbnailsOf(screen->photoFlowScrollView()).size(), 1);
    navigation->popViewController(true);
    QVERIFY(tablet.waitForTop<IpadRootViewController>());

    screen = openEditor();
    QVERIFY(screen);
    QVERIFY(screen->photoFlowView()->isVisible());
    // On the second opening the one thumbnail must already be there without waiting, since the
    // screen lays out before it shows.
    QCOMPARE(thumbnailsOf(screen->photoFlowScrollView()).size(), 1);

    // Another screen covers it while the flow is updated.
    navigation->pushViewController(std::make_shared<platform::ViewController>(), false);
    QVERIFY(!screen->photoFlowView()->isVisible());
    QVERIFY(!writePhoto(album, QStringLiteral("IMG_0002.JPG")).isEmpty());
    // The observer object owns the registration, and the counter records each flow update
    // notification, so the test waits until the reload has actually been announced.
    QObject observer;
    int updates = 0;
    platform::NotificationCenter::defaultCenter().addObserver(
        &observer, CacheManager::flowImagesUpdateNotification, nullptr,
        [&updates](const platform::Notification &) { ++updates; });
    CacheManager::reloadPhotoFlow();
    QTRY_VERIFY(updates > 0);
    // After the cover is popped, the editor must become visible again and show both photos from
    // the update it missed while covered.
    navigation->popViewController(false);
    QCOMPARE(navigation->topViewController(), screen);
    QTRY_VERIFY(screen->photoFlowView()->isVisible());
    QCOMPARE(thumbnailsOf(screen->photoFlowScrollView()).size(), 2);
}

// A recent photo added by a tap and then taken out of its strip is still the run's photo: the
// crop screen shows it and the run ends in a result.
void TabletRoadTest::recentPhotoTakenOutStillProcesses() {
    Tablet tablet;
    QVERIFY2(tablet.start(), qPrintable(tablet.error));
    // Adds one stored recent photo of 800×600 and returns its name, which must match the crop
    // screen's first image later.
    const QString recent = StoredPhotos::addRecent(QSize(800, 600), 71);
    QVERIFY(!recent.isEmpty());
    IpadTemplateViewController *screen = tablet.openTemplate(QStringLiteral("Photo Booth"));
    QVERIFY(screen);
    QList<PreviewButton *> used = thumbnailsOf(screen->lastPhotosScrollView());
    QCOMPARE(used.size(), 1);
    // Tapping the recent thumbnail puts it in the selection before it is dragged away.
    Finger(used.first()).tap(QPoint(20, 20));
    QCOMPARE(screen->selection().namedImages().size(), 1);
    // Dragged up out of the "Last used" strip: the store lets the photo go.
    Finger(used.first()).drag(QPoint(32, 40), QPoint(32, -30));
    QTRY_VERIFY(!screen->lastUsedView()->isVisible());
    // The recent photo is gone from the store, yet the selection keeps it, and the cache below
    // must still hold its image for processing.
    QVERIFY(CacheManager::sharedInstance().recentImages()->isEmpty());
    // Two more sample taps bring the selection to three, the one recent photo plus two samples.
    for (int tag : {IpadTemplateViewController::kFirstSampleTag,
                    IpadTemplateViewController::kFirstSampleTag + 1})
        Finger(screen->sampleButton(tag)).tap(QPoint(10, 10));
    QCOMPARE(screen->selection().namedImages().size(), 3);
    QTRY_VERIFY(screen->processButton()->isVisible());
    Finger(screen->processButton()).tap(screen->processButton()->rect().center());

    auto *crop = tablet.waitForTop<CropViewController>();
    QVERIFY(crop);
    QCOMPARE(crop->images().size(), 3);
    // The recent photo stays first in the crop screen, in the order it was selected.
    QCOMPARE(crop->images().first().name(), recent);
    QVERIFY(!CacheManager::getCachedImageWithName(recent).isNull());
    Tablet::tapNext(crop);
    auto *result = tablet.waitForTop<ResultViewController>();
    QVERIFY2(result, qPrintable(stackOf(tablet.navigation()).join(' ')));
    QVERIFY(!result->resutData().isEmpty());
}

// A lower group picked in landscape, one of its templates opened and left by the back button,
// the tablet turned upright with Ctrl+R, with real animations: the group list still shows from
// its first group, and the wheel and a drag move it.
void TabletRoadTest::groupListReachableAfterTurningUpright() {
    Tablet tablet;
    // Starting in landscape, opening a template in a lower group leaves the group table scrolled,
    // which the offset check after the back tap confirms.
    QVERIFY2(tablet.start({"--orientation", "landscape"}), qPrintable(tablet.error));
    platform::Window *window = tablet.program.window();
    platform::Animation::setInstant(false);
    const QList<std::shared_ptr<Group>> groups = tablet.program.delegate()->arrGroups().value();
    // The group is found by name; the test fails if no group called "friends" exists or if it has
    // no templates.
    const auto friends = std::find_if(groups.cbegin(), groups.cend(), [](const auto &group) {
        return group->name() == QLatin1String("friends");
    });
    QVERIFY(friends != groups.cend());
    QVERIFY(!(*friends)->templates().isEmpty());
    IpadTemplateViewController *screen =
        tablet.openTemplate((*friends)->templates().first()->title());
    QVERIFY(screen);
    QTRY_VERIFY(screen->isAppeared());
    QAbstractButton *back = tablet.navigation()->navigationBar()->backButton();
    QVERIFY(back);
    QVERIFY(back->isVisible());
    Finger(back).tap(back->rect().center());
    IpadRootViewController *home = tablet.waitForTop<IpadRootViewController>();
    QVERIFY(home);
    QTRY_VERIFY(home->isAppeared());
    platform::TableView *table = home->groupsTableView();
    QVERIFY(table->contentOffset().y() > 0);

    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    QTest::keyClick(window, Qt::Key_R, Qt::ControlModifier);
    // Turning from landscape makes the window 768×1024.
    QTRY_COMPARE(window->size(), QSize(768, 1024));

    // After the turn the offset must lie between 0 and the table's new largest offset.
    QVERIFY(table->contentOffset().y() >= 0);
    QVERIFY(table->contentOffset().y() <= table->maximumContentOffset().y());
    const QPoint middle = table->rect().center();
    // Each step sends one wheel notch of +120 upward, up to 30 notches, stopping once the offset
    // reaches 0. The first row must then sit at the table's origin.
    for (int notch = 0; notch < 30 && table->contentOffset().y() > 0; ++notch)
        Finger(table).wheel(middle, QPoint(0, 120));
    QCOMPARE(table->cellForRow(0)->mapTo(table, QPoint(0, 0)), QPoint(0, 0));
    // Down by the wheel, back up by a drag, as far as the list has more to show.
    const qreal end = table->maximumContentOffset().y();
    Finger(table).wheel(middle, QPoint(0, -120));
    const qreal wheeled = table->contentOffset().y();
    // One notch down moves by the wheel's line count times 20, capped by the list's end. With 3
    // lines per notch that is 60, or less if the list can only scroll 40.
    QCOMPARE(wheeled, std::min(end, QApplication::wheelScrollLines() * 20.0));
    // A 200 px downward drag is more than the one notch scrolled, so the offset must return to 0.
    Finger(table).drag(middle, middle + QPoint(0, 200), 10, 60);
    QCOMPARE(table->contentOffset().y(), 0.0);
}

// Four combinations: the sheet closed during or after the run, with or without a turn; only the
// last row keeps real animations on.
void TabletRoadTest::resultComesThroughTheStoreSheet_data() {
    QTest::addColumn<bool>("closedAfterTheRun");
    QTest::addColumn<bool>("turned");
    QTest::addColumn<bool>("animated");
    QTest::newRow("closed while the run goes on") << false << false << false;
    QTest::newRow("closed after the run") << true << false << false;
    QTest::newRow("turned, closed while the run goes on") << false << true << false;
    QTest::newRow("turned, closed after the run, animated") << true << true << true;
}

// The other application's store sheet over the running screen, the device maybe turned while
// it shows: the result screen takes the processing screen's place whenever the sheet closes.
void TabletRoadTest::resultComesThroughTheStoreSheet() {
    QFETCH(bool, closedAfterTheRun);
    QFETCH(bool, turned);
    QFETCH(bool, animated);
    Tablet tablet;
    LocalServiceFixture &service = tablet.events.service();
    // The processing banner script is set on the service before the program starts, so the
    // processing screen offers its store button.
    QVERIFY(ProcessingBanners::use(service, 1, 1, 0, -1));
    if (!closedAfterTheRun) // The task waits until the sheet has gone.
        service.script("/addtask", ScriptedResponse::delayed(5000));
    QVERIFY2(tablet.start(), qPrintable(tablet.error));
    IpadTemplateViewController *photoScreen = tablet.openTemplate(QStringLiteral("Pencil Sketch"));
    QVERIFY(photoScreen);
    QPushButton *sample = photoScreen->sampleButton(IpadTemplateViewController::kFirstSampleTag);
    QTRY_VERIFY(sample && sample->isVisible());
    Finger(sample).tap(QPoint(10, 10));
    auto *crop = tablet.waitForTop<CropViewController>();
    QVERIFY(crop);
    Tablet::tapNext(crop);
    auto *screen = tablet.waitForTop<ProcessViewController>();
    // The processing screen must offer its getFreeMirelle button, which opens the store sheet.
    QVERIFY(screen && screen->getFreeMirelleButton());
    QTRY_VERIFY(screen->isAppeared());
    // Animations follow the row: instant unless the row asks for real ones, set only after the
    // processing screen has appeared.
    platform::Animation::setInstant(!animated);
    Finger(screen->getFreeMirelleButton()).tap(QPoint(20, 20));
    platform::NavigationController *navigation = tablet.navigation();
    platform::StoreProductViewController *sheet = nullptr;
    // The store sheet is presented over the stack, not pushed onto it, so it is found through
    // presentedViewController.
    QTRY_VERIFY((sheet = qobject_cast<platform::StoreProductViewController *>(
                     navigation->presentedViewController())));
    QTRY_VERIFY(sheet->isAppeared());

    if (turned) {
        platform::Window *window = tablet.program.window();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        QTest::keyClick(window, Qt::Key_R, Qt::ControlModifier);
        QTRY_COMPARE(window->size(), QSize(1024, 768));
        // The sheet must follow the window to its turned size of 1024×768.
        QTRY_COMPARE(sheet->view()->size(), window->size());
    }
    ProcessImageManager *client = ProcessImageManager::defaultManager();
    if (closedAfterTheRun) {
        // When the sheet closes after the run, the test waits up to kRoadTimeoutMs for processing
        // to end. The result screen must already have replaced the processing screen beneath the
        // sheet.
        QVERIFY(QTest::qWaitFor([client] { return !client->isProcessing(); }, kRoadTimeoutMs));
        // The hand-over is done under the sheet.
        QVERIFY(tablet.waitForTop<ResultViewController>());
    } else {
        // In the other rows the delayed reply keeps the client processing while the sheet is still
        // up.
        QVERIFY(client->isProcessing());
    }
    Finger(sheet->doneButton()).tap(sheet->doneButton()->rect().center());
    QTRY_VERIFY(!navigation->presentedViewController());

    auto *result = tablet.waitForTop<ResultViewController>();
    QVERIFY2(result, qPrintable(stackOf(navigation).join(' ')));
    // The processing screen must be gone from the stack and the result screen must sit where it
    // was, above the crop screen.
    QCOMPARE(stackOf(navigation),
             (QStringList{"IpadRootViewController", "IpadTemplateViewController",
                          "CropViewController", "ResultViewController"}));
    QTRY_VERIFY(result->isAppeared());
    QVERIFY(result->view()->isVisible());
    // The result view must fill the navigation view except 44 px of height; for example, a
    // 768×1024 navigation view gives 768×980.
    QCOMPARE(result->view()->size(), navigation->view()->size() - QSize(0, 44));
    QVERIFY(!result->resutData().isEmpty());
}

// Creates the application object and runs each private slot of TabletRoadTest, calling cleanup
// after every test.
QTEST_MAIN(TabletRoadTest)
#include "tst_tabletroad.moc"
