/*
 * Drives the template photo-selection screen (TemplateViewController) end to end under QtTest.
 * Each case fills the cache folders and photo library with generated JPEGs, pushes the screen on a
 * Stage, and acts on it the way a user would, through taps, drags, library and camera picks, and
 * editor tools. It then checks the visible rows, the stored files, the screens the controller
 * asked for, the alerts and the analytics events that arrived. Stage connects the controller's
 * screenRequested and presentedScreenRequested signals into plain lists, so navigation is asserted
 * without follow-on screens being built. init makes a fresh Stage before each case, and cleanup
 * resets the shared camera, drops the stage and deletes the intake's work file afterwards.
 */
#include "ApplicationRoads.h"
#include "CameraJpeg.h"
#include "EventLogFixture.h"
#include "Finger.h"
#include "FrameCamera.h"
#include "GalleryPick.h"
#include "ScreenStage.h"
#include "StoredPhotos.h"

#include "Catalogue/CacheManager.h"
#include "Catalogue/Template.h"
#include "Platform/Components/PhotoEditor/BrushStroke.h"
#include "Platform/Components/PhotoEditor/PhotoEditStrip.h"
#include "Platform/Components/PhotoEditor/PhotoEditStripItem.h"
#include "Platform/Components/PhotoEditor/PhotoEditorController.h"
#include "Platform/Components/PhotoEditor/PhotoEditorView.h"
#include "Platform/Core/Bundle.h"
#include "Platform/Core/Device.h"
#include "Platform/Services/Camera.h"
#include "Platform/Services/ImagePickerController.h"
#include "Platform/Services/ImagePickerInfo.h"
#include "Platform/Services/PhotoLibrary.h"
#include "Platform/UI/AlertView.h"
#include "Platform/UI/Animation.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/Image.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/LongPressGesture.h"
#include "Platform/UI/MenuController.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/ScrollView.h"
#include "Platform/UI/TableView.h"
#include "Platform/UI/Window.h"
#include "Selection/PhotoIntake.h"
#include "Selection/PreviewButton.h"
#include "Selection/TemplateViewController.h"
#include "Services/TWAnalitic.h"
#include "Shell/LoadingViewController.h"
#include "Shell/kelvoAppDelegate.h"
#include "Utilities/TWImagesHelper.h"
#include "Utilities/Utility.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QThreadPool>
#include <QtTest>

#include <memory>
#include <optional>

using platform::AlertView;
using platform::Application;
using platform::ImagePickerController;
using platform::PhotoEditorController;

namespace {

// One navigation the controller asked for through screenRequested: the interface file it named and
// the names of the images it passed, kept in signal order.
struct Request {
    QString interfaceFile;
    QStringList images;
};

// A screen asked to be presented, with what it would be given.
struct Presentation {
    QString interfaceFile;
    platform::Image image;
    qint64 quilleryType = 0;
};

// A null widget counts as not shown, so lookups that may return nullptr need no separate check
// before this test.
bool isShown(const QWidget *widget) {
    return widget && widget->isVisible();
}

// Resolves a cache subfolder through CacheManager itself, so the tests read the same folders that
// the code under test writes.
QString folder(const QString &name) {
    return CacheManager::pathToCacheFolder(name);
}

// Lists only files, sorted by name, so results compare directly against QStringLists. A missing
// folder, or a plain file in a folder's place, yields an empty list.
QStringList filesIn(const QString &name) {
    return QDir(folder(name)).entryList(QDir::Files, QDir::Name);
}

// A photo file of that size, stored sideways with that EXIF orientation (0: none).
bool writePhoto(const QString &path, const QSize &upright, int orientation = 0) {
    // Creates the parent folders first, so nested library paths such as "Photo Stream/Trip" can be
    // written into the test home.
    QDir().mkpath(QFileInfo(path).absolutePath());
    return CameraJpeg::write(path, CameraJpeg::encode(CameraJpeg::scene(upright), orientation, 90));
}

// Puts photos into the library's saved-photos album, as the camera would.
bool storeLibraryPhotos(int count) {
    // The album path comes from a default-constructed PhotoLibrary, the same one the screen's
    // library strip reads.
    const QString album = platform::PhotoLibrary().savedPhotosPath();
    for (int index = 0; index < count; ++index) {
        // Names start at IMG_100, so each index gives a distinct file. For example, count 3 writes
        // IMG_100, IMG_101 and IMG_102, each 400 by 300. The loop stops at the first write that
        // fails.
        if (!writePhoto(album + QStringLiteral("/IMG_%1.JPG").arg(100 + index), QSize(400, 300)))
            return false;
    }
    return true;
}

// Counts only direct children of the strip's content view that are PreviewButtons, in child order,
// so other widgets inside the strip are ignored.
QList<PreviewButton *> thumbnailsOf(platform::ScrollView *strip) {
    QList<PreviewButton *> buttons;
    for (QWidget *child : strip->contentView()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (auto *button = qobject_cast<PreviewButton *>(child))
            buttons << button;
    return buttons;
}

// The largest difference between the colour channels of any pixel.
int largestChroma(const QImage &image) {
    // A result of 0 means every sampled pixel is grey. A magenta pixel (255, 0, 255) alone gives
    // 255.
    int largest = 0;
    // Samples every third row and column, which keeps the scan short on full-size 1600 by 1200
    // renders.
    for (int y = 0; y < image.height(); y += 3) {
        for (int x = 0; x < image.width(); x += 3) {
            const QRgb p = image.pixel(x, y);
            largest = std::max(largest, std::max({qRed(p), qGreen(p), qBlue(p)}) -
                                            std::min({qRed(p), qGreen(p), qBlue(p)}));
        }
    }
    return largest;
}

// The mean colour of an area given in fractions of the image.
QRgb meanColour(const QImage &image, const QRectF &fraction) {
    // Converts the fractions to pixels, widens the result to whole pixels and clips it to the
    // image. For example, (0.15, 0.495, 0.7, 0.01) on 1600 by 1200 gives x 240, y 594, width 1120
    // and height 12: a thin band across the middle.
    const QRect area = QRectF(fraction.x() * image.width(), fraction.y() * image.height(),
                              fraction.width() * image.width(), fraction.height() * image.height())
                           .toAlignedRect()
                           .intersected(image.rect());
    // The sums are 64-bit, so large areas cannot overflow them.
    qint64 red = 0, green = 0, blue = 0, count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb p = image.pixel(x, y);
            red += qRed(p), green += qGreen(p), blue += qBlue(p), ++count;
        }
    }
    // An area that falls wholly outside the image has no pixels and yields 0 instead of a division
    // by zero.
    return count ? qRgb(int(red / count), int(green / count), int(blue / count)) : 0;
}

// Sets only the flags and title that the header row reads. The face and animation flags choose the
// badges, and isNew chooses the new badge.
std::shared_ptr<Template> makeTemplate(const QString &title, bool face, bool animated, bool isNew) {
    auto entry = std::make_shared<Template>();
    entry->setTitle(title);
    entry->setIsFaceDetection(face);
    entry->setSupportsAnimation(animated);
    entry->setTemplateNew(isNew);
    return entry;
}

// The photo screen of a template as its user meets it (ScreenStage), with a current template
// and a photo library in the test home. The screens it asks for are recorded.
class Stage : public ScreenStage {
public:
    // Every stage starts with a plain template as current, its title holding a line break, so the
    // header row is present unless a test clears the template.
    Stage() {
        delegate.setCurrentTemplate(
            makeTemplate(QStringLiteral("Cool\nBreeze"), false, false, false));
    }

    // Shows the screen, in that mode when one is given.
    bool show(std::optional<qint64> mode = std::nullopt) {
        // Each call builds a new controller and replaces the previous one. The mode is set before
        // the push, so it is already in place when the screen loads and appears.
        screen = std::make_shared<TemplateViewController>();
        if (mode)
            screen->setQuilleryType(*mode);
        // The stage's context object is the receiver, so the lambdas, which capture this, are
        // disconnected when the stage is destroyed. Only the image names are kept, which is enough
        // to compare with stored file names.
        QObject::connect(screen.get(), &TemplateViewController::screenRequested, &context,
                         [this](const QString &file, const QList<Image> &images) {
                             Request request{file, {}};
                             for (const Image &image : images)
                                 request.images.append(image.name());
                             requests.append(request);
                         });
        QObject::connect(screen.get(), &TemplateViewController::presentedScreenRequested, &context,
                         [this](const QString &file, const ShareContent &content) {
                             // Keeps the shared image and mode from ShareContent, so render tests
                             // can check the pixels that would be shared.
                             presentations.append({file, content.image, content.quilleryType});
                         });
        return push(screen);
    }

    bool overlayShown() const {
        // Counts the overlay as shown only once its view has loaded. An overlay that was never
        // used reads as hidden, and checking it does not force its view to load.
        LoadingViewController *overlay = screen->loadingViewController();
        return overlay->isViewLoaded() && overlay->view()->isVisible();
    }
    ImagePickerController *picker() const {
        // qobject_cast returns null when nothing is presented or when another kind of controller
        // is. So picker() and editor() also serve as "is it on screen" checks.
        return qobject_cast<ImagePickerController *>(navigation->presentedViewController());
    }
    PhotoEditorController *editor() const {
        return qobject_cast<PhotoEditorController *>(navigation->presentedViewController());
    }
    // The rows on show, by name.
    QStringList rows() const {
        // The map covers every row kind, including photoFlow, which the group modes add. A cell
        // outside the map would show as an empty name.
        const QMap<QWidget *, QString> names{
            {screen->cellHeader(), "header"},       {screen->selectPhotoCell(), "select"},
            {screen->lastUsedCell(), "lastUsed"},   {screen->lastResultCell(), "lastResult"},
            {screen->photoFlowCell(), "photoFlow"}, {screen->sampleCell(), "samples"}};
        QStringList shown;
        for (int row = 0; row < screen->table()->numberOfRows(); ++row) {
            QWidget *cell = screen->table()->cellForRow(row);
            // A row that is in the table but not visible is reported as "hidden", so it fails any
            // comparison against the expected row names.
            shown << (isShown(cell) ? names.value(cell) : QStringLiteral("hidden"));
        }
        return shown;
    }

    // Taps the gallery button and chooses that file in the picker as a user would.
    bool pickFromLibrary(const QString &path) {
        // GalleryPick taps the gallery button, then chooses the file in the presented picker
        // through the screen's PhotoIntake.
        return GalleryPick::pick(screen->btnSelectFromLibrary(), navigation.get(),
                                 screen->photoIntake(), path);
    }

    // Events of the selection actions that kelvo-service has received, as "action label", once
    // everything logged so far has arrived.
    QStringList selectionEvents() { return loggedEvents({QStringLiteral("photo_selected")}); }
    // The same for the events whose action starts with one of the prefixes, in their order at
    // the service.
    QStringList loggedEvents(const QStringList &prefixes) {
        // Each event becomes "action value", for example "photo_selected from_gallery", and is
        // kept in the order in which the service received the requests.
        QStringList found;
        for (const ServiceRequest &request : events->eventsSoFar()) {
            const QString action = EventLogFixture::item(request, QStringLiteral("e_action"));
            for (const QString &prefix : prefixes) {
                if (action.startsWith(prefix)) {
                    found << action + QLatin1Char(' ') +
                                 EventLogFixture::item(request, QStringLiteral("e_value"));
                    // The break stops one request that matches two prefixes from being listed
                    // twice.
                    break;
                }
            }
        }
        return found;
    }

    QStringList alertTexts() const {
        QStringList texts;
        // Each alert reads as "title|message". Many alerts here have an empty title, so they read
        // "|message".
        for (const AlertView *alert : AlertView::visibleAlerts())
            texts << alert->title() + QLatin1Char('|') + alert->message();
        return texts;
    }

    // The controller from the latest show(); tests dereference it right after show() succeeds.
    std::shared_ptr<TemplateViewController> screen;
    // Filled from screenRequested. Tests check that it stays empty when a pick is refused or goes
    // to the editor.
    QList<Request> requests;
    // Filled from presentedScreenRequested, which the editor's Done path uses to present the share
    // screen.
    QList<Presentation> presentations;
    // Receiver for both signal connections, and with it their lifetime.
    QObject context;
};

// Reads strings from the main bundle, so expected texts follow the application's own strings and
// not fixed wording.
QString localized(const char *key) {
    return platform::Bundle::main().localizedString(QLatin1String(key));
}

// Counts the times a widget is shown while it lives.
class ShowCounter : public QObject {
public:
    // Starts counting as soon as it is constructed. The count points at the caller's int, which
    // must outlive the counter.
    ShowCounter(QWidget *widget, int *count) : m_widget(widget), m_count(count) {
        widget->installEventFilter(this);
    }
    ~ShowCounter() override {
        // The QPointer is null if the widget was destroyed first, and then removal is skipped.
        if (m_widget)
            m_widget->removeEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override {
        // Counts only Show events, so a widget that is shown once and hidden again counts 1.
        if (event->type() == QEvent::Show)
            ++*m_count;
        // Returning false lets the event reach the widget unchanged.
        return false;
    }

private:
    QPointer<QWidget> m_widget;
    int *m_count;
};

} // namespace

// Most cases come in pairs: a _data slot fills a table, and the case runs once per row with
// QFETCH.
class TemplateScreenTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void rowsFollowTheStore_data();
    void rowsFollowTheStore();
    void headerShowsTheTemplate_data();
    void headerShowsTheTemplate();
    void headerPreviewKeepsItsBorder();
    void libraryPick_data();
    void libraryPick();
    void unusablePickChangesNothing_data();
    void unusablePickChangesNothing();
    void libraryPhotoFoundNowhereEndsThePick();
    void photoTheStoreCannotTakeEndsThePick();
    void cameraRoad_data();
    void cameraRoad();
    void withoutCameraTheButtonDoesNothing();
    void samples_data();
    void samples();
    void thumbnailsHandOnAndLog();
    void draggingAThumbnailDeletesIt();
    void deleteFromTheEditMenu();
    void homeOpensTheScreen_data();
    void homeOpensTheScreen();
    void groupModeRows_data();
    void groupModeRows();
    void editorScreenTurnedToATemplateShowsNoFlow();
    void pickOpensTheEditor_data();
    void pickOpensTheEditor();
    void editorDoneHandsOnTheRender_data();
    void editorDoneHandsOnTheRender();
    void editorCancelChangesNothing_data();
    void editorCancelChangesNothing();
    void selectIconOpensTheEditorAgain_data();
    void selectIconOpensTheEditorAgain();
    void renderErrorHidesTheOverlay();
    void photoGoneOpensNoEditor();

private:
    std::unique_ptr<Stage> m_stage;
};

void TemplateScreenTest::init() {
    // A painter that cannot start leaves part of the screen undrawn.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("^QPainter::")));
    // Sets the phone idiom before the stage exists, so the screen lays itself out for a phone.
    platform::Device::setIdiom(platform::Device::Idiom::Phone);
    m_stage = std::make_unique<Stage>();
    // The event log fixture must be ready before any case runs. If it is not, its error text
    // explains why.
    QVERIFY2(m_stage->events->isReady(), qPrintable(m_stage->events->errorString()));
}

void TemplateScreenTest::cleanup() {
    // Clears the shared camera so that a FrameCamera or NoCamera from one case does not reach the
    // next.
    platform::Camera::setShared(nullptr);
    m_stage.reset();
    // Removes the intake's work file, so the "no work file left" checks in later cases start
    // clean.
    QFile::remove(PhotoIntake::workFilePath());
}

// The lastUsed and lastResult rows appear only when their lists hold at least one entry. Header,
// select and samples appear in every row of this table.
void TemplateScreenTest::rowsFollowTheStore_data() {
    QTest::addColumn<int>("recents");
    QTest::addColumn<int>("results");
    QTest::addColumn<QStringList>("rows");
    QTest::newRow("empty store") << 0 << 0 << QStringList{"header", "select", "samples"};
    QTest::newRow("recent photos")
        << 2 << 0 << QStringList{"header", "select", "lastUsed", "samples"};
    QTest::newRow("results") << 0 << 1 << QStringList{"header", "select", "lastResult", "samples"};
    QTest::newRow("both") << 3 << 2
                          << QStringList{"header", "select", "lastUsed", "lastResult", "samples"};
}

void TemplateScreenTest::rowsFollowTheStore() {
    QFETCH(int, recents);
    QFETCH(int, results);
    QFETCH(QStringList, rows);
    // Recent photos get ids from 10 and results from 20, so they cannot share a name.
    for (int index = 0; index < recents; ++index)
        QVERIFY(!StoredPhotos::addRecent(QSize(200, 150), 10 + index).isEmpty());
    for (int index = 0; index < results; ++index)
        StoredPhotos::addResult(20 + index);
    Stage &stage = *m_stage;
    QVERIFY(stage.show());
    TemplateViewController &screen = *stage.screen;
    // The map has no photoFlow entry. A flow row here would map to an empty name and fail the
    // comparison.
    const QMap<QWidget *, QString> names{{screen.cellHeader(), "header"},
                                         {screen.selectPhotoCell(), "select"},
                                         {screen.lastUsedCell(), "lastUsed"},
                                         {screen.lastResultCell(), "lastResult"},
                                         {screen.sampleCell(), "samples"}};
    QStringList shown;
    for (int row = 0; row < screen.table()->numberOfRows(); ++row) {
        QWidget *cell = screen.table()->cellForRow(row);
        // Every row in the table must be visible in template mode, unlike the group modes that
        // rows() reports.
        QVERIFY(isShown(cell));
        shown << names.value(cell);
    }
    QCOMPARE(shown, rows);
    // Each strip holds a thumbnail per photo, in the list's order, without badges.
    const auto thumbnails = [](platform::ScrollView *strip) {
        QList<PreviewButton *> buttons;
        for (QWidget *child :
             strip->contentView()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            if (auto *button = qobject_cast<PreviewButton *>(child))
                buttons << button;
        return buttons;
    };
    const QList<PreviewButton *> used = thumbnails(screen.lastUsedScrollView());
    QCOMPARE(used.size(), recents);
    // The strip must follow the order of CacheManager's recent list, compared name by name.
    const QList<Image> *list = CacheManager::sharedInstance().recentImages();
    for (int index = 0; index < recents; ++index) {
        QCOMPARE(used.at(index)->image()->name(), list->at(index).name());
        // Each thumbnail is centred in a slot one stripHeight wide. Index 1 sits exactly one
        // stripHeight to the right of index 0.
        QCOMPARE(used.at(index)->x(),
                 (TemplateViewController::stripHeight - PreviewButton::side) / 2 +
                     index * TemplateViewController::stripHeight);
        // The number view is the badge; thumbnails in this strip show none.
        QVERIFY(!used.at(index)->numberView()->isVisible());
        QVERIFY(!used.at(index)->previewImage()->pixmap().isNull());
    }
    QCOMPARE(thumbnails(screen.lastResultScrollView()).size(), results);
    // The texts the user reads.
    QCOMPARE(screen.btnSelectFromCamera()->text(), localized("button_camera"));
    QCOMPARE(screen.btnSelectFromLibrary()->text(), localized("button_gallery"));
    QCOMPARE(screen.lastUsedTitle()->text(), localized("title_last_used"));
    QCOMPARE(screen.lastEditedLabel()->text(), localized("title_last_edited"));
    QCOMPARE(screen.sampleTitle()->text(), localized("title_sample"));
    // The controller reports the screen name that analytics expects.
    QCOMPARE(screen.screenName(), std::optional<QString>(TemplateViewController::analyticsName));
}

// The first badge shows face detection when the template has it and animation otherwise. The
// second badge is visible only when the template has both.
void TemplateScreenTest::headerShowsTheTemplate_data() {
    QTest::addColumn<bool>("face");
    QTest::addColumn<bool>("animated");
    QTest::addColumn<QString>("first");
    QTest::addColumn<bool>("second");
    QTest::newRow("face and animation") << true << true << "ic_face_detection.png" << true;
    QTest::newRow("face") << true << false << "ic_face_detection.png" << false;
    QTest::newRow("animation") << false << true << "ic_animated.png" << false;
    QTest::newRow("neither") << false << false << QString() << false;
}

void TemplateScreenTest::headerShowsTheTemplate() {
    QFETCH(bool, face);
    QFETCH(bool, animated);
    QFETCH(QString, first);
    QFETCH(bool, second);
    Stage &stage = *m_stage;
    // isNew is true here, so the new badge below must show in every row.
    stage.delegate.setCurrentTemplate(
        makeTemplate(QStringLiteral("Cool\nBreeze"), face, animated, true));
    QVERIFY(stage.show());
    TemplateViewController &screen = *stage.screen;
    // On one line in the bar.
    QCOMPARE(screen.title(), QStringLiteral("CoolBreeze"));
    QCOMPARE(screen.firstDetailBadge()->isVisible(), !first.isEmpty());
    if (!first.isEmpty())
        QCOMPARE(screen.firstDetailBadge()->pixmap().toImage(),
                 platform::Image::named(first).pixmap().toImage());
    QCOMPARE(screen.secondDetailBadge()->isVisible(), second);
    QVERIFY(screen.detailImageView()->isVisible());
    QCOMPARE(screen.detailImageView()->pixmap().toImage(),
             platform::Image::named(QStringLiteral("badge_new.png")).pixmap().toImage());
    QCOMPARE(screen.lblDescription()->text(),
             localized(face ? "screen_select_use_face" : "screen_select_photo"));
    // Checks the exact colour of the description text.
    QCOMPARE(screen.lblDescription()->palette().color(QPalette::WindowText), QColor(76, 86, 108));
}

void TemplateScreenTest::headerPreviewKeepsItsBorder() {
    Stage &stage = *m_stage;
    stage.delegate.setCurrentTemplate(
        makeTemplate(QStringLiteral("Pop Art Portrait"), false, false, false));
    QVERIFY(stage.show());
    platform::ImageView *preview = stage.screen->imgPreview();
    // The preview pixmap can arrive after the screen is shown, so the check waits for it.
    QTRY_VERIFY(!preview->pixmap().isNull());
    const QImage shown = preview->grab().toImage();
    // The grab is in device pixels, so scale converts the one-point border width into pixels.
    const qreal scale = shown.devicePixelRatio();
    const int right = shown.width() - 1;
    const int bottom = shown.height() - 1;
    // The preview itself is drawn in colour; its frame, all round, in grey.
    QVERIFY(largestChroma(shown) > 30);
    const QColor grey(198, 198, 198);
    // Checks the midpoints of the four edges, so the border runs all the way round.
    for (const QPoint &edge : {QPoint(shown.width() / 2, 0), QPoint(shown.width() / 2, bottom),
                               QPoint(0, shown.height() / 2), QPoint(right, shown.height() / 2)})
        QCOMPARE(shown.pixelColor(edge), grey);
    // One point wide: the next pixel in is the photo.
    QVERIFY(shown.pixelColor(QPoint(shown.width() / 2, int(scale) + 1)) != grey);
}

// Paths are relative to the library root. 100 by 100 is accepted while 99 by 3000 is refused, so
// the shorter side decides. The EXIF rows store the pixels turned, and the photo must come back
// upright.
void TemplateScreenTest::libraryPick_data() {
    QTest::addColumn<QString>("where");
    QTest::addColumn<QSize>("upright");
    QTest::addColumn<int>("orientation");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("100 by 100") << "Saved Photos/IMG_0001.JPG" << QSize(100, 100) << 0 << true;
    QTest::newRow("99 by 3000") << "Saved Photos/IMG_0001.JPG" << QSize(99, 3000) << 0 << false;
    QTest::newRow("turned by EXIF, larger than the upload size")
        << "Saved Photos/IMG_0001.JPG" << QSize(2400, 1800) << 6 << true;
    QTest::newRow("photo stream") << "Photo Stream/Trip/IMG_0004.JPG" << QSize(640, 480) << 0
                                  << true;
    QTest::newRow("outside the library")
        << "../Downloads/beach.jpg" << QSize(640, 480) << 3 << true;
}

void TemplateScreenTest::libraryPick() {
    QFETCH(QString, where);
    QFETCH(QSize, upright);
    QFETCH(int, orientation);
    QFETCH(bool, accepted);
    const platform::PhotoLibrary library;
    // cleanPath resolves "..", so the "outside the library" row lands beside the library root and
    // not inside it.
    const QString path = QDir::cleanPath(library.rootPath() + QLatin1Char('/') + where);
    QVERIFY(writePhoto(path, upright, orientation));
    // Reads the bytes before the pick, to prove later that picking does not change the file.
    const QByteArray original = [&path] {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    Stage &stage = *m_stage;
    QVERIFY(stage.show());
    QVERIFY(stage.pickFromLibrary(path));
    QVERIFY(!stage.overlayShown());
    QVERIFY(!stage.picker());
    // The picked file is where it was, unchanged.
    QFile picked(path);
    QVERIFY(picked.open(QIODevice::ReadOnly));
    QCOMPARE(picked.readAll(), original);
    // The intake removes its work file once the pick ends, whether it was accepted or not.
    QVERIFY(!QFileInfo::exists(PhotoIntake::workFilePath()));

    const QStringList stored = filesIn(QStringLiteral("RecentImages"));
    if (!accepted) {
        // A refused photo shows the small-image title with an empty message, then stores nothing,
        // requests nothing and logs nothing.
        QCOMPARE(stage.alertTexts(), QStringList{PhotoIntake::smallImageTitle + QLatin1Char('|')});
        QVERIFY(stored.isEmpty());
        QVERIFY(stage.requests.isEmpty());
        QVERIFY(stage.selectionEvents().isEmpty());
        return;
    }
    QVERIFY(stage.alertTexts().isEmpty());
    QCOMPARE(stored.size(), 1);
    // Each stored photo has a preview with the same file name.
    QCOMPARE(filesIn(QStringLiteral("RecentImagesPreviews")), stored);
    // Named by its content; copied for the run.
    QCOMPARE(
        stored.first(),
        CacheManager::nameForImageAtPath(folder("RecentImages") + '/' + stored.first()).value() +
            QStringLiteral(".jpg"));
    // The same file is also copied into ProcessFolder for the run.
    QCOMPARE(filesIn(QStringLiteral("ProcessFolder")), stored);
    QCOMPARE(stage.requests.size(), 1);
    QCOMPARE(stage.requests.first().interfaceFile, QStringLiteral("CropViewController"));
    QCOMPARE(stage.requests.first().images, stored);
    QCOMPARE(stage.selectionEvents(), QStringList{"photo_selected from_gallery"});
    // Upright, no larger than the upload size.
    const QImage shown =
        platform::Image::fromFile(folder("RecentImages") + '/' + stored.first()).displayedPixels();
    // The upload side is the limit a stored photo is scaled down to.
    const int uploadSide = Utility::imageSizeForEvent(0);
    QVERIFY(uploadSide > 0);
    const int longer = std::max(upright.width(), upright.height());
    // The longer side is capped: 2400 by 1800 becomes uploadSide long if uploadSide is smaller,
    // and 100 by 100 stays 100.
    QCOMPARE(std::max(shown.width(), shown.height()), std::min(longer, uploadSide));
    // Landscape stays landscape and portrait stays portrait, after EXIF turning.
    QCOMPARE(shown.width() >= shown.height(), upright.width() >= upright.height());
    QVERIFY(CameraJpeg::isUpright(shown));
}

// Four ways a library file can be unusable: text bytes, zero bytes, a truncated JPEG, and a JPEG
// without read permission.
void TemplateScreenTest::unusablePickChangesNothing_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("not an image") << "text";
    QTest::newRow("empty") << "empty";
    QTest::newRow("cut short") << "cut";
    QTest::newRow("unreadable") << "unreadable";
}

void TemplateScreenTest::unusablePickChangesNothing() {
    QFETCH(QString, kind);
    // One photo is stored already; it stays as it is.
    const QString kept = StoredPhotos::addRecent(QSize(300, 300), 77);
    QVERIFY(!kept.isEmpty());
    const QString path =
        platform::PhotoLibrary().savedPhotosPath() + QStringLiteral("/IMG_0009.JPG");
    QDir().mkpath(QFileInfo(path).absolutePath());
    QByteArray bytes;
    // The "empty" kind leaves bytes empty, so a zero-byte file is written.
    if (kind == QLatin1String("text"))
        bytes = "this is not a photo\n";
    else if (kind == QLatin1String("cut") || kind == QLatin1String("unreadable"))
        bytes = CameraJpeg::encode(CameraJpeg::scene(QSize(400, 300)), 0, 90);
    if (kind == QLatin1String("cut"))
        bytes.truncate(bytes.size() * 2 / 3);
    QVERIFY(CameraJpeg::write(path, bytes));
    if (kind == QLatin1String("unreadable")) {
        // Leaves only owner write permission. If the file can still be opened for reading, as with
        // elevated rights, the case is skipped.
        QFile::setPermissions(path, QFileDevice::WriteOwner);
        if (QFile(path).open(QIODevice::ReadOnly))
            QSKIP("running with rights that read any file");
    }
    Stage &stage = *m_stage;
    QVERIFY(stage.show());
    QVERIFY(stage.pickFromLibrary(path));
    QVERIFY(!stage.overlayShown());
    // Every unusable kind ends in the same alert: an empty title and the unknown-error message.
    QCOMPARE(stage.alertTexts(), QStringList{QLatin1Char('|') + localized("error_unknown")});
    // The pre-existing photo and its preview remain the only stored files.
    QCOMPARE(filesIn(QStringLiteral("RecentImages")), QStringList{kept});
    QCOMPARE(filesIn(QStringLiteral("RecentImagesPreviews")), QStringList{kept});
    QVERIFY(filesIn(QStringLiteral("ProcessFolder")).isEmpty());
    QVERIFY(stage.requests.isEmpty());
    QVERIFY(!QFileInfo::exists(PhotoIntake::workFilePath()));
}

void TemplateScreenTest::libraryPhotoFoundNowhereEndsThePick() {
    Stage &stage = *m_stage;
    QVERIFY(stage.show());
    // Taps the gallery button for real, so the picker exists before the intake is driven by hand.
    stage.tap(stage.screen->btnSelectFromLibrary());
    ImagePickerController *picker = stage.picker();
    QVERIFY(picker);
    // The library answers a photo that is gone by the time it is looked up.
    platform::ImagePickerInfo info;
    // The reference and file URLs both point to a file that was never written.
    info.referenceUrl = QUrl::fromLocalFile(platform::PhotoLibrary().savedPhotosPath() +
                                            QStringLiteral("/IMG_0404.JPG"));
    info.fileUrl = info.referenceUrl;
    QSignalSpy ended(stage.screen->photoIntake(), &PhotoIntake::pickEnded);
    stage.screen->photoIntake()->didFinishPickingMedia(picker, info);
    // The overlay appears as soon as picking finishes and before the lookup ends.
    QVERIFY(stage.overlayShown());
    // Waits up to 20 seconds for the intake to report the end of the pick.
    QVERIFY(ended.wait(20000));
    QVERIFY(!stage.overlayShown());
    // A photo that cannot be found ends the pick without any alert, unlike an unreadable one.
    QVERIFY(stage.alertTexts().isEmpty());
    QVERIFY(filesIn(QStringLiteral("RecentImages")).isEmpty());
    QVERIFY(stage.requests.isEmpty());
}

void TemplateScreenTest::photoTheStoreCannotTakeEndsThePick() {
    // A file where the recent photos' folder belongs: nothing can be moved in or named there.
    QDir().mkpath(CacheManager::pathToCacheFolder(QString()));
    QVERIFY(CameraJpeg::write(folder(QStringLiteral("RecentImages")), "not a folder"));
    const QString path =
        platform::PhotoLibrary().savedPhotosPath() + QStringLiteral("/IMG_0010.JPG");
    QVERIFY(writePhoto(path, QSize(400, 300)));
    Stage &stage = *m_stage;
    QVERIFY(stage.show());
    QVERIFY(stage.pickFromLibrary(path));
    QVERIFY(!stage.overlayShown());
    QCOMPARE(stage.alertTexts(), QStringList{QLatin1Char('|') + localized("error_unknown")});
    QVERIFY(stage.requests.isEmpty());
    // The blocking file is still a file afterwards, so the intake did not replace it.
    QVERIFY(QFileInfo(folder(QStringLiteral("RecentImages"))).isFile());
    QVERIFY(!QFileInfo::exists(PhotoIntake::workFilePath()));
}

void TemplateScreenTest::cameraRoad_data() {
    QTest::addColumn<bool>("online");
    QTest::newRow("with a network") << true;
    QTest::newRow("network gone before the photo") << false;
}

void TemplateScreenTest::cameraRoad() {
    QFETCH(bool, online);
    // The fake camera returns this 800 by 600 frame when it captures.
    const QImage frame = CameraJpeg::scene(QSize(800, 600));
    auto camera = std::make_shared<FrameCamera>(frame);
    // The camera is shared before the screen is shown; cleanup clears it again.
    platform::Camera::setShared(camera);
    Stage &stage = *m_stage;
    QVERIFY(stage.show());
    stage.tap(stage.screen->btnSelectFromCamera());
    ImagePickerController *picker = stage.picker();
    QVERIFY(picker);
    // The camera button opens the picker in camera mode.
    QCOMPARE(picker->sourceType(), ImagePickerController::SourceType::Camera);
    if (!online)
        stage.setNetworkStatus(0);
    QSignalSpy ended(stage.screen->photoIntake(), &PhotoIntake::pickEnded);
    stage.tap(picker->takePhotoButton());
    QVERIFY(ended.wait(20000));
    QVERIFY(!stage.overlayShown());
    QVERIFY(!stage.picker());

    // The photo is kept in the saved-photos album either way.
    const QDir album(platform::PhotoLibrary().savedPhotosPath());
    // The album save can finish after pickEnded, so the count is awaited.
    QTRY_COMPARE(album.entryList(QDir::Files).size(), 1);
    const QStringList stored = filesIn(QStringLiteral("RecentImages"));
    if (!online) {
        // Offline, the photo stays in the album but is not stored, and the no-internet alert
        // shows.
        QCOMPARE(stage.alertTexts(),
                 QStringList{QLatin1Char('|') + localized("message_nointernet")});
        QVERIFY(stored.isEmpty());
        QVERIFY(stage.requests.isEmpty());
        return;
    }
    QCOMPARE(stored.size(), 1);
    QCOMPARE(stage.requests.size(), 1);
    QCOMPARE(stage.requests.first().images, stored);
    QCOMPARE(stage.selectionEvents(), QStringList{"photo_selected from_camera"});
    // The captured photo is stored upright.
    QVERIFY(CameraJpeg::isUpright(
        platform::Image::fromFile(folder("RecentImages") + '/' + stored.first())
            .displayedPixels()));
}

void TemplateScreenTest::withoutCameraTheButtonDoesNothing() {
    class NoCamera : public platform::Camera {
    public:
        // An unavailable camera whose capture, if it is ever reached, finishes with an error.
        bool isAvailable() const override { return false; }
        QWidget *makeViewfinder(QWidget *parent) override { return new QWidget(parent); }
        void capture(CaptureCompletion completion) override {
            completion({}, QStringLiteral("none"));
        }
    };
    platform::Camera::setShared(std::make_shared<NoCamera>());
    Stage &stage = *m_stage;
    QVERIFY(stage.show());
    stage.tap(stage.screen->btnSelectFromCamera());
    // With the network up, an unavailable camera opens no picker and shows no alert.
    QVERIFY(!stage.picker());
    QVERIFY(stage.alertTexts().isEmpty());
    // Without a network the button says so before anything else.
    stage.setNetworkStatus(0);
    stage.tap(stage.screen->btnSelectFromCamera());
    QCOMPARE(stage.alertTexts(), QStringList{QLatin1Char('|') + localized("message_nointernet")});
}

// Tags 101 to 103 map to the three sample files. Tags 100 and 104 map to none and must do nothing.
void TemplateScreenTest::samples_data() {
    QTest::addColumn<int>("tag");
    QTest::addColumn<QString>("name");
    QTest::newRow("101") << 101 << "sample_1.jpg";
    QTest::newRow("102") << 102 << "sample_2.jpg";
    QTest::newRow("103") << 103 << "sample_3.jpg";
    QTest::newRow("100") << 100 << QString();
    QTest::newRow("104") << 104 << QString();
}

void TemplateScreenTest::samples() {
    QFETCH(int, tag);
    QFETCH(QString, name);
    Stage &stage = *m_stage;
    QVERIFY(stage.show());
    // Tags without a button go straight to selectSampleImage, so out-of-range tags are tested as
    // well.
    if (QPushButton *button = stage.screen->sampleButton(tag)) {
        QVERIFY(!button->icon().isNull());
        stage.tap(button);
    } else {
        stage.screen->selectSampleImage(tag);
    }
    if (name.isEmpty()) {
        QVERIFY(stage.requests.isEmpty());
        QVERIFY(stage.selectionEvents().isEmpty());
        return;
    }
    QCOMPARE(stage.requests.size(), 1);
    QCOMPARE(stage.requests.first().images, QStringList{name});
    QCOMPARE(stage.selectionEvents(), QStringList{"photo_selected from_samples"});
    // A sample is never copied into the store.
    QVERIFY(filesIn(QStringLiteral("ProcessFolder")).isEmpty());
    QVERIFY(filesIn(QStringLiteral("RecentImages")).isEmpty());

    // Without a network a sample goes nowhere.
    stage.setNetworkStatus(0);
    // Tapping a sample offline adds no request; the count stays at the one from before.
    stage.tap(stage.screen->sampleButton(101));
    QCOMPARE(stage.requests.size(), 1);
    QCOMPARE(stage.alertTexts(), QStringList{QLatin1Char('|') + localized("message_nointernet")});
}

void TemplateScreenTest::thumbnailsHandOnAndLog() {
    const QString recent = StoredPhotos::addRecent(QSize(300, 200), 31);
    StoredPhotos::addResult(32);
    Stage &stage = *m_stage;
    QVERIFY(stage.show());
    auto *used = stage.screen->lastUsedScrollView()->contentView()->findChild<PreviewButton *>();
    auto *edited =
        stage.screen->lastResultScrollView()->contentView()->findChild<PreviewButton *>();
    QVERIFY(used && edited);
    stage.tap(used);
    stage.tap(edited);
    QCOMPARE(stage.requests.size(), 2);
    QCOMPARE(stage.requests.at(0).images, QStringList{recent});
    // The result's name is read from its button, because addResult returns nothing that names it.
    QCOMPARE(stage.requests.at(1).images, QStringList{edited->image()->name()});
    // Events travel apart: their order at the service is not theirs.
    QStringList events = stage.selectionEvents();
    // Sorting removes the service's arrival order from the comparison.
    events.sort();
    QCOMPARE(events,
             QStringList({"photo_selected from_last_edited", "photo_selected from_last_used"}));
}

void TemplateScreenTest::draggingAThumbnailDeletesIt() {
    const QString recent = StoredPhotos::addRecent(QSize(300, 200), 41);
    Stage &stage = *m_stage;
    QVERIFY(stage.show());
    TemplateViewController &screen = *stage.screen;
    QVERIFY(screen.tableContent().contains(screen.lastUsedCell()));
    const int rows = screen.table()->numberOfRows();
    auto *button = screen.lastUsedScrollView()->contentView()->findChild<PreviewButton *>();
    QVERIFY(button);
    // Drags 40 points upward from inside the thumbnail, the gesture that deletes it.
    Finger(button).drag({32, 40}, {32, 0});
    // The file, its icon, its record and its row are gone.
    QTRY_VERIFY(!screen.tableContent().contains(screen.lastUsedCell()));
    QVERIFY(filesIn(QStringLiteral("RecentImages")).isEmpty());
    QVERIFY(filesIn(QStringLiteral("RecentImagesPreviews")).isEmpty());
    QVERIFY(CacheManager::sharedInstance().recentImages()->isEmpty());
    // The table loses exactly the lastUsed row.
    QCOMPARE(screen.table()->numberOfRows(), rows - 1);
    QTRY_VERIFY(!isShown(screen.lastUsedCell()));
    QVERIFY(stage.requests.isEmpty());
}

void TemplateScreenTest::deleteFromTheEditMenu() {
    const QString first = StoredPhotos::addRecent(QSize(300, 200), 51);
    const QString second = StoredPhotos::addRecent(QSize(300, 200), 52);
    // Turns animations back on, so the delete runs through its slide before the strip changes.
    platform::Animation::setInstant(false);
    Stage &stage = *m_stage;
    QVERIFY(stage.show());
    TemplateViewController &screen = *stage.screen;
    auto *button = screen.lastUsedScrollView()->contentView()->findChild<PreviewButton *>();
    QVERIFY(button);
    const QString name = button->image()->name();
    // Long-presses the thumbnail at (32, 32) and picks the localized delete item from the edit
    // menu.
    QVERIFY(stage.chooseFromEditMenu(button, {32, 32}, localized("button_delete")));
    QVERIFY(!platform::MenuController::shared().isMenuVisible());
    // It slides up out of the strip, then the strip holds the other photo only.
    QTRY_VERIFY(!filesIn(QStringLiteral("RecentImages")).contains(name));
    QTRY_COMPARE(screen.lastUsedScrollView()
                     ->contentView()
                     ->findChildren<PreviewButton *>(Qt::FindDirectChildrenOnly)
                     .size(),
                 1);
    // One photo is left, so the lastUsed row stays.
    QVERIFY(screen.tableContent().contains(screen.lastUsedCell()));
    QCOMPARE(filesIn(QStringLiteral("RecentImages")).size(), 1);
    // Either photo may be the one left, since the first child's order in the strip is not fixed
    // here.
    QVERIFY(QStringList({first, second}).contains(filesIn(QStringLiteral("RecentImages")).first()));
}

void TemplateScreenTest::homeOpensTheScreen_data() {
    QTest::addColumn<qint64>("asked");
    QTest::addColumn<bool>("withTemplate");
    QTest::addColumn<qint64>("mode");
    QTest::addColumn<QString>("title");
    // Asking for 0 with a template current gives mode -3 and the template's title. The -1 and -2
    // tiles keep their mode and get their group titles.
    QTest::newRow("one-photo template") << qint64(0) << true << qint64(-3) << "CoolBreeze";
    QTest::newRow("editor tile") << qint64(-1) << false << qint64(-1) << "Photo Editor";
    QTest::newRow("stickers tile") << qint64(-2) << false << qint64(-2) << "Stickers";
}

void TemplateScreenTest::homeOpensTheScreen() {
    QFETCH(qint64, asked);
    QFETCH(bool, withTemplate);
    QFETCH(qint64, mode);
    QFETCH(QString, title);
    Stage &stage = *m_stage;
    // The home screen clears the template each time it shows; a tile of a group sets none.
    if (!withTemplate)
        stage.delegate.setCurrentTemplate(nullptr);
    // The application's roads serve the home screen's request on the delegate's navigation
    // controller.
    kelvoAppDelegate &delegate = stage.delegate;
    delegate.setWindow(&stage.window);
    // The roads serve the request on the delegate's navigation controller, which needs the window
    // set above.
    auto *roads = new ApplicationRoads(delegate);
    roads->openRequestedScreen(QStringLiteral("TemplateViewController"), asked);
    TemplateViewController *screen = nullptr;
    // The assignment inside the condition keeps the top controller once it is a
    // TemplateViewController.
    QTRY_VERIFY(
        (screen = qobject_cast<TemplateViewController *>(stage.navigation->topViewController())));
    QTRY_VERIFY(screen->isAppeared());
    QCOMPARE(screen->quilleryType(), mode);
    QCOMPARE(screen->title(), title);
    // The header row is present only when a template is current.
    QCOMPARE(screen->tableContent().contains(screen->cellHeader()), withTemplate);
}

void TemplateScreenTest::groupModeRows_data() {
    QTest::addColumn<qint64>("mode");
    QTest::addColumn<int>("recents");
    QTest::addColumn<int>("results");
    QTest::addColumn<int>("library");
    QTest::addColumn<QStringList>("rows");
    // Without a template, mode -1 never shows lastResult and mode -2 never shows photoFlow,
    // whatever is stored. The header is not a row in either mode.
    QTest::newRow("editor, nothing stored") << qint64(-1) << 0 << 0 << 0 << QStringList{"select"};
    QTest::newRow("editor, all stored")
        << qint64(-1) << 2 << 2 << 7 << QStringList{"select", "lastUsed", "photoFlow"};
    QTest::newRow("editor, library only")
        << qint64(-1) << 0 << 1 << 2 << QStringList{"select", "photoFlow"};
    QTest::newRow("stickers, all stored")
        << qint64(-2) << 2 << 2 << 3 << QStringList{"select", "lastUsed", "lastResult"};
    QTest::newRow("stickers, results only")
        << qint64(-2) << 0 << 1 << 0 << QStringList{"select", "lastResult"};
}

void TemplateScreenTest::groupModeRows() {
    QFETCH(qint64, mode);
    QFETCH(int, recents);
    QFETCH(int, results);
    QFETCH(int, library);
    QFETCH(QStringList, rows);
    // Ids 60 and up for recents and 70 and up for results keep these names apart from other cases.
    for (int index = 0; index < recents; ++index)
        QVERIFY(!StoredPhotos::addRecent(QSize(200, 150), 60 + index).isEmpty());
    for (int index = 0; index < results; ++index)
        StoredPhotos::addResult(70 + index);
    QVERIFY(storeLibraryPhotos(library));
    Stage &stage = *m_stage;
    stage.delegate.setCurrentTemplate(nullptr);
    QVERIFY(stage.show(mode));
    TemplateViewController &screen = *stage.screen;
    // The newest library photos come in after the screen has appeared.
    QTRY_COMPARE(stage.rows(), rows);
    QCOMPARE(screen.quilleryType(), mode);
    QCOMPARE(screen.title(),
             localized(mode == -1 ? "group_quillery_editor" : "group_quillery_stickers"));
    // The group's preview, though the header that holds it is not a row of these modes.
    QTRY_VERIFY(!screen.imgPreview()->pixmap().isNull());
    QCOMPARE(thumbnailsOf(screen.lastUsedScrollView()).size(), recents);
    if (rows.contains(QStringLiteral("photoFlow"))) {
        QCOMPARE(screen.photoFlowLabel()->text(), localized("title_photoflow"));
        // At most five, each a copy of a library photo in the store.
        const QList<PreviewButton *> flow = thumbnailsOf(screen.photoFlowScrollView());
        // The flow is capped at five: 7 library photos give 5 thumbnails, and 2 give 2.
        QCOMPARE(flow.size(), std::min(library, 5));
        for (PreviewButton *thumbnail : flow) {
            QVERIFY(!thumbnail->previewImage()->pixmap().isNull());
            // Each flow thumbnail names a copy in FlowFolder and not the library file.
            QVERIFY(filesIn(QStringLiteral("FlowFolder")).contains(thumbnail->image()->name()));
        }
        // A long press on one shows no menu; a drag deletes nothing.
        PreviewButton *first = flow.first();
        const QString name = first->image()->name();
        Finger held(first);
        held.press({32, 32});
        // Holds 200 ms past the long-press minimum, so a menu would already have opened.
        QTest::qWait(platform::LongPressGesture::minimumPressDurationMs + 200);
        QVERIFY(!platform::MenuController::shared().isMenuVisible());
        held.release();
        // The same drag that deletes a recent thumbnail, which must not delete a flow copy.
        Finger(first).drag({32, 40}, {32, 0});
        // A short pause gives any deletion or menu time to start before the checks.
        QTest::qWait(50);
        QVERIFY(!platform::MenuController::shared().isMenuVisible());
        QVERIFY(filesIn(QStringLiteral("FlowFolder")).contains(name));
        QCOMPARE(stage.rows(), rows);
    }
    QVERIFY(stage.requests.isEmpty());
}

void TemplateScreenTest::editorScreenTurnedToATemplateShowsNoFlow() {
    QVERIFY(storeLibraryPhotos(2));
    Stage &stage = *m_stage;
    // A template is current: the screen made for the editor group is the template's.
    QVERIFY(stage.show(TemplateViewController::kEditorType));
    TemplateViewController &screen = *stage.screen;
    QCOMPARE(screen.quilleryType(), TemplateViewController::kTemplateType);
    QCOMPARE(screen.title(), QStringLiteral("CoolBreeze"));
    // The newest photos the editor mode asked for arrive, and change nothing here.
    QTRY_COMPARE(CacheManager::sharedInstance().flowImages()->size(), 2);
    // Lets queued reactions to the flow's arrival run before the rows are compared.
    QCoreApplication::processEvents();
    QCOMPARE(stage.rows(), QStringList({"header", "select", "samples"}));
}

void TemplateScreenTest::pickOpensTheEditor_data() {
    QTest::addColumn<qint64>("mode");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QStringList>("tools");
    QTest::addColumn<QString>("event");
    // The editor mode offers ten editing tools and the stickers mode four. The event name joins
    // the mode's action to the source.
    const QStringList editing = {"enhance",  "focus",     "orientation", "crop",   "color",
                                 "lighting", "sharpness", "redeye",      "whiten", "blemish"};
    const QStringList stickers = {"stickers", "text", "draw", "meme"};
    QTest::newRow("editor, gallery")
        << qint64(-1) << "gallery" << editing << "photo_selected_editor from_gallery";
    QTest::newRow("editor, last used")
        << qint64(-1) << "lastUsed" << editing << "photo_selected_editor from_last_used";
    QTest::newRow("editor, newest photos")
        << qint64(-1) << "photoFlow" << editing << "photo_selected_editor from_last_photos";
    QTest::newRow("stickers, gallery")
        << qint64(-2) << "gallery" << stickers << "photo_selected_stickers from_gallery";
    QTest::newRow("stickers, last edited")
        << qint64(-2) << "lastResult" << stickers << "photo_selected_stickers from_last_edited";
}

void TemplateScreenTest::pickOpensTheEditor() {
    QFETCH(qint64, mode);
    QFETCH(QString, source);
    QFETCH(QStringList, tools);
    QFETCH(QString, event);
    // Each source holds a photo of its own size, so that the editor shows which it got.
    QVERIFY(!StoredPhotos::addRecent(QSize(640, 480), 81).isEmpty());
    // Each source gets its own size: recents 640 by 480, results 360 by 480, library 500 by 400.
    // Gallery and flow share the library photo, so both expect 500 by 400.
    StoredPhotos::addResult(1, QSize(360, 480));
    const QString album = platform::PhotoLibrary().savedPhotosPath();
    QVERIFY(writePhoto(album + QStringLiteral("/IMG_0200.JPG"), QSize(500, 400)));
    const QMap<QString, QSize> sizes{{"gallery", QSize(500, 400)},
                                     {"lastUsed", QSize(640, 480)},
                                     {"lastResult", QSize(360, 480)},
                                     {"photoFlow", QSize(500, 400)}};
    Stage &stage = *m_stage;
    stage.delegate.setCurrentTemplate(nullptr);
    QVERIFY(stage.show(mode));
    TemplateViewController &screen = *stage.screen;
    if (source == QLatin1String("gallery")) {
        QVERIFY(stage.pickFromLibrary(album + QStringLiteral("/IMG_0200.JPG")));
    } else {
        platform::ScrollView *strip =
            source == QLatin1String("lastUsed")     ? screen.lastUsedScrollView()
            : source == QLatin1String("lastResult") ? screen.lastResultScrollView()
                                                    : screen.photoFlowScrollView();
        // The flow strip fills after the screen appears, so its single thumbnail is awaited before
        // the tap.
        QTRY_COMPARE(thumbnailsOf(strip).size(), 1);
        QTRY_VERIFY(isShown(thumbnailsOf(strip).first()));
        stage.tap(thumbnailsOf(strip).first());
    }
    PhotoEditorController *editor = stage.editor();
    QVERIFY(editor);
    QTRY_VERIFY(editor->isAppeared());
    QVERIFY(!stage.overlayShown());
    // The mode's tools, in its order, on the photo at its full size.
    QCOMPARE(editor->tools(), tools);
    QStringList strip;
    for (platform::PhotoEditStripItem *item : editor->editorView()->toolStrip()->items())
        strip << item->key().mid(5);
    QCOMPARE(strip, tools);
    // The editor opens on the photo at its full stored size, not on its thumbnail.
    QCOMPARE(editor->openedSize(), QSizeF(sizes.value(source)));
    // The screen keeps the same full-size photo as its original image, for the later render.
    QCOMPARE(screen.originalImage().size(), QSizeF(sizes.value(source)));
    QCOMPARE(stage.selectionEvents(), QStringList{event});
    QVERIFY(stage.requests.isEmpty());
    QVERIFY(stage.presentations.isEmpty());
    // Dismisses without animation, so nothing stays presented once the case ends.
    editor->dismissViewController(false);
}

void TemplateScreenTest::editorDoneHandsOnTheRender_data() {
    QTest::addColumn<qint64>("mode");
    QTest::addColumn<QString>("tool");
    QTest::addColumn<QVariantMap>("values");
    QTest::addColumn<QString>("event");
    QTest::newRow("editor: colour taken out")
        << qint64(-1) << "color" << QVariantMap{{"saturation", -100}} << "editor_done";
    QTest::newRow("stickers: a line drawn")
        << qint64(-2) << "draw"
        << QVariantMap{{"strokes", QVariantList{platform::BrushStroke({{0.1, 0.5}, {0.9, 0.5}},
                                                                      0.02, QColor(0xff00ff))
                                                    .toVariant()}}}
        << "stickers_done";
}

void TemplateScreenTest::editorDoneHandsOnTheRender() {
    QFETCH(qint64, mode);
    QFETCH(QString, tool);
    QFETCH(QVariantMap, values);
    QFETCH(QString, event);
    // Larger than the editor's screen-sized copy.
    const QSize full(1600, 1200);
    QVERIFY(!StoredPhotos::addRecent(full, 91).isEmpty());
    Stage &stage = *m_stage;
    stage.delegate.setCurrentTemplate(nullptr);
    QVERIFY(stage.show(mode));
    const QList<PreviewButton *> used = thumbnailsOf(stage.screen->lastUsedScrollView());
    QCOMPARE(used.size(), 1);
    stage.tap(used.first());
    PhotoEditorController *editor = stage.editor();
    QVERIFY(editor);
    QString error;
    // On failure, the editor's error text is shown with the verification.
    QVERIFY2(editor->applyTool(tool, values, &error), qPrintable(error));
    QVERIFY(editor->previewImage().width() < full.width());

    stage.tap(editor->editorView()->doneButton());
    // Dismissed at once; the render runs under the overlay.
    QVERIFY(!stage.navigation->presentedViewController());
    // Waits up to 30 seconds for the render to present the share screen.
    QTRY_COMPARE_WITH_TIMEOUT(stage.presentations.size(), 1, 30000);
    QVERIFY(!stage.overlayShown());
    const Presentation &share = stage.presentations.first();
    QCOMPARE(share.interfaceFile, QStringLiteral("ShareViewController"));
    QCOMPARE(share.quilleryType, mode);
    // The edits replayed on the full-size photo, kept among the results as they are shared.
    const QImage rendered = share.image.displayedPixels().convertToFormat(QImage::Format_RGB32);
    // The shared image has the full size, not the preview's size.
    QCOMPARE(rendered.size(), full);
    const QStringList results = filesIn(QStringLiteral("ResultsFolder"));
    QCOMPARE(results.size(), 1);
    // The result is stored with a preview of the same name.
    QCOMPARE(filesIn(QStringLiteral("ResultsPreviewFolder")), results);
    const QImage stored = platform::Image::fromFile(folder("ResultsFolder") + '/' + results.first())
                              .displayedPixels()
                              .convertToFormat(QImage::Format_RGB32);
    QCOMPARE(stored.size(), full);
    for (const QImage &image : {rendered, stored}) {
        if (mode == TemplateViewController::kEditorType) {
            // In editor mode the image must be grey: at most 2 for the in-memory render and at
            // most 6 for the stored file read back.
            QVERIFY2(largestChroma(image) <= (image == rendered ? 2 : 6),
                     qPrintable(QString::number(largestChroma(image))));
        } else {
            // In stickers mode the band along the stroke must average within 30 of magenta.
            const QRgb line = meanColour(image, QRectF(0.15, 0.495, 0.7, 0.01));
            QVERIFY2(CameraJpeg::near(line, qRgb(255, 0, 255), 30),
                     qPrintable(QColor(line).name()));
        }
    }
    QVERIFY(CacheManager::sharedInstance().resultImages()->size() == 1);
    QVERIFY(stage.requests.isEmpty());
    QStringList logged = stage.loggedEvents({"editor_", "stickers_"});
    for (QString &entry : logged)
        entry = entry.section(QLatin1Char(' '), 0, 0);
    QCOMPARE(logged, QStringList{event});
}

void TemplateScreenTest::editorCancelChangesNothing_data() {
    QTest::addColumn<qint64>("mode");
    QTest::addColumn<QString>("event");
    QTest::newRow("editor") << qint64(-1) << "editor_cancel";
    QTest::newRow("stickers") << qint64(-2) << "stickers_cancel";
}

void TemplateScreenTest::editorCancelChangesNothing() {
    QFETCH(qint64, mode);
    QFETCH(QString, event);
    const QString recent = StoredPhotos::addRecent(QSize(800, 600), 95);
    StoredPhotos::addResult(96);
    Stage &stage = *m_stage;
    stage.delegate.setCurrentTemplate(nullptr);
    QVERIFY(stage.show(mode));
    const QStringList rows = stage.rows();
    const QStringList results = filesIn(QStringLiteral("ResultsFolder"));
    stage.tap(thumbnailsOf(stage.screen->lastUsedScrollView()).first());
    PhotoEditorController *editor = stage.editor();
    QVERIFY(editor);
    // Applies a tool that would change the photo, so that cancel is shown to discard a real edit.
    QVERIFY(editor->applyTool(mode == -1 ? QStringLiteral("color") : QStringLiteral("meme"),
                              mode == -1 ? QVariantMap{{"saturation", -100}}
                                         : QVariantMap{{"top", "not kept"}}));
    stage.tap(editor->editorView()->cancelButton());
    QVERIFY(!stage.navigation->presentedViewController());
    // Lets any background work finish before the checks that nothing changed.
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    QVERIFY(!stage.overlayShown());
    QVERIFY(stage.presentations.isEmpty());
    QVERIFY(stage.requests.isEmpty());
    QCOMPARE(filesIn(QStringLiteral("ResultsFolder")), results);
    QCOMPARE(filesIn(QStringLiteral("RecentImages")), QStringList{recent});
    // The rows and the results folder are compared with their state from before the editor opened.
    QCOMPARE(stage.rows(), rows);
    QCOMPARE(thumbnailsOf(stage.screen->lastUsedScrollView()).size(), 1);
    QStringList logged = stage.loggedEvents({"editor_", "stickers_"});
    for (QString &entry : logged)
        entry = entry.section(QLatin1Char(' '), 0, 0);
    QCOMPARE(logged, QStringList{event});
}

void TemplateScreenTest::selectIconOpensTheEditorAgain_data() {
    QTest::addColumn<int>("network");
    // Network status 2 counts as online and 0 as offline.
    QTest::newRow("online") << 2;
    QTest::newRow("offline") << 0;
}

void TemplateScreenTest::selectIconOpensTheEditorAgain() {
    QFETCH(int, network);
    QVERIFY(!StoredPhotos::addRecent(QSize(640, 480), 99).isEmpty());
    Stage &stage = *m_stage;
    stage.delegate.setCurrentTemplate(nullptr);
    QVERIFY(stage.show(TemplateViewController::kStickersType));
    stage.tap(thumbnailsOf(stage.screen->lastUsedScrollView()).first());
    QVERIFY(stage.editor());
    stage.tap(stage.editor()->editorView()->cancelButton());
    QVERIFY(!stage.navigation->presentedViewController());

    stage.setNetworkStatus(network);
    // Reopens the editor without a tap, on the photo and tools last used by the screen.
    stage.screen->selectIconForButton();
    PhotoEditorController *editor = stage.editor();
    if (network == 0) {
        QVERIFY(!editor);
        // Offline, no editor opens and the no-internet alert shows.
        QCOMPARE(stage.alertTexts(),
                 QStringList{QLatin1Char('|') + localized("message_nointernet")});
        return;
    }
    // The photo it was last opened on, with the tools last set, the screen hearing it.
    QVERIFY(editor);
    QTRY_VERIFY(editor->isAppeared());
    QVERIFY(stage.alertTexts().isEmpty());
    QCOMPARE(editor->openedSize(), QSizeF(640, 480));
    // The reopened editor keeps the stickers tool set.
    QCOMPARE(editor->tools(), TemplateViewController::stickerTools);
    stage.tap(editor->editorView()->cancelButton());
    QVERIFY(!stage.navigation->presentedViewController());
}

void TemplateScreenTest::renderErrorHidesTheOverlay() {
    QVERIFY(!StoredPhotos::addRecent(QSize(800, 600), 97).isEmpty());
    Stage &stage = *m_stage;
    stage.delegate.setCurrentTemplate(nullptr);
    QVERIFY(stage.show(TemplateViewController::kEditorType));
    stage.tap(thumbnailsOf(stage.screen->lastUsedScrollView()).first());
    QVERIFY(stage.editor());
    stage.tap(stage.editor()->editorView()->cancelButton());
    // An editor on a square photo reports Done to the screen, whose full-size photo is not
    // square: the render fails.
    const auto other =
        PhotoEditorController::create(platform::Image(CameraJpeg::scene(QSize(600, 600))));
    QVERIFY(other);
    other->setDelegate(stage.screen.get());
    stage.navigation->presentViewController(other, false);
    QVERIFY(other->applyTool(QStringLiteral("color"), {{"saturation", -100}}));
    // Expects this exact warning, so it does not print as an unexpected message.
    QTest::ignoreMessage(QtWarningMsg,
                         "PhotoEditorRoad: the edited photo was not rendered: The image "
                         "does not match the one the editor was opened on.");
    // The overlay shows while the render runs, which may end before the tap does.
    QWidget *overlay = stage.screen->loadingViewController()->view();
    int shown = 0;
    // Counts Show events, to prove the overlay appeared exactly once even if the render fails
    // before the tap returns.
    ShowCounter counter(overlay, &shown);
    stage.tap(other->editorView()->doneButton());
    QVERIFY(!stage.navigation->presentedViewController());
    QCOMPARE(shown, 1);
    // The overlay must hide again after the failure, within 30 seconds.
    QTRY_VERIFY_WITH_TIMEOUT(!stage.overlayShown(), 30000);
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    QVERIFY(stage.presentations.isEmpty());
    QVERIFY(filesIn(QStringLiteral("ResultsFolder")).isEmpty());
    // A failed render shows no alert, presents nothing and stores no result.
    QVERIFY(stage.alertTexts().isEmpty());
}

void TemplateScreenTest::photoGoneOpensNoEditor() {
    const QString recent = StoredPhotos::addRecent(QSize(800, 600), 98);
    Stage &stage = *m_stage;
    stage.delegate.setCurrentTemplate(nullptr);
    QVERIFY(stage.show(TemplateViewController::kStickersType));
    // The photo's file goes while its thumbnail shows.
    QVERIFY(QFile::remove(folder("RecentImages") + '/' + recent));
    // Expects the editor's warning about a missing image.
    QTest::ignoreMessage(QtWarningMsg, "PhotoEditorRoad: the photo editor cannot open: The photo "
                                       "editor needs an image to open on.");
    stage.tap(thumbnailsOf(stage.screen->lastUsedScrollView()).first());
    QVERIFY(!stage.navigation->presentedViewController());
    QVERIFY(!stage.overlayShown());
    // The user sees the unknown-error alert, and no editor is presented.
    QCOMPARE(stage.alertTexts(), QStringList{QLatin1Char('|') + localized("error_unknown")});
    QVERIFY(stage.presentations.isEmpty());
}

// QTEST_MAIN supplies main. The moc include is needed because the Q_OBJECT class is declared in
// this .cpp file.
QTEST_MAIN(TemplateScreenTest)
#include "tst_templatescreen.moc"
