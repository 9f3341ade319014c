/*
 * Launches the application in this process through LaunchedApplication in the phone or tablet
 * idiom, drives it to a screen, grabs the window and saves the picture with saveArtifact. Each
 * check then reads the saved file back and counts colours in window areas with coloursIn. Those
 * areas are scaled by the grab's device pixel ratio, because the picture is in device pixels and
 * widget geometry is not. initTestCase switches off the real reachability backends and makes
 * animations instant once, before any launch. init then gives each test function a new application
 * and cleanup destroys it.
 */
#include "Finger.h"
#include "LaunchedApplication.h"
#include "StoredPhotos.h"
#include "TemplateScreenOpener.h"

#include "ApplicationMain.h"
#include "Browsing/GroupCollectionViewCell.h"
#include "Browsing/IpadRootViewController.h"
#include "Browsing/PlatinumSection.h"
#include "Browsing/RootViewController.h"
#include "Browsing/SelectTemplateViewController.h"
#include "CameraJpeg.h"
#include "Catalogue/CacheManager.h"
#include "Catalogue/Group.h"
#include "Catalogue/Template.h"
#include "Platform/Services/PhotoLibrary.h"
#include "Platform/Services/Reachability.h"
#include "Platform/UI/Animation.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/CollectionView.h"
#include "Platform/UI/CollectionViewCell.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/IndexPath.h"
#include "Platform/UI/NavigationBar.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/ScrollView.h"
#include "Platform/UI/TableView.h"
#include "Platform/UI/Window.h"
#include "Selection/IpadTemplateViewController.h"
#include "Selection/MultiTemplateViewController.h"
#include "Selection/PreviewButton.h"
#include "Selection/TemplateViewController.h"
#include "Shell/kelvoAppDelegate.h"

#include <QDir>
#include <QImage>
#include <QPushButton>
#include <QtTest>

#include <memory>

// Starts the application as the program does, in each idiom, and keeps a picture of its
// window under the build tree's "artifacts" folder; the phone's shows the home screen's
// tiles with their previews, a second one the photo screen of a template with its strips
// filled, a third the photo screen of the editor group opened from its home tile, and the last
// two the premium group's grid and the photo screen of a template of several photos with part
// of its strip filled.
class ScreenshotTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void windowShowsHome_data();
    void windowShowsHome();
    void photoScreenWithFilledStrips();
    void editorScreenFromItsTile();
    void premiumGridAndSeveralPhotos();
    void tabletScreensInBothOrientations();

private:
    // Created in init and reset in cleanup, so each test function launches and drives its own
    // application.
    std::unique_ptr<LaunchedApplication> m_app;
};

namespace {

// Saves the picture under the artifacts folder and answers its path; empty on failure.
QString saveArtifact(const QImage &shot, const QString &name) {
    // The folder sits beside the test binary's directory; mkpath also succeeds when the folder
    // already exists, so repeated runs overwrite pictures of the same name.
    const QString folder = QDir(QCoreApplication::applicationDirPath())
                               .absoluteFilePath(QStringLiteral("../artifacts"));
    if (!QDir().mkpath(folder))
        return {};
    const QString path = QDir(folder).filePath(name);
    // With no format given, save picks the format from the name's suffix, so callers pass ".png"
    // names.
    return shot.save(path) ? path : QString();
}

// Enough colours in that part of the picture to be a photo, not a blank.
int coloursIn(const QImage &picture, const QRect &area) {
    // Counts distinct RGB values, sampling every third pixel in both directions. A 30 by 30 area
    // gives at most 100 samples, and a flat fill gives 1.
    QSet<QRgb> colours;
    // Copying first lets the loops run from zero, whatever the area's offset in the picture.
    const QImage region = picture.copy(area);
    for (int y = 0; y < region.height(); y += 3) {
        for (int x = 0; x < region.width(); x += 3)
            colours.insert(region.pixel(x, y));
    }
    return int(colours.size());
}

} // namespace

void ScreenshotTest::initTestCase() {
    // Set once for the whole run, before init launches any application.
    platform::Reachability::setRealBackendsEnabled(false);
    platform::Animation::setInstant(true);
}

void ScreenshotTest::init() {
    // A failing QVERIFY here stops the test function that would follow from running.
    m_app = std::make_unique<LaunchedApplication>();
    QVERIFY2(m_app->isReady(), qPrintable(m_app->errorString()));
}

void ScreenshotTest::cleanup() {
    // Destroying the launched application here keeps one test's windows and state out of the next
    // one's launch.
    m_app.reset();
}

void ScreenshotTest::windowShowsHome_data() {
    // The idiom is passed to the program as "--idiom", and the size is the window size the program
    // is expected to take for it.
    QTest::addColumn<QString>("idiom");
    QTest::addColumn<QSize>("size");
    QTest::newRow("phone") << "phone" << QSize(320, 568);
    QTest::newRow("tablet") << "tablet" << QSize(768, 1024);
}

void ScreenshotTest::windowShowsHome() {
    QFETCH(QString, idiom);
    QFETCH(QSize, size);

    QVERIFY2(m_app->launch({QStringLiteral("--idiom"), idiom}), qPrintable(m_app->errorString()));
    platform::Window *window = m_app->program()->window();
    QCOMPARE(window->size(), size);

    // On the phone the home screen's group tiles are drawn with their previews first.
    QList<platform::ImageView *> previews;
    // Only the phone collects previews. On the tablet the list stays empty, so the colour check at
    // the end does nothing there.
    if (idiom == QLatin1String("phone")) {
        auto *home = qobject_cast<RootViewController *>(
            m_app->delegate()->navigationController()->topViewController());
        QVERIFY(home);
        platform::CollectionView *page = home->tableForTag(RootViewController::kCategoryTableTag);
        // Laid out first so that visibleCells answers the tiles at their final places.
        page->layoutIfNeeded();
        for (platform::CollectionViewCell *cell : page->visibleCells()) {
            auto *tile = qobject_cast<GroupCollectionViewCell *>(cell);
            QVERIFY(tile);
            previews.append(tile->groupPreview());
        }
        // The previews arrive after launch, so each pixmap is polled with QTRY_VERIFY until it is
        // set.
        QVERIFY(previews.size() >= 4);
        for (platform::ImageView *preview : std::as_const(previews))
            QTRY_VERIFY(!preview->pixmap().isNull());
    }

    // The grab is in device pixels: with a ratio of 2, window point (316, 22) is picture point
    // (632, 44).
    const QImage shot = window->grab().toImage();
    const QString path = saveArtifact(shot, QStringLiteral("kelvo-%1.png").arg(idiom));
    QVERIFY(!path.isEmpty());

    // What was kept is the window, with the navigation bar across its top.
    const QImage saved(path);
    // The file is read back and compared, so the checks test what was written to disk, not only
    // the grab in memory.
    QCOMPARE(saved.size(), shot.size());
    platform::NavigationBar *bar = m_app->delegate()->navigationController()->navigationBar();
    QVERIFY(bar->isVisible());
    QCOMPARE(bar->mapTo(window, QPoint(0, 0)), QPoint(0, 0));
    QCOMPARE(bar->width(), size.width());
    const qreal scale = shot.devicePixelRatio();
    // Beside the title wordmark, which sits in the middle of the bar.
    const QColor barColour = saved.pixelColor(QPoint(size.width() - 4, bar->height() / 2) * scale);
    const QColor bodyColour =
        saved.pixelColor(QPoint(size.width() / 2, size.height() - 10) * scale);
    QVERIFY2(barColour != bodyColour, qPrintable(barColour.name() + bodyColour.name()));

    // Each preview on show is drawn into the picture: a picture, not a blank tile.
    for (platform::ImageView *preview : std::as_const(previews)) {
        const QRect shown = QRect(preview->mapTo(window, QPoint(0, 0)), preview->size())
                                .intersected(window->rect());
        // A preview with less than 20 pixels of height left inside the window is skipped; only a
        // sliver of it is in the picture.
        if (shown.height() < 20)
            continue;
        const int colours = coloursIn(saved, QRect(shown.topLeft() * scale, shown.size() * scale));
        // Eight colours among the samples is the line between a drawn picture and a blank or flat
        // tile.
        QVERIFY2(colours >= 8, qPrintable(QString::number(colours)));
    }
}

void ScreenshotTest::photoScreenWithFilledStrips() {
    QVERIFY2(m_app->launch({QStringLiteral("--idiom"), QStringLiteral("phone")}),
             qPrintable(m_app->errorString()));
    platform::Window *window = m_app->program()->window();

    // Photos picked and results made earlier.
    for (quint32 seed = 1; seed <= 5; ++seed)
        QVERIFY(!StoredPhotos::addRecent(QSize(480, 360), seed).isEmpty());
    for (quint32 seed = 6; seed <= 8; ++seed)
        StoredPhotos::addResult(seed, QSize(360, 480));

    // A tap on a one-photo template of the home screen.
    kelvoAppDelegate *delegate = m_app->delegate();
    TemplateViewController *screen =
        TemplateScreenOpener::open(*delegate, QStringLiteral("Haunted Neon"));
    QVERIFY(screen);
    QTRY_VERIFY(!screen->imgPreview()->pixmap().isNull());
    QList<PreviewButton *> thumbnails;
    // Direct children only, so widgets nested inside a PreviewButton are not counted as
    // thumbnails.
    for (platform::ScrollView *strip :
         {screen->lastUsedScrollView(), screen->lastResultScrollView()})
        thumbnails +=
            strip->contentView()->findChildren<PreviewButton *>(Qt::FindDirectChildrenOnly);
    QCOMPARE(thumbnails.size(), 8);
    QTRY_VERIFY(screen->sampleCell()->isVisible());

    const QImage shot = window->grab().toImage();
    const QString path = saveArtifact(shot, QStringLiteral("kelvo-select-photo.png"));
    QVERIFY(!path.isEmpty());
    const QImage saved(path);
    const qreal scale = shot.devicePixelRatio();
    // The preview and every thumbnail in view are drawn into the picture.
    QList<QWidget *> pictures{screen->imgPreview()};
    for (PreviewButton *thumbnail : std::as_const(thumbnails))
        pictures.append(thumbnail->previewImage());
    int drawn = 0;
    for (QWidget *picture : std::as_const(pictures)) {
        const QRect shown = QRect(picture->mapTo(window, QPoint(0, 0)), picture->size())
                                .intersected(window->rect());
        // Any picture cut in width by the window's edge is skipped instead of failing the test.
        if (shown.width() < picture->width())
            continue;
        QVERIFY2(coloursIn(saved, QRect(shown.topLeft() * scale, shown.size() * scale)) >= 8,
                 qPrintable(picture->objectName()));
        ++drawn;
    }
    // Of the nine pictures (the preview and eight thumbnails), at least six must be wholly in view
    // and drawn.
    QVERIFY(drawn >= 6);
}

void ScreenshotTest::editorScreenFromItsTile() {
    // A painter that cannot start leaves part of the window undrawn.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("^QPainter::")));
    QVERIFY2(m_app->launch({QStringLiteral("--idiom"), QStringLiteral("phone")}),
             qPrintable(m_app->errorString()));
    platform::Window *window = m_app->program()->window();

    // Photos picked earlier, and photos of the camera in the library.
    for (quint32 seed = 1; seed <= 3; ++seed)
        QVERIFY(!StoredPhotos::addRecent(QSize(480, 360), seed).isEmpty());
    // Four camera photos go into the library's saved-photos folder, with seeds 4 to 7. Together
    // with the three recent photos they give the strip sizes 3 and 4 checked below.
    const QString album = platform::PhotoLibrary().savedPhotosPath();
    QVERIFY(QDir().mkpath(album));
    for (quint32 seed = 4; seed <= 7; ++seed)
        QVERIFY(CameraJpeg::write(
            album + QStringLiteral("/IMG_%1.JPG").arg(seed),
            CameraJpeg::encode(CameraJpeg::scene(QSize(400, 400), 12, seed), 0, 90)));

    // A tap on the editor group's tile of the home screen.
    kelvoAppDelegate *delegate = m_app->delegate();
    auto *home =
        qobject_cast<RootViewController *>(delegate->navigationController()->topViewController());
    QVERIFY(home);
    const kelvoAppDelegate::GroupList groups =
        delegate->arrGroups().value_or(kelvoAppDelegate::GroupList());
    const auto editor = std::find_if(groups.cbegin(), groups.cend(), [](const auto &group) {
        return group->name() == QStringLiteral("editor");
    });
    QVERIFY(editor != groups.cend());
    platform::CollectionView *page = home->tableForTag(RootViewController::kCategoryTableTag);
    // The item index is the editor group's position in the list less three. An editor at position
    // 5 is item 2.
    const platform::IndexPath tile(0, int(editor - groups.cbegin()) - 3);
    // Scrolled without animation and laid out, so the cell is looked up at its final place in
    // view.
    page->scrollToItemAtIndexPath(tile, platform::CollectionView::ScrollPosition::None, false);
    page->layoutIfNeeded();
    platform::CollectionViewCell *cell = page->cellForItemAtIndexPath(tile);
    QVERIFY(cell);
    Finger(page).tapShownPart(cell);
    TemplateViewController *screen = nullptr;
    QTRY_VERIFY((screen = qobject_cast<TemplateViewController *>(
                     delegate->navigationController()->topViewController())));
    // Confirms that the tile opened the photo screen in its editor type, where the checks below
    // hold: no header and no sample cell.
    QCOMPARE(screen->quilleryType(), TemplateViewController::kEditorType);
    QTRY_VERIFY(screen->isAppeared());
    // The newest library photos come in under the recent ones.
    QTRY_VERIFY(screen->photoFlowCell()->isVisible());
    const QList<PreviewButton *> used =
        screen->lastUsedScrollView()->contentView()->findChildren<PreviewButton *>(
            Qt::FindDirectChildrenOnly);
    const QList<PreviewButton *> flow =
        screen->photoFlowScrollView()->contentView()->findChildren<PreviewButton *>(
            Qt::FindDirectChildrenOnly);
    QCOMPARE(used.size(), 3);
    QCOMPARE(flow.size(), 4);
    QVERIFY(!screen->cellHeader()->isVisible());
    QVERIFY(!screen->sampleCell()->isVisible());

    const QImage shot = window->grab().toImage();
    const QString path = saveArtifact(shot, QStringLiteral("kelvo-photo-editor-group.png"));
    QVERIFY(!path.isEmpty());
    const QImage saved(path);
    const qreal scale = shot.devicePixelRatio();
    // Every thumbnail of both strips is drawn into the picture.
    for (PreviewButton *thumbnail : used + flow) {
        QWidget *picture = thumbnail->previewImage();
        const QRect shown = QRect(picture->mapTo(window, QPoint(0, 0)), picture->size());
        // Unlike the previous test, no thumbnail may be skipped: each one must lie wholly inside
        // the window.
        QVERIFY(window->rect().contains(shown));
        QVERIFY2(coloursIn(saved, QRect(shown.topLeft() * scale, shown.size() * scale)) >= 8,
                 qPrintable(thumbnail->image()->name()));
    }
}

void ScreenshotTest::premiumGridAndSeveralPhotos() {
    QTest::failOnWarning(QRegularExpression(QStringLiteral("^QPainter::")));
    QVERIFY2(m_app->launch({QStringLiteral("--idiom"), QStringLiteral("phone")}),
             qPrintable(m_app->errorString()));
    platform::Window *window = m_app->program()->window();
    // The store's lists are read again from this test's home.
    CacheManager::sharedInstance().setNeedToUpdateRecents(true);
    CacheManager::sharedInstance().setNeedToUpdateResults(true);
    kelvoAppDelegate *delegate = m_app->delegate();
    platform::NavigationController *navigation = delegate->navigationController();
    const kelvoAppDelegate::GroupList groups =
        delegate->arrGroups().value_or(kelvoAppDelegate::GroupList());
    // Answers null when no group has that name. The QVERIFY on the current group after each use
    // catches this.
    const auto named = [&groups](const QString &name) {
        const auto found = std::find_if(groups.cbegin(), groups.cend(), [&name](const auto &group) {
            return group->name() == name;
        });
        return found == groups.cend() ? nullptr : *found;
    };

    // The premium group's grid, as the processing screen's banner opens it.
    delegate->setCurrentGroup(named(QStringLiteral("platinum")));
    QVERIFY(delegate->currentGroup());
    // The grid is pushed over the home screen; it is polled until it is on top and has appeared.
    m_app->program()->roads()->showGroupOverHome(QStringLiteral("SelectTemplateViewController"));
    SelectTemplateViewController *grid = nullptr;
    QTRY_VERIFY(
        (grid = qobject_cast<SelectTemplateViewController *>(navigation->topViewController())));
    QTRY_VERIFY(grid->isAppeared());
    grid->collectionView()->layoutIfNeeded();
    auto *header =
        qobject_cast<PlatinumSection *>(grid->collectionView()->supplementaryViewForElementKind(
            platform::CollectionView::elementKindSectionHeader, platform::IndexPath(0, 0)));
    QVERIFY(header && header->isVisible());
    QList<platform::ImageView *> previews;
    for (platform::CollectionViewCell *cell : grid->collectionView()->visibleCells())
        previews += cell->findChildren<platform::ImageView *>();
    // findChildren searches deep, so every image view in each visible cell counts. The test waits
    // until at least four of them have a pixmap.
    QTRY_VERIFY(std::count_if(previews.cbegin(), previews.cend(), [](platform::ImageView *view) {
                    return !view->pixmap().isNull();
                }) >= 4);
    QImage shot = window->grab().toImage();
    QString path = saveArtifact(shot, QStringLiteral("kelvo-premium-group.png"));
    QVERIFY(!path.isEmpty());
    const qreal scale = shot.devicePixelRatio();
    // The banner's rectangle is taken in window coordinates without clipping, then scaled to the
    // picture's pixels.
    const QRect banner(header->mapTo(window, QPoint(0, 0)), header->size());
    QVERIFY(coloursIn(QImage(path), QRect(banner.topLeft() * scale, banner.size() * scale)) >= 8);

    // A template of up to ten photos of the friends group, two samples chosen.
    delegate->setCurrentGroup(named(QStringLiteral("friends")));
    QVERIFY(delegate->currentGroup());
    // There is no break, so if several templates share the title, the last one becomes current.
    for (const auto &entry : delegate->currentGroup()->templates())
        if (entry->title() == QLatin1String("Party Collage"))
            delegate->setCurrentTemplate(entry);
    QVERIFY(delegate->currentTemplate());
    m_app->program()->roads()->openRequestedScreen(QStringLiteral("MultiTemplateViewController"),
                                                   0);
    MultiTemplateViewController *photos = nullptr;
    QTRY_VERIFY(
        (photos = qobject_cast<MultiTemplateViewController *>(navigation->topViewController())));
    QTRY_VERIFY(photos->isAppeared());
    // The samples' row is scrolled into view, and back to the top for the picture.
    platform::TableView *table = photos->table();
    // The table is scrolled to its last row so the sample buttons are visible and can be tapped.
    table->scrollRectToVisible(table->rectForRow(table->numberOfRows() - 1), false);
    // Two sample buttons, chosen by tag, are each tapped at their centre.
    for (int tag : {101, 103}) {
        QPushButton *sample = photos->sampleButton(tag);
        QTRY_VERIFY(sample->isVisible());
        Finger(sample).tap(sample->rect().center());
    }
    // Scrolled back to the top so that the picture shows the strip and the preview.
    table->setContentOffset(QPointF(0, 0));
    // Three items follow the two taps; only the first two slots are checked for drawn pictures
    // below.
    QCOMPARE(photos->scrollViewItems().size(), 3);
    QVERIFY(photos->isButtonProcessVisible());
    QTRY_VERIFY(!photos->imagePreview()->pixmap().isNull());
    shot = window->grab().toImage();
    path = saveArtifact(shot, QStringLiteral("kelvo-multi-photo.png"));
    QVERIFY(!path.isEmpty());
    const QImage saved(path);
    for (int slot = 0; slot < 2; ++slot) {
        QWidget *picture = photos->scrollViewItems().at(slot)->previewImage();
        const QRect shown(picture->mapTo(window, QPoint(0, 0)), picture->size());
        QVERIFY(window->rect().contains(shown));
        QVERIFY(coloursIn(saved, QRect(shown.topLeft() * scale, shown.size() * scale)) >= 8);
    }
}

void ScreenshotTest::tabletScreensInBothOrientations() {
    QVERIFY2(m_app->launch({QStringLiteral("--idiom"), QStringLiteral("tablet")}),
             qPrintable(m_app->errorString()));
    platform::Window *window = m_app->program()->window();
    platform::NavigationController *navigation = m_app->delegate()->navigationController();
    auto *home = qobject_cast<IpadRootViewController *>(navigation->topViewController());
    QVERIFY(home);
    using Orientation = platform::Application::Orientation;
    platform::Application &application = platform::Application::shared();
    // Checks the window size, saves the grab and requires more than 40 distinct colours over the
    // whole saved picture, sampled every third pixel.
    const auto save = [&](const QString &name, const QSize &size) {
        QCOMPARE(window->size(), size);
        const QImage shot = window->grab().toImage();
        const QString path = saveArtifact(shot, name);
        QVERIFY(!path.isEmpty());
        // Drawn, not blank: the group table's pictures and the tiles give many colours.
        QVERIFY(coloursIn(QImage(path), QImage(path).rect()) > 40);
    };
    save(QStringLiteral("kelvo-tablet-home-portrait.png"), QSize(768, 1024));
    // Turning to landscape swaps the window to 1024 by 768, which the next save checks.
    application.setStatusBarOrientation(Orientation::LandscapeLeft);
    save(QStringLiteral("kelvo-tablet-home-landscape.png"), QSize(1024, 768));

    platform::CollectionView *grid = home->templateCollectionView();
    grid->layoutIfNeeded();
    platform::CollectionViewCell *tile = grid->cellForItemAtIndexPath(platform::IndexPath(0, 0));
    QVERIFY(tile);
    // The tile's centre is mapped into the grid's coordinates because the finger taps the grid.
    Finger(grid).tap(tile->mapTo(grid, tile->rect().center()));
    // The photo screen is checked on top at once, without polling; only its preview image is
    // waited for.
    auto *photoScreen = qobject_cast<IpadTemplateViewController *>(navigation->topViewController());
    QVERIFY(photoScreen);
    QTRY_VERIFY(!photoScreen->previewImageView()->pixmap().isNull());
    save(QStringLiteral("kelvo-tablet-photo-landscape.png"), QSize(1024, 768));
    // The photo screen is saved in landscape first, then turned back to portrait and saved again.
    application.setStatusBarOrientation(Orientation::Portrait);
    save(QStringLiteral("kelvo-tablet-photo-portrait.png"), QSize(768, 1024));
}

// QTEST_MAIN supplies main(), which builds the application object and runs every private slot in
// declaration order.
QTEST_MAIN(ScreenshotTest)
#include "tst_screenshot.moc"
