/*
 * Drives the crop screen through its controller inside a staged window and checks what a user
 * would see and what the screen sends on. Each test builds a Stage, which installs a template on
 * the delegate, pushes a CropViewController over a first screen and records every screenRequested
 * emission as a Request, so assertions can read the process request after tapProcess. A fresh
 * EventLogFixture is made before each test and reset after it, and init clears the user defaults
 * the screen reads, so choices written by one test never reach the next. The last test instead
 * starts the whole program and reaches the screen from the photo screen.
 */
#include "ApplicationMain.h"
#include "Browsing/RootViewController.h"
#include "Catalogue/CacheManager.h"
#include "Catalogue/Group.h"
#include "Catalogue/Template.h"
#include "EventLogFixture.h"
#include "Finger.h"
#include "Platform/Core/Bundle.h"
#include "Platform/Core/HomeRoot.h"
#include "Platform/Core/UserDefaults.h"
#include "Platform/Services/Reachability.h"
#include "Platform/UI/AlertView.h"
#include "Platform/UI/Animation.h"
#include "Platform/UI/BarButtonItem.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/NavigationBar.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/NavigationItem.h"
#include "Platform/UI/ScrollView.h"
#include "Platform/UI/ZoomScrollView.h"
#include "Processing/ProcessInfo.h"
#include "Processing/ProcessInfoCartoon.h"
#include "Result/CropView.h"
#include "Result/CropViewController.h"
#include "Result/InstagraCropViewDelegate.h"
#include "ScreenStage.h"
#include "Selection/PreviewButton.h"
#include "Selection/TemplateViewController.h"
#include "Shell/kelvoAppDelegate.h"
#include "StoredPhotos.h"
#include "TemplateScreenOpener.h"

#include <QDir>
#include <QPushButton>
#include <QtTest>

#include <memory>

using platform::AlertView;

namespace {

// One recorded screenRequested emission: the interface file name, the names of the images in
// order, and the process info shared with the screen.
struct Request {
    QString screen;
    QStringList images;
    std::shared_ptr<ProcessInfo> info;
};

// Turns a template's aspect lists into the nested QVariantList that Template::setAspects takes,
// one inner list per slot; for example {{1.0, 1.5}, {0.5}} becomes two entries, of two ratios and
// one. An empty outer list gives an empty result.
QVariantList ratios(const QList<QList<double>> &entries) {
    QVariantList aspects;
    for (const QList<double> &slot : entries) {
        QVariantList entry;
        for (double ratio : slot)
            entry.append(ratio);
        aspects.append(QVariant(entry));
    }
    return aspects;
}

// Compares the icon a button shows, rendered at the strip height, with the named image scaled to
// that same rendered size, so a button is judged by its pixels rather than by the file it was set
// from.
bool sameIcon(const QPushButton *button, const QString &name) {
    return button->icon().pixmap(CropViewController::stripHeight).toImage() ==
           platform::Image::named(name).pixmap().toImage().scaled(
               button->icon().pixmap(CropViewController::stripHeight).size());
}

// Rectangles match when every coordinate and side differs by at most one unit, which absorbs
// rounding from zoom and offset arithmetic.
bool near(const QRectF &a, const QRectF &b) {
    return std::abs(a.x() - b.x()) <= 1 && std::abs(a.y() - b.y()) <= 1 &&
           std::abs(a.width() - b.width()) <= 1 && std::abs(a.height() - b.height()) <= 1;
}

// Records the two callbacks of the square crop mode: each applied image is kept for inspection,
// and each cancel bumps a counter.
class InstagramListener : public InstagraCropViewDelegate {
public:
    QList<platform::Image> applied;
    int cancelled = 0;
    void instagramCropApply(const platform::Image &image) override { applied.append(image); }
    void instagramCropCancel() override { ++cancelled; }
};

// The crop screen as a user meets it (ScreenStage, in the test's home): the delegate with a
// current template, the screen pushed over a first screen, its process requests recorded.
class Stage : public ScreenStage {
public:
    // The default template offers square, wide and tall ratios in one slot, so every aspect button
    // can show; tests that need another set call useTemplate again before show.
    Stage() : ScreenStage(FirstScreen::Plain, Services::None) { useTemplate({{1.0, 1.5, 0.75}}); }

    // Builds a new template on each call and makes it the delegate's current one; the screen reads
    // it when shown, so this must come before show. The title and id are fixed so request checks
    // can expect them.
    void useTemplate(const QList<QList<double>> &entries, const QString &group = "collage",
                     bool animated = false) {
        auto entry = std::make_shared<Template>();
        entry->setTitle(QStringLiteral("Cool Breeze"));
        entry->setGroup(group);
        entry->setTemplateId(7);
        entry->setSupportsAnimation(animated);
        entry->setAspects(ratios(entries));
        delegate.setCurrentTemplate(entry);
    }

    // Each name becomes an Image stamped with the current time. The signal is connected before the
    // push, so no request made while showing is missed. Returns whether the push succeeded.
    bool show(const QStringList &names) {
        QList<Image> images;
        for (const QString &name : names)
            images.append(Image(name, QDateTime::currentDateTime()));
        screen = std::make_shared<CropViewController>();
        screen->setImages(images);
        connect();
        return push(screen);
    }

    // The square crop mode takes one canvas instead of named photos. It is set as the only
    // controller in the stack rather than pushed, which makes it the first screen, with a back
    // button that cancels.
    bool showInstagram(const platform::Image &canvas, InstagramListener *listener) {
        screen = std::make_shared<CropViewController>();
        screen->setInstagramCrop(true);
        screen->setInstagramImage(canvas);
        screen->setInstagramCropDelegate(listener);
        connect();
        navigation->setViewControllers({screen}, false);
        return showWindow();
    }

    // The context object is the receiver, so the connection is dropped when the Stage goes away.
    // The lambda keeps image names rather than Image objects, so later changes to the screen's
    // images leave recorded requests as they were.
    void connect() {
        QObject::connect(screen.get(), &CropViewController::screenRequested, &context,
                         [this](const QString &file, const QList<Image> &images,
                                std::shared_ptr<ProcessInfo> info) {
                             Request request{file, {}, info};
                             for (const Image &image : images)
                                 request.images.append(image.name());
                             requests.append(request);
                         });
    }

    // Triggers the right bar item's action directly instead of tapping its button;
    // pinchLeavesTheBarLookingAsItWas taps the real button where the bar's touch handling matters.
    void tapProcess() { screen->navigationItem()->rightBarButtonItem()->trigger(); }
    // The user zooms in and drags the photo.
    void frame(double zoom, QPointF offset) {
        // Zoom first, then report the end of zooming, then move: the end of a pinch opens the
        // content to the whole photo, so the offset is set only once all of it can be reached.
        screen->cropView()->scrollView()->setZoomScale(zoom);
        screen->cropView()->scrollViewDidEndZooming(screen->cropView()->scrollView(), nullptr,
                                                    zoom);
        screen->cropView()->scrollView()->setContentOffset(offset);
    }

    // The controller under test; each call to show or showInstagram replaces it.
    std::shared_ptr<CropViewController> screen;
    // Receiver for the request connection; it lives exactly as long as the Stage.
    QObject context;
    // Every request the screen emitted, oldest first.
    QList<Request> requests;
};

} // namespace

class TestCropScreen : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    // Drops the fixture after each test, pairing with init, which builds a new one.
    void cleanup() { m_env.reset(); }
    void onePhotoFillsTheScreen();
    void firstAspectAndButtons_data();
    void firstAspectAndButtons();
    void aspectButtonsChangeTheFrame();
    void switchingPhotosKeepsEachCrop();
    void turns();
    void turnInProgressEndsBeforeTheCropIsRead_data();
    void turnInProgressEndsBeforeTheCropIsRead();
    void pinchLeavesTheBarLookingAsItWas();
    void collageRequest_data();
    void collageRequest();
    void caricatureRequestSetsItsDefaults();
    void processingTwiceBuildsTheRequestAgain();
    void unreadablePhotoIsNeverSent();
    void instagramModeCutsASquare();
    void screenshotWithThreePhotos();
    void samplePickedOnThePhotoScreenOpensIt();

private:
    std::unique_ptr<EventLogFixture> m_env;
};

// Runs once: network backends are off, and animations finish at once so geometry can be read
// straight after a tap. The one test that needs a running animation turns this off and restores it
// itself.
void TestCropScreen::initTestCase() {
    platform::Reachability::setRealBackendsEnabled(false);
    platform::Animation::setInstant(true);
}

// Every test gets its own fixture; if it cannot be prepared, the test stops here with the
// fixture's error.
void TestCropScreen::init() {
    m_env = std::make_unique<EventLogFixture>();
    QVERIFY2(m_env->isReady(), qPrintable(m_env->errorString()));
    platform::UserDefaults &defaults = platform::UserDefaults::standard();
    // These keys are read or written on the processing path. Clearing them makes every test start
    // with them unset, which the collage rows that leave a value unset rely on.
    for (const char *key : {"text", "Animation", "watermark", "Face autocrop", "Cartoon effect"})
        defaults.removeObjectForKey(QLatin1String(key));
}

void TestCropScreen::onePhotoFillsTheScreen() {
    Stage stage;
    const QString photo = StoredPhotos::addRecent({400, 300}, 1);
    // A 400 x 300 photo has a ratio of about 1.33. Of the first entry's 1.0, 1.5 and 0.75, the
    // nearest is 1.5: it is 0.17 away, against 0.33 and 0.58.
    stage.useTemplate({{1.0, 1.5, 0.75}, {0.5}});
    QVERIFY(stage.show({photo}));
    QCOMPARE(stage.screen->title(), QStringLiteral("Crop photo"));
    // No strip: the crop view reaches from the top to the tool bar.
    QVERIFY(!stage.screen->scrollView());
    // Polled, since the layout may settle after show returns.
    QTRY_COMPARE(stage.screen->cropView()->geometry().top(), 0);
    // Bottom plus one: a QRect's bottom is its last row inside, so the crop view and the tool bar
    // touch with no gap.
    QCOMPARE(stage.screen->cropView()->geometry().bottom() + 1,
             stage.screen->toolBarView()->geometry().top());
    // The template's first entry, for all that it has two.
    QCOMPARE(stage.screen->currentAspect(), 1.5f);
    // currentAspect is a float; the crop view holds the same value widened to double, hence
    // double(1.5f) rather than 1.5.
    QCOMPARE(stage.screen->cropView()->cropAspect(), double(1.5f));
    QVERIFY(!stage.screen->cropView()->imageView()->pixmap().isNull());
    QVERIFY(stage.screen->rotateButton()->isVisible());
}

// Rows pair a template's ratios and a photo with the aspect picked first, which of the square,
// horizontal and vertical buttons show, and the ratio held for the vertical button, 0 when there
// is none.
void TestCropScreen::firstAspectAndButtons_data() {
    QTest::addColumn<QList<QList<double>>>("entries");
    QTest::addColumn<QSize>("photo");
    QTest::addColumn<bool>("squarePrefered");
    QTest::addColumn<float>("aspect");
    // Square, horizontal and vertical buttons shown.
    QTest::addColumn<QList<bool>>("shown");
    QTest::addColumn<float>("vertical");

    const QList<QList<double>> three{{1.0, 1.5, 0.75}};
    // 400 x 300 is about 1.33, and 1.5 is the nearest of 1.0, 1.5 and 0.75.
    QTest::newRow("nearest ratio")
        << three << QSize(400, 300) << false << 1.5f << QList<bool>{true, true, true} << 0.75f;
    // With the square preference set on the delegate, 1.0 wins even though it lies farther away.
    QTest::newRow("square prefered")
        << three << QSize(400, 300) << true << 1.0f << QList<bool>{true, true, true} << 0.75f;
    // A square photo, ratio 1, lies 0.5 from both 0.5 and 1.5, and the tie goes to the later
    // ratio. The list has no 1.0, so no square button shows.
    QTest::newRow("equally near: the later")
        << QList<QList<double>>{{0.5, 1.5}} << QSize(300, 300) << false << 1.5f
        << QList<bool>{false, true, true} << 0.5f;
    // A 300 x 400 photo is exactly 0.75 and starts there. The vertical button holds 0.8, the later
    // vertical ratio, and is the only button shown.
    QTest::newRow("two vertical ratios: the later fills the slot")
        << QList<QList<double>>{{0.75, 0.8}} << QSize(300, 400) << false << 0.75f
        << QList<bool>{false, false, true} << 0.8f;
    // A single ratio leaves nothing to switch to, so no button shows and no vertical ratio is
    // held.
    QTest::newRow("one ratio") << QList<QList<double>>{{1.3333}} << QSize(300, 400) << false
                               << 1.3333f << QList<bool>{false, false, false} << 0.0f;
    // An empty template falls back to the photo's own shape, 400 / 300.
    QTest::newRow("no ratios") << QList<QList<double>>{} << QSize(400, 300) << false
                               << float(400.0 / 300.0) << QList<bool>{false, false, false} << 0.0f;
}

void TestCropScreen::firstAspectAndButtons() {
    QFETCH(QList<QList<double>>, entries);
    QFETCH(QSize, photo);
    QFETCH(bool, squarePrefered);
    QFETCH(float, aspect);
    QFETCH(QList<bool>, shown);
    QFETCH(float, vertical);

    Stage stage;
    stage.useTemplate(entries);
    stage.delegate.setInstagramPrefered(squarePrefered);
    QVERIFY(stage.show({StoredPhotos::addRecent(photo, 2)}));
    QCOMPARE(stage.screen->currentAspect(), aspect);
    QCOMPARE(stage.screen->itemSquareFrame()->isVisible(), shown[0]);
    QCOMPARE(stage.screen->itemHorFrame()->isVisible(), shown[1]);
    QCOMPARE(stage.screen->itemVertFrame()->isVisible(), shown[2]);
    QCOMPARE(stage.screen->currentAspectVert(), vertical);
    // The button of the aspect in use shows it.
    if (shown[1])
        QCOMPARE(sameIcon(stage.screen->itemHorFrame(),
                          aspect == 1.5f ? "ic_crop_hor1.png" : "ic_crop_hor.png"),
                 true);
}

void TestCropScreen::aspectButtonsChangeTheFrame() {
    Stage stage;
    // Two slots: the first photo reads {1.0, 1.5} and the second reads {0.75, 1.5}. The first
    // photo, 400 x 300, starts on 1.5.
    stage.useTemplate({{1.0, 1.5}, {0.75, 1.5}});
    QVERIFY(stage.show(
        {StoredPhotos::addRecent({400, 300}, 3), StoredPhotos::addRecent({300, 400}, 4)}));
    CropView *crop = stage.screen->cropView();
    QCOMPARE(stage.screen->currentAspect(), 1.5f);
    QVERIFY(stage.screen->itemSquareFrame()->isVisible());
    QVERIFY(!stage.screen->itemVertFrame()->isVisible());

    // The aspect in use: nothing changes, not even the zoom.
    stage.frame(2.0, {40, 30});
    stage.tap(stage.screen->itemHorFrame());
    QCOMPARE(crop->scrollView()->zoomScale(), 2.0);
    QCOMPARE(crop->scrollView()->contentOffset(), QPointF(40, 30));

    // Switching to square swaps the icons, so the square button takes its selected image, and
    // makes the frame as wide as it is tall.
    stage.tap(stage.screen->itemSquareFrame());
    QCOMPARE(stage.screen->currentAspect(), 1.0f);
    QCOMPARE(crop->cropAspect(), 1.0);
    QVERIFY(sameIcon(stage.screen->itemSquareFrame(), "ic_crop_square1.png"));
    QVERIFY(sameIcon(stage.screen->itemHorFrame(), "ic_crop_hor.png"));
    QCOMPARE(crop->cropFrameRect().width(), crop->cropFrameRect().height());

    // The second photo offers a vertical frame and no square one.
    stage.tap(stage.screen->thumbnails().at(1));
    QVERIFY(!stage.screen->itemSquareFrame()->isVisible());
    QVERIFY(stage.screen->itemVertFrame()->isVisible());
    QCOMPARE(stage.screen->currentAspect(), 0.75f);
}

void TestCropScreen::switchingPhotosKeepsEachCrop() {
    Stage stage;
    // One ratio, so this test is about the strip and the state kept for each photo, not about
    // aspect buttons.
    stage.useTemplate({{1.0}});
    const QStringList photos{StoredPhotos::addRecent({800, 600}, 5),
                             StoredPhotos::addRecent({600, 800}, 6),
                             StoredPhotos::addRecent({640, 480}, 7)};
    QVERIFY(stage.show(photos));
    const QList<PreviewButton *> strip = stage.screen->thumbnails();
    QCOMPARE(strip.size(), 3);
    // The first thumbnail starts highlighted.
    QCOMPARE(strip[0]->palette().color(QPalette::Window), CropViewController::highlightColor);
    // Thumbnails are square, one strip height on each side, with a gap of 3 between them, so the
    // second starts at stripHeight + 3.
    QCOMPARE(strip[1]->geometry(),
             QRect(CropViewController::stripHeight + 3, 0, CropViewController::stripHeight,
                   CropViewController::stripHeight));
    CropView *crop = stage.screen->cropView();

    // The first photo turned and framed, then the second shown and framed.
    stage.tap(stage.screen->rotateRightButton());
    stage.frame(2.0, {60, 20});
    // Taken after the turn and the framing, for comparison when the first photo comes back.
    const QRectF first = crop->cropRect();
    stage.tap(strip[1]);
    QCOMPARE(stage.screen->currentImageIndex(), 1);
    QCOMPARE(strip[1]->palette().color(QPalette::Window), CropViewController::highlightColor);
    QCOMPARE(strip[0]->palette().color(QPalette::Window), QColor(Qt::transparent));
    // A photo not yet touched starts upright at zoom 1; the first photo's turn and zoom do not
    // carry over.
    QCOMPARE(crop->rotationAngle(), 0);
    QCOMPARE(crop->scrollView()->zoomScale(), 1.0);
    stage.frame(1.5, {10, 50});
    const QRectF second = crop->cropRect();

    // Back to the first: its turn and frame again.
    stage.tap(strip[0]);
    QCOMPARE(crop->rotationAngle(), 1);
    QVERIFY2(near(crop->cropRect(), first), "first photo's crop lost");
    // The view still holds the photo at its original 800 x 600, even while it is shown turned.
    QCOMPARE(crop->image().pixels().size(), QSize(800, 600));
    // A preview tag shows the second photo without moving the highlight.
    stage.screen->clickPreview(101);
    // Here tag 101 leads to the second photo, index 1, while the strip highlight stays on the
    // first thumbnail.
    QCOMPARE(stage.screen->currentImageIndex(), 1);
    QVERIFY(near(crop->cropRect(), second));
    QCOMPARE(strip[0]->palette().color(QPalette::Window), CropViewController::highlightColor);

    // The request holds both crops, and the third photo's empty one.
    stage.tapProcess();
    // One tap gives exactly one request.
    QCOMPARE(stage.requests.size(), 1);
    const QStringList rects = stage.requests[0].info->cropRects();
    QCOMPARE(rects.size(), 3);
    CropData record;
    record.setImageSize(QSizeF(800, 600));
    record.setCropRect(first);
    record.setRotationAngle(1);
    // Each entry is CropData's description of the photo size, the crop and the turn count, so a
    // record built from the same values must print the same text.
    QCOMPARE(rects[0], record.description());
    // The third photo was never shown, so its crop stays all zero.
    QCOMPARE(rects[2], QStringLiteral("(0.000000,0.000000,0.000000,0.000000)"));
    // Turn counts reach the request as degrees: one quarter turn is 90, and an untouched photo is
    // 0.
    QCOMPARE(stage.requests[0].info->rotations(), (QList<double>{90, 0, 0}));
    // Image names in the request follow the strip order.
    QCOMPARE(stage.requests[0].images, photos);
}

void TestCropScreen::turns() {
    Stage stage;
    QVERIFY(stage.show({StoredPhotos::addRecent({400, 300}, 8)}));
    // A left turn from upright wraps round to 3 quarter turns rather than -1.
    stage.tap(stage.screen->rotateLeftButton());
    QCOMPARE(stage.screen->cropView()->rotationAngle(), 3);
    stage.tap(stage.screen->rotateRightButton());
    // One right turn brings 3 back to 0; four more go once round and land on 0 again.
    for (int turn = 0; turn < 4; ++turn)
        stage.tap(stage.screen->rotateRightButton());
    QCOMPARE(stage.screen->cropView()->rotationAngle(), 0);
    stage.tapProcess();
    QCOMPARE(stage.requests.size(), 1);
    // The request therefore carries 0 degrees, not a full circle.
    QCOMPARE(stage.requests[0].info->rotations(), QList<double>{0});
}

// Two ways to leave the photo while its turn is still animating: processing at once, or first
// switching to the other photo.
void TestCropScreen::turnInProgressEndsBeforeTheCropIsRead_data() {
    QTest::addColumn<bool>("viaThumbnail");
    QTest::newRow("process button") << false;
    QTest::newRow("another photo's thumbnail") << true;
}

void TestCropScreen::turnInProgressEndsBeforeTheCropIsRead() {
    QFETCH(bool, viaThumbnail);
    Stage stage;
    // A single ratio of 1.5, so the expected crop is easy to work out.
    stage.useTemplate({{1.5}});
    const QStringList photos{StoredPhotos::addRecent({400, 300}, 18),
                             StoredPhotos::addRecent({400, 300}, 19)};
    QVERIFY(stage.show(photos));
    CropView *crop = stage.screen->cropView();
    // The turn shows on the screen, and the user goes on before it has ended.
    platform::Animation::setInstant(false);
    // The guard turns instant animations back on however the test ends, since a failing check
    // returns early.
    const auto instantAgain = qScopeGuard([] { platform::Animation::setInstant(true); });
    stage.tap(stage.screen->rotateRightButton());
    if (viaThumbnail) {
        stage.tap(stage.screen->thumbnails().at(1));
        QCOMPARE(stage.screen->currentImageIndex(), 1);
    }
    stage.tapProcess();
    QCOMPARE(stage.requests.size(), 1);
    // Only the first photo was turned; the unfinished animation still counts as a full quarter
    // turn.
    QCOMPARE(stage.requests[0].info->rotations(), (QList<double>{90, 0}));
    // The turned photo centred under the frame: every fraction within the photo.
    const QString text = stage.requests[0].info->cropRects().at(0);
    // The text has the form "(a,b,c,d)": the parentheses are stripped and the four numbers are
    // split on commas.
    const QStringList fractions = text.mid(1, text.size() - 2).split(QLatin1Char(','));
    QCOMPARE(fractions.size(), 4);
    // (0, 100, 300, 200) of the turned 300 x 400 photo, in fractions of the upright one.
    const QList<double> expected{0.25, 0, 0.75, 1};
    // Allows 0.005 of the photo's side. In the upright 400 x 300 photo, rows 100 to 300 of the
    // turned photo become columns 100 to 300, that is 0.25 to 0.75 of the width, over the full
    // height from 0 to 1.
    for (qsizetype side = 0; side < 4; ++side)
        QVERIFY2(std::abs(fractions[side].toDouble() - expected[side]) < 0.005, qPrintable(text));
    // Back on the first photo, it shows turned, framed as it was sent.
    if (viaThumbnail) {
        // Coming back must restore the finished turn and the framing that was sent, not a
        // half-turned state.
        stage.tap(stage.screen->thumbnails().at(0));
        QCOMPARE(crop->rotationAngle(), 1);
        QVERIFY2(near(crop->cropRect(), QRectF(0, 100, 300, 200)), "first photo's framing lost");
    }
}

void TestCropScreen::pinchLeavesTheBarLookingAsItWas() {
    Stage stage;
    QVERIFY(stage.show({StoredPhotos::addRecent({400, 300}, 20)}));
    // Looks up the real button the bar made for the process item, so taps go through the bar as a
    // user's do.
    platform::NavigationBar *bar = stage.navigation->navigationBar();
    QAbstractButton *process =
        bar->buttonForItem(stage.screen->navigationItem()->rightBarButtonItem().get());
    QVERIFY(process);
    QTRY_VERIFY(process->isVisible());
    // A snapshot of the bar before any touch, compared again in the middle of the pinch.
    const QImage before = bar->grab().toImage();
    const std::unique_ptr<QPointingDevice> touchScreen(QTest::createTouchDevice());
    // The pinch starts at the frame's centre, mapped into window coordinates, with the two fingers
    // 20 to either side of it.
    const QPoint middle = stage.screen->cropView()->mapTo(
        &stage.window, stage.screen->cropView()->cropFrameRect().center().toPoint());
    const QPoint left = middle - QPoint(20, 0);
    const QPoint right = middle + QPoint(20, 0);
    // Touch sequence: the first finger goes down, the second joins while the first holds still,
    // then both move 20 outwards, which the scroll view takes as a zoom in progress.
    QTest::touchEvent(&stage.window, touchScreen.get()).press(0, left, &stage.window);
    QTest::touchEvent(&stage.window, touchScreen.get())
        .move(0, left, &stage.window)
        .press(1, right, &stage.window);
    QTest::touchEvent(&stage.window, touchScreen.get())
        .move(0, left - QPoint(20, 0), &stage.window)
        .move(1, right + QPoint(20, 0), &stage.window);
    QVERIFY(stage.screen->cropView()->scrollView()->isZooming());

    // During the pinch the bar takes no touches, and looks as it did.
    QVERIFY(bar->isEnabled() && process->isEnabled());
    QCOMPARE(bar->grab().toImage(), before);
    // A tap on the still enabled button during the pinch sends nothing.
    stage.tap(process);
    QVERIFY(stage.requests.isEmpty());

    // Lifting both fingers ends the zoom; only then does the same tap give one request.
    QTest::touchEvent(&stage.window, touchScreen.get())
        .release(0, left - QPoint(20, 0), &stage.window)
        .release(1, right + QPoint(20, 0), &stage.window);
    QVERIFY(!stage.screen->cropView()->scrollView()->isZooming());
    stage.tap(process);
    QCOMPARE(stage.requests.size(), 1);
}

// Rows set or leave unset the Animation, text and watermark defaults, where an invalid QVariant
// means the key stays unset. The last column says whether the request should be animated.
void TestCropScreen::collageRequest_data() {
    QTest::addColumn<bool>("animatedTemplate");
    QTest::addColumn<QVariant>("animation");
    QTest::addColumn<QVariant>("text");
    QTest::addColumn<QVariant>("watermark");
    QTest::addColumn<bool>("animated");

    // Animated only when the template supports animation and the Animation default is also true.
    QTest::newRow("animated template, animation on")
        << true << QVariant(true) << QVariant("Hello") << QVariant(true) << true;
    QTest::newRow("still template, animation on")
        << false << QVariant(true) << QVariant() << QVariant(false) << false;
    // An empty string is still a set value, so the text comes through empty but not null. An unset
    // watermark reads as false.
    QTest::newRow("animated template, animation off")
        << true << QVariant(false) << QVariant("") << QVariant() << false;
    // With Animation unset, even an animated template gives a still request.
    QTest::newRow("nothing set") << true << QVariant() << QVariant() << QVariant() << false;
}

void TestCropScreen::collageRequest() {
    QFETCH(bool, animatedTemplate);
    QFETCH(QVariant, animation);
    QFETCH(QVariant, text);
    QFETCH(QVariant, watermark);
    QFETCH(bool, animated);

    platform::UserDefaults &defaults = platform::UserDefaults::standard();
    // Only valid values are written, so a row that leaves a key unset keeps it as init cleared it.
    if (animation.isValid())
        defaults.setBool(animation.toBool(), QStringLiteral("Animation"));
    if (text.isValid())
        defaults.setObject(text, QStringLiteral("text"));
    if (watermark.isValid())
        defaults.setBool(watermark.toBool(), QStringLiteral("watermark"));
    Stage stage;
    stage.useTemplate({{1.0}}, QStringLiteral("collage"), animatedTemplate);
    QVERIFY(stage.show({StoredPhotos::addRecent({400, 300}, 9)}));
    stage.tapProcess();
    QCOMPARE(stage.requests.size(), 1);
    const ProcessInfo &info = *stage.requests[0].info;
    // A collage request goes to the process screen, named by its interface file.
    QCOMPARE(stage.requests[0].screen, QStringLiteral("ProcessViewController"));
    QCOMPARE(info.method(), 1);
    QCOMPARE(info.templateName(), QStringLiteral("Cool Breeze"));
    QCOMPARE(info.text(), text.toString());
    // The text is null exactly when the default was never set; an empty stored string stays
    // non-null.
    QCOMPARE(info.text().isNull(), !text.isValid());
    QCOMPARE(info.isWaterMark(), watermark.toBool());
    QCOMPARE(info.isAnimated(), animated);
    QVERIFY(!info.isCropPortrait());
    // The collage never writes the caricature's defaults.
    QCOMPARE(defaults.objectForKey(QStringLiteral("Animation")).isValid(), animation.isValid());
    QVERIFY(!defaults.objectForKey(QStringLiteral("Face autocrop")).isValid());
}

void TestCropScreen::caricatureRequestSetsItsDefaults() {
    Stage stage;
    // The "anim" group leads to a cartoon request, checked below with dynamic_cast.
    stage.useTemplate({{0.75}}, QStringLiteral("anim"));
    // Text is set here, yet the caricature request carries none, and no template name either.
    platform::UserDefaults::standard().setObject(QStringLiteral("Hi"), QStringLiteral("text"));
    QVERIFY(stage.show({StoredPhotos::addRecent({300, 400}, 10)}));
    stage.tapProcess();
    QCOMPARE(stage.requests.size(), 1);
    auto *cartoon = dynamic_cast<ProcessInfoCartoon *>(stage.requests[0].info.get());
    QVERIFY(cartoon);
    platform::UserDefaults &defaults = platform::UserDefaults::standard();
    // Both Animation and Face autocrop were unset beforehand, and processing writes both as true.
    QCOMPARE(defaults.objectForKey(QStringLiteral("Animation")), QVariant(true));
    QCOMPARE(defaults.objectForKey(QStringLiteral("Face autocrop")), QVariant(true));
    QCOMPARE(cartoon->cartoonEffectType(), 7);
    QVERIFY(cartoon->useMorphing());
    QVERIFY(cartoon->isCropPortrait());
    QVERIFY(!cartoon->useCartoon());
    QVERIFY(cartoon->templateName().isEmpty());
    QVERIFY(cartoon->text().isEmpty());
    // One photo gives one crop entry.
    QCOMPARE(cartoon->cropRects().size(), 1);

    // Values the user chose stay.
    defaults.setBool(false, QStringLiteral("Animation"));
    defaults.setBool(true, QStringLiteral("Cartoon effect"));
    // The second request, after the user's own values: morphing follows Animation being off, the
    // cartoon follows Cartoon effect being on, and the portrait crop stays.
    stage.tapProcess();
    auto *again = dynamic_cast<ProcessInfoCartoon *>(stage.requests[1].info.get());
    QVERIFY(again && !again->useMorphing() && again->useCartoon() && again->isCropPortrait());
}

void TestCropScreen::processingTwiceBuildsTheRequestAgain() {
    // The default template, with two photos of the same shape.
    Stage stage;
    QVERIFY(stage.show(
        {StoredPhotos::addRecent({400, 300}, 11), StoredPhotos::addRecent({400, 300}, 12)}));
    stage.tapProcess();
    stage.tap(stage.screen->rotateRightButton());
    stage.tapProcess();
    QCOMPARE(stage.requests.size(), 2);
    QCOMPARE(stage.requests[0].screen, stage.requests[1].screen);
    // Distinct info objects: the second request is built anew rather than the first one being
    // updated.
    QVERIFY(stage.requests[0].info != stage.requests[1].info);
    QCOMPARE(stage.requests[0].info->rotations(), (QList<double>{0, 0}));
    // The turn made between the taps shows only in the second request.
    QCOMPARE(stage.requests[1].info->rotations(), (QList<double>{90, 0}));
    // The screen comes back from the result: every photo starts again.
    stage.navigation->pushViewController(std::make_shared<platform::ViewController>(), false);
    stage.navigation->popViewController(false);
    // Polled until the crop screen is on top again after the pop.
    QTRY_COMPARE(stage.navigation->topViewController(), stage.screen.get());
    QCOMPARE(stage.screen->cropView()->rotationAngle(), 0);
    // Both the visible view and the data stored for each photo start upright again.
    QCOMPARE(stage.screen->imagesData().at(0).rotationAngle(), 0);
}

void TestCropScreen::unreadablePhotoIsNeverSent() {
    Stage stage;
    // Two photos are stored, then the cached file of the second is deleted so it cannot be read
    // when shown.
    const QString good = StoredPhotos::addRecent({400, 300}, 13);
    const QString gone = StoredPhotos::addRecent({300, 400}, 14);
    const std::optional<QString> goneFile = CacheManager::getCachedImagePathWithName(gone);
    // Precondition: the cache path exists and its removal succeeds.
    QVERIFY(goneFile && QFile::remove(*goneFile));
    QVERIFY(stage.show({good, gone}));
    // The first, readable photo still shows.
    QVERIFY(!stage.screen->cropView()->imageView()->pixmap().isNull());
    // The missing photo shows nothing, never the photo before it.
    stage.tap(stage.screen->thumbnails().at(1));
    QVERIFY(stage.screen->cropView()->imageView()->pixmap().isNull());
    // An unreadable photo leaves an empty crop rectangle.
    QCOMPARE(stage.screen->cropView()->cropRect(), QRectF());
    stage.tapProcess();
    // Processing with an unreadable photo sends no request; instead exactly one alert shows, with
    // the bundle's localized error_unknown text.
    QVERIFY(stage.requests.isEmpty());
    QTRY_COMPARE(AlertView::visibleAlerts().size(), 1);
    QCOMPARE(AlertView::visibleAlerts().first()->message(),
             platform::Bundle::main().localizedString(QStringLiteral("error_unknown")));
}

void TestCropScreen::instagramModeCutsASquare() {
    Stage stage;
    InstagramListener listener;
    // A solid 1000 x 1000 canvas, so the size of the cut is the only thing checked.
    QImage canvas(1000, 1000, QImage::Format_RGB32);
    canvas.fill(Qt::darkGreen);
    QVERIFY(stage.showInstagram(platform::Image(canvas), &listener));
    CropViewController *screen = stage.screen.get();
    // In this mode there is no thumbnail strip, turn button or aspect button, and the crop is
    // fixed square.
    QVERIFY(!screen->scrollView());
    QVERIFY(!screen->rotateButton()->isVisible());
    QVERIFY(!screen->itemSquareFrame()->isVisible());
    QCOMPARE(screen->cropView()->minimumSize(), CropViewController::instagramMinimumSize);
    QCOMPARE(screen->cropView()->cropAspect(), 1.0);
    // 1000 pixels over 613: the frame may span down to 613 of them.
    QVERIFY(std::abs(screen->cropView()->scrollView()->maximumZoomScale() - 1000.0 / 613) < 1e-3);
    // At zoom 1.5 the square frame covers 1000 / 1.5, about 667 photo pixels, which is the side
    // expected for the cut.
    stage.frame(1.5, {30, 40});
    stage.tapProcess();
    // This mode hands its image to the listener instead of emitting screenRequested.
    QVERIFY(stage.requests.isEmpty());
    QCOMPARE(listener.applied.size(), 1);
    const QImage cut = listener.applied.first().pixels();
    QVERIFY2(std::abs(cut.width() - 667) <= 1 && cut.width() == cut.height(),
             qPrintable(QStringLiteral("%1x%2").arg(cut.width()).arg(cut.height())));
    // The first screen of its stack: a back button that asks the delegate to close it.
    auto back = screen->navigationItem()->leftBarButtonItems();
    QCOMPARE(back.size(), 1);
    back.first()->trigger();
    // The back button reaches the listener as exactly one cancel.
    QCOMPARE(listener.cancelled, 1);
}

void TestCropScreen::screenshotWithThreePhotos() {
    Stage stage;
    stage.useTemplate({{1.0, 1.5, 0.75}});
    QVERIFY(stage.show({StoredPhotos::addRecent({800, 600}, 15),
                        StoredPhotos::addRecent({600, 800}, 16),
                        StoredPhotos::addRecent({640, 480}, 17)}));
    // Resized after showing; the poll waits for the strip to hold all three thumbnails before the
    // grab.
    stage.window.resize(320, 568);
    QTRY_VERIFY(stage.screen->thumbnails().size() == 3);
    const QImage shot = stage.window.grab().toImage();
    // The picture is written to an artifacts folder one level above the application's directory,
    // created if missing.
    const QString folder = QDir(QCoreApplication::applicationDirPath())
                               .absoluteFilePath(QStringLiteral("../artifacts"));
    QVERIFY(QDir().mkpath(folder));
    const QString path = QDir(folder).filePath(QStringLiteral("kelvo-crop-three-photos.png"));
    QVERIFY(shot.save(path));
    // The photo shows undimmed in the frame, and dimmed above and below it.
    CropView *crop = stage.screen->cropView();
    // Pixels in the saved grab are device pixels, so logical points are scaled by the grab's
    // device pixel ratio.
    const qreal scale = shot.devicePixelRatio();
    const QPoint inFrame = crop->mapTo(&stage.window, crop->cropFrameRect().center().toPoint());
    // The pixel is read back from the saved file, so a save that loses colour fails here too.
    const QColor photo = QImage(path).pixelColor(inFrame * scale);
    // It must match the crop view's own rendering at the frame's centre, so the photo inside the
    // frame is not dimmed.
    QCOMPARE(photo,
             crop->grab().toImage().pixelColor((crop->cropFrameRect().center() * scale).toPoint()));
}

void TestCropScreen::samplePickedOnThePhotoScreenOpensIt() {
    // The program as it starts, on the fixture's kelvo-service.
    ApplicationMain program;
    QString error;
    // Settings for the fixture's service are written to a scratch file and passed on the command
    // line, together with the test home.
    const QString settings = m_env->scratchPath(QStringLiteral("ServiceSettings.json"));
    QVERIFY2(m_env->service().writeSettingsFile(settings, &error), qPrintable(error));
    QVERIFY2(program.start({QStringLiteral("kelvo"), QStringLiteral("--home"),
                            platform::HomeRoot::path(), QStringLiteral("--settings"), settings},
                           &error),
             qPrintable(error));
    QVERIFY(QTest::qWaitForWindowExposed(program.window()));
    kelvoAppDelegate *delegate = program.delegate();
    // The network status is set by simulation before the photo screen opens.
    delegate->wifiReach()->setSimulatedStatus(2);
    TemplateViewController *photoScreen =
        TemplateScreenOpener::open(*delegate, QStringLiteral("Pencil Sketch"));
    QVERIFY(photoScreen);

    // The face sample, 4:3: the template's nearest ratio.
    QTRY_VERIFY(
        photoScreen->sampleButton(TemplateViewController::kFirstSampleTag + 1)->isVisible());
    // A real tap inside the second sample's button.
    Finger(photoScreen->sampleButton(TemplateViewController::kFirstSampleTag + 1))
        .tap(QPoint(10, 10));
    CropViewController *crop = nullptr;
    // Polls until the top of the navigation stack is a CropViewController; the assignment inside
    // the check keeps it for the checks that follow.
    QTRY_VERIFY((crop = qobject_cast<CropViewController *>(
                     delegate->navigationController()->topViewController())));
    QCOMPARE(crop->interfaceFile(), QStringLiteral("CropViewController"));
    QCOMPARE(crop->images().size(), 1);
    QCOMPARE(crop->images().first().name(), QStringLiteral("sample_2.jpg"));
    QTRY_VERIFY(!crop->cropView()->imageView()->pixmap().isNull());
    QCOMPARE(crop->currentAspect(), 1.3333f);
    program.window()->close();
}

QTEST_MAIN(TestCropScreen)
#include "tst_cropscreen.moc"
