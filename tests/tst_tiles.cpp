/*
 * Qt Test suite checking how template tiles, group tiles and the template preview view show icons,
 * badges, titles and previews, and how they drop a preview that arrives after the tile has moved
 * on. Each test builds its own cell or view against a local service fixture that init starts,
 * scripting the preview of slowTitle to come a second late, and sets the phone idiom. cleanup
 * stops the shared image loader before it tears down the service and the home. The helpers read
 * back what a view actually shows (the resource name it recorded, its pixels in one format, the
 * rect its image is drawn in, where label text lands), so tests compare against the bundle's own
 * previews.
 */
#include "LocalServiceFixture.h"
#include "TestHome.h"

#include "Browsing/GroupCollectionViewCell.h"
#include "Browsing/TemplateCollectionViewCell.h"
#include "Browsing/TemplatePreview.h"
#include "Browsing/TileImage.h"
#include "Platform/Core/Bundle.h"
#include "Platform/Core/Device.h"
#include "Platform/Core/OperationQueue.h"
#include "Platform/UI/ActivityIndicator.h"
#include "Platform/UI/Image.h"
#include "Platform/UI/ImageView.h"
#include "Processing/ImageLoadingManager.h"
#include "Services/TWAnalitic.h"

#include <QLabel>
#include <QSemaphore>
#include <QtTest>

#include <memory>

namespace {

// Reads the resource name a tile's image view recorded under TileImage::nameProperty; yields an
// empty QString when the property was never set, because an invalid QVariant converts to an empty
// string.
QString shownName(const QWidget *view) {
    return view->property(TileImage::nameProperty).toString();
}

// The pixels of a bundle preview as a tile shows them.
QImage bundlePreview(const QString &file) {
    const QString path = platform::Bundle::main().pathForResource(file, QString());
    // Converted to RGB32 like shownImage, because QImage equality also compares formats and would
    // otherwise fail on format alone.
    return platform::Image::fromFile(path).displayedPixels().convertToFormat(QImage::Format_RGB32);
}

QImage shownImage(const platform::ImageView *view) {
    // Same format as bundlePreview, so QCOMPARE between the two compares pixels only.
    return view->pixmap().toImage().convertToFormat(QImage::Format_RGB32);
}

// A bundle preview as a tile shows it: scaled down to the pixels of the tile's image, which
// then draws it unscaled.
QImage asShown(const QImage &file, const QImage &shown) {
    // Equal sizes return the file untouched, so an exact comparison is not blurred by smooth
    // scaling; otherwise it is squeezed to exactly the shown size, e.g. a 600x400 file against a
    // 294x245 shown image becomes 294x245.
    return file.size() == shown.size()
               ? file
               : file.scaled(shown.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// The image covers the whole view in its own proportions: cropped, not squashed.
bool fillsWithoutSquashing(const platform::ImageView *view) {
    // Two checks: the drawn rect must cover the whole view, and its aspect ratio must match the
    // pixmap's within 0.01. E.g. a 400x300 pixmap in a 100x120 view drawn as 160x120 at x -30
    // passes both.
    const QRectF drawn = view->imageRect();
    const QSizeF natural = view->pixmap().deviceIndependentSize();
    return drawn.contains(QRectF(view->rect())) &&
           qAbs(drawn.width() / drawn.height() - natural.width() / natural.height()) < 0.01;
}

// Where a label draws its text, in the coordinates of `in`.
QRect drawnText(const QLabel *label, const QWidget *in) {
    // boundingRect with the label's contents rect and alignment gives the rect the text occupies
    // inside the label; translating by the label's origin in `in` moves it into that widget's
    // coordinates.
    const QRect text = label->fontMetrics().boundingRect(label->contentsRect(),
                                                         int(label->alignment()), label->text());
    return text.translated(label->mapTo(in, QPoint(0, 0)));
}

// A template whose preview is not in the bundle: the host sends it, a second late.
const QString slowTitle = QStringLiteral("Charcoal Drawing");

// Asks the loader for the title after the views did: this handler runs after theirs.
std::shared_ptr<bool> whenDelivered(const QString &title) {
    // Held by a shared_ptr that the lambda copies, so the flag stays valid for the loader's
    // callback even after this function returns, and the test can poll it.
    auto delivered = std::make_shared<bool>(false);
    ImageLoadingManager::defaultManager().loadTemplatePreviewForName(
        title, [delivered](const platform::Image &, const QString &) { *delivered = true; });
    return delivered;
}

// Lets every group preview asked for so far reach its tile.
void deliverGroupPreviews() {
    // Waiting on the group queue finishes every load asked for so far; processing events
    // afterwards lets whatever those loads queued for this thread reach the tiles.
    ImageLoadingManager::defaultManager().groupQueue()->waitUntilAllOperationsAreFinished();
    QCoreApplication::processEvents();
}

} // namespace

// Each private slot is a test case; QtTest calls init before and cleanup after every one, so each
// case starts with a fresh home and fixture.
class TestTiles : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void templateIcons_data();
    void templateIcons();
    void newBadgeComesAndGoes();
    void reusedTemplateTileDropsLatePreview();
    void previewAtHandKeepsOldImageUntilCompletion();
    void groupVariants_data();
    void groupVariants();
    void groupTileLoadsBundlePreview();
    void reusedGroupTileDropsLatePreview();
    void platinumNeverShowsGroupPreview();
    void promotionBadge();
    void titleFitsBesideTheCounter_data();
    void titleFitsBesideTheCounter();
    void sizesAreFixedAtFirstRequest();
    void previewViewFillsItsFrame();
    void previewViewShowsTitle_data();
    void previewViewShowsTitle();

private:
    // Created before the service in init and destroyed after it in cleanup.
    std::unique_ptr<TestHome> m_home;
    std::unique_ptr<LocalServiceFixture> m_service;
};

// Runs before each test case; a fixture that failed to start or to take over shared settings fails
// the case at once with the fixture's error text.
void TestTiles::init() {
    m_home = std::make_unique<TestHome>();
    m_service = std::make_unique<LocalServiceFixture>();
    QVERIFY2(m_service->isRunning(), qPrintable(m_service->errorString()));
    QString error;
    QVERIFY2(m_service->useForSharedSettings(&error), qPrintable(error));
    // Holds back the preview of slowTitle by 1000 ms, so late-delivery tests can count on it
    // arriving after bundle previews are already shown.
    m_service->script(LocalServiceFixture::previewPath(QStringLiteral("charcoal_drawing.jpg")),
                      ScriptedResponse::delayed(1000));
    // Phone is the idiom every test starts from; sizesAreFixedAtFirstRequest switches it and sets
    // it back.
    platform::Device::setIdiom(platform::Device::Idiom::Phone);
}

void TestTiles::cleanup() {
    // The shared loader is stopped first, then the service it loads from, then the home.
    ImageLoadingManager::defaultManager().stopLoading();
    m_service.reset();
    m_home.reset();
}

void TestTiles::templateIcons_data() {
    // type is read as flags: 1 animation, 2 face detection, 3 both, with the face icon taking the
    // first slot whenever it is present.
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::newRow("none") << 0 << QString() << QString();
    QTest::newRow("animation") << 1 << QStringLiteral("ic_animated.png") << QString();
    QTest::newRow("face") << 2 << QStringLiteral("ic_face_detection.png") << QString();
    QTest::newRow("both") << 3 << QStringLiteral("ic_face_detection.png")
                          << QStringLiteral("ic_animated.png");
}

void TestTiles::templateIcons() {
    QFETCH(int, type);
    QFETCH(QString, first);
    QFETCH(QString, second);
    TemplateCollectionViewCell cell;
    cell.show();
    // Start from both icons shown, as a reused tile of another template would be.
    cell.setTemplateType(3);
    cell.setTemplateType(type);
    QCOMPARE(cell.templateType(), type);
    // Each corner image must be visible exactly when an icon is expected for it, so hiding an icon
    // left over from type 3 is checked too.
    QCOMPARE(cell.bottomCornerImage()->isVisible(), !first.isEmpty());
    QCOMPARE(cell.secondBottomCornerImage()->isVisible(), !second.isEmpty());
    if (!first.isEmpty())
        QCOMPARE(shownName(cell.bottomCornerImage()), first);
    if (!second.isEmpty())
        QCOMPARE(shownName(cell.secondBottomCornerImage()), second);
}

void TestTiles::newBadgeComesAndGoes() {
    TemplateCollectionViewCell cell;
    cell.show();
    // A fresh tile shows no badge; state 3 shows the new badge and state 0 hides it again.
    QVERIFY(!cell.topCornerImage()->isVisible());
    cell.setTemplateState(3);
    QVERIFY(cell.topCornerImage()->isVisible());
    QCOMPARE(shownName(cell.topCornerImage()), QStringLiteral("badge_new.png"));
    cell.setTemplateState(0);
    QVERIFY(!cell.topCornerImage()->isVisible());
    QCOMPARE(cell.templateState(), 0);
}

void TestTiles::reusedTemplateTileDropsLatePreview() {
    TemplateCollectionViewCell cell;
    cell.show();
    cell.setTitle(slowTitle);
    // Registered after the cell's own request, so the flag turning true means the cell's handler
    // for slowTitle has already run.
    const std::shared_ptr<bool> lateDelivered = whenDelivered(slowTitle);
    QVERIFY(cell.loadActivity()->isVisible());
    QVERIFY(cell.loadActivity()->isAnimating());
    // Reused for another template before the first preview came.
    cell.setTitle(QStringLiteral("Golden Frame"));
    QCOMPARE(cell.title(), QStringLiteral("Golden Frame"));
    QCOMPARE(cell.label()->text(), QStringLiteral("Golden Frame"));
    // Polled because the Golden Frame preview reaches the tile on a later event-loop turn.
    QTRY_VERIFY(!cell.loadActivity()->isVisible());
    QVERIFY(!cell.loadActivity()->isAnimating());
    const QImage expected = bundlePreview(QStringLiteral("golden_frame.jpg"));
    QVERIFY(!expected.isNull());
    QCOMPARE(shownImage(cell.preview()), expected);
    // The first title's preview comes after the second's, and changes nothing.
    QVERIFY(!*lateDelivered);
    // Ten seconds leaves ample room over the scripted one-second delay.
    QTRY_VERIFY_WITH_TIMEOUT(*lateDelivered, 10000);
    QCOMPARE(shownImage(cell.preview()), expected);
    QVERIFY(!cell.loadActivity()->isVisible());
}

void TestTiles::previewAtHandKeepsOldImageUntilCompletion() {
    TemplateCollectionViewCell cell;
    cell.show();
    // Both previews are loaded once here, so the later switch back finds Neon Nights already at
    // hand.
    cell.setTitle(QStringLiteral("Neon Nights"));
    QTRY_VERIFY(!cell.loadActivity()->isVisible());
    cell.setTitle(QStringLiteral("Warm Film"));
    QTRY_VERIFY(!cell.loadActivity()->isVisible());
    const QImage warm = bundlePreview(QStringLiteral("warm_film.jpg"));
    QTRY_COMPARE(shownImage(cell.preview()), warm);

    // Loaded before: no spinner and the old image stays until the next turn.
    cell.setTitle(QStringLiteral("Neon Nights"));
    // Checked before any event processing: a preview at hand shows no spinner and is not put in
    // place synchronously.
    QVERIFY(!cell.loadActivity()->isVisible());
    QCOMPARE(shownImage(cell.preview()), warm);
    const QImage neon = bundlePreview(QStringLiteral("neon_nights.jpg"));
    QTRY_COMPARE(shownImage(cell.preview()), neon);
    QVERIFY(fillsWithoutSquashing(cell.preview()));
}

void TestTiles::groupVariants_data() {
    QTest::addColumn<quint64>("variant");
    QTest::addColumn<QString>("image");
    QTest::addColumn<bool>("gold");
    // Variants 0 to 2 map to premium1.jpg to premium3.jpg, only variant 2 has the gold frame, and
    // the ordinary variant shows no image at all.
    QTest::newRow("0") << quint64(0) << QStringLiteral("premium1.jpg") << false;
    QTest::newRow("1") << quint64(1) << QStringLiteral("premium2.jpg") << false;
    QTest::newRow("2") << quint64(2) << QStringLiteral("premium3.jpg") << true;
    QTest::newRow("ordinary") << quint64(GroupCollectionViewCell::kOrdinaryVariant) << QString()
                              << false;
}

void TestTiles::groupVariants() {
    QFETCH(quint64, variant);
    QFETCH(QString, image);
    QFETCH(bool, gold);
    GroupCollectionViewCell cell;
    // Sized to cellSize so the layout matches a real grid tile and the strip between preview and
    // title exists.
    cell.resize(GroupCollectionViewCell::cellSize().toSize());
    cell.show();
    // Starts from the gold variant with an image, so switching away checks that both the frame
    // colour and the image are reset.
    cell.setPlatinumType(2);
    cell.setPlatinumType(variant);
    QCOMPARE(cell.platinumType(), variant);
    QCOMPARE(shownName(cell.groupPreview()), image);
    if (image.isEmpty())
        QVERIFY(cell.groupPreview()->pixmap().isNull());
    else
        QVERIFY(fillsWithoutSquashing(cell.groupPreview()));
    // The frame's fill as drawn, in the strip between the preview and the title.
    const QRect preview(cell.groupPreview()->mapTo(&cell, QPoint(0, 0)),
                        cell.groupPreview()->size());
    const QRect title(cell.groupTitle()->mapTo(&cell, QPoint(0, 0)), cell.groupTitle()->size());
    // Middle of the strip between preview and title, e.g. preview bottom 147 and title top 155
    // give y 151, at half the cell width.
    const QPoint frame(cell.width() / 2, (preview.bottom() + title.top()) / 2);
    QVERIFY(!preview.contains(frame));
    QVERIFY(!title.contains(frame));
    const QImage drawn = cell.grab().toImage();
    // grab() returns an image in device pixels, so the logical point is scaled, e.g. at ratio 2
    // the point (73, 151) is read at (146, 302).
    const QColor fill = drawn.pixelColor(frame * drawn.devicePixelRatio());
    QCOMPARE(fill, gold ? QColor(254, 248, 196) : QColor(Qt::white));
}

void TestTiles::groupTileLoadsBundlePreview() {
    GroupCollectionViewCell cell;
    cell.show();
    cell.setGroupName(QStringLiteral("featured"));
    // Naming a group leaves the tile in the ordinary variant, which loads its preview through the
    // group queue.
    QCOMPARE(cell.platinumType(), GroupCollectionViewCell::kOrdinaryVariant);
    QTRY_VERIFY(!cell.groupPreview()->pixmap().isNull());
    const QImage shown = shownImage(cell.groupPreview());
    QCOMPARE(shown, asShown(bundlePreview(QStringLiteral("featured.jpg")), shown));
    QVERIFY(fillsWithoutSquashing(cell.groupPreview()));
}

void TestTiles::reusedGroupTileDropsLatePreview() {
    GroupCollectionViewCell cell;
    cell.show();
    cell.setGroupName(QStringLiteral("featured"));
    platform::OperationQueue *queue = ImageLoadingManager::defaultManager().groupQueue();
    QVERIFY(queue);
    // The first answer is on its way to the tile; the second waits until it has arrived.
    queue->waitUntilAllOperationsAreFinished();
    // With one operation at a time, the blocking operation keeps the halloween load from starting
    // until the semaphore is released.
    queue->setMaxConcurrentOperationCount(1);
    QSemaphore hold;
    queue->addOperationWithBlock([&hold] { hold.acquire(); });
    cell.setGroupName(QStringLiteral("halloween"));
    // Delivers the featured answer while the tile already asks for halloween; the tile must ignore
    // it and stay empty.
    QCoreApplication::processEvents();
    // Captured before releasing the semaphore because a failing QVERIFY returns at once and would
    // leave the queue blocked forever.
    const bool lateDropped = cell.groupPreview()->pixmap().isNull();
    hold.release();
    QVERIFY(lateDropped);

    // Now the halloween load runs and its answer is delivered to the tile.
    deliverGroupPreviews();
    const QImage halloween = bundlePreview(QStringLiteral("halloween.jpg"));
    QVERIFY(!halloween.isNull());
    const QImage shown = shownImage(cell.groupPreview());
    QCOMPARE(shown, asShown(halloween, shown));
}

void TestTiles::platinumNeverShowsGroupPreview() {
    GroupCollectionViewCell cell;
    cell.show();
    cell.setGroupName(QStringLiteral("featured"));
    cell.setGroupName(QStringLiteral("platinum"));
    // The variant comes from TWAnalitic::platinumType and names the image one higher, e.g. variant
    // 0 shows premium1.jpg.
    const quint64 variant = quint64(TWAnalitic::platinumType());
    QCOMPARE(cell.platinumType(), variant);
    const QString expected = QStringLiteral("premium%1.jpg").arg(variant + 1);
    QCOMPARE(shownName(cell.groupPreview()), expected);
    // The earlier group's preview arrives late and is dropped.
    deliverGroupPreviews();
    QCOMPARE(shownName(cell.groupPreview()), expected);
}

void TestTiles::promotionBadge() {
    GroupCollectionViewCell cell;
    cell.resize(GroupCollectionViewCell::cellSize().toSize());
    cell.show();
    cell.setType(4);
    // Type 4 shows the promotion badge; type 2 clears both the recorded name and the pixmap.
    QCOMPARE(shownName(cell.badgeImageView()), QStringLiteral("badge_promo.png"));
    cell.setType(2);
    QCOMPARE(shownName(cell.badgeImageView()), QString());
    QVERIFY(cell.badgeImageView()->pixmap().isNull());
    cell.setTitleText(QStringLiteral("Featured"));
    cell.setCounterTitleText(QStringLiteral("+3"));
    QCOMPARE(cell.groupTitle()->text(), QStringLiteral("Featured"));
    QCOMPARE(cell.groupCounter()->text(), QStringLiteral("+3"));
}

void TestTiles::titleFitsBesideTheCounter_data() {
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("counter");
    QTest::addColumn<bool>("shortened");
    const QString longTitle = QStringLiteral("Christmas and New Year");
    // Shortened rows are those whose title cannot fit, either beside the counter or, with no
    // counter, in the tile at all.
    QTest::newRow("long title, counter") << longTitle << "+1" << true;
    QTest::newRow("long title, wide counter") << longTitle << "+128" << true;
    QTest::newRow("short title, counter") << "New"
                                          << "+6" << false;
    QTest::newRow("no counter") << "Christmas"
                                << "" << false;
    QTest::newRow("longer than the tile, no counter")
        << "Christmas and New Year Wishes for Everyone"
        << "" << true;
}

// Filled as the home screen fills a reused tile: the title, then the counter.
void TestTiles::titleFitsBesideTheCounter() {
    QFETCH(QString, title);
    QFETCH(QString, counter);
    QFETCH(bool, shortened);
    GroupCollectionViewCell cell;
    cell.resize(GroupCollectionViewCell::cellSize().toSize());
    cell.show();
    // What the tile showed before it was reused.
    cell.setTitleText(QStringLiteral("Christmas and New Year Wishes for Everyone"));
    cell.setCounterTitleText(QStringLiteral("+99"));
    cell.setTitleText(title);
    cell.setCounterTitleText(counter);
    // titleText keeps the full title while the label may show a shortened one.
    QCOMPARE(cell.titleText(), title);
    QCOMPARE(cell.groupCounter()->text(), counter);
    const QString shown = cell.groupTitle()->text();
    if (shortened) {
        // A shortened title ends in an ellipsis, U+2026, and what comes before it must be a prefix
        // of the full title, e.g. "Christmas and N…" for "Christmas and New Year".
        QVERIFY2(shown.endsWith(QChar(0x2026)), qPrintable(shown));
        QVERIFY2(title.startsWith(shown.chopped(1)), qPrintable(shown));
    } else {
        QCOMPARE(shown, title);
    }
    const QRect titleText = drawnText(cell.groupTitle(), &cell);
    // The title's drawn text must lie inside the tile and end strictly left of where the counter's
    // text begins.
    QVERIFY2(cell.rect().contains(titleText), qPrintable(shown));
    if (!counter.isEmpty()) {
        const QRect counterText = drawnText(cell.groupCounter(), &cell);
        QVERIFY2(titleText.right() < counterText.left(),
                 qPrintable(QStringLiteral("title to %1, counter from %2")
                                .arg(titleText.right())
                                .arg(counterText.left())));
    }
}

void TestTiles::sizesAreFixedAtFirstRequest() {
    // Sizes are already fixed under the phone idiom set in init, and cases running before this one
    // have asked for them; switching to Pad must not change them.
    QCOMPARE(TemplateCollectionViewCell::cellSize(), QSizeF(147, 147));
    QCOMPARE(GroupCollectionViewCell::cellSize(), QSizeF(147, 183.75));
    platform::Device::setIdiom(platform::Device::Idiom::Pad);
    QCOMPARE(TemplateCollectionViewCell::cellSize(), QSizeF(147, 147));
    QCOMPARE(GroupCollectionViewCell::cellSize(), QSizeF(147, 183.75));
    // Restores the idiom for whatever runs after this case.
    platform::Device::setIdiom(platform::Device::Idiom::Phone);
}

void TestTiles::previewViewFillsItsFrame() {
    // The frame given to the constructor becomes the view's geometry; the image view fills it and
    // the spinner is centred, e.g. (100, 60) in 200x120.
    TemplatePreview view(QRect(10, 20, 200, 120));
    view.show();
    QCOMPARE(view.geometry(), QRect(10, 20, 200, 120));
    QCOMPARE(view.preview()->contentMode(), platform::ImageView::ContentMode::ScaleAspectFill);
    QCOMPARE(view.downloadIndicator()->style(), platform::ActivityIndicator::Style::WhiteLarge);
    QCOMPARE(view.preview()->geometry(), QRect(0, 0, 200, 120));
    QCOMPARE(view.downloadIndicator()->geometry().center(), QPoint(100, 60));
    // The image view follows the view's size; the spinner stays in the middle.
    view.resize(90, 160);
    QCOMPARE(view.preview()->geometry(), QRect(0, 0, 90, 160));
    QCOMPARE(view.downloadIndicator()->geometry().center(), QPoint(45, 80));

    view.setTitle(QStringLiteral("Neon Nights"));
    // Polled because the image view stays hidden until the preview's completion arrives.
    QTRY_VERIFY(view.preview()->isVisible());
    QVERIFY(fillsWithoutSquashing(view.preview()));
}

void TestTiles::previewViewShowsTitle_data() {
    QTest::addColumn<bool>("loadedBefore");
    QTest::addColumn<QString>("earlierTitle");
    // Rows cover a preview already cached, one loaded after the title is set, and a late preview
    // of an earlier title.
    QTest::newRow("preview already loaded") << true << QString();
    QTest::newRow("preview loaded later") << false << QString();
    QTest::newRow("late preview of an earlier title") << false << slowTitle;
}

void TestTiles::previewViewShowsTitle() {
    QFETCH(bool, loadedBefore);
    QFETCH(QString, earlierTitle);
    const QString title = QStringLiteral("Warm Film");
    const QImage expected = bundlePreview(QStringLiteral("warm_film.jpg"));
    QVERIFY(!expected.isNull());
    if (loadedBefore) {
        // Loads Warm Film before the view exists, so the first row finds the preview at hand.
        const std::shared_ptr<bool> loaded = whenDelivered(title);
        QTRY_VERIFY(*loaded);
    }
    TemplatePreview view;
    view.resize(160, 120);
    view.show();
    std::shared_ptr<bool> lateDelivered;
    if (!earlierTitle.isEmpty()) {
        // The earlier title's preview is the one scripted to arrive a second late; its flag is
        // registered after the view asked for it.
        view.setTitle(earlierTitle);
        lateDelivered = whenDelivered(earlierTitle);
    }

    view.setTitle(title);
    QCOMPARE(view.title(), title);
    // Spinning until the completion comes, also for a preview at hand.
    QVERIFY(!view.preview()->isVisible());
    QVERIFY(view.preview()->pixmap().isNull());
    QVERIFY(view.downloadIndicator()->isVisible());
    QVERIFY(view.downloadIndicator()->isAnimating());

    // Once the preview appears the spinner must be hidden and stopped, and the image must match
    // the bundle preview.
    QTRY_VERIFY(view.preview()->isVisible());
    QVERIFY(!view.downloadIndicator()->isVisible());
    QVERIFY(!view.downloadIndicator()->isAnimating());
    QCOMPARE(shownImage(view.preview()), expected);
    if (lateDelivered) {
        // The late preview has not come yet; once it does, the shown image and the hidden spinner
        // must stay unchanged.
        QVERIFY(!*lateDelivered);
        QTRY_VERIFY_WITH_TIMEOUT(*lateDelivered, 10000);
        QCOMPARE(shownImage(view.preview()), expected);
        QVERIFY(!view.downloadIndicator()->isVisible());
    }
}

// Creates the application object QtTest needs and runs every test slot in declaration order.
QTEST_MAIN(TestTiles)
#include "tst_tiles.moc"
