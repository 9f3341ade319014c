/*
 * Qt Test suite that drives the multi-photo selection screen the way a user would, through a Stage
 * built on ScreenStage. Stage::show creates a fresh Template with either a fixed photo count
 * (strong) or an upper bound (most), makes it the delegate's current template, pushes a new
 * MultiTemplateViewController and records each screenRequested signal as one "screen name name…"
 * string. Each test seeds stored photos through StoredPhotos, then taps, drags or uses the menu on
 * sources. It then compares the strip's slots, the process button, visible alerts, recorded
 * requests and the logged photo_selected events. Expected values use short source codes such as
 * "1:s1", which named() turns into store names. init builds a new Stage before each test and
 * cleanup destroys it, so no test sees another's screen.
 */
#include "CameraJpeg.h"
#include "EventLogFixture.h"
#include "Finger.h"
#include "GalleryPick.h"
#include "HugeFrameJpeg.h"
#include "ScreenStage.h"
#include "StoredPhotos.h"

#include "Catalogue/CacheManager.h"
#include "Catalogue/Template.h"
#include "Platform/Core/Bundle.h"
#include "Platform/Core/Device.h"
#include "Platform/Services/ImagePickerController.h"
#include "Platform/Services/PhotoLibrary.h"
#include "Platform/UI/AlertView.h"
#include "Platform/UI/Animation.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/BarButtonItem.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/MenuController.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/NavigationItem.h"
#include "Platform/UI/ScrollView.h"
#include "Platform/UI/TableView.h"
#include "Platform/UI/Window.h"
#include "Selection/MultiTemplateViewController.h"
#include "Selection/PhotoIntake.h"
#include "Selection/PreviewButton.h"
#include "Shell/kelvoAppDelegate.h"

#include <QLabel>
#include <QPushButton>
#include <QtTest>

#include <memory>

using platform::AlertView;
using platform::Application;

namespace {

// Expected texts are looked up through the same bundle the screen reads, so the comparisons hold
// for whatever the localized strings contain.
QString localized(const char *key) {
    return platform::Bundle::main().localizedString(QLatin1String(key));
}

// Every "%d" in the localized title is replaced by the limit; with a limit of 2, each "%d" becomes
// "2".
QString overLimitTitle(int limit) {
    return localized("title_delete_image").replace(QStringLiteral("%d"), QString::number(limit));
}

// The multi-photo screen as a user meets it (ScreenStage), with a current template of several
// photos. The screens it asks for are recorded as their photos' names.
class Stage : public ScreenStage {
public:
    // strong is the fixed number of photos and most the upper bound; the tests pass one of them as
    // 0. The template is recreated on each call, and the result of push() tells the caller whether
    // the screen was shown.
    bool show(qint32 strong, qint32 most, const QString &title = QStringLiteral("Pop Art\nTrio"),
              bool face = false) {
        rulesTemplate = std::make_shared<Template>();
        rulesTemplate->setTitle(title);
        rulesTemplate->setMphotosstrong(strong);
        rulesTemplate->setMphotos(most);
        rulesTemplate->setIsFaceDetection(face);
        delegate.setCurrentTemplate(rulesTemplate);
        screen = std::make_shared<MultiTemplateViewController>();
        // context is the connection's receiver, so the lambda stops being called once the Stage
        // and its context are destroyed.
        QObject::connect(screen.get(), &MultiTemplateViewController::screenRequested, &context,
                         [this](const QString &file, const QList<Image> &images) {
                             // The request string starts with the file argument and is followed by
                             // each image's name, separated by spaces, e.g. "CropViewController
                             // sample_1.jpg sample_3.jpg".
                             QStringList names{file};
                             for (const Image &image : images)
                                 names << image.name();
                             requests << names.join(QLatin1Char(' '));
                         });
        return push(screen);
    }

    // A user's source of a photo: "s1" to "s3" the samples, "rN" the recent thumbnail N, "eN"
    // the result thumbnail N. A double click is the desktop's, in one motion.
    void use(const QString &source, bool doubleClick = false) {
        // QVERIFY inside a void helper only returns from use(); the calling test still records the
        // failure.
        QWidget *target = shownSource(source);
        QVERIFY(target);
        if (doubleClick)
            Finger(target).doubleTap(target->rect().center());
        else
            tap(target);
    }
    // The button of a source, its row scrolled into view as the user would.
    QWidget *shownSource(const QString &source) const {
        // Everything after the letter is the index: "s3" gives 3 and maps to tag firstSampleTag +
        // 2, so samples count from 1; "r0" gives 0 and picks the first visible thumbnail, because
        // thumbnails count from 0. value() yields null past the end, and the QVERIFY in use()
        // catches that.
        const int index = source.mid(1).toInt();
        QWidget *target = nullptr;
        if (source.startsWith(QLatin1Char('s')))
            target = screen->sampleButton(SelectionCells::firstSampleTag + index - 1);
        else if (source.startsWith(QLatin1Char('r')))
            target = thumbnailsOf(screen->lastUsedScrollView()).value(index);
        else
            target = thumbnailsOf(screen->lastResultScrollView()).value(index);
        // Scroll the table row that contains the button into view before it is touched; the loop
        // does nothing when no button was found.
        platform::TableView *table = screen->table();
        for (int row = 0; target && row < table->numberOfRows(); ++row)
            if (table->cellForRow(row)->isAncestorOf(target))
                table->scrollRectToVisible(table->rectForRow(row), false);
        return target;
    }
    // The store name a source gives.
    static QString nameOf(const QString &source) {
        // Gives the name the screen should show for a source. Samples follow the fixed
        // "sample_N.jpg" pattern; recents and results take the name at that index in the cache's
        // lists.
        const int index = source.mid(1).toInt();
        CacheManager &store = CacheManager::sharedInstance();
        if (source.startsWith(QLatin1Char('s')))
            return QStringLiteral("sample_%1.jpg").arg(index);
        if (source.startsWith(QLatin1Char('r')))
            return store.recentImages()->value(index).name();
        return store.resultImages()->value(index).name();
    }
    // Only direct children of the content view count, and hidden PreviewButtons are skipped, so
    // the list matches what the user sees.
    static QList<PreviewButton *> thumbnailsOf(platform::ScrollView *strip) {
        QList<PreviewButton *> buttons;
        for (QWidget *child :
             strip->contentView()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            if (auto *button = qobject_cast<PreviewButton *>(child); button && button->isVisible())
                buttons << button;
        return buttons;
    }
    // The selection strip as shown: "number:name" per slot, "number:-" for an empty one, in
    // the order of their places.
    QStringList shownSlots() const {
        // Child order need not follow screen order, so buttons are sorted by x; the result reads
        // like {"1:sample_1.jpg", "2:-"}.
        QList<PreviewButton *> buttons = thumbnailsOf(screen->scrollView());
        std::sort(buttons.begin(), buttons.end(),
                  [](PreviewButton *a, PreviewButton *b) { return a->x() < b->x(); });
        QStringList shown;
        for (PreviewButton *button : buttons)
            shown << QStringLiteral("%1:%2")
                         .arg(button->number())
                         .arg(button->image() ? button->image()->name() : QStringLiteral("-"));
        return shown;
    }
    // The process button counts as shown only while it is the custom view of the navigation item's
    // right bar button.
    bool processShown() const {
        const auto item = screen->navigationItem()->rightBarButtonItem();
        return item && item->customView() == screen->processButton();
    }
    // Each visible alert is flattened as "title|message|button0|button1…". An empty title gives a
    // leading "|" and an empty message gives "||", which is how expected texts such as
    // "|message|Cancel|OK" are written.
    QStringList alertTexts() const {
        QStringList texts;
        for (const AlertView *alert : AlertView::visibleAlerts()) {
            QStringList parts{alert->title(), alert->message()};
            for (int index = 0; index < alert->numberOfButtons(); ++index)
                parts << alert->buttonTitleAtIndex(index);
            texts << parts.join(QLatin1Char('|'));
        }
        return texts;
    }
    // Every visible alert is closed through its first button.
    void closeAlerts() {
        for (AlertView *alert : AlertView::visibleAlerts())
            alert->dismissWithClickedButtonIndex(0);
    }
    // In the order of their labels: events travel side by side and may arrive in any order.
    QStringList selectionEvents() {
        // Only photo_selected events count, and only their e_value is kept; the list is sorted, so
        // the expected labels are written in alphabetical order.
        QStringList found;
        for (const ServiceRequest &request : events->eventsSoFar()) {
            const QString action = EventLogFixture::item(request, QStringLiteral("e_action"));
            if (action == QLatin1String("photo_selected"))
                found << EventLogFixture::item(request, QStringLiteral("e_value"));
        }
        found.sort();
        return found;
    }

    // Kept so tests can read back values the screen changed, such as the capped mphotos.
    std::shared_ptr<Template> rulesTemplate;
    std::shared_ptr<MultiTemplateViewController> screen;
    // One entry per screenRequested signal, in emission order; tests use its size to tell whether
    // the screen went on.
    QStringList requests;
    QObject context;
};

// "r0 s1" with the names the sources give.
QStringList named(const QStringList &symbols) {
    // For "2:s2" the part up to and including the colon is kept and the source is translated,
    // giving "2:sample_2.jpg"; "-" stays as it is. With no colon, indexOf returns -1, the prefix
    // is empty and the whole symbol is translated, so "s1" becomes "sample_1.jpg" for request
    // lists.
    QStringList names;
    for (const QString &symbol : symbols) {
        const qsizetype colon = symbol.indexOf(QLatin1Char(':'));
        const QString source = symbol.mid(colon + 1);
        names << symbol.left(colon + 1) +
                     (source == QLatin1String("-") ? source : Stage::nameOf(source));
    }
    return names;
}

} // namespace

// Each private slot is a test case; a slot with a _data partner runs once per row that partner
// adds.
class MultiTemplateScreenTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void headerAndCap_data();
    void headerAndCap();
    void fillingTheStrip_data();
    void fillingTheStrip();
    void doubleClickAddsOnce_data();
    void doubleClickAddsOnce();
    void fullStripRefusesEverySource();
    void deletingFromTheStrip_data();
    void deletingFromTheStrip();
    void menuDeleteFindsItsPhotoAgain();
    void deleteMenuClosesWithoutDeleting_data();
    void deleteMenuClosesWithoutDeleting();
    void nothingMovesWhileTheStripAnimates();
    void noNetworkKeepsTheSelection();
    void namelessPhotoIsRefused();
    void galleryPick_data();
    void galleryPick();
    void emptiedStoredStripLosesItsRow();

private:
    // Rebuilt before each test by init and released by cleanup.
    std::unique_ptr<Stage> m_stage;
};

void MultiTemplateScreenTest::init() {
    // The phone idiom is set before the Stage is built.
    platform::Device::setIdiom(platform::Device::Idiom::Phone);
    m_stage = std::make_unique<Stage>();
    // Fails the test at once, with the fixture's own error text, when event logging could not be
    // set up, since many checks read logged events.
    QVERIFY2(m_stage->events->isReady(), qPrintable(m_stage->events->errorString()));
}

void MultiTemplateScreenTest::cleanup() {
    // Destroying the Stage takes the screen and its signal connection with it before the next
    // test.
    m_stage.reset();
}

void MultiTemplateScreenTest::headerAndCap_data() {
    QTest::addColumn<int>("strong");
    QTest::addColumn<int>("most");
    QTest::addColumn<bool>("face");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<int>("keptMost");
    // A fixed count shows every slot empty at once and leaves mphotos at 0. An upper bound shows
    // one empty slot, and the screen lowers a bound of 15 to 10 in the template itself.
    QTest::newRow("fixed 3") << 3 << 0 << false << localized("screen_select_use_more")
                             << QStringList{"1:-", "2:-", "3:-"} << 0;
    QTest::newRow("up to 4, faces")
        << 0 << 4 << true << localized("screen_select_use_face") << QStringList{"1:-"} << 4;
    QTest::newRow("up to 15 is kept at 10")
        << 0 << 15 << false << localized("screen_select_use_more") << QStringList{"1:-"} << 10;
}

void MultiTemplateScreenTest::headerAndCap() {
    QFETCH(int, strong);
    QFETCH(int, most);
    QFETCH(bool, face);
    Stage &stage = *m_stage;
    // Shown with the given face-detection flag so the description and badge can change.
    QVERIFY(stage.show(strong, most, QStringLiteral("Pop Art\nTrio"), face));
    // The title keeps its line break; the process button waits for photos.
    QCOMPARE(stage.screen->title(), QStringLiteral("Pop Art\nTrio"));
    QTEST(stage.screen->lblDescription()->text(), "description");
    QTEST(stage.shownSlots(), "shown");
    QVERIFY(!stage.processShown());
    // The detail badge is visible exactly when the template asks for face detection.
    QCOMPARE(stage.screen->firstDetailBadge()->isVisible(), face);
    // Reads mphotos back from the template after showing to see the cap the screen applied.
    QTEST(int(stage.rulesTemplate->mphotos()), "keptMost");
    QCOMPARE(stage.screen->cameraButton()->text(), localized("button_camera"));
}

void MultiTemplateScreenTest::fillingTheStrip_data() {
    QTest::addColumn<int>("strong");
    QTest::addColumn<int>("most");
    QTest::addColumn<QStringList>("sources");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<bool>("processShown");
    // The crop screen's photos, by source; empty when it was not asked for.
    QTest::addColumn<QStringList>("handedOn");
    QTest::addColumn<QStringList>("labels");

    // A crop request is expected only when the strip is complete; two of three fixed photos keep
    // the process button hidden. With an upper bound, two photos already show it, plus one more
    // empty slot.
    QTest::newRow("fixed 3 from the samples")
        << 3 << 0 << QStringList{"s1", "s2", "s3"} << QStringList{"1:s1", "2:s2", "3:s3"} << true
        << QStringList{"s1", "s2", "s3"}
        << QStringList{"from_samples", "from_samples", "from_samples"};
    QTest::newRow("fixed 3, two photos")
        << 3 << 0 << QStringList{"r0", "s2"} << QStringList{"1:r0", "2:s2", "3:-"} << false
        << QStringList{} << QStringList{"from_last_used", "from_samples"};
    QTest::newRow("up to 4 from recents and results")
        << 0 << 4 << QStringList{"r1", "e0"} << QStringList{"1:r1", "2:e0", "3:-"} << true
        << QStringList{} << QStringList{"from_last_edited", "from_last_used"};
    QTest::newRow("up to 4 completed goes on by itself")
        << 0 << 4 << QStringList{"s1", "r0", "e0", "s3"}
        << QStringList{"1:s1", "2:r0", "3:e0", "4:s3"} << true
        << QStringList{"s1", "r0", "e0", "s3"}
        << QStringList{"from_last_edited", "from_last_used", "from_samples", "from_samples"};
    // The same sample may fill more than one slot.
    QTest::newRow("the same sample twice")
        << 2 << 0 << QStringList{"s2", "s2"} << QStringList{"1:s2", "2:s2"} << true
        << QStringList{"s2", "s2"} << QStringList{"from_samples", "from_samples"};
}

void MultiTemplateScreenTest::fillingTheStrip() {
    QFETCH(int, strong);
    QFETCH(int, most);
    QFETCH(QStringList, sources);
    QFETCH(QStringList, handedOn);
    // Two recents and one result are stored before the screen is shown, so the recent and result
    // strips have thumbnails to tap.
    QVERIFY(!StoredPhotos::addRecent(QSize(300, 200), 11).isEmpty());
    QVERIFY(!StoredPhotos::addRecent(QSize(300, 200), 12).isEmpty());
    StoredPhotos::addResult(21);
    Stage &stage = *m_stage;
    QVERIFY(stage.show(strong, most));
    for (const QString &source : sources)
        stage.use(source);
    QFETCH(QStringList, shown);
    QCOMPARE(stage.shownSlots(), named(shown));
    QTEST(stage.processShown(), "processShown");
    QStringList expected;
    // At most one request is expected: the crop screen with the chosen photos in slot order.
    if (!handedOn.isEmpty())
        expected << QStringLiteral("CropViewController ") + named(handedOn).join(QLatin1Char(' '));
    QCOMPARE(stage.requests, expected);
    QTEST(stage.selectionEvents(), "labels");
    // A successful fill raises no alert.
    QVERIFY(stage.alertTexts().isEmpty());
    // Each chosen photo waits in the run's folder.
    for (const QString &source : sources) {
        // Samples are skipped here; only photos taken from the recent and result strips are
        // checked for a file in the ProcessFolder cache folder.
        if (!source.startsWith(QLatin1Char('s')))
            QVERIFY(
                QFile::exists(QDir(CacheManager::pathToCacheFolder(QStringLiteral("ProcessFolder")))
                                  .filePath(Stage::nameOf(source))));
    }
}

void MultiTemplateScreenTest::doubleClickAddsOnce_data() {
    QTest::addColumn<QString>("source");
    QTest::newRow("sample") << "s1";
    QTest::newRow("recent photo") << "r0";
    QTest::newRow("result") << "e0";
}

void MultiTemplateScreenTest::doubleClickAddsOnce() {
    QFETCH(QString, source);
    QVERIFY(!StoredPhotos::addRecent(QSize(300, 200), 13).isEmpty());
    StoredPhotos::addResult(22);
    Stage &stage = *m_stage;
    // An upper bound of 4, so one photo shows its slot plus a single empty one.
    QVERIFY(stage.show(0, 4));
    stage.use(source, true);
    // A double click adds the photo once, giving one filled slot and one empty slot, and logs one
    // event.
    QCOMPARE(stage.shownSlots(), named({"1:" + source, "2:-"}));
    QCOMPARE(stage.selectionEvents().size(), 1);
}

void MultiTemplateScreenTest::fullStripRefusesEverySource() {
    QVERIFY(!StoredPhotos::addRecent(QSize(300, 200), 31).isEmpty());
    Stage &stage = *m_stage;
    // Two fixed photos, so the two samples complete the strip and send exactly one crop request.
    QVERIFY(stage.show(2, 0));
    stage.use(QStringLiteral("s1"));
    stage.use(QStringLiteral("s2"));
    QCOMPARE(stage.requests.size(), 1);
    const QStringList before = stage.shownSlots();
    // Camera, gallery, a sample and a recent photo: each the alert naming the limit, no picker.
    for (const QString &source : {QStringLiteral("camera"), QStringLiteral("gallery"),
                                  QStringLiteral("s3"), QStringLiteral("r0")}) {
        if (source == QLatin1String("camera"))
            stage.tap(stage.screen->cameraButton());
        else if (source == QLatin1String("gallery"))
            stage.tap(stage.screen->galleryButton());
        else
            stage.use(source);
        // The alert names the limit of 2, has no message and offers only the OK button.
        QCOMPARE(stage.alertTexts(),
                 QStringList{overLimitTitle(2) + "||" + localized("message_ok")});
        stage.closeAlerts();
        // No picker or other screen was presented for any of the refused sources.
        QVERIFY(!stage.navigation->presentedViewController());
    }
    QCOMPARE(stage.shownSlots(), before);
    QCOMPARE(stage.requests.size(), 1);
    // The sample and the recent photo still log their choice.
    QCOMPARE(stage.selectionEvents(),
             (QStringList{"from_last_used", "from_samples", "from_samples", "from_samples"}));
}

void MultiTemplateScreenTest::deletingFromTheStrip_data() {
    QTest::addColumn<int>("strong");
    QTest::addColumn<int>("most");
    QTest::addColumn<bool>("byMenu");
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<bool>("processShown");
    // Deleting the second of three photos moves the third into slot 2 and leaves slot 3 empty.
    // Fixed-count rows then hide the process button; upper-bound rows keep it, since two photos
    // are enough for them.
    QTest::newRow("fixed 3, drag")
        << 3 << 0 << false << QStringList{"1:s1", "2:s3", "3:-"} << false;
    QTest::newRow("fixed 3, menu") << 3 << 0 << true << QStringList{"1:s1", "2:s3", "3:-"} << false;
    QTest::newRow("up to 3 full, drag")
        << 0 << 3 << false << QStringList{"1:s1", "2:s3", "3:-"} << true;
    QTest::newRow("up to 5 with an empty slot, menu")
        << 0 << 5 << true << QStringList{"1:s1", "2:s3", "3:-"} << true;
}

void MultiTemplateScreenTest::deletingFromTheStrip() {
    QFETCH(int, strong);
    QFETCH(int, most);
    QFETCH(bool, byMenu);
    Stage &stage = *m_stage;
    QVERIFY(stage.show(strong, most));
    for (const char *source : {"s1", "s2", "s3"})
        stage.use(QString::fromLatin1(source));
    // The request count before the delete, to show that deleting never sends the selection on.
    const qsizetype asked = stage.requests.size();
    PreviewButton *second = stage.screen->scrollViewItems().value(1);
    QVERIFY(second);
    if (byMenu) {
        // Opens the edit menu at point (32, 32) in the button and picks Delete.
        QVERIFY(stage.chooseFromEditMenu(second, {32, 32}, localized("button_delete")));
    } else {
        // An upward drag of 40 points on the button deletes it.
        Finger(second).drag({32, 40}, {32, 0});
    }
    QFETCH(QStringList, after);
    QCOMPARE(stage.shownSlots(), named(after));
    QTEST(stage.processShown(), "processShown");
    // After the delete the screen accepts more photos and has finished animating.
    QVERIFY(stage.screen->isMorePhotoAllowed());
    QVERIFY(!stage.screen->isAnimating());
    // Completed anew, the selection goes on again, in slot order.
    QCOMPARE(stage.requests.size(), asked);
    stage.use(QStringLiteral("s2"));
    // Only a strip that is complete again (fixed 3 or at most 3) goes on; s2 refills slot 3, so
    // the order sent is sample_1, sample_3, sample_2. With at most 5, three photos are not
    // complete and nothing is sent.
    if (strong > 0 || most == 3) {
        QCOMPARE(stage.requests.size(), asked + 1);
        QCOMPARE(stage.requests.last(),
                 QStringLiteral("CropViewController sample_1.jpg sample_3.jpg sample_2.jpg"));
    }
}

void MultiTemplateScreenTest::menuDeleteFindsItsPhotoAgain() {
    Stage &stage = *m_stage;
    QVERIFY(stage.show(0, 5));
    for (const char *source : {"s1", "s2", "s3"})
        stage.use(QString::fromLatin1(source));
    // The menu opens on the third photo; meanwhile a drag takes out the first, which moves the
    // third to slot 2.
    PreviewButton *third = stage.screen->scrollViewItems().value(2);
    QVERIFY(stage.holdForEditMenu(third, {32, 32}));
    // The drag on the first button removes sample_1 while the menu on the third is still open.
    Finger(stage.screen->scrollViewItems().value(0)).drag({32, 40}, {32, 0});
    QCOMPARE(stage.shownSlots(), (QStringList{"1:sample_2.jpg", "2:sample_3.jpg", "3:-"}));
    // The delete takes the photo of the button it was opened on, not the slot it had then.
    stage.screen->deleteItemAction();
    QCOMPARE(stage.shownSlots(), (QStringList{"1:sample_2.jpg", "2:-"}));
    // Only one photo is left in the selection itself, not just on the strip.
    QCOMPARE(stage.screen->selection().images().size(), 1);
}

void MultiTemplateScreenTest::deleteMenuClosesWithoutDeleting_data() {
    // The menu of a recent photo, else of the second photo of the selection.
    QTest::addColumn<bool>("recent");
    QTest::addColumn<bool>("escape");
    QTest::newRow("selection, Escape") << false << true;
    QTest::newRow("selection, tap elsewhere") << false << false;
    QTest::newRow("recent, Escape") << true << true;
    QTest::newRow("recent, tap elsewhere") << true << false;
}

void MultiTemplateScreenTest::deleteMenuClosesWithoutDeleting() {
    QFETCH(bool, recent);
    QFETCH(bool, escape);
    // One stored recent photo, so "r0" exists to hold.
    QVERIFY(!StoredPhotos::addRecent(QSize(400, 300), 11).isEmpty());
    Stage &stage = *m_stage;
    QVERIFY(stage.show(0, 4));
    stage.use(QStringLiteral("s1"));
    stage.use(QStringLiteral("s2"));
    // The lambda looks the button up each time it is called, so the second opening uses the button
    // as shown at that moment.
    const auto held = [&stage, recent] {
        return recent ? stage.shownSource(QStringLiteral("r0"))
                      : stage.screen->scrollViewItems().value(1);
    };
    QVERIFY(stage.holdForEditMenu(held(), {32, 32}));
    if (escape)
        QTest::keyClick(&stage.window, Qt::Key_Escape);
    else
        stage.tap(stage.screen->imagePreview());
    // The menu is closed, nothing was deleted from the selection or the store, and no other screen
    // was pushed.
    QVERIFY(!platform::MenuController::shared().isMenuVisible());
    QCOMPARE(stage.screen->selection().images().size(), 2);
    QCOMPARE(CacheManager::sharedInstance().recentImages()->size(), 1);
    QCOMPARE(stage.navigation->topViewController(), stage.screen.get());
    // Opened again, the menu deletes the photo.
    QVERIFY(stage.chooseFromEditMenu(held(), {32, 32}, localized("button_delete")));
    // Deleting a recent photo removes it from the store but leaves the selection alone; deleting
    // from the selection removes one photo and keeps the recent one.
    QCOMPARE(stage.screen->selection().images().size(), recent ? 2 : 1);
    QCOMPARE(CacheManager::sharedInstance().recentImages()->size(), recent ? 0 : 1);
}

void MultiTemplateScreenTest::nothingMovesWhileTheStripAnimates() {
    Stage &stage = *m_stage;
    QVERIFY(stage.show(3, 0));
    for (const char *source : {"s1", "s2", "s3"})
        stage.use(QString::fromLatin1(source));
    // Makes animations take real time, so the drag below leaves the strip animating.
    platform::Animation::setInstant(false);
    PreviewButton *first = stage.screen->scrollViewItems().value(0);
    PreviewButton *third = stage.screen->scrollViewItems().value(2);
    QVERIFY(stage.holdForEditMenu(third, {32, 32}));
    Finger(first).drag({32, 40}, {32, 0});
    QVERIFY(stage.screen->isAnimating());
    // Neither a photo, nor a drag, nor the menu's delete lands meanwhile.
    stage.screen->addImageWithNameAndUpdate(QStringLiteral("sample_1.jpg"));
    Finger(stage.screen->scrollViewItems().value(1)).drag({32, 40}, {32, 0});
    stage.screen->deleteItemAction();
    // Waits, within QTRY's default timeout, for the animation to end; only the first drag counted,
    // so only sample_1 is gone.
    QTRY_VERIFY(!stage.screen->isAnimating());
    QCOMPARE(stage.shownSlots(), (QStringList{"1:sample_2.jpg", "2:sample_3.jpg", "3:-"}));
    // The menu was spent: a later delete does nothing.
    stage.screen->deleteItemAction();
    QCOMPARE(stage.screen->selection().images().size(), 2);
}

void MultiTemplateScreenTest::noNetworkKeepsTheSelection() {
    Stage &stage = *m_stage;
    QVERIFY(stage.show(0, 4));
    stage.use(QStringLiteral("s1"));
    stage.use(QStringLiteral("s2"));
    QVERIFY(stage.processShown());
    // Processing with this network status raises the no-internet alert instead of a request.
    stage.setNetworkStatus(0);
    stage.tap(stage.screen->processButton());
    // The alert has an empty title, the no-internet message, and Cancel and OK buttons.
    QCOMPARE(stage.alertTexts(),
             QStringList{"|" + localized("message_nointernet") + "|" + localized("button_cancel") +
                         "|" + localized("message_ok")});
    stage.closeAlerts();
    // Nothing was sent, and the process button and the three slots stay as they were.
    QVERIFY(stage.requests.isEmpty());
    QVERIFY(stage.processShown());
    QCOMPARE(stage.shownSlots(), (QStringList{"1:sample_1.jpg", "2:sample_2.jpg", "3:-"}));
    // Without a network the samples show the base alert and add nothing.
    stage.use(QStringLiteral("s3"));
    QCOMPARE(stage.alertTexts().size(), 1);
    stage.closeAlerts();
    // Still two photos and one empty slot: the refused sample was not added.
    QCOMPARE(stage.shownSlots().size(), 3);
    // Once this network status is set, the same tap sends both photos to the crop screen.
    stage.setNetworkStatus(2);
    stage.tap(stage.screen->processButton());
    QCOMPARE(stage.requests, QStringList{"CropViewController sample_1.jpg sample_2.jpg"});
}

void MultiTemplateScreenTest::namelessPhotoIsRefused() {
    Stage &stage = *m_stage;
    QVERIFY(stage.show(2, 0));
    stage.use(QStringLiteral("s1"));
    // A pick the store could not name.
    stage.screen->addImageWithNameAndUpdate(QString());
    // The empty name raises the unknown-error alert and leaves slot 2 empty for the next photo.
    QCOMPARE(stage.alertTexts(),
             QStringList{"|" + localized("error_unknown") + "|" + localized("message_ok")});
    stage.closeAlerts();
    QCOMPARE(stage.shownSlots(), (QStringList{"1:sample_1.jpg", "2:-"}));
    stage.use(QStringLiteral("s3"));
    // The strip still completes with the next sample, and only that one request is made.
    QCOMPARE(stage.requests, QStringList{"CropViewController sample_1.jpg sample_3.jpg"});
}

void MultiTemplateScreenTest::emptiedStoredStripLosesItsRow() {
    const QString recent = StoredPhotos::addRecent(QSize(300, 200), 41);
    StoredPhotos::addResult(42);
    Stage &stage = *m_stage;
    // With both a recent and a result stored, the table has five rows, and the recent-photo strip
    // is row 2.
    QVERIFY(stage.show(0, 3));
    platform::TableView *table = stage.screen->table();
    QCOMPARE(table->numberOfRows(), 5);
    QCOMPARE(table->cellForRow(2), stage.screen->lastUsedCell());
    // Dragging away the only recent photo deletes it from the store and from disk.
    Finger(Stage::thumbnailsOf(stage.screen->lastUsedScrollView()).value(0))
        .drag({32, 40}, {32, 0});
    // The row goes only after the animation ends, hence the retrying compare; the result strip
    // then moves up to row 2.
    QTRY_COMPARE(table->numberOfRows(), 4);
    QCOMPARE(table->cellForRow(2), stage.screen->lastResultCell());
    QVERIFY(CacheManager::sharedInstance().recentImages()->isEmpty());
    QVERIFY(!QFile::exists(
        QDir(CacheManager::pathToCacheFolder(QStringLiteral("RecentImages"))).filePath(recent)));
    // The result by the menu: gone at once, and its row with it.
    PreviewButton *result = Stage::thumbnailsOf(stage.screen->lastResultScrollView()).value(0);
    QVERIFY(stage.holdForEditMenu(result, {32, 32}));
    // A delete from the menu takes effect at once, so the row count is compared without waiting.
    stage.screen->deleteItemAction();
    QCOMPARE(table->numberOfRows(), 3);
    QVERIFY(CacheManager::sharedInstance().resultImages()->isEmpty());
    // Deleting stored photos does not touch the selection strip, which keeps its single empty
    // slot.
    QVERIFY(stage.shownSlots() == QStringList{"1:-"});
}

void MultiTemplateScreenTest::galleryPick_data() {
    QTest::addColumn<QByteArray>("file");
    // The alert of a refused photo; none when it is taken.
    QTest::addColumn<QString>("refusal");
    // Encodes a generated scene of the given size as the JPEG data to pick.
    const auto photo = [](const QSize &size) {
        return CameraJpeg::encode(CameraJpeg::scene(size), 0, 90);
    };
    QTest::newRow("a photo") << photo(QSize(640, 480)) << QString();
    // A 99-pixel-wide image is refused with the small-image title, no message and the OK button.
    QTest::newRow("too small") << photo(QSize(99, 3000))
                               << PhotoIntake::smallImageTitle + "||" + localized("message_ok");
    const QString unknownError = "|" + localized("error_unknown") + "|" + localized("message_ok");
    // Both HugeFrameJpeg rows are refused with the unknown-error alert.
    QTest::newRow("frame no camera makes") << HugeFrameJpeg::bytes() << unknownError;
    // Its decode would keep 2 GiB of coefficients.
    QTest::newRow("progressive CMYK at the pixel limit")
        << HugeFrameJpeg::bytes(HugeFrameJpeg::pixelLimit, HugeFrameJpeg::Coding::Progressive,
                                HugeFrameJpeg::cmyk)
        << unknownError;
}

void MultiTemplateScreenTest::galleryPick() {
    QFETCH(QByteArray, file);
    QFETCH(QString, refusal);
    // The file is placed in the photo library's saved-photos folder, creating the folder first, so
    // the gallery picker can find it.
    const QString path = QDir::cleanPath(platform::PhotoLibrary().savedPhotosPath() +
                                         QStringLiteral("/IMG_0100.JPG"));
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QVERIFY(CameraJpeg::write(path, file));
    Stage &stage = *m_stage;
    QVERIFY(stage.show(0, 3));
    stage.use(QStringLiteral("s1"));
    // Picks the file through the gallery button's picker, which must be closed again afterwards.
    QVERIFY(GalleryPick::pick(stage.screen->galleryButton(), stage.navigation.get(),
                              stage.screen->photoIntake(), path));
    QVERIFY(!stage.navigation->presentedViewController());
    // May be null, which the refusal branch accepts as "nothing stored".
    const QList<Image> *recents = CacheManager::sharedInstance().recentImages();
    if (!refusal.isEmpty()) {
        // Nothing is stored or logged.
        QCOMPARE(stage.alertTexts(), QStringList{refusal});
        // On refusal only the earlier sample stays, and only its event is logged.
        QCOMPARE(stage.shownSlots(), (QStringList{"1:sample_1.jpg", "2:-"}));
        QVERIFY(!recents || recents->isEmpty());
        QCOMPARE(stage.selectionEvents(), QStringList{"from_samples"});
        return;
    }
    // The photo went into the recent photos and into the next slot, which completes the strip.
    QVERIFY(recents && recents->size() == 1);
    QCOMPARE(stage.shownSlots(),
             (QStringList{"1:sample_1.jpg", "2:" + recents->first().name(), "3:-"}));
    // Sorted labels: the gallery pick and the earlier sample.
    QCOMPARE(stage.selectionEvents(), (QStringList{"from_gallery", "from_samples"}));
    QVERIFY(stage.alertTexts().isEmpty());
}

// Generates main() to run each test slot of the class; the moc include that follows is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(MultiTemplateScreenTest)
#include "tst_multitemplatescreen.moc"
