/*
 * Tests ResultViewController, the screen that shows a processing result. The Stage helper builds
 * it over a navigation stack the way the processing screen leaves it, and records the screens it
 * asks for: presentedScreenRequested goes into shared, screenRequested into reruns. The tests
 * cover how a still is fitted and zoomed, logo stamping, animation from GIFs, sharing and the
 * Messenger hand-off, taps and the photo editor, alerts over the result, the add-text tooltip with
 * its counter in user defaults, and re-runs with new options. Each test gets a fresh
 * EventLogFixture and cleared defaults before it builds its own Stage.
 */
#include "CameraJpeg.h"
#include "Catalogue/CacheManager.h"
#include "Catalogue/Group.h"
#include "Catalogue/Template.h"
#include "Effects/GifWriter.h"
#include "EventLogFixture.h"
#include "Finger.h"
#include "ImageLikeness.h"
#include "Platform/Components/MessengerSharer.h"
#include "Platform/Components/PhotoEditor/PhotoEditorController.h"
#include "Platform/Core/Device.h"
#include "Platform/Core/NotificationCenter.h"
#include "Platform/Core/UserDefaults.h"
#include "Platform/Services/UrlHandlers.h"
#include "Platform/UI/AlertView.h"
#include "Platform/UI/AnimatedImageView.h"
#include "Platform/UI/Animation.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/BarButtonItem.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/NavigationItem.h"
#include "Platform/UI/TapGesture.h"
#include "Platform/UI/ZoomScrollView.h"
#include "Processing/ProcessInfo.h"
#include "Processing/ProcessInfoCartoon.h"
#include "Result/EffectSettingsViewController.h"
#include "Result/ResultViewController.h"
#include "ScreenStage.h"
#include "Services/RateManager.h"
#include "Services/TWAnalitic.h"
#include "Utilities/Utility.h"

#include <QBuffer>
#include <QDir>
#include <QPushButton>
#include <QtTest>

#include <memory>

using platform::AlertView;
using platform::Application;

namespace {

// The seed picks the generated scene, so the same size can still give different pictures from one
// result to the next.
QByteArray jpeg(const QSize &size, quint32 seed = 1) {
    return CameraJpeg::encode(CameraJpeg::scene(size, 12, seed), 0, 92);
}

// An animation of `count` frames, each a different colour, as kelvo-service writes them.
QByteArray gif(int count, const QSize &size = {240, 180}) {
    QList<QImage> frames;
    QList<int> delays;
    for (int index = 0; index < count; ++index) {
        QImage frame(size, QImage::Format_RGB32);
        // The hues are spread evenly around the colour wheel. For example, count 3 gives 0, 120
        // and 240, so neighbouring frames differ. The std::max guards count 0 against division by
        // zero.
        frame.fill(QColor::fromHsv(index * 360 / std::max(1, count) % 360, 200, 230));
        frames.append(frame);
        delays.append(60);
    }
    return kelvoservice::GifWriter::encode(frames, delays);
}

// Each of x, y, width and height may be off by one unit, which absorbs layout rounding to whole
// pixels.
bool near(const QRectF &a, const QRectF &b) {
    return std::abs(a.x() - b.x()) <= 1 && std::abs(a.y() - b.y()) <= 1 &&
           std::abs(a.width() - b.width()) <= 1 && std::abs(a.height() - b.height()) <= 1;
}

// Where an image of `size` shows in `area`: as large as fits whole, centred.
QRectF fitted(const QSizeF &area, const QSizeF &size) {
    // For example, an 800×600 image in a 400×600 area has r = 1.333, which is more than 0.667.
    // Width limits it, so it shows at 400×300 with its top-left corner at (0, 150).
    const double r = size.width() / size.height();
    const QSizeF shown = r > area.width() / area.height()
                             ? QSizeF(area.width(), area.width() / r)
                             : QSizeF(area.height() * r, area.height());
    return {QPointF((area.width() - shown.width()) / 2, (area.height() - shown.height()) / 2),
            shown};
}

// The result screen as the processing screen leaves it (ScreenStage, in the test's home): over
// a first screen, with a current template, given the request, the photos and the data.
class Stage : public ScreenStage {
public:
    // Every stage starts with a still template that is not a text template, so the title and the
    // tooltip rules always have a template to read.
    Stage() : ScreenStage(FirstScreen::Plain, Services::None) { useTemplate(); }

    // This replaces the delegate's current template. Both flags are read when a result is shown:
    // animated allows a GIF to play, and text is needed before the tooltip is scheduled. The title
    // becomes the screen's title.
    void useTemplate(bool animated = false, bool text = false) {
        auto entry = std::make_shared<Template>();
        entry->setTitle(QStringLiteral("Cool Breeze"));
        entry->setGroup(QStringLiteral("collage"));
        entry->setTemplateId(7);
        entry->setSupportsAnimation(animated);
        entry->setIsText(text);
        delegate.setCurrentTemplate(entry);
    }

    // Each call builds a new screen and puts it over the navigation's first controller, which
    // drops any earlier screen from the stack. The request, then the photo, then the data are set
    // before the window shows. The result of showWindow is returned.
    bool show(const QByteArray &data, bool waterMark = false,
              std::shared_ptr<ProcessInfo> info = std::make_shared<ProcessInfo>()) {
        info->setWaterMark(waterMark);
        screen = std::make_shared<ResultViewController>();
        // The lambdas are owned by context, not by the screen, so they record into this stage for
        // as long as it lives.
        QObject::connect(screen.get(), &ResultViewController::presentedScreenRequested, &context,
                         [this](const QString &file, const ShareContent &content) {
                             shared.append({file, content});
                         });
        QObject::connect(screen.get(), &ResultViewController::screenRequested, &context,
                         [this](const QString &file, const QList<Image> &images,
                                std::shared_ptr<ProcessInfo> request) {
                             reruns.append({file, images, request});
                         });
        screen->setProcessInfo(info);
        screen->setImages({Image(QStringLiteral("photo-1.jpg"), QDateTime::currentDateTime())});
        screen->setResutData(data);
        // Without animation, the stack becomes the first screen with the new result screen on top.
        navigation->setViewControllers({navigation->viewControllers().first(), screen}, false);
        return showWindow();
    }

    // A re-run's new result: the processing screen hands it over and leaves.
    void showAgain(const QByteArray &data) {
        // A blank controller covers the screen while the new data arrives, and the pop brings it
        // back. Coming back is what counts a new result. A push and pop without new data does not,
        // as tooltipCounter shows.
        navigation->pushViewController(std::make_shared<platform::ViewController>(), false);
        screen->setResutData(data);
        navigation->popViewController(false);
    }

    QPushButton *barButton(const std::shared_ptr<platform::BarButtonItem> &item) const {
        // A null item gives a null button. The QPushButton is the item's custom view.
        return item ? qobject_cast<QPushButton *>(item->customView()) : nullptr;
    }
    // The point is in the image view's own coordinates, not the window's.
    void tapImage(QPointF point) { Finger(screen->imageView()).tap(point.toPoint()); }
    void doubleTapImage(QPointF point) { Finger(screen->imageView()).doubleTap(point.toPoint()); }
    // The option screen presented in a form sheet of its own, if any.
    EffectSettingsViewController *options() const {
        // Null unless something is presented in a form sheet. Any other presentation style, such
        // as the editor, does not count as the options.
        auto *sheet =
            qobject_cast<platform::NavigationController *>(navigation->presentedViewController());
        if (!sheet || sheet->modalPresentationStyle() !=
                          platform::ViewController::ModalPresentationStyle::FormSheet)
            return nullptr;
        return qobject_cast<EffectSettingsViewController *>(sheet->topViewController());
    }
    platform::PhotoEditorController *editor() const {
        // Unlike the options, the editor is presented directly, not inside its own navigation
        // sheet.
        return qobject_cast<platform::PhotoEditorController *>(
            navigation->presentedViewController());
    }

    // The image view's frame in the scroll view's own coordinates.
    QRectF shownFrame() const {
        platform::ZoomScrollView *scroll = screen->scroll();
        // Subtracting the content offset makes the frame relative to the visible area. At zoom 1
        // it should equal fitted() of the area and the image size.
        return QRectF(scroll->zoomingViewFrame()).translated(-scroll->contentOffset());
    }

    // One screenRequested call: the screen's name, the photos handed on, and the request object
    // itself.
    struct Rerun {
        QString screen;
        QList<Image> images;
        std::shared_ptr<ProcessInfo> info;
    };

    std::shared_ptr<ResultViewController> screen;
    // Members are destroyed in reverse order, so context goes before screen. This cuts the
    // connections, whose lambdas capture this stage, before the screen is released.
    QObject context;
    QList<QPair<QString, ShareContent>> shared;
    QList<Rerun> reruns;
};

// These names filter the event log. A logged event reads as its name, a space and a label, so an
// event with no label ends in a bare space.
const QStringList tipEvents{QStringLiteral("addtext_tooltip_shown"),
                            QStringLiteral("settings_screen_open"),
                            QStringLiteral("settings_screen_open_after_addtexttooltip")};

} // namespace

// Every test builds its own Stage, so a screen never carries over between tests. Only the user
// defaults keys cleared in init and the touch device are shared.
class TestResultScreen : public QObject {
    Q_OBJECT

private slots:
    // The touch device is made once and used by every finger test.
    void initTestCase();
    void init();
    // Dropping the fixture after each test ends the event log that test's checks read.
    void cleanup() { m_env.reset(); }
    void stillResultIsFittedAndCentred_data();
    void stillResultIsFittedAndCentred();
    void logoOnlyWhenAsked();
    void undecodableData();
    void animatedOnlyFromGifsOfTwoFrames_data();
    void animatedOnlyFromGifsOfTwoFrames();
    void shareHandsOnTheResult_data();
    void shareHandsOnTheResult();
    void barItemsFollowTheApplication_data();
    void barItemsFollowTheApplication();
    void tabletButtonsAndTurning();
    void messengerGetsTheDownloadedResult_data();
    void messengerGetsTheDownloadedResult();
    void doubleTapZoomsAboutThePoint();
    void singleTapEditsAStill();
    void editRenderOutlivesTheScreen();
    void singleTapIgnoredOnAnAnimation();
    void fingerTapsWorkAsClicks();
    void doubleClickAnswersTheAlertOnly_data();
    void doubleClickAnswersTheAlertOnly();
    void tooltipCounter_data();
    void tooltipCounter();
    void tooltipCountsAResultShownAfterATurn();
    void tooltipTiming();
    void tooltipTapsAndButton();
    void optionsStopTheTooltipForGood();
    void rerunWithOptions_data();
    void rerunWithOptions();
    void screenDestroyedWithTimersRunning();
    void screenshotWithTooltip();

private:
    // Recreated for each test, so eventsSoFar sees only that test's events.
    std::unique_ptr<EventLogFixture> m_env;
    // QTest registers it and leaves it to its maker.
    std::unique_ptr<QPointingDevice> m_touchScreen;
};

void TestResultScreen::initTestCase() {
    m_touchScreen.reset(QTest::createTouchDevice());
}

// Removing these keys makes them absent rather than zero. The tooltip counter's "absent" row and
// the re-run options depend on starting this way.
void TestResultScreen::init() {
    m_env = std::make_unique<EventLogFixture>();
    QVERIFY2(m_env->isReady(), qPrintable(m_env->errorString()));
    platform::UserDefaults &defaults = platform::UserDefaults::standard();
    for (const char *key : {"PopupVisible", "PopUpVisibleCounter", "text", "Animation", "watermark",
                            "Face autocrop", "Cartoon effect"})
        defaults.removeObjectForKey(QLatin1String(key));
}

// One row each for a width-limited, a height-limited and a square image.
void TestResultScreen::stillResultIsFittedAndCentred_data() {
    QTest::addColumn<QSize>("size");
    QTest::newRow("wide") << QSize(800, 600);
    QTest::newRow("tall") << QSize(600, 1200);
    QTest::newRow("square") << QSize(500, 500);
}

void TestResultScreen::stillResultIsFittedAndCentred() {
    QFETCH(QSize, size);
    Stage stage;
    QVERIFY(stage.show(jpeg(size)));
    QCOMPARE(stage.screen->title(), QStringLiteral("Cool Breeze"));
    QVERIFY(stage.screen->imageView());
    QCOMPARE(stage.screen->frameCount(), 1);
    QVERIFY(stage.screen->gifData().isEmpty());
    // The pixmap keeps the JPEG's own pixels, and the layout scales it down to fit.
    QCOMPARE(stage.screen->imageView()->pixmap().size(), size);
    const QSizeF area = stage.screen->scroll()->size();
    QVERIFY(!area.isEmpty());
    // For the wide row in a taller area, r = 800/600 = 1.333. Width limits it, as in fitted()
    // above.
    const double r = double(size.width()) / size.height();
    const QSizeF fitted = r > area.width() / area.height()
                              ? QSizeF(area.width(), area.width() / r)
                              : QSizeF(area.height() * r, area.height());
    const QRectF expected(
        QPointF((area.width() - fitted.width()) / 2, (area.height() - fitted.height()) / 2),
        fitted);
    // QTRY waits for layout to settle after the window shows. The message prints the frame
    // actually seen.
    QTRY_VERIFY2(near(stage.shownFrame(), expected),
                 qPrintable(QStringLiteral("%1,%2 %3x%4")
                                .arg(stage.shownFrame().x())
                                .arg(stage.shownFrame().y())
                                .arg(stage.shownFrame().width())
                                .arg(stage.shownFrame().height())));
    // A result starts unzoomed and can zoom to three times its size.
    QCOMPARE(stage.screen->scroll()->zoomScale(), 1.0);
    QCOMPARE(stage.screen->scroll()->maximumZoomScale(), 3.0);
}

// originalImage is always the decoded data. resultImage adds the logo only when the request asks
// for a watermark.
void TestResultScreen::logoOnlyWhenAsked() {
    Stage stage;
    const QByteArray data = jpeg({1200, 900}, 3);
    QVERIFY(stage.show(data, true));
    const platform::Image decoded = platform::Image::fromData(data);
    // Even with the logo asked for, the original stays unstamped.
    QCOMPARE(stage.screen->originalImage().displayedPixels(), decoded.displayedPixels());
    QCOMPARE(stage.screen->resultImage().displayedPixels(),
             Utility::addLogoToImage(decoded).displayedPixels());
    QVERIFY(stage.screen->resultImage().displayedPixels() != decoded.displayedPixels());
    // What the screen shows is the stamped image, not the original.
    QCOMPARE(stage.screen->imageView()->pixmap().toImage(),
             stage.screen->resultImage().pixmap().toImage());

    // Without the flag the screen shows the result as it came.
    QVERIFY(stage.show(data, false));
    // The same data shown without the flag gives back the plain decoded pixels.
    QCOMPARE(stage.screen->resultImage().displayedPixels(), decoded.displayedPixels());
}

// canShowResultData is static, so it can be asked before any screen exists.
void TestResultScreen::undecodableData() {
    QVERIFY(ResultViewController::canShowResultData(jpeg({64, 48})));
    QVERIFY(!ResultViewController::canShowResultData(QByteArray("<html>not an image</html>")));
    QVERIFY(!ResultViewController::canShowResultData({}));
    // Only the first 40 bytes of a valid JPEG are not enough to decode.
    QVERIFY(!ResultViewController::canShowResultData(jpeg({64, 48}).left(40)));
    // Handed bad data anyway, the screen opens empty and stays whole.
    Stage stage;
    // show still succeeds: the window opens even though nothing decodes.
    QVERIFY(stage.show(QByteArray("garbage")));
    QCOMPARE(stage.screen->frameCount(), 0);
    QVERIFY(stage.screen->originalImage().isNull());
    QVERIFY(stage.screen->imageView());
    // Nothing to share, edit or zoom: taps and the share button do nothing.
    QTest::mouseClick(stage.barButton(stage.screen->shareButton()), Qt::LeftButton);
    QVERIFY(stage.shared.isEmpty());
    // A double tap on an empty screen does not zoom.
    Finger(stage.screen->scroll()).doubleTap(stage.screen->scroll()->rect().center());
    QCOMPARE(stage.screen->scroll()->zoomScale(), 1.0);
    // The spy proves the single tap was recognized, so the missing editor comes from the empty
    // result, not from a lost tap.
    QSignalSpy single(stage.screen->singleTapGesture(), &platform::TapGesture::recognized);
    Finger(stage.screen->scroll()).tap(stage.screen->scroll()->rect().center());
    QVERIFY(single.wait(10000));
    QVERIFY(!stage.editor());
    // The next result shows as any other.
    stage.showAgain(jpeg({300, 200}));
    // Decoding the next result works as usual on the same screen.
    QCOMPARE(stage.screen->frameCount(), 1);
    QTRY_COMPARE(stage.screen->imageView()->pixmap().size(), QSize(300, 200));
}

// A result animates only with an animated template and a GIF of more than one frame. Every other
// row shows one still frame.
void TestResultScreen::animatedOnlyFromGifsOfTwoFrames_data() {
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<bool>("animatedTemplate");
    QTest::addColumn<int>("frames");

    QTest::newRow("animated template, three frames") << gif(3) << true << 3;
    QTest::newRow("animated template, one frame") << gif(1) << true << 1;
    QTest::newRow("animated template, a JPEG") << jpeg({240, 180}) << true << 1;
    // A still template shows a three-frame GIF as a still, so the logo rules for stills apply to
    // it.
    QTest::newRow("still template, three frames") << gif(3) << false << 1;
}

void TestResultScreen::animatedOnlyFromGifsOfTwoFrames() {
    QFETCH(QByteArray, data);
    QFETCH(bool, animatedTemplate);
    QFETCH(int, frames);
    QVERIFY(!data.isEmpty());

    Stage stage;
    stage.useTemplate(animatedTemplate);
    QVERIFY(stage.show(data, true));
    QCOMPARE(stage.screen->frameCount(), frames);
    QCOMPARE(stage.screen->isAnimated(), frames > 1);
    // gifData is kept only for a result that animates.
    QCOMPARE(stage.screen->gifData(), frames > 1 ? data : QByteArray());
    const platform::Image first = platform::Image::fromData(data);
    // In every row, the original is the first frame as decoded from the data.
    QCOMPARE(stage.screen->originalImage().displayedPixels(), first.displayedPixels());
    platform::AnimatedImageView *animation = stage.screen->animatedImageView();
    if (frames > 1) {
        // It moves, on screen, through its frames; an animation never carries the logo.
        QVERIFY(animation);
        QCOMPARE(animation->frameCount(), frames);
        QVERIFY(animation->isAnimating());
        QSignalSpy moved(animation, &platform::AnimatedImageView::frameChanged);
        // Waiting for at least as many changes as there are frames shows that it really plays.
        QTRY_VERIFY_WITH_TIMEOUT(moved.size() >= frames, 10000);
        QVERIFY(moved.first().first().toInt() != moved.at(1).first().toInt());
        // show asked for the logo, yet an animation keeps the bare first frame.
        QCOMPARE(stage.screen->resultImage().displayedPixels(), first.displayedPixels());
    } else {
        // A still: the logo, as asked.
        QVERIFY(!animation);
        QCOMPARE(stage.screen->resultImage().displayedPixels(),
                 Utility::addLogoToImage(first).displayedPixels());
        QCOMPARE(stage.screen->imageView()->pixmap().toImage(),
                 stage.screen->resultImage().pixmap().toImage());
    }
}

// Only a still with the watermark flag asks the share screen for the logo.
void TestResultScreen::shareHandsOnTheResult_data() {
    QTest::addColumn<bool>("animated");
    QTest::addColumn<bool>("waterMark");
    QTest::newRow("still, logo") << false << true;
    QTest::newRow("still, no logo") << false << false;
    QTest::newRow("animation, logo asked") << true << true;
}

// The share screen gets the unstamped image, with flags that say whether to stamp it.
void TestResultScreen::shareHandsOnTheResult() {
    QFETCH(bool, animated);
    QFETCH(bool, waterMark);
    Stage stage;
    stage.useTemplate(animated);
    const QByteArray data = animated ? gif(4) : jpeg({900, 700}, 5);
    QVERIFY(stage.show(data, waterMark));
    QPushButton *share = stage.barButton(stage.screen->shareButton());
    QVERIFY(share);
    // The click is made only once the button is on screen.
    QTRY_VERIFY(share->isVisible());
    QTest::mouseClick(share, Qt::LeftButton);
    QCOMPARE(stage.shared.size(), 1);
    const auto &[file, content] = stage.shared.first();
    QCOMPARE(file, QStringLiteral("ShareViewController"));
    // The image without the logo: the share screen stamps it where it goes.
    QCOMPARE(content.image.displayedPixels(), platform::Image::fromData(data).displayedPixels());
    QCOMPARE(content.animatedImage, animated);
    QCOMPARE(content.gifData, animated ? data : QByteArray());
    // Example: the "animation, logo asked" row gives true && !true, which is false.
    QCOMPARE(content.logoRequired, waterMark && !animated);
    QCOMPARE(content.rateUsAllowed, true);
    // A plain share carries -3. An edit from the photo editor carries -4, as in
    // singleTapEditsAStill.
    QCOMPARE(content.quilleryType, qint64(-3));
}

// The premium group's icons use the same names with "_deluxe" added.
void TestResultScreen::barItemsFollowTheApplication_data() {
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("suffix");
    QTest::newRow("a group") << "collage"
                             << "";
    QTest::newRow("the premium group") << "platinum"
                                       << "_deluxe";
}

void TestResultScreen::barItemsFollowTheApplication() {
    QFETCH(QString, group);
    QFETCH(QString, suffix);
    Stage stage;
    auto current = std::make_shared<Group>();
    current->setName(group);
    stage.delegate.setCurrentGroup(current);
    QVERIFY(stage.show(jpeg({300, 200})));
    const QList<std::shared_ptr<platform::BarButtonItem>> items =
        stage.screen->navigationItem()->rightBarButtonItems();
    // In this list, the first item is drawn at the right edge.
    QCOMPARE(items.size(), 2);
    // The first stands rightmost: share, then the options.
    QCOMPARE(items.at(0), stage.screen->shareButton());
    QCOMPARE(items.at(1), stage.screen->settingsButton());
    const auto iconOf = [&stage](const std::shared_ptr<platform::BarButtonItem> &item) {
        QPushButton *button = stage.barButton(item);
        return button ? button->icon().pixmap(button->iconSize()).toImage() : QImage();
    };
    // A missing asset becomes a 1×1 image, so a null icon cannot match a null expected image.
    const auto named = [&suffix](const char *name) {
        const QImage image =
            platform::Image::named(QLatin1String(name) + suffix + QStringLiteral(".png"))
                .pixmap()
                .toImage();
        return image.isNull() ? QImage(1, 1, QImage::Format_ARGB32) : image;
    };
    QCOMPARE(iconOf(stage.screen->shareButton()), named("ic_share"));
    QCOMPARE(iconOf(stage.screen->settingsButton()), named("ic_settings"));

    // Opened from Messenger, the share item sends there; the items are rebuilt on activation.
    stage.delegate.setFromFacebookMessenger(true);
    // Posting the activation notification rebuilds the bar items, so the Messenger icon shows
    // without a new screen.
    platform::NotificationCenter::defaultCenter().post(Application::didBecomeActiveNotification);
    QCOMPARE(iconOf(stage.screen->shareButton()), named("ic_fb_messenger_action_bar"));
    QCOMPARE(stage.screen->navigationItem()->rightBarButtonItems().first(),
             stage.screen->shareButton());
    // Without the Messenger app nothing is handed over, and nothing else opens.
    QTest::mouseClick(stage.barButton(stage.screen->shareButton()), Qt::LeftButton);
    // No ShareViewController is requested either.
    QVERIFY(stage.shared.isEmpty());
    stage.delegate.setFromFacebookMessenger(false);
}

// In Pad mode the bar buttons are 32×32, and the options load the Pad interface file.
void TestResultScreen::tabletButtonsAndTurning() {
    platform::Device::setIdiom(platform::Device::Idiom::Pad);
    Stage stage;
    QVERIFY(stage.show(jpeg({300, 200})));
    QPushButton *share = stage.barButton(stage.screen->shareButton());
    QPushButton *settings = stage.barButton(stage.screen->settingsButton());
    // These sizes are checked before the clicks, because both buttons open their own screens.
    QCOMPARE(share->size(), QSize(32, 32));
    QCOMPARE(settings->size(), QSize(32, 32));
    QTest::mouseClick(share, Qt::LeftButton);
    QTest::mouseClick(settings, Qt::LeftButton);
    QCOMPARE(stage.shared.size(), 1);
    QCOMPARE(stage.shared.first().first, QStringLiteral("ShareViewController"));
    QVERIFY(stage.options());
    QCOMPARE(stage.options()->interfaceFile(), QStringLiteral("EffectSettingsViewController_Pad"));
    // A turned tablet fits the result again.
    QVERIFY(Application::shared().setStatusBarOrientation(Application::Orientation::LandscapeLeft));
    QTRY_VERIFY(stage.screen->scroll()->width() > stage.screen->scroll()->height());
    // After turning, the 300×200 result is fitted to the new, wider area.
    QTRY_VERIFY(near(stage.shownFrame(), fitted(stage.screen->scroll()->size(), {300, 200})));
    QVERIFY(Application::shared().setStatusBarOrientation(Application::Orientation::Portrait));
    platform::Device::setIdiom(platform::Device::Idiom::Phone);
}

// Only the "no Messenger app" row leaves nothing to open.
void TestResultScreen::messengerGetsTheDownloadedResult_data() {
    QTest::addColumn<bool>("animated");
    QTest::addColumn<bool>("installed");
    QTest::newRow("still with the logo") << false << true;
    QTest::newRow("animation") << true << true;
    QTest::newRow("no Messenger app") << false << false;
}

void TestResultScreen::messengerGetsTheDownloadedResult() {
    QFETCH(bool, animated);
    QFETCH(bool, installed);
    using platform::MessengerSharer;
    // This tells the screen whether the Messenger scheme can be opened, which stands for the app
    // being installed.
    platform::UrlHandlers::setAnswerForTesting(MessengerSharer::scheme, installed);
    QList<QUrl> opened;
    // URLs are recorded here instead of opened, and the opener reports success.
    Application::shared().setUrlOpener([&opened](const QUrl &url) {
        opened.append(url);
        return true;
    });
    Stage stage;
    stage.useTemplate(animated);
    stage.delegate.setFromFacebookMessenger(true);
    const QByteArray data = animated ? gif(3) : jpeg({640, 480}, 13);
    QVERIFY(stage.show(data, true));
    // The global state is restored right after the click, before any check can return early and
    // leave it set.
    QTest::mouseClick(stage.barButton(stage.screen->shareButton()), Qt::LeftButton);
    stage.delegate.setFromFacebookMessenger(false);
    Application::shared().setUrlOpener({});
    platform::UrlHandlers::clearTestingAnswers();
    // In every row, the Messenger path bypasses the share screen.
    QVERIFY(stage.shared.isEmpty());
    if (!installed) {
        QVERIFY(opened.isEmpty());
        return;
    }
    QCOMPARE(opened.size(), 1);
    // The "file" query item holds a file URL, which is turned into a local path before reading.
    const QString path =
        QUrlQuery(opened.first()).queryItemValue(QStringLiteral("file"), QUrl::FullyDecoded);
    QFile handed(QUrl(path).toLocalFile());
    QVERIFY2(handed.open(QIODevice::ReadOnly), qPrintable(path));
    const QByteArray bytes = handed.readAll();
    if (animated) {
        // An animation is handed over byte for byte, as the GIF data.
        QCOMPARE(bytes, data);
        return;
    }
    // The downloaded result, never the one with the logo.
    const QImage sent = QImage::fromData(bytes);
    const QImage original = platform::Image::fromData(data).displayedPixels();
    const QImage stamped = stage.screen->resultImage().displayedPixels();
    QCOMPARE(sent.size(), original.size());
    // The JPEG is encoded again on the way out, so the check is only that the sent image is nearer
    // the original than the stamped one.
    QVERIFY(ImageLikeness::largestLocalDistance(sent, original) <
            ImageLikeness::largestLocalDistance(sent, stamped));
}

// A double tap zooms to 2 with the tapped point centred, and another double tap goes back to 1.
void TestResultScreen::doubleTapZoomsAboutThePoint() {
    Stage stage;
    QVERIFY(stage.show(jpeg({800, 600}, 7)));
    platform::ZoomScrollView *scroll = stage.screen->scroll();
    platform::ImageView *image = stage.screen->imageView();
    QTRY_VERIFY(image->isVisible() && image->width() > 100);
    const QRectF before = stage.shownFrame();
    const QSizeF unzoomed = image->size();
    // A point left of and above the centre, in the image's own terms.
    const QPointF point(unzoomed.width() * 0.35, unzoomed.height() * 0.4);
    // As fractions: 0.35 across and 0.4 down, to find the same spot after the image doubles.
    const QPointF relative(point.x() / unzoomed.width(), point.y() / unzoomed.height());
    stage.doubleTapImage(point);
    QCOMPARE(scroll->zoomScale(), 2.0);
    // Zoom 2 doubles the image view itself, not just a transform on it.
    QCOMPARE(image->size(), (unzoomed * 2).toSize());
    // The tapped point of the image now stands at the middle of the area.
    const QPointF shown = image->mapTo(
        scroll, QPointF(relative.x() * image->width(), relative.y() * image->height()));
    // Up to 2 pixels of rounding are allowed on each axis.
    QVERIFY2(std::abs(shown.x() - scroll->width() / 2.0) <= 2 &&
                 std::abs(shown.y() - scroll->height() / 2.0) <= 2,
             qPrintable(QStringLiteral("%1,%2").arg(shown.x()).arg(shown.y())));

    // A second double tap goes back to the whole image, centred.
    stage.doubleTapImage(QPoint(image->width() / 2, image->height() / 2));
    QCOMPARE(scroll->zoomScale(), 1.0);
    // Back at scale 1, the frame matches the one from before the zoom within near()'s margin.
    QVERIFY(near(stage.shownFrame(), before));
    // No single tap came of either: the editor stayed closed.
    QSignalSpy single(stage.screen->singleTapGesture(), &platform::TapGesture::recognized);
    // Waiting three double-tap intervals gives any delayed single tap time to fire.
    QVERIFY(!single.wait(platform::TapGesture::doubleTapIntervalMs * 3));
    QVERIFY(!stage.editor());
}

void TestResultScreen::singleTapEditsAStill() {
    Stage stage;
    const QByteArray data = jpeg({640, 480}, 9);
    QVERIFY(stage.show(data, true));
    QTRY_VERIFY(stage.screen->imageView()->isVisible());
    stage.tapImage(stage.screen->imageView()->rect().center());
    // The editor comes some time after the tap, so the check waits for it.
    QTRY_VERIFY_WITH_TIMEOUT(stage.editor() != nullptr, 10000);
    platform::PhotoEditorController *editor = stage.editor();
    QCOMPARE(editor->tools(), (QStringList{"stickers", "text", "draw", "meme"}));
    // The editor opens at the image's own size, not at its size on screen.
    QCOMPARE(editor->openedSize(), QSizeF(640, 480));
    // Each tap that opens the editor logs exactly one postprocessing_quillery_bytap event.
    QCOMPARE(m_env->eventsSoFar({QStringLiteral("postprocessing_quillery_bytap")}).size(), 1);

    // Cancel closes it and hands nothing on.
    editor->cancel();
    QTRY_VERIFY(!stage.editor());
    QVERIFY(stage.shared.isEmpty());

    // Done renders the edit on the full-size original and hands it on.
    stage.tapImage(stage.screen->imageView()->rect().center());
    QTRY_VERIFY_WITH_TIMEOUT(stage.editor() != nullptr, 10000);
    editor = stage.editor();
    QString error;
    // Sticker positions are fractions of the image: 0.5 and 0.5 is the middle.
    QVERIFY2(editor->applyTool(QStringLiteral("stickers"),
                               {{"sticker", "heart"}, {"x", 0.5}, {"y", 0.5}}, &error),
             qPrintable(error));
    editor->done();
    // The render of the edit may take a while, so up to 20 s are allowed before the share screen
    // is requested.
    QTRY_VERIFY_WITH_TIMEOUT(stage.shared.size() == 1, 20000);
    QVERIFY(!stage.editor());
    const auto &[file, content] = stage.shared.first();
    QCOMPARE(file, QStringLiteral("ShareViewController"));
    QCOMPARE(content.quilleryType, qint64(-4));
    // The render keeps the full 640×480 of the original.
    QCOMPARE(content.image.size(), QSizeF(640, 480));
    // The edit shows; the logo is left to the share screen.
    const QImage original = platform::Image::fromData(data).displayedPixels();
    QVERIFY(content.image.displayedPixels().convertToFormat(original.format()) != original);
    QCOMPARE(content.logoRequired, true);
    QCOMPARE(content.animatedImage, false);
    QVERIFY(content.gifData.isEmpty());
    // After an edit the share screen is not allowed to ask for a rating, unlike a plain share.
    QCOMPARE(content.rateUsAllowed, false);
    // The edit is kept, losslessly, as the newest of the results.
    QList<Image> *results = CacheManager::sharedInstance().resultImages();
    QVERIFY(results && !results->isEmpty());
    const QImage stored =
        CacheManager::getCachedImageWithName(results->first().name()).displayedPixels();
    // Both sides are converted to ARGB32 so that only pixel values, not storage formats, are
    // compared.
    QCOMPARE(stored.convertToFormat(QImage::Format_ARGB32),
             content.image.displayedPixels().convertToFormat(QImage::Format_ARGB32));
    // The result screen still shows its own result.
    QCOMPARE(stage.screen->originalImage().displayedPixels(), original);
}

// A 1600×1200 result makes the render long enough for the screen to go first.
void TestResultScreen::editRenderOutlivesTheScreen() {
    Stage stage;
    QVERIFY(stage.show(jpeg({1600, 1200}, 10)));
    QTRY_VERIFY(stage.screen->imageView()->isVisible());
    stage.tapImage(stage.screen->imageView()->rect().center());
    QTRY_VERIFY_WITH_TIMEOUT(stage.editor() != nullptr, 10000);
    QString error;
    QVERIFY2(stage.editor()->applyTool(QStringLiteral("stickers"),
                                       {{"sticker", "star"}, {"x", 0.3}, {"y", 0.6}}, &error),
             qPrintable(error));
    // Clearing the flag means its later true can only come from this edit.
    CacheManager::sharedInstance().setNeedToUpdateResults(false);
    // Done starts the render on another thread; the screen goes before it is back.
    stage.editor()->done();
    // The QPointer turns null once the screen object is destroyed.
    QPointer<ResultViewController> gone(stage.screen.get());
    stage.navigation->setViewControllers({stage.navigation->viewControllers().first()}, false);
    // The stage's own reference is the last one outside the stack, so releasing it lets the screen
    // go.
    stage.screen.reset();
    QTRY_VERIFY(!gone);
    // The edit is kept all the same.
    QTRY_VERIFY_WITH_TIMEOUT(CacheManager::sharedInstance().isNeedToUpdateResults(), 20000);
}

void TestResultScreen::singleTapIgnoredOnAnAnimation() {
    Stage stage;
    stage.useTemplate(true);
    QVERIFY(stage.show(gif(3)));
    QTRY_VERIFY(stage.screen->imageView()->isVisible());
    // The tap is recognized, but an animation opens no editor and logs no event.
    QSignalSpy single(stage.screen->singleTapGesture(), &platform::TapGesture::recognized);
    stage.tapImage(stage.screen->imageView()->rect().center());
    QVERIFY(single.wait(10000));
    QVERIFY(!stage.editor());
    QVERIFY(m_env->eventsSoFar({QStringLiteral("postprocessing_quillery_bytap")}).isEmpty());
}

void TestResultScreen::fingerTapsWorkAsClicks() {
    // On a touch screen the zooming area takes the fingers itself; its taps still count.
    Stage stage;
    QVERIFY(stage.show(jpeg({800, 600}, 8)));
    platform::ImageView *image = stage.screen->imageView();
    QTRY_VERIFY(image->isVisible() && image->width() > 100);
    // Touch events go to the window, so the image's centre is mapped into window coordinates.
    const QPoint centre = image->mapTo(&stage.window, image->rect().center());
    // Each call presses and releases finger 0 at the same point, which is one tap.
    const auto fingerTap = [&stage, this](QPoint at) {
        QTest::touchEvent(&stage.window, m_touchScreen.get()).press(0, at, &stage.window);
        QTest::touchEvent(&stage.window, m_touchScreen.get()).release(0, at, &stage.window);
    };
    // Two quick taps make a double tap, so the result zooms and the editor stays closed.
    fingerTap(centre);
    fingerTap(centre);
    QCOMPARE(stage.screen->scroll()->zoomScale(), 2.0);
    QVERIFY(!stage.editor());

    QSignalSpy single(stage.screen->singleTapGesture(), &platform::TapGesture::recognized);
    // After the zoom, the window's centre still lies over the image, so a single tap there opens
    // the editor.
    fingerTap(stage.window.rect().center());
    QVERIFY(single.wait(10000));
    QTRY_VERIFY_WITH_TIMEOUT(stage.editor() != nullptr, 10000);
    stage.editor()->cancel();
    QTRY_VERIFY(!stage.editor());
}

// Only the rating answers log a rate event, and only "Rate now" opens the rating page.
void TestResultScreen::doubleClickAnswersTheAlertOnly_data() {
    QTest::addColumn<bool>("push");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("rateLabel");
    QTest::newRow("push, Cancel") << true << "Cancel" << QString();
    QTest::newRow("rating, Later") << false << "Later"
                                   << "skip";
    QTest::newRow("rating, Rate now") << false << "Rate now"
                                      << "accept";
}

// A double click on an alert's button over a still result answers the alert; its second press
// lands where the alert was, on the result, and does nothing there.
void TestResultScreen::doubleClickAnswersTheAlertOnly() {
    QFETCH(bool, push);
    QFETCH(QString, answer);
    QFETCH(QString, rateLabel);
    QList<QUrl> opened;
    Application::shared().setUrlOpener([&opened](const QUrl &url) {
        opened.append(url);
        return true;
    });
    // The guard restores the URL opener, the Inactive state and instant animations even when a
    // check fails early.
    const auto restore = qScopeGuard([] {
        Application::shared().setUrlOpener({});
        Application::shared().enterState(Application::State::Inactive);
        platform::Animation::setInstant(true);
    });
    Stage stage;
    QVERIFY(stage.show(jpeg({640, 480}, 14)));
    QTRY_VERIFY(stage.screen->imageView()->isVisible());
    // From here on, animations run at their real pace.
    platform::Animation::setInstant(false);
    if (push) {
        // The notification shows an alert because the application is active when it arrives.
        Application::shared().enterState(Application::State::Active);
        Application::shared().receiveRemoteNotification(
            {{QStringLiteral("aps"), QVariantMap{{QStringLiteral("alert"), "New effect"}}},
             {QStringLiteral("p"), QVariantMap{{"t", 2}, {"l", "t"}, {"i", 502}}}});
    } else {
        RateManager::defaultManager()->showRateUsAlert();
    }
    // Exactly one alert must show, so buttonWithTitle reads the right one.
    QTRY_COMPARE(AlertView::visibleAlerts().size(), 1);
    QPushButton *button = AlertView::visibleAlerts().first()->buttonWithTitle(answer);
    QVERIFY(button);
    // Over the result: the press that follows the alert would tap it.
    const QPoint at = button->mapTo(&stage.window, button->rect().center());
    // This makes sure the second press would land on the result if it got through.
    QVERIFY(stage.screen->scroll()->rect().contains(
        stage.screen->scroll()->mapFrom(&stage.window, at)));

    QSignalSpy single(stage.screen->singleTapGesture(), &platform::TapGesture::recognized);
    Finger(&stage.window).doubleTap(at);
    // The first press of the double tap answers the alert and removes it at once.
    QVERIFY(AlertView::visibleAlerts().isEmpty());
    // The wait covers a possible delayed single tap and one view transition.
    QTest::qWait(platform::TapGesture::doubleTapIntervalMs * 3 +
                 int(platform::ViewController::transitionSeconds * 1000));
    QCOMPARE(single.count(), 0);
    QVERIFY(!stage.editor());
    QCOMPARE(stage.screen->scroll()->zoomScale(), 1.0);
    QVERIFY(m_env->eventsSoFar({QStringLiteral("postprocessing_quillery_bytap")}).isEmpty());
    // Example: "Later" must give exactly RateManager::rateEvent + " skip". The push row must give
    // nothing.
    QCOMPARE(m_env->eventsSoFar({RateManager::rateEvent}),
             rateLabel.isEmpty() ? QStringList()
                                 : QStringList{RateManager::rateEvent + ' ' + rateLabel});
    QCOMPARE(opened, rateLabel == QLatin1String("accept")
                         ? QList<QUrl>{RateManager::ratingPageUrl()}
                         : QList<QUrl>());

    // A click of its own on the result still opens the editor.
    stage.tapImage(stage.screen->imageView()->rect().center());
    // The result still takes taps after the alert is gone.
    QTRY_VERIFY_WITH_TIMEOUT(stage.editor() != nullptr, 10000);
}

// The stored counter goes up by one on every new result for a text template, whether the tooltip
// shows or not. The tooltip shows at 0, 1, 5, 8 and 11, and when the counter is absent. For
// example, 5 shows and stores 6, while 6 does not show and stores 7. A template that is not a text
// template neither shows nor counts.
void TestResultScreen::tooltipCounter_data() {
    QTest::addColumn<bool>("textTemplate");
    QTest::addColumn<QVariant>("counter");
    QTest::addColumn<bool>("shows");
    QTest::addColumn<QVariant>("after");

    QTest::newRow("absent") << true << QVariant() << true << QVariant(1);
    const QList<int> showing{0, 1, 5, 8, 11};
    for (int n = 0; n <= 11; ++n)
        QTest::addRow("counter %d", n)
            << true << QVariant(n) << showing.contains(n) << QVariant(n + 1);
    QTest::newRow("not a text template") << false << QVariant(0) << false << QVariant(0);
}

void TestResultScreen::tooltipCounter() {
    QFETCH(bool, textTemplate);
    QFETCH(QVariant, counter);
    QFETCH(bool, shows);
    QFETCH(QVariant, after);
    platform::UserDefaults &defaults = platform::UserDefaults::standard();
    // setObject takes the value first and the key second. An invalid QVariant stands for the
    // "absent" row.
    defaults.setObject(counter, QStringLiteral("PopUpVisibleCounter"));
    Stage stage;
    stage.useTemplate(false, textTemplate);
    QVERIFY(stage.show(jpeg({300, 400})));
    // Scheduling is decided as soon as the result is shown, before any delay runs.
    QCOMPARE(stage.screen->isTipScheduled(), shows);
    QCOMPARE(defaults.objectForKey(QStringLiteral("PopUpVisibleCounter")).toInt(), after.toInt());
    // Only a new result counts: coming back to the screen does not.
    stage.navigation->pushViewController(std::make_shared<platform::ViewController>(), false);
    stage.navigation->popViewController(false);
    QCOMPARE(defaults.objectForKey(QStringLiteral("PopUpVisibleCounter")).toInt(), after.toInt());
}

// The counter goes 1 then 2 across two results, with a turn between them.
void TestResultScreen::tooltipCountsAResultShownAfterATurn() {
    // The tablet turned while the processing screen ran again: the new result still counts.
    platform::Device::setIdiom(platform::Device::Idiom::Pad);
    const auto restore = qScopeGuard([] {
        Application::shared().setStatusBarOrientation(Application::Orientation::Portrait);
        platform::Device::setIdiom(platform::Device::Idiom::Phone);
    });
    platform::UserDefaults &defaults = platform::UserDefaults::standard();
    Stage stage;
    stage.useTemplate(false, true);
    QVERIFY(stage.show(jpeg({300, 400})));
    // The key was absent after init, so the first result stores 1.
    QCOMPARE(defaults.integerForKey(QStringLiteral("PopUpVisibleCounter")), 1);
    stage.navigation->pushViewController(std::make_shared<platform::ViewController>(), false);
    stage.screen->setResutData(jpeg({400, 300}, 2));
    QVERIFY(Application::shared().setStatusBarOrientation(Application::Orientation::LandscapeLeft));
    // Coming back counts the new data, even though the orientation changed while the screen was
    // covered.
    stage.navigation->popViewController(false);
    QCOMPARE(defaults.integerForKey(QStringLiteral("PopUpVisibleCounter")), 2);
    QVERIFY(stage.screen->isTipScheduled());
    // The new 400×300 result is fitted to the turned area.
    QTRY_VERIFY(near(stage.shownFrame(), fitted(stage.screen->scroll()->size(), {400, 300})));
}

void TestResultScreen::tooltipTiming() {
    Stage stage;
    stage.useTemplate(false, true);
    // The clock starts before show, so the elapsed time covers the whole delay before the tooltip.
    QElapsedTimer clock;
    clock.start();
    QVERIFY(stage.show(jpeg({300, 400})));
    QVERIFY(stage.screen->isTipScheduled());
    QVERIFY(!stage.screen->tipPopup());
    QTRY_VERIFY_WITH_TIMEOUT(stage.screen->tipPopup(), 15000);
    // The tooltip waits at least 2 s after the result shows.
    QVERIFY(clock.elapsed() >= 2000);
    QWidget *layer = stage.screen->tipPopup();
    // Faded in (at once in tests): the 10 s timer runs. When it started is read off the timer
    // itself, since a loaded machine may be slow to notice the tooltip.
    QVERIFY(stage.screen->tipTimer().isActive());
    QCOMPARE(stage.screen->tipTimer().interval(), 10000);
    // Example: 2300 ms elapsed with 9800 ms remaining means the timer has run 200 ms, so shownAt
    // is 2100.
    const qint64 shownAt = clock.elapsed() - (stage.screen->tipTimer().interval() -
                                              stage.screen->tipTimer().remainingTime());
    QCOMPARE(platform::Animation::alpha(layer), 1.0);
    // The layer covers the whole view.
    QCOMPARE(layer->geometry(), stage.screen->view()->rect());
    QPushButton *button = stage.screen->tipButton();
    QVERIFY(button && button->isVisible());
    // The box keeps to the top right corner, 10 points in.
    const QRect box = button->parentWidget()->geometry();
    // QRect::right() is one less than the edge, so adding 1 gives the edge 10 points in from the
    // content view's right.
    QCOMPARE(box.right() + 1, stage.screen->contentView()->width() - 10);
    QCOMPARE(box.top(), 0);
    QCOMPARE(box.size(), QSize(180, 80));
    // On a turned tablet it would stay there: the layer follows the view.
    stage.screen->view()->resize(stage.screen->view()->width() - 40,
                                 stage.screen->view()->height());
    // The layer's geometry follows the view at once, and the box settles to the new right edge.
    QCOMPARE(layer->geometry(), stage.screen->view()->rect());
    QTRY_COMPARE(button->parentWidget()->geometry().right() + 1,
                 stage.screen->contentView()->width() - 10);

    QTRY_VERIFY_WITH_TIMEOUT(!stage.screen->tipPopup(), 30000);
    // 10 ms of slack allows for timer rounding.
    QVERIFY2(clock.elapsed() - shownAt >= 9990,
             qPrintable(QString::number(clock.elapsed() - shownAt)));
    QVERIFY(!stage.screen->tipTimer().isActive());
    // A tooltip that ends on its own logs only the shown event.
    QCOMPARE(m_env->eventsSoFar(tipEvents), QStringList{"addtext_tooltip_shown "});
}

void TestResultScreen::tooltipTapsAndButton() {
    Stage stage;
    stage.useTemplate(false, true);
    QVERIFY(stage.show(jpeg({300, 400})));
    QTRY_VERIFY_WITH_TIMEOUT(stage.screen->tipPopup(), 15000);
    // A tap on the layer, away from the button, hides it at once.
    QWidget *layer = stage.screen->tipPopup();
    // The tap is near the bottom left, away from the button's box at the top right.
    Finger(layer).tap(QPoint(20, layer->height() - 20));
    QVERIFY(!stage.screen->tipPopup());
    // Hiding the tooltip by tap also stops the 10 s timer.
    QVERIFY(!stage.screen->tipTimer().isActive());
    QVERIFY(!stage.options());
    // The tap went to the layer, not to the result under it.
    QVERIFY(!stage.screen->singleTapGesture()->isWaiting());

    // The next new result shows it again (counter 1); its button opens the options.
    stage.showAgain(jpeg({300, 400}, 2));
    QTRY_VERIFY_WITH_TIMEOUT(stage.screen->tipPopup(), 15000);
    // The tooltip's button opens the options, marked as coming from the tooltip.
    QTest::mouseClick(stage.screen->tipButton(), Qt::LeftButton);
    QVERIFY(stage.options());
    QCOMPARE(stage.options()->interfaceFile(), QStringLiteral("EffectSettingsViewController"));
    QVERIFY(stage.options()->tooltipTapped());
    // It edits the result as it came.
    QCOMPARE(stage.options()->image().displayedPixels(),
             stage.screen->originalImage().displayedPixels());
    QVERIFY(!stage.screen->tipPopup());
    // Two shows, then the options opened through the tooltip.
    QCOMPARE(m_env->eventsSoFar(tipEvents),
             (QStringList{"addtext_tooltip_shown ", "addtext_tooltip_shown ",
                          "settings_screen_open_after_addtexttooltip "}));
}

// Opening the options from the bar sets PopupVisible, and from then on no tooltip shows and the
// counter stays where it is.
void TestResultScreen::optionsStopTheTooltipForGood() {
    platform::UserDefaults &defaults = platform::UserDefaults::standard();
    Stage stage;
    stage.useTemplate(false, true);
    QVERIFY(stage.show(jpeg({300, 400})));
    QVERIFY(stage.screen->isTipScheduled());
    QTest::mouseClick(stage.barButton(stage.screen->settingsButton()), Qt::LeftButton);
    QVERIFY(stage.options());
    // The options were opened from the bar, not from the tooltip.
    QVERIFY(!stage.options()->tooltipTapped());
    QVERIFY(defaults.boolForKey(QStringLiteral("PopupVisible")));
    // The tooltip waiting to show stays away.
    QVERIFY(!stage.screen->isTipScheduled());

    // Nor do later results show or count it, on this screen or a new one.
    stage.showAgain(jpeg({300, 400}, 3));
    // This holds on the same screen with a new result.
    QVERIFY(!stage.screen->isTipScheduled());
    QVERIFY(stage.show(jpeg({300, 400}, 4)));
    QVERIFY(!stage.screen->isTipScheduled());
    // Only the first result was counted, because the options opened before the next one.
    QCOMPARE(defaults.integerForKey(QStringLiteral("PopUpVisibleCounter")), 1);
    // Only the options opening is logged, without the after-tooltip form.
    QCOMPARE(m_env->eventsSoFar(tipEvents), QStringList{"settings_screen_open "});
}

// The caricature row uses a ProcessInfoCartoon request, which changes how the options map onto it.
void TestResultScreen::rerunWithOptions_data() {
    QTest::addColumn<bool>("caricature");
    QTest::addColumn<bool>("animatedTemplate");
    QTest::newRow("collage") << false << false;
    QTest::newRow("animated collage") << false << true;
    QTest::newRow("caricature") << true << true;
}

void TestResultScreen::rerunWithOptions() {
    QFETCH(bool, caricature);
    QFETCH(bool, animatedTemplate);
    platform::UserDefaults &defaults = platform::UserDefaults::standard();
    // Every option is set to a value other than its default, so each one's effect on the request
    // can be seen.
    defaults.setObject(QStringLiteral("Happy birthday"), QStringLiteral("text"));
    defaults.setBool(true, QStringLiteral("watermark"));
    defaults.setBool(true, QStringLiteral("Animation"));
    defaults.setBool(true, QStringLiteral("Face autocrop"));
    defaults.setBool(true, QStringLiteral("Cartoon effect"));

    Stage stage;
    stage.useTemplate(animatedTemplate);
    std::shared_ptr<ProcessInfo> info =
        caricature ? std::make_shared<ProcessInfoCartoon>() : std::make_shared<ProcessInfo>();
    QVERIFY(stage.show(jpeg({300, 400}), false, info));
    // This acts as if the options screen had applied its settings.
    stage.screen->effectSettingsApplied();
    QCOMPARE(stage.reruns.size(), 1);
    const Stage::Rerun &rerun = stage.reruns.first();
    // The re-run goes back to processing with the same photos.
    QCOMPARE(rerun.screen, QStringLiteral("ProcessViewController"));
    QCOMPARE(rerun.images.size(), 1);
    QCOMPARE(rerun.images.first().name(), QStringLiteral("photo-1.jpg"));
    // The same request, changed in place.
    QCOMPARE(rerun.info, info);
    QCOMPARE(info->text(), QStringLiteral("Happy birthday"));
    // The Animation option is on, yet the request animates only with an animated template.
    QCOMPARE(info->isAnimated(), animatedTemplate);
    // A caricature never asks for the logo, whatever the options say.
    QCOMPARE(info->isWaterMark(), !caricature);
    // Face autocrop reaches the request only for a caricature.
    QCOMPARE(info->isCropPortrait(), caricature);
    if (caricature) {
        auto *cartoon = dynamic_cast<ProcessInfoCartoon *>(info.get());
        QVERIFY(cartoon);
        // With Cartoon effect on, both cartoon settings are set on the caricature request.
        QVERIFY(cartoon->useMorphing());
        QVERIFY(cartoon->useCartoon());
    }

    // The processing screen's next result comes back to this very screen.
    stage.showAgain(jpeg({500, 300}, 6));
    // Processing's next result comes back to this very screen.
    QTRY_COMPARE(stage.screen->imageView()->pixmap().size(), QSize(500, 300));
}

// The tooltip timers keep running while the screen is covered, but stop when it is destroyed.
void TestResultScreen::screenDestroyedWithTimersRunning() {
    Stage stage;
    stage.useTemplate(false, true);
    QVERIFY(stage.show(jpeg({300, 400})));
    // Leaving the screen leaves the timers running: the tooltip comes all the same.
    stage.navigation->pushViewController(std::make_shared<platform::ViewController>(), false);
    // Covering the screen does not cancel the scheduled tooltip.
    QVERIFY(stage.screen->isTipScheduled());
    QTRY_VERIFY_WITH_TIMEOUT(stage.screen->tipPopup(), 15000);
    // The 10 s timer runs even though the screen is covered.
    QVERIFY(stage.screen->tipTimer().isActive());
    stage.navigation->popViewController(false);

    // The screen's end ends them: a tooltip due later never comes.
    stage.showAgain(jpeg({300, 400}, 2));
    // This second result (counter 1) schedules another tooltip.
    QVERIFY(stage.screen->isTipScheduled());
    QPointer<ResultViewController> gone(stage.screen.get());
    stage.navigation->setViewControllers({stage.navigation->viewControllers().first()}, false);
    stage.screen.reset();
    QTRY_VERIFY(!gone);
    // Waiting past the delay by 500 ms leaves time for a late tooltip to show up if it were still
    // due.
    QTest::qWait(int(ResultViewController::tipDelaySeconds * 1000) + 500);
    // Only the first tooltip, shown while the screen still existed, is in the log.
    QCOMPARE(m_env->eventsSoFar(tipEvents), QStringList{"addtext_tooltip_shown "});
}

// Saves a picture of the screen with the tooltip into an artifacts folder next to the test binary,
// then checks the tooltip's box for white.
void TestResultScreen::screenshotWithTooltip() {
    Stage stage;
    stage.useTemplate(false, true);
    QVERIFY(stage.show(jpeg({1200, 900}, 11), true));
    QTRY_VERIFY_WITH_TIMEOUT(stage.screen->tipPopup(), 15000);
    const QImage shot = stage.window.grab().toImage();
    const QString folder = QDir(QCoreApplication::applicationDirPath())
                               .absoluteFilePath(QStringLiteral("../artifacts"));
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(shot.save(QDir(folder).filePath(QStringLiteral("kelvo-result-tooltip.png"))));
    // The tooltip's white box stands over the result at the top right.
    QPushButton *button = stage.screen->tipButton();
    const QPoint inBox = button->mapTo(&stage.window, QPoint(6, 6));
    // grab() returns device pixels, so widget coordinates are scaled by the device pixel ratio.
    const QColor box = shot.pixelColor(inBox * shot.devicePixelRatio());
    // A lightness above 200 means the point lies in the tooltip's white box, not on the result.
    QVERIFY2(box.lightness() > 200, qPrintable(box.name()));
}

// QTEST_MAIN makes a full application, since these tests show widgets.
QTEST_MAIN(TestResultScreen)
#include "tst_resultscreen.moc"
