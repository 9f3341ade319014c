/*
 * Qt Test suite for the tablet photo-selection screen (IpadTemplateViewController), with the
 * device idiom forced to Pad once for the whole run. Each test gets a fresh Stage from init and
 * seeds recent photos or a template on the stage's delegate. It then shows the screen in one of
 * three modes and drives it with taps, drags, turns or keys. The checks cover section layout, the
 * strip of chosen photos, alerts, the library popover, the edit menu, and the screen and
 * presentation requests the Stage records from the controller's signals. cleanup destroys the
 * stage, restores portrait and deletes four cache folders, so stored photos and results do not
 * carry into the next row.
 */
#include "EventLogFixture.h"
#include "Finger.h"
#include "ScreenStage.h"
#include "StoredPhotos.h"

#include "Catalogue/CacheManager.h"
#include "Catalogue/Group.h"
#include "Catalogue/Template.h"
#include "Platform/Components/PhotoEditor/PhotoEditorController.h"
#include "Platform/Components/PhotoEditor/PhotoEditorCustomization.h"
#include "Platform/Components/PhotoEditor/PhotoEditorView.h"
#include "Platform/Core/Bundle.h"
#include "Platform/Core/Device.h"
#include "Platform/Services/ImagePickerController.h"
#include "Platform/UI/AlertView.h"
#include "Platform/UI/Animation.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/MenuController.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/PopoverController.h"
#include "Platform/UI/ScrollView.h"
#include "Platform/UI/Window.h"
#include "Selection/IpadTemplateViewController.h"
#include "Selection/PreviewButton.h"
#include "Shell/BaseViewController.h"
#include "Shell/kelvoAppDelegate.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

#include <memory>

using platform::AlertView;
using platform::Application;
using platform::PhotoEditorController;
using Orientation = Application::Orientation;

namespace {

// Mode values handed to IpadTemplateViewController::setQuilleryType; kTemplate is the only mode
// for which the tests give the delegate a template and check the panel and its separator line.
constexpr qint64 kTemplate = -3;
// Editor mode: its rows expect no panel and the editor tool order, and no results section after a
// finished edit.
constexpr qint64 kEditor = -1;
// Stickers mode: its rows expect the sticker tool order and a visible results section after a
// finished edit.
constexpr qint64 kStickers = -2;

// Keeps only visible PreviewButtons that are direct children of the scroll view's content view, in
// child order; hidden buttons and other widgets are skipped, and an empty strip gives an empty
// list.
QList<PreviewButton *> thumbnailsOf(platform::ScrollView *strip) {
    QList<PreviewButton *> buttons;
    for (QWidget *child : strip->contentView()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (auto *button = qobject_cast<PreviewButton *>(child); button && button->isVisible())
            buttons << button;
    return buttons;
}

// Builds a bare template with a fixed title; the tests treat strong 0 with upTo 0 as a one-photo
// template, strong 3 as exactly three photos, and upTo 15 as a limit the screen caps at 10.
std::shared_ptr<Template> makeTemplate(int strong, int upTo) {
    auto entry = std::make_shared<Template>();
    entry->setTitle(QStringLiteral("Pencil Sketch"));
    entry->setMphotosstrong(strong);
    entry->setMphotos(upTo);
    return entry;
}

// The tablet photo screen as its user meets it (ScreenStage). What it asks for is recorded.
class Stage : public ScreenStage {
public:
    // Creates a new controller on every call and sets its mode before wiring its two request
    // signals to the records below and pushing it; the result is whatever push reports.
    bool show(qint64 mode) {
        screen = std::make_shared<IpadTemplateViewController>();
        screen->setQuilleryType(mode);
        QObject::connect(screen.get(), &IpadTemplateViewController::screenRequested, &context,
                         [this](const QString &file, const QList<Image> &images) {
                             QStringList names;
                             for (const Image &image : images)
                                 names << image.name();
                             // Recorded as file, colon and comma-joined image names, e.g. two
                             // samples sent to cropping give
                             // "CropViewController:sample_1.jpg,sample_2.jpg".
                             requests.append(file + QLatin1Char(':') + names.join(','));
                         });
        QObject::connect(screen.get(), &IpadTemplateViewController::presentedScreenRequested,
                         &context, [this](const QString &file, const ShareContent &content) {
                             // Only the target name and the mode carried in the share content are
                             // kept; editorRoad checks both.
                             presentations.append({file, content.quilleryType});
                         });
        return push(screen);
    }
    // Sample buttons are looked up by 100 plus the sample number, so tapSample(2) taps button 102,
    // which the tests expect to add sample_2.jpg.
    void tapSample(int number) { tap(screen->sampleButton(100 + number)); }
    // The sections on show, top to bottom (left to right for the panel).
    QStringList sections() const {
        // Each section widget is paired with the name the test rows use; the order here does not
        // matter, because the visible ones are sorted by position below.
        const QList<QPair<QWidget *, QString>> all{
            {screen->templatePreviewView(), "panel"}, {screen->addedImageView(), "selection"},
            {screen->selectPhotosView(), "select"},   {screen->lastUsedView(), "lastUsed"},
            {screen->lastResultView(), "lastResult"}, {screen->photoFlowView(), "photoFlow"},
            {screen->sampleView(), "samples"}};
        QList<QPair<QWidget *, QString>> shown;
        for (const auto &section : all)
            if (section.first->isVisible())
                shown << section;
        // Sorts by y, then x: landscape puts the panel at (0,0) and the next section at (250,0),
        // so x decides; upright, the panel at y 0 precedes a section at y 225.
        std::sort(shown.begin(), shown.end(), [](const auto &a, const auto &b) {
            return std::pair(a.first->y(), a.first->x()) < std::pair(b.first->y(), b.first->x());
        });
        QStringList names;
        for (const auto &section : shown)
            names << section.second;
        return names;
    }
    // findChildren searches recursively, so the parent check rejects tagged widgets nested deeper;
    // returns null when no direct child carries the separator tag.
    QWidget *separator() const {
        for (QWidget *child : screen->contentView()->findChildren<QWidget *>())
            if (child->property("tag").toInt() == IpadTemplateViewController::separatorTag &&
                child->parentWidget() == screen->contentView())
                return child;
        return nullptr;
    }

    // Set by show; null until then.
    std::shared_ptr<IpadTemplateViewController> screen;
    QStringList requests;
    QList<QPair<QString, qint64>> presentations;
    // Receiver of both signal connections; declared last, so it is destroyed first and the lambdas
    // are disconnected before requests and presentations go.
    QObject context;
};

} // namespace

class TabletTemplateScreenTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void sectionsPerOrientation_data();
    void sectionsPerOrientation();
    void onePhotoGoesStraightOn();
    void severalPhotos_data();
    void severalPhotos();
    void noNetworkKeepsTheSelection();
    void libraryPopover_data();
    void libraryPopover();
    void editorRoad_data();
    void editorRoad();
    void slidingSlotRefusesAnotherDelete();
    void localGroupTemplateRulesByItsOriginal();
    void deletingTheOnlyRecentPhoto_data();
    void deletingTheOnlyRecentPhoto();
    void deleteMenuClosesWithoutDeleting_data();
    void deleteMenuClosesWithoutDeleting();

private:
    // Rebuilt for every test function and data row by init, and released by cleanup.
    std::unique_ptr<Stage> m_stage;
};

void TabletTemplateScreenTest::initTestCase() {
    // Set once, before any Stage exists, so every screen lays itself out as the tablet variant.
    platform::Device::setIdiom(platform::Device::Idiom::Pad);
}

void TabletTemplateScreenTest::init() {
    // Portrait is set before the stage is built, so each screen is created upright whatever the
    // previous test turned it to.
    Application::shared().setStatusBarOrientation(Orientation::Portrait);
    m_stage = std::make_unique<Stage>();
    // A failed event log stops the test with its error text; editorRoad later reads logged events
    // from it.
    QVERIFY2(m_stage->events->isReady(), qPrintable(m_stage->events->errorString()));
}

void TabletTemplateScreenTest::cleanup() {
    // The stage goes first, so the screen no longer exists when the orientation changes and its
    // cache folders are deleted.
    m_stage.reset();
    Application::shared().setStatusBarOrientation(Orientation::Portrait);
    // Removing these folders deletes the recent photos and results a test stored, so the next test
    // starts without them.
    for (const char *name :
         {"RecentImages", "RecentImagesPreviews", "ResultsFolder", "ResultsPreviewFolder"})
        QDir(CacheManager::pathToCacheFolder(QLatin1String(name))).removeRecursively();
}

void TabletTemplateScreenTest::sectionsPerOrientation_data() {
    QTest::addColumn<int>("orientation");
    QTest::addColumn<qint64>("mode");
    QTest::addColumn<int>("strong");
    QTest::addColumn<bool>("recents");
    QTest::addColumn<QRect>("panel");
    QTest::addColumn<QRect>("line");
    QTest::addColumn<QPoint>("start");
    QTest::addColumn<QStringList>("sections");
    // The content below a 44-point bar: 768 x 980 upright, 1024 x 724 turned.
    QTest::newRow("portrait, one photo")
        << int(Orientation::Portrait) << kTemplate << 0 << false << QRect(0, 0, 768, 225)
        << QRect(0, 224, 768, 1) << QPoint(0, 225) << QStringList{"panel", "select", "samples"};
    // Landscape with strong 3 and a recent photo adds the selection strip and the last-used
    // section; the panel takes the left 250 points with its one-point line at x 249, so content
    // starts at x 250.
    QTest::newRow("landscape, three photos, recents")
        << int(Orientation::LandscapeLeft) << kTemplate << 3 << true << QRect(0, 0, 250, 724)
        << QRect(249, 0, 1, 724) << QPoint(250, 0)
        << QStringList{"panel", "selection", "select", "lastUsed", "samples"};
    // Without a template there is neither panel nor separator, so the empty rects are never
    // compared and the first section starts at the origin.
    QTest::newRow("portrait, editor")
        << int(Orientation::Portrait) << kEditor << 0 << true << QRect() << QRect() << QPoint(0, 0)
        << QStringList{"select", "lastUsed"};
    QTest::newRow("landscape, stickers")
        << int(Orientation::LandscapeRight) << kStickers << 0 << false << QRect() << QRect()
        << QPoint(0, 0) << QStringList{"select", "samples"};
}

void TabletTemplateScreenTest::sectionsPerOrientation() {
    QFETCH(int, orientation);
    QFETCH(qint64, mode);
    QFETCH(int, strong);
    QFETCH(bool, recents);
    QFETCH(QRect, panel);
    QFETCH(QRect, line);
    QFETCH(QPoint, start);
    QFETCH(QStringList, sections);
    // A 400 x 300 recent photo makes the last-used section appear; addRecent returns the stored
    // name, empty on failure.
    if (recents)
        QVERIFY(!StoredPhotos::addRecent(QSize(400, 300), 5).isEmpty());
    Stage &stage = *m_stage;
    // Only template mode gets a template; with upTo 0 its strong value decides whether the
    // selection strip shows.
    stage.delegate.setCurrentTemplate(mode == kTemplate ? makeTemplate(strong, 0) : nullptr);
    QVERIFY(stage.show(mode));
    // Laid out for the other orientation first: the turn itself must place everything.
    Application::shared().setStatusBarOrientation(Orientation(orientation));
    QCOMPARE(stage.sections(), sections);
    if (mode == kTemplate) {
        QCOMPARE(stage.screen->templatePreviewView()->geometry(), panel);
        QVERIFY(stage.separator());
        QCOMPARE(stage.separator()->geometry(), line);
    }
    // The panel, when present, is first in the list, so the first content section sits at index 1
    // in template mode and at 0 otherwise.
    const QString first = sections.value(mode == kTemplate ? 1 : 0);
    QWidget *firstSection = first == QLatin1String("selection") ? stage.screen->addedImageView()
                                                                : stage.screen->selectPhotosView();
    QCOMPARE(firstSection->pos(), start);
    // The first section must reach the right edge: e.g. in landscape it starts at x 250 and must
    // be 774 wide in the 1024-wide content.
    QCOMPARE(firstSection->x() + firstSection->width(), stage.screen->contentView()->width());
}

void TabletTemplateScreenTest::onePhotoGoesStraightOn() {
    Stage &stage = *m_stage;
    stage.delegate.setCurrentTemplate(makeTemplate(0, 0));
    QVERIFY(stage.show(kTemplate));
    // strong 0 and upTo 0 make a single-photo template: no strip and no Next button, and one tap
    // sends the photo straight to cropping.
    QVERIFY(stage.screen->singlePhotoTemplate());
    QVERIFY(!stage.screen->addedImageView()->isVisible());
    QVERIFY(!stage.screen->processButton()->isVisible());
    stage.tapSample(2);
    QCOMPARE(stage.requests, QStringList{"CropViewController:sample_2.jpg"});
}

void TabletTemplateScreenTest::severalPhotos_data() {
    QTest::addColumn<int>("strong");
    QTest::addColumn<int>("upTo");
    QTest::addColumn<int>("photos");
    QTest::addColumn<QList<int>>("stripAfterEach");
    QTest::addColumn<QList<bool>>("nextAfterEach");
    // A fixed three shows three slots from the start, and Next appears only once the third photo
    // is in.
    QTest::newRow("fixed three") << 3 << 0 << 3 << QList<int>{3, 3, 3}
                                 << QList<bool>{false, false, true};
    // A limit of fifteen starts with one slot that grows by one per photo up to the cap of ten;
    // Next shows from the first photo on.
    QTest::newRow("up to fifteen, capped at ten")
        << 0 << 15 << 10 << QList<int>{2, 3, 4, 5, 6, 7, 8, 9, 10, 10}
        << QList<bool>{true, true, true, true, true, true, true, true, true, true};
}

void TabletTemplateScreenTest::severalPhotos() {
    QFETCH(int, strong);
    QFETCH(int, upTo);
    QFETCH(int, photos);
    QFETCH(QList<int>, stripAfterEach);
    QFETCH(QList<bool>, nextAfterEach);
    Stage &stage = *m_stage;
    stage.delegate.setCurrentTemplate(makeTemplate(strong, upTo));
    QVERIFY(stage.show(kTemplate));
    // A fixed count shows that many slots at once; a template with strong 0 starts with one.
    QCOMPARE(stage.screen->scrollViewItems().size(), strong > 0 ? strong : 1);
    QVERIFY(!stage.screen->processButton()->isVisible());
    QStringList chosen;
    for (int photo = 0; photo < photos; ++photo) {
        // Cycles samples 1, 2, 3, 1 and so on; photo index 4 taps sample 2, since 4 % 3 + 1 is 2.
        stage.tapSample(photo % 3 + 1);
        chosen << QStringLiteral("sample_%1.jpg").arg(photo % 3 + 1);
        QCOMPARE(stage.screen->scrollViewItems().size(), stripAfterEach.at(photo));
        QCOMPARE(stage.screen->processButton()->isVisible(), nextAfterEach.at(photo));
        // Only the photo that completes the selection goes on by itself.
        QCOMPARE(stage.requests.size(), photo + 1 == photos ? 1 : 0);
    }
    // The single request carries every chosen photo in tap order.
    QCOMPARE(stage.requests.first(), "CropViewController:" + chosen.join(','));
    // The cap was written into the template.
    if (upTo > 10)
        QCOMPARE(stage.delegate.currentTemplate()->mphotos(), 10);
    // The strip are numbered in order, each a square of the strip's height.
    for (int slot = 0; slot < stage.screen->scrollViewItems().size(); ++slot)
        QCOMPARE(stage.screen->scrollViewItems().at(slot)->number(), slot + 1);
    // Another photo is refused with the over-limit alert; "Next" sends the same photos again.
    stage.tapSample(1);
    // Exactly one alert appears, and its title must contain the limit, 3 or 10 for these rows.
    QCOMPARE(AlertView::visibleAlerts().size(), 1);
    QVERIFY(AlertView::visibleAlerts().first()->title().contains(QString::number(photos)));
    // The alert is dismissed first, so Next is tapped with no alert showing.
    AlertView::visibleAlerts().first()->dismissWithClickedButtonIndex(0);
    stage.tap(stage.screen->processButton());
    QCOMPARE(stage.requests.size(), 2);
    // The second request equals the first, so the refused photo was not added to the selection.
    QCOMPARE(stage.requests.last(), stage.requests.first());
}

void TabletTemplateScreenTest::noNetworkKeepsTheSelection() {
    Stage &stage = *m_stage;
    stage.delegate.setCurrentTemplate(makeTemplate(2, 0));
    QVERIFY(stage.show(kTemplate));
    stage.tapSample(1);
    // With the network status set to 0 after the first photo, the second tap raises only the
    // no-internet alert; the photo is not added and no request is sent.
    stage.setNetworkStatus(0);
    stage.tapSample(2);
    QCOMPARE(AlertView::visibleAlerts().size(), 1);
    QCOMPARE(AlertView::visibleAlerts().first()->tag(), BaseViewController::noInternetAlertTag);
    QCOMPARE(stage.screen->selection().images().size(), 1);
    QVERIFY(stage.requests.isEmpty());
}

// Three ways the library popover ends: a turn of the device, a tap outside its panel, and
// rejecting the picker's file dialog.
void TabletTemplateScreenTest::libraryPopover_data() {
    QTest::addColumn<QString>("end");
    QTest::newRow("rotation") << "rotation";
    QTest::newRow("outside touch") << "outside";
    QTest::newRow("cancel") << "cancel";
}

void TabletTemplateScreenTest::libraryPopover() {
    QFETCH(QString, end);
    Stage &stage = *m_stage;
    stage.delegate.setCurrentTemplate(makeTemplate(0, 0));
    QVERIFY(stage.show(kTemplate));
    stage.tap(stage.screen->galleryButton());
    platform::PopoverController *popover = stage.screen->popover();
    QVERIFY(popover);
    QVERIFY(popover->isPopoverVisible());
    // The library in a popover beside the gallery button, never over the navigation stack.
    QVERIFY(!stage.navigation->presentedViewController());
    auto *picker =
        qobject_cast<platform::ImagePickerController *>(popover->contentViewController());
    QVERIFY(picker);
    // The screen keeps the picker it placed in the popover; both must be cleared once the popover
    // closes.
    QCOMPARE(stage.screen->imagePickerController(), picker);
    const QRect gallery(stage.screen->galleryButton()->mapTo(&stage.window, QPoint(0, 0)),
                        stage.screen->galleryButton()->size());
    const QRect panel = popover->panelFrame();
    // The panel must lie wholly inside the window and must not cover the button that opened it.
    QVERIFY(stage.window.rect().contains(panel));
    QVERIFY(!panel.intersects(gallery));
    // Asked again while it shows (the button lies under the popover's outside), nothing more.
    stage.screen->selectImageFromGallery();
    // Still the same popover object: a second request while it shows neither replaces it nor opens
    // another.
    QCOMPARE(stage.screen->popover(), popover);

    if (end == QLatin1String("rotation")) {
        Application::shared().setStatusBarOrientation(Orientation::LandscapeLeft);
    } else if (end == QLatin1String("outside")) {
        // The tap lands 30 points clear of the panel: above it when its top is below y 60,
        // otherwise below its bottom.
        QPoint outside = panel.top() > 60 ? QPoint(panel.center().x(), panel.top() - 30)
                                          : QPoint(panel.center().x(), panel.bottom() + 30);
        Finger(&stage.window).tap(outside);
    } else {
        QVERIFY(picker->fileDialog());
        picker->fileDialog()->reject();
    }
    // Polled because closing may finish on a later event-loop turn; afterwards the picker must be
    // gone and no screen requested.
    QTRY_VERIFY(!stage.screen->popover());
    QVERIFY(!stage.screen->imagePickerController());
    QVERIFY(stage.requests.isEmpty());
    // The gallery button works again.
    stage.tap(stage.screen->galleryButton());
    QVERIFY(stage.screen->popover());
    QVERIFY(stage.screen->popover()->isPopoverVisible());
}

// Each mode with a tool that must be in the editor's tool order and the e_action value that must
// be logged exactly once when editing finishes.
void TabletTemplateScreenTest::editorRoad_data() {
    QTest::addColumn<qint64>("mode");
    QTest::addColumn<QString>("tool");
    QTest::addColumn<QString>("event");
    QTest::newRow("editor") << kEditor << "splash"
                            << "editor_done";
    QTest::newRow("stickers") << kStickers << "stickers"
                              << "stickers_done";
}

void TabletTemplateScreenTest::editorRoad() {
    QFETCH(qint64, mode);
    QFETCH(QString, tool);
    QFETCH(QString, event);
    // One recent photo gives exactly one thumbnail in the last-photos strip; tapping it presents
    // the photo editor on the navigation controller.
    QVERIFY(!StoredPhotos::addRecent(QSize(400, 300), 21).isEmpty());
    Stage &stage = *m_stage;
    stage.delegate.setCurrentTemplate(nullptr);
    QVERIFY(stage.show(mode));
    const QList<PreviewButton *> used = thumbnailsOf(stage.screen->lastPhotosScrollView());
    QCOMPARE(used.size(), 1);
    stage.tap(used.first());
    auto *editor =
        qobject_cast<PhotoEditorController *>(stage.navigation->presentedViewController());
    QVERIFY(editor);
    // The tablet's tools and orientations.
    QVERIFY(platform::PhotoEditorCustomization::toolOrder().contains(tool));
    // The whole tool order is set per mode from the controller's static lists, and all four
    // orientations are allowed.
    QCOMPARE(platform::PhotoEditorCustomization::toolOrder(),
             mode == kEditor ? IpadTemplateViewController::editorTools
                             : IpadTemplateViewController::stickerTools);
    QCOMPARE(platform::PhotoEditorCustomization::supportedOrientations(),
             (QList<Orientation>{Orientation::LandscapeLeft, Orientation::Portrait,
                                 Orientation::LandscapeRight, Orientation::PortraitUpsideDown}));
    stage.tap(editor->editorView()->doneButton());
    // Finishing the edit may take a while, so up to 30 seconds is allowed for the one presentation
    // request.
    QTRY_COMPARE_WITH_TIMEOUT(stage.presentations.size(), 1, 30000);
    QCOMPARE(stage.presentations.first().first, QStringLiteral("ShareViewController"));
    QCOMPARE(stage.presentations.first().second, mode);
    // Exactly one result image is stored after the edit.
    QCOMPARE(CacheManager::sharedInstance().resultImages()->size(), 1);
    // The editor group shows no results section; the stickers group does.
    QCOMPARE(stage.screen->lastResultView()->isVisible(), mode == kStickers);
    // Collects logged events whose e_action item equals the row's event; exactly one must match.
    QList<ServiceRequest> logged;
    for (const ServiceRequest &request : stage.events->eventsSoFar())
        if (EventLogFixture::item(request, QStringLiteral("e_action")) == event)
            logged << request;
    QCOMPARE(logged.size(), 1);
}

void TabletTemplateScreenTest::slidingSlotRefusesAnotherDelete() {
    Stage &stage = *m_stage;
    // With upTo 5 and strong 0, three taps give three photos, and the strip shows one free slot
    // after them.
    stage.delegate.setCurrentTemplate(makeTemplate(0, 5));
    QVERIFY(stage.show(kTemplate));
    for (int number = 1; number <= 3; ++number)
        stage.tapSample(number);
    QCOMPARE(stage.screen->selection().images().size(), 3);
    // Turning instant animation off makes the slide-out take time, so the delete request below
    // lands while it is still running.
    platform::Animation::setInstant(false);
    const QList<PreviewButton *> strip = stage.screen->scrollViewItems();
    // A drag up deletes the first photo; while it slides out, the menu's delete of the last
    // one is refused rather than acting on a moving index.
    Finger(strip.at(0)).drag(QPoint(32, 40), QPoint(32, -30));
    QVERIFY(stage.screen->selection().isAnimating());
    stage.screen->longPressActionForButton(strip.at(2), *strip.at(2)->image(), 3);
    stage.screen->deleteAction();
    // After the slide only the first photo is gone: sample_2 and sample_3 remain, and the strip is
    // renumbered 1 to 3, counting its free slot.
    QTRY_VERIFY(!stage.screen->selection().isAnimating());
    QCOMPARE(stage.screen->selection().images().size(), 2);
    QCOMPARE(stage.screen->selection().images().at(0).name(), QStringLiteral("sample_2.jpg"));
    QCOMPARE(stage.screen->selection().images().at(1).name(), QStringLiteral("sample_3.jpg"));
    QCOMPARE(stage.screen->scrollViewItems().size(), 3);
    for (int slot = 0; slot < 3; ++slot)
        QCOMPARE(stage.screen->scrollViewItems().at(slot)->number(), slot + 1);
}

void TabletTemplateScreenTest::localGroupTemplateRulesByItsOriginal() {
    Stage &stage = *m_stage;
    // The original takes up to 15 photos; the local group's copy of it says up to 2.
    const std::shared_ptr<Template> original = makeTemplate(0, 15);
    original->setGroup(QStringLiteral("featured"));
    const std::shared_ptr<Template> copy = makeTemplate(0, 2);
    copy->setGroup(QStringLiteral("featured"));
    auto featured = std::make_shared<Group>();
    featured->setName(QStringLiteral("featured"));
    featured->setTemplates({original});
    auto local = std::make_shared<Group>();
    local->setName(QStringLiteral("new"));
    local->setLocal(true);
    local->setTemplates({copy});
    // The delegate knows both groups; the current group is the local one and the current template
    // is its copy.
    stage.delegate.setArrGroups(kelvoAppDelegate::GroupList{featured, local});
    stage.delegate.setCurrentGroup(local);
    stage.delegate.setCurrentTemplate(copy);
    QVERIFY(stage.show(kTemplate));
    // One template sets the cap and the rules: the original, capped at 10.
    QCOMPARE(original->mphotos(), 10);
    for (int number = 1; number <= 3; ++number)
        stage.tapSample(number);
    QCOMPARE(stage.screen->selection().images().size(), 3);
    // Three photos are accepted without the over-limit alert although the copy says 2, no request
    // goes out, and four slots show: three filled and one free.
    QVERIFY(AlertView::visibleAlerts().isEmpty());
    QVERIFY(stage.requests.isEmpty());
    QCOMPARE(stage.screen->scrollViewItems().size(), 4);
}

// Both routes to deleting a recent photo: the delete in the long-press menu and an upward drag.
void TabletTemplateScreenTest::deletingTheOnlyRecentPhoto_data() {
    QTest::addColumn<bool>("byMenu");
    QTest::newRow("edit menu") << true;
    QTest::newRow("drag") << false;
}

void TabletTemplateScreenTest::deletingTheOnlyRecentPhoto() {
    QFETCH(bool, byMenu);
    // The returned name is the file under RecentImages whose removal is checked at the end.
    const QString name = StoredPhotos::addRecent(QSize(400, 300), 33);
    QVERIFY(!name.isEmpty());
    Stage &stage = *m_stage;
    stage.delegate.setCurrentTemplate(makeTemplate(0, 0));
    QVERIFY(stage.show(kTemplate));
    QVERIFY(stage.screen->lastUsedView()->isVisible());
    PreviewButton *thumbnail = thumbnailsOf(stage.screen->lastPhotosScrollView()).value(0);
    QVERIFY(thumbnail);
    if (byMenu) {
        // The long-press handler is called directly with -1 as its last argument; the shared menu
        // must then be up before deleteAction.
        stage.screen->longPressActionForButton(thumbnail, *thumbnail->image(), -1);
        QVERIFY(platform::MenuController::shared().isMenuVisible());
        stage.screen->deleteAction();
    } else {
        Finger(thumbnail).drag(QPoint(32, 40), QPoint(32, -30));
    }
    // The photo, its icon and its record are gone, and so is the section.
    QTRY_VERIFY(!stage.screen->lastUsedView()->isVisible());
    QVERIFY(CacheManager::sharedInstance().recentImages()->isEmpty());
    QVERIFY(!QFile::exists(CacheManager::pathToCacheFolder(QStringLiteral("RecentImages")) + '/' +
                           name));
    // Once the last-used section is gone, the screen falls back to the same three sections as the
    // upright one-photo row.
    QCOMPARE(stage.sections(), (QStringList{"panel", "select", "samples"}));
    QVERIFY(stage.requests.isEmpty());
}

void TabletTemplateScreenTest::deleteMenuClosesWithoutDeleting_data() {
    // The menu of a recent photo, else of the second photo of the selection.
    QTest::addColumn<bool>("recent");
    // how is a turn (Ctrl+R), Escape, or a tap on the template panel; only the turned selection
    // row is also run with real animations.
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("animated");
    QTest::newRow("selection, turned") << false << "turn" << false;
    QTest::newRow("selection, turned, animated") << false << "turn" << true;
    QTest::newRow("selection, Escape") << false << "Escape" << false;
    QTest::newRow("selection, tap elsewhere") << false << "tap" << false;
    QTest::newRow("recent, turned") << true << "turn" << false;
    QTest::newRow("recent, Escape") << true << "Escape" << false;
    QTest::newRow("recent, tap elsewhere") << true << "tap" << false;
}

// Seen in the window: turned, the screen moved its photos and left the menu where the photo had
// been, over the template's title; on a recent photo its delete did nothing.
void TabletTemplateScreenTest::deleteMenuClosesWithoutDeleting() {
    QFETCH(bool, recent);
    QFETCH(QString, how);
    QFETCH(bool, animated);
    QVERIFY(!StoredPhotos::addRecent(QSize(400, 300), 7).isEmpty());
    Stage &stage = *m_stage;
    // upTo 4 with two samples fills the selection's second slot, so held can return it.
    stage.delegate.setCurrentTemplate(makeTemplate(0, 4));
    QVERIFY(stage.show(kTemplate));
    stage.tapSample(1);
    stage.tapSample(2);
    // held looks the thumbnail up again on every call, so after a turn the second menu opens on
    // the photo where it now shows.
    const auto held = [&stage, recent] {
        return recent ? thumbnailsOf(stage.screen->lastPhotosScrollView()).value(0)
                      : stage.screen->scrollViewItems().value(1);
    };
    platform::Animation::setInstant(!animated);
    // Long-presses at (32,32) inside the thumbnail; the menu panel's frame is kept so the old spot
    // can be tapped after the menu closes.
    QVERIFY(stage.holdForEditMenu(held(), {32, 32}));
    platform::MenuController &menu = platform::MenuController::shared();
    const QWidget *panel = menu.panel();
    QVERIFY(panel);
    const QRect shown = panel->geometry();
    // Ctrl+R must turn the screen to LandscapeLeft, as the orientation check below requires.
    if (how == "turn")
        QTest::keyClick(&stage.window, Qt::Key_R, Qt::ControlModifier);
    else if (how == "Escape")
        QTest::keyClick(&stage.window, Qt::Key_Escape);
    else
        stage.tap(stage.screen->templatePreviewView());
    QTRY_VERIFY(!menu.isMenuVisible());
    QCOMPARE(Application::shared().statusBarOrientation(),
             how == "turn" ? Orientation::LandscapeLeft : Orientation::Portrait);
    // Where the menu was, a tap deletes nothing; the screen stays.
    Finger(&stage.window).tap(shown.center());
    QCOMPARE(stage.screen->selection().images().size(), 2);
    QCOMPARE(CacheManager::sharedInstance().recentImages()->size(), 1);
    QCOMPARE(stage.navigation->topViewController(), stage.screen.get());
    // Opened again on the photo where it shows now, the menu deletes it.
    QVERIFY(
        stage.chooseFromEditMenu(held(), {32, 32}, platform::Bundle::localized("button_delete")));
    // Delete removes only the held photo: a selection row drops to one photo, a recent row empties
    // the recent list, and the other stays untouched.
    QTRY_COMPARE(stage.screen->selection().images().size(), recent ? 2 : 1);
    QCOMPARE(CacheManager::sharedInstance().recentImages()->size(), recent ? 0 : 1);
}

// Generates main, which runs every private slot in declaration order, calling init and cleanup
// around each test function and each data row.
QTEST_MAIN(TabletTemplateScreenTest)
#include "tst_tablettemplatescreen.moc"
