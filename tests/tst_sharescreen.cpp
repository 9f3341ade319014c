#include "ApplicationRoads.h"
#include "Catalogue/Template.h"
#include "DesktopReceiver.h"
#include "Effects/GifWriter.h"
#include "EventLogFixture.h"
#include "Finger.h"
#include "ImageLikeness.h"
#include "Info/MirellePromoViewController.h"
#include "MultipartReader.h"
#include "Platform/Components/MessengerSharer.h"
#include "Platform/Components/SocialNetworkClient.h"
#include "Platform/Core/Bundle.h"
#include "Platform/Core/HomeRoot.h"
#include "Platform/Core/UserDefaults.h"
#include "Platform/Services/DocumentInteractionController.h"
#include "Platform/Services/MessageComposeViewController.h"
#include "Platform/Services/Pasteboard.h"
#include "Platform/Services/PhotoLibrary.h"
#include "Platform/Services/Reachability.h"
#include "Platform/Services/UrlHandlers.h"
#include "Platform/UI/AlertView.h"
#include "Platform/UI/Animation.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/BarButtonItem.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/NavigationItem.h"
#include "Processing/ProcessImageManager.h"
#include "Processing/ProcessInfo.h"
#include "Result/CropViewController.h"
#include "Result/ShareViewController.h"
#include "Result/SharingManager.h"
#include "ScreenStage.h"
#include "Services/RateManager.h"
#include "Services/TWAnalitic.h"
#include "Shell/LoadingViewController.h"
#include "Shell/kelvoAppDelegate.h"
#include "Utilities/Utility.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>
#include <QtTest>

#include <memory>

using platform::AlertView;
using platform::Application;

namespace {

const QString kImagesPath = QStringLiteral("/v1/images");
const QString kInstagramType = QStringLiteral("application/x-com.instagram.exclusivegram");
const QString kWhatsAppType = QStringLiteral("application/x-net.whatsapp.image");

platform::Image photo(const QSize &size, QColor colour = QColor(40, 120, 200)) {
    QImage pixels(size, QImage::Format_RGB32);
    pixels.fill(colour);
    // A bright band, so the logo's corner and the crop are not all one colour.
    for (int y = size.height() / 3; y < size.height() / 2; ++y)
        for (int x = 0; x < size.width(); ++x)
            pixels.setPixel(x, y, qRgb(250, 220, 40));
    return platform::Image(pixels);
}

QByteArray animatedGif() {
    QList<QImage> frames;
    for (const QColor colour : {QColor(Qt::red), QColor(Qt::blue)}) {
        QImage frame(60, 40, QImage::Format_RGB32);
        frame.fill(colour);
        frames.append(frame);
    }
    return kelvoservice::GifWriter::encode(frames, {100, 100});
}

QByteArray linksAnswer(const QString &webPage, const QString &medium) {
    return QJsonDocument(QJsonArray{QJsonObject{
                             {"links", QJsonObject{{"web_page", webPage}, {"medium", medium}}}}})
        .toJson(QJsonDocument::Compact);
}

QByteArray get(const QUrl &url) {
    QNetworkAccessManager manager;
    std::unique_ptr<QNetworkReply> reply(manager.get(QNetworkRequest(url)));
    QSignalSpy finished(reply.get(), &QNetworkReply::finished);
    if (!finished.wait(20000) || reply->error() != QNetworkReply::NoError)
        return {};
    return reply->readAll();
}

QStringList savedPhotos() {
    return QDir(platform::PhotoLibrary().savedPhotosPath()).entryList(QDir::Files, QDir::Name);
}

// The save-and-share screen as the photo screen opens it (ScreenStage, in the test's home): a
// form sheet over the window's navigation controller, with a current template.
class Stage : public ScreenStage {
public:
    explicit Stage(EventLogFixture &fixture)
        : ScreenStage(FirstScreen::Plain, Services::None), log(fixture),
          roads(new ApplicationRoads(delegate)) {
        delegate.setWindow(&window);
        auto entry = std::make_shared<Template>();
        entry->setTitle(QStringLiteral("Cool Breeze"));
        delegate.setCurrentTemplate(entry);
        Application::shared().setUrlOpener([this](const QUrl &url) {
            opened.append(url);
            return true;
        });
    }
    ~Stage() { Application::shared().setUrlOpener({}); }

    // `wired`: the promotion screen and the rating prompt open as the application opens them.
    bool open(const ShareContent &content, bool wired = false) {
        roads->presentShareScreen(QStringLiteral("ShareViewController"), content);
        sheet =
            qobject_cast<platform::NavigationController *>(navigation->presentedViewController());
        if (!sheet || sheet->viewControllers().isEmpty())
            return false;
        screen = qobject_cast<ShareViewController *>(sheet->viewControllers().first().get());
        if (!screen)
            return false;
        if (!wired) {
            // Only what the screen asks for is watched: the promotion and prompt stay away.
            QObject::disconnect(screen, &ShareViewController::promotionScreenRequested, roads,
                                nullptr);
            QObject::disconnect(screen, &ShareViewController::rateUsAlertRequested, roads, nullptr);
        }
        QObject::connect(screen, &ShareViewController::promotionScreenRequested, &context,
                         [this](const QString &file, bool postDownload) {
                             promotions.append(file + (postDownload ? " postDownload" : ""));
                         });
        QObject::connect(screen, &ShareViewController::rateUsAlertRequested, &context,
                         [this] { ++rateUsPrompts; });
        const auto shown = [this] {
            const QPushButton *first = screen->targetButton(0);
            return first && first->isVisible();
        };
        return showWindow() && QTest::qWaitFor(shown, 10000);
    }

    void tap(int tag) {
        QPushButton *button = screen->targetButton(tag);
        Finger(button).tap(button->rect().center());
    }
    // Taps a target; the crop screen Instagram's goes through is confirmed as it comes.
    bool tapConfirmingCrop(int tag) {
        tap(tag);
        if (tag != ShareViewController::Instagram)
            return true;
        CropViewController *crop = nullptr;
        const auto cropReady = [&] {
            auto *cropSheet =
                qobject_cast<platform::NavigationController *>(sheet->presentedViewController());
            crop =
                cropSheet && !cropSheet->viewControllers().isEmpty()
                    ? qobject_cast<CropViewController *>(cropSheet->viewControllers().first().get())
                    : nullptr;
            return crop && crop->navigationItem()->rightBarButtonItem();
        };
        if (!QTest::qWaitFor(cropReady, 10000))
            return false;
        crop->navigationItem()->rightBarButtonItem()->trigger();
        return true;
    }
    bool overlayShown() const {
        LoadingViewController *overlay = screen->loadingViewController();
        return overlay->isViewLoaded() && overlay->view()->isVisible();
    }
    QStringList alertTexts() const {
        QStringList texts;
        for (const AlertView *alert : AlertView::visibleAlerts())
            texts << alert->title() + QLatin1Char('|') + alert->message();
        return texts;
    }
    bool answerAlert(const QString &button) {
        const QList<AlertView *> alerts = AlertView::visibleAlerts();
        return !alerts.isEmpty() && alerts.last()->tapButton(button);
    }
    // The save-and-share events kelvo-service received, as "action label value1".
    QStringList shareEvents() {
        QStringList found;
        for (const ServiceRequest &request : log.eventsSoFar()) {
            const QString action = EventLogFixture::item(request, QStringLiteral("e_action"));
            if (!action.contains(QLatin1String("save_and_share")))
                continue;
            QString text = action + QLatin1Char(' ') +
                           EventLogFixture::item(request, QStringLiteral("e_value"));
            const QString value1 = EventLogFixture::item(request, QStringLiteral("value1"));
            if (!value1.isEmpty())
                text += QLatin1Char(' ') + value1;
            found << text;
        }
        return found;
    }
    // Makes the screen appear again: a screen pushed over it and taken off.
    void reappear() {
        sheet->pushViewController(std::make_shared<platform::ViewController>(), false);
        sheet->popViewController(false);
    }

    EventLogFixture &log;
    // The delegate's child, as the start-up makes it.
    ApplicationRoads *roads;
    // Both live while the sheet is presented.
    platform::NavigationController *sheet = nullptr;
    ShareViewController *screen = nullptr;
    QObject context;
    QList<QUrl> opened;
    QStringList promotions;
    int rateUsPrompts = 0;
};

} // namespace

class TestShareScreen : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void opensAsAFormSheetWithItsTargets();
    void copyLinkUploadsOnceAndServesTheLinks();
    void targetsThatDoNotUpload();
    void animatedResultUploadsItsGifBytes();
    void unusableAnswersShowTheError_data();
    void unusableAnswersShowTheError();
    void savingAStillCountsThePromotion();
    void savingWithNobodyToShowPromotionOrRating();
    void savingAGifKeepsItsBytes();
    void ratingPromptAtTheSecondSave_data();
    void ratingPromptAtTheSecondSave();
    void ratingPromptOpensAfterTheSecondSave_data();
    void ratingPromptOpensAfterTheSecondSave();
    void promotionAfterASaveThenItsMessage_data();
    void promotionAfterASaveThenItsMessage();
    void failedSavesAreShown_data();
    void failedSavesAreShown();
    void instagramCropsASquareAndHandsItOver();
    void instagramRefusals();
    void storePagesWhenAppsAreMissing_data();
    void storePagesWhenAppsAreMissing();
    void whatsAppHandsTheImageOver();
    void handOffWithoutAReceiver_data();
    void handOffWithoutAReceiver();
    void managerTargetsAreHandedOver_data();
    void managerTargetsAreHandedOver();
    void messengerGetsTheImageWithoutTheLogo();
    void leavingLogsCancelUnlessShared_data();
    void leavingLogsCancelUnlessShared();
    void screenshot();

private:
    std::unique_ptr<EventLogFixture> m_env;
};

void TestShareScreen::initTestCase() {
    platform::Reachability::setRealBackendsEnabled(false);
    platform::Animation::setInstant(true);
}

void TestShareScreen::init() {
    m_env = std::make_unique<EventLogFixture>();
    QVERIFY2(m_env->isReady(), qPrintable(m_env->errorString()));
    platform::UserDefaults &defaults = platform::UserDefaults::standard();
    defaults.removeObjectForKey(ShareViewController::promotionCounterKey);
    defaults.removeObjectForKey(ShareViewController::rateUsCounterKey);
    platform::PhotoLibrary::setAccessDenied(false);
    platform::Pasteboard::generalPasteboard()->setString(QString());
}

void TestShareScreen::cleanup() {
    platform::UrlHandlers::clearTestingAnswers();
    platform::PhotoLibrary::setAccessDenied(false);
    SharingManager::defaultManager()->setDelegate(nullptr);
    ProcessImageManager::defaultManager()->setProcessInfo(nullptr);
    m_env.reset();
}

void TestShareScreen::opensAsAFormSheetWithItsTargets() {
    Stage stage(*m_env);
    ShareContent content;
    content.image = photo({400, 300});
    QVERIFY(stage.open(content));
    QCOMPARE(stage.sheet->modalPresentationStyle(),
             platform::ViewController::ModalPresentationStyle::FormSheet);
    QCOMPARE(stage.sheet->viewControllers().size(), 1);
    QCOMPARE(stage.screen->title(), QStringLiteral("Save and share"));
    const QStringList captions{"Facebook",  "Twitter",   "Instagram",       "Email",
                               "Message",   "Copy link", "Save to gallery", "Pinterest",
                               "Messenger", "WhatsApp"};
    for (int tag = 0; tag < ShareViewController::targetCount; ++tag) {
        QCOMPARE(stage.screen->targetLabel(tag)->text(), captions.at(tag));
        QVERIFY(stage.screen->targetButton(tag)->isVisible());
        QVERIFY(!stage.screen->targetButton(tag)->icon().isNull());
    }
    QCOMPARE(stage.screen->navigationItem()->leftBarButtonItems().size(), 1);
    QVERIFY(!stage.screen->imageShared());
}

void TestShareScreen::copyLinkUploadsOnceAndServesTheLinks() {
    Stage stage(*m_env);
    ShareContent content;
    content.image = photo({400, 300});
    content.logoRequired = true;
    QVERIFY(stage.open(content));
    stage.tap(ShareViewController::CopyLink);
    QTRY_COMPARE_WITH_TIMEOUT(stage.alertTexts(), QStringList{"The link has been copied|"}, 20000);
    QVERIFY(!stage.overlayShown());

    const QList<ServiceRequest> uploads = m_env->service().requests(kImagesPath);
    QCOMPARE(uploads.size(), 1);
    QString error;
    const auto parts =
        MultipartReader::read(uploads.first().header("Content-Type"), uploads.first().body, &error);
    QVERIFY2(parts, qPrintable(error));
    QMap<QString, QString> fields;
    const MultipartPart *file = nullptr;
    for (const MultipartPart &part : *parts) {
        if (part.fileName.isEmpty())
            fields.insert(part.name, QString::fromUtf8(part.data));
        else
            file = &part;
    }
    QCOMPARE(fields, (QMap<QString, QString>{{"app_key", "a0c7e2f95d14b8307e6a9c2d5f18b40e"},
                                             {"comments_enabled", "0"},
                                             {"images[caption]", "Made with Kelvo"},
                                             {"images[src_type]", "file"}}));
    QVERIFY(file);
    QCOMPARE(file->name, QStringLiteral("images[src]"));
    QCOMPARE(file->fileName, QStringLiteral("img.png"));
    QCOMPARE(file->contentType, QByteArray("image/png"));
    // A JPEG of the still, with the logo stamped on it.
    const QImage sent = QImage::fromData(file->data, "JPEG");
    QCOMPARE(sent.size(), QSize(400, 300));
    const QImage stamped = Utility::addLogoToImage(content.image).displayedPixels();
    QVERIFY(ImageLikeness::distance(sent, stamped) < ImageLikeness::kAlike);
    QVERIFY(ImageLikeness::distance(stamped, content.image.displayedPixels()) > 0.1);

    // The page link is on the pasteboard; both links answer.
    const QString link = platform::Pasteboard::generalPasteboard()->string();
    QCOMPARE(link, stage.screen->webLink());
    QVERIFY(link.startsWith(m_env->service().baseUrl().toString() + "/v1/pages/"));
    QVERIFY(get(QUrl(link)).contains("<img"));
    QCOMPARE(get(QUrl(stage.screen->imgLink())), file->data);

    QCOMPARE(stage.shareEvents(), QStringList{"save_and_share copy_link cool_breeze"});
    QVERIFY(stage.screen->imageShared());

    // Once per screen: the second tap uses the same links.
    QVERIFY(stage.answerAlert("OK"));
    stage.tap(ShareViewController::CopyLink);
    QTRY_COMPARE(stage.alertTexts(), QStringList{"The link has been copied|"});
    QCOMPARE(m_env->service().requests(kImagesPath).size(), 1);
}

void TestShareScreen::targetsThatDoNotUpload() {
    Stage stage(*m_env);
    ShareContent content;
    content.image = photo({400, 300});
    QVERIFY(stage.open(content));
    // Save, Instagram (its crop screen) and WhatsApp (not installed) go without the service.
    platform::UrlHandlers::setAnswerForTesting(QStringLiteral("whatsapp"), false);
    stage.tap(ShareViewController::Download);
    QTRY_VERIFY_WITH_TIMEOUT(!stage.alertTexts().isEmpty() || !stage.promotions.isEmpty(), 20000);
    stage.tap(ShareViewController::WhatsApp);
    QTRY_COMPARE(stage.alertTexts().size(), 1);
    QVERIFY(stage.answerAlert("Not now"));
    stage.tap(ShareViewController::Instagram);
    QTRY_VERIFY(stage.sheet->presentedViewController());
    QVERIFY(!m_env->service().waitForRequests(kImagesPath, 1, 500));
}

void TestShareScreen::animatedResultUploadsItsGifBytes() {
    Stage stage(*m_env);
    ShareContent content;
    content.image = photo({60, 40});
    content.gifData = animatedGif();
    content.animatedImage = true;
    content.logoRequired = true;
    QVERIFY(!content.gifData.isEmpty());
    QVERIFY(stage.open(content));
    stage.tap(ShareViewController::CopyLink);
    QTRY_COMPARE_WITH_TIMEOUT(stage.alertTexts(), QStringList{"The link has been copied|"}, 20000);
    const QList<ServiceRequest> uploads = m_env->service().requests(kImagesPath);
    QCOMPARE(uploads.size(), 1);
    const auto parts =
        MultipartReader::read(uploads.first().header("Content-Type"), uploads.first().body);
    QVERIFY(parts);
    bool found = false;
    for (const MultipartPart &part : *parts) {
        if (part.name == QLatin1String("images[src]")) {
            found = true;
            QCOMPARE(part.fileName, QStringLiteral("img.png"));
            QCOMPARE(part.contentType, QByteArray("image/png"));
            QCOMPARE(part.data, content.gifData);
        }
    }
    QVERIFY(found);
    QCOMPARE(get(QUrl(stage.screen->imgLink())), content.gifData);
}

void TestShareScreen::unusableAnswersShowTheError_data() {
    QTest::addColumn<ScriptedResponse>("answer");
    const QString good = QStringLiteral("http://127.0.0.1/v1/pages/a");
    QTest::newRow("empty array") << ScriptedResponse::answer(200, "[]");
    QTest::newRow("bare object") << ScriptedResponse::answer(200, "{}");
    QTest::newRow("not JSON") << ScriptedResponse::answer(200, "<html>busy</html>");
    QTest::newRow("no body") << ScriptedResponse::answer(200);
    QTest::newRow("item not an object") << ScriptedResponse::answer(200, "[1]");
    QTest::newRow("links missing") << ScriptedResponse::answer(200, R"([{"id":1}])");
    QTest::newRow("medium missing")
        << ScriptedResponse::answer(200, R"([{"links":{"web_page":"http://a.example/p"}}])");
    QTest::newRow("empty page link") << ScriptedResponse::answer(200, linksAnswer("", good));
    QTest::newRow("page link not http")
        << ScriptedResponse::answer(200, linksAnswer("javascript:alert(1)", good));
    QTest::newRow("image link not http")
        << ScriptedResponse::answer(200, linksAnswer(good, "ftp://127.0.0.1/a.jpg"));
    QTest::newRow("links not text")
        << ScriptedResponse::answer(200, R"([{"links":{"web_page":1,"medium":2}}])");
    QTest::newRow("server error") << ScriptedResponse::answer(500, "oops");
    QTest::newRow("dropped connection") << ScriptedResponse::dropped();
    QTest::newRow("cut short") << ScriptedResponse::cutShort(
        ServiceResponse::make(200, linksAnswer(good, good)));
}

void TestShareScreen::unusableAnswersShowTheError() {
    QFETCH(ScriptedResponse, answer);
    m_env->service().script(kImagesPath, answer);
    platform::Pasteboard::generalPasteboard()->setString(QStringLiteral("before"));
    Stage stage(*m_env);
    ShareContent content;
    content.image = photo({200, 150});
    QVERIFY(stage.open(content));
    stage.tap(ShareViewController::CopyLink);
    QTRY_COMPARE_WITH_TIMEOUT(stage.alertTexts(),
                              QStringList{"Something went wrong. Please try again.|"}, 20000);
    QVERIFY(!stage.overlayShown());
    QVERIFY(stage.screen->webLink().isEmpty());
    QVERIFY(stage.screen->imgLink().isEmpty());
    QCOMPARE(platform::Pasteboard::generalPasteboard()->string(), QStringLiteral("before"));
    QVERIFY(stage.shareEvents().isEmpty());

    // Nothing was kept, so the next tap uploads again.
    QVERIFY(stage.answerAlert("OK"));
    m_env->service().clearScripts();
    stage.tap(ShareViewController::CopyLink);
    QTRY_COMPARE_WITH_TIMEOUT(stage.alertTexts(), QStringList{"The link has been copied|"}, 20000);
    QVERIFY(platform::Pasteboard::generalPasteboard()->string().startsWith("http://127.0.0.1:"));
}

void TestShareScreen::savingAStillCountsThePromotion() {
    Stage stage(*m_env);
    ShareContent content;
    content.image = photo({400, 300});
    content.logoRequired = true;
    content.quilleryType = -4;
    QVERIFY(stage.open(content));

    // First save: the promotion is asked for; the saved message waits for the screen's return.
    stage.tap(ShareViewController::Download);
    QTRY_COMPARE_WITH_TIMEOUT(stage.promotions,
                              QStringList{"MirellePromoViewController~iphone postDownload"}, 20000);
    QVERIFY(!stage.overlayShown());
    QVERIFY(stage.alertTexts().isEmpty());
    QCOMPARE(platform::UserDefaults::standard().integerForKey("PostdownloadFullscreenRate"), 1);
    QCOMPARE(savedPhotos().size(), 1);
    const QImage saved(
        QDir(platform::PhotoLibrary().savedPhotosPath()).filePath(savedPhotos().first()));
    QVERIFY(
        ImageLikeness::distance(saved, Utility::addLogoToImage(content.image).displayedPixels()) <
        ImageLikeness::kAlike);
    stage.reappear();
    QTRY_COMPARE(stage.alertTexts(), QStringList{"Saved to your photo library|"});
    QVERIFY(stage.answerAlert("OK"));
    // Shown once only.
    stage.reappear();
    QTest::qWait(50);
    QVERIFY(stage.alertTexts().isEmpty());

    // The second and third saves report at once; the fourth asks again (start 1, every 3rd).
    for (int save = 2; save <= 4; ++save) {
        stage.tap(ShareViewController::Download);
        if (save < 4) {
            QTRY_COMPARE_WITH_TIMEOUT(stage.alertTexts(),
                                      QStringList{"Saved to your photo library|"}, 20000);
            QVERIFY(stage.answerAlert("OK"));
        }
    }
    QTRY_COMPARE_WITH_TIMEOUT(stage.promotions.size(), 2, 20000);
    QCOMPARE(platform::UserDefaults::standard().integerForKey("PostdownloadFullscreenRate"), 4);
    QCOMPARE(savedPhotos().size(), 4);
    // Two events per save, in no fixed order at the service.
    QStringList logged = stage.shareEvents();
    logged.sort();
    QStringList expected;
    for (int save = 0; save < 4; ++save)
        expected << "postprocessing_quillery_save_and_share download cool_breeze"
                 << "save_and_share download cool_breeze";
    expected.sort();
    QCOMPARE(logged, expected);
}

void TestShareScreen::savingWithNobodyToShowPromotionOrRating() {
    Stage stage(*m_env);
    ShareContent content;
    content.image = photo({120, 90});
    content.rateUsAllowed = true;
    QVERIFY(stage.open(content));
    QObject::disconnect(stage.screen, &ShareViewController::promotionScreenRequested, nullptr,
                        nullptr);
    QObject::disconnect(stage.screen, &ShareViewController::rateUsAlertRequested, nullptr, nullptr);
    // The promotion is due on this save, but nothing can show it: the message is not held.
    stage.tap(ShareViewController::Download);
    QTRY_COMPARE_WITH_TIMEOUT(stage.alertTexts(), QStringList{"Saved to your photo library|"},
                              20000);
    QCOMPARE(platform::UserDefaults::standard().integerForKey("PostdownloadFullscreenRate"), 1);
    QCOMPARE(savedPhotos().size(), 1);
    // The second save from a result would offer the rating: with no prompt, OK leaves the
    // screen where it is.
    QVERIFY(stage.answerAlert("OK"));
    stage.tap(ShareViewController::Download);
    QTRY_COMPARE_WITH_TIMEOUT(stage.alertTexts(), QStringList{"Saved to your photo library|"},
                              20000);
    QCOMPARE(platform::UserDefaults::standard().integerForKey("rateUsCounter"), 2);
    QVERIFY(stage.answerAlert("OK"));
    QTest::qWait(50);
    QCOMPARE(stage.navigation->presentedViewController(), stage.sheet);
}

void TestShareScreen::savingAGifKeepsItsBytes() {
    platform::UserDefaults::standard().setInteger(1, "PostdownloadFullscreenRate");
    Stage stage(*m_env);
    ShareContent content;
    content.image = photo({60, 40});
    content.gifData = animatedGif();
    content.animatedImage = true;
    content.logoRequired = true;
    QVERIFY(stage.open(content));
    stage.tap(ShareViewController::Download);
    QTRY_COMPARE_WITH_TIMEOUT(stage.alertTexts(), QStringList{"Saved to your photo library|"},
                              20000);
    QVERIFY(stage.promotions.isEmpty());
    const QStringList files = savedPhotos();
    QCOMPARE(files.size(), 1);
    QVERIFY2(files.first().endsWith(".GIF"), qPrintable(files.first()));
    QFile saved(QDir(platform::PhotoLibrary().savedPhotosPath()).filePath(files.first()));
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(saved.readAll(), content.gifData);
    QImageReader reader(saved.fileName());
    QCOMPARE(reader.format(), QByteArray("gif"));
    QCOMPARE(reader.imageCount(), 2);
}

void TestShareScreen::ratingPromptAtTheSecondSave_data() {
    QTest::addColumn<bool>("allowed");
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("after");
    QTest::addColumn<bool>("prompt");
    QTest::newRow("first save") << true << 0 << 1 << false;
    QTest::newRow("second save") << true << 1 << 2 << true;
    QTest::newRow("never again") << true << 2 << 3 << false;
    QTest::newRow("not from the result screen") << false << 1 << 1 << false;
}

void TestShareScreen::ratingPromptAtTheSecondSave() {
    QFETCH(bool, allowed);
    QFETCH(int, before);
    QFETCH(int, after);
    QFETCH(bool, prompt);
    platform::UserDefaults &defaults = platform::UserDefaults::standard();
    // Past the promotion's first showing.
    defaults.setInteger(1, "PostdownloadFullscreenRate");
    defaults.setInteger(before, "rateUsCounter");
    Stage stage(*m_env);
    ShareContent content;
    content.image = photo({200, 150});
    content.rateUsAllowed = allowed;
    QVERIFY(stage.open(content));
    stage.tap(ShareViewController::Download);
    QTRY_COMPARE_WITH_TIMEOUT(stage.alertTexts(), QStringList{"Saved to your photo library|"},
                              20000);
    QCOMPARE(defaults.integerForKey("rateUsCounter"), after);
    QVERIFY(stage.answerAlert("OK"));
    QCOMPARE(stage.rateUsPrompts, prompt ? 1 : 0);
    // The prompt closes the screen.
    QTRY_COMPARE(stage.navigation->presentedViewController() == nullptr, prompt);
}

void TestShareScreen::ratingPromptOpensAfterTheSecondSave_data() {
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("label");
    QTest::addColumn<bool>("opens");
    QTest::newRow("rate") << "Rate now"
                          << "accept" << true;
    QTest::newRow("skip") << "Later"
                          << "skip" << false;
}

void TestShareScreen::ratingPromptOpensAfterTheSecondSave() {
    QFETCH(QString, answer);
    QFETCH(QString, label);
    QFETCH(bool, opens);
    platform::UserDefaults &defaults = platform::UserDefaults::standard();
    defaults.setInteger(1, "PostdownloadFullscreenRate");
    defaults.setInteger(1, "rateUsCounter");
    Stage stage(*m_env);
    ShareContent content;
    content.image = photo({200, 150});
    content.rateUsAllowed = true;
    QVERIFY(stage.open(content, true));
    stage.tap(ShareViewController::Download);
    QTRY_COMPARE_WITH_TIMEOUT(stage.alertTexts(), QStringList{"Saved to your photo library|"},
                              20000);
    QVERIFY(stage.answerAlert("OK"));
    // The prompt comes as the screen closes.
    QTRY_COMPARE(stage.alertTexts(),
                 QStringList{"|Enjoying Kelvo? Please take a moment to rate it. Thank you for "
                             "your support!"});
    QTRY_VERIFY(!stage.navigation->presentedViewController());
    QCOMPARE(defaults.integerForKey(RateManager::resultsCountKey), 0);
    // Asked again while it is open, nothing more shows.
    RateManager::defaultManager()->showRateUsAlert();
    QTest::qWait(50);
    QCOMPARE(stage.alertTexts().size(), 1);
    QVERIFY(stage.answerAlert(answer));
    QCOMPARE(stage.opened, opens ? QList<QUrl>{RateManager::ratingPageUrl()} : QList<QUrl>());
    QStringList logged;
    for (const ServiceRequest &request : m_env->eventsSoFar()) {
        if (EventLogFixture::item(request, "e_action") == "please_rate")
            logged << EventLogFixture::item(request, "e_value");
    }
    QCOMPARE(logged, QStringList{label});
    QVERIFY(!RateManager::defaultManager()->rateProcess());
}

void TestShareScreen::promotionAfterASaveThenItsMessage_data() {
    QTest::addColumn<quint32>("random");
    QTest::addColumn<QString>("skipEvent");
    QTest::newRow("first variant") << quint32(0) << "get_mirellelab_bannerv1_postdownload_skip";
    QTest::newRow("second variant") << quint32(1) << "get_mirellelab_bannerv2_postdownload_skip";
}

void TestShareScreen::promotionAfterASaveThenItsMessage() {
    QFETCH(quint32, random);
    QFETCH(QString, skipEvent);
    MirellePromoViewController::setRandomSource([random] { return random; });
    Stage stage(*m_env);
    ShareContent content;
    content.image = photo({200, 150});
    QVERIFY(stage.open(content, true));
    stage.tap(ShareViewController::Download);
    MirellePromoViewController *promotion = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((promotion = qobject_cast<MirellePromoViewController *>(
                                  stage.sheet->presentedViewController())),
                             20000);
    QVERIFY(promotion->postDownload());
    QCOMPARE(promotion->interfaceFile(), QStringLiteral("MirellePromoViewController~iphone"));
    QTRY_VERIFY(promotion->declineButton()->isVisible());
    // The save's message waits under the promotion.
    QVERIFY(stage.alertTexts().isEmpty());
    Finger(promotion->declineButton()).tap(promotion->declineButton()->rect().center());
    QTRY_VERIFY(!stage.sheet->presentedViewController());
    QTRY_COMPARE(stage.alertTexts(), QStringList{"Saved to your photo library|"});
    QStringList logged;
    for (const ServiceRequest &request : m_env->eventsSoFar()) {
        const QString action = EventLogFixture::item(request, "e_action");
        if (action.contains("mirellelab"))
            logged << action;
    }
    QCOMPARE(logged, QStringList{skipEvent});
    MirellePromoViewController::setRandomSource({});
}

void TestShareScreen::failedSavesAreShown_data() {
    QTest::addColumn<bool>("denied");
    QTest::addColumn<QByteArray>("gif");
    QTest::addColumn<QString>("message");
    QTest::newRow("access refused")
        << true << QByteArray()
        << "Kelvo cannot save to your photo library. Allow access to your photos in the "
           "settings and try again.";
    QTest::newRow("unreadable GIF data")
        << false << QByteArray("GIF89a but nothing more")
        << platform::PhotoLibraryError(platform::PhotoLibraryError::InvalidData)
               .localizedRecoverySuggestion();
}

void TestShareScreen::failedSavesAreShown() {
    QFETCH(bool, denied);
    QFETCH(QByteArray, gif);
    QFETCH(QString, message);
    QVERIFY(!message.isEmpty());
    platform::UserDefaults::standard().setInteger(1, "PostdownloadFullscreenRate");
    platform::PhotoLibrary::setAccessDenied(denied);
    Stage stage(*m_env);
    ShareContent content;
    content.image = photo({200, 150});
    content.gifData = gif;
    content.rateUsAllowed = true;
    QVERIFY(stage.open(content));
    stage.tap(ShareViewController::Download);
    QTRY_COMPARE_WITH_TIMEOUT(stage.alertTexts(), QStringList{message + "|"}, 20000);
    QVERIFY(!stage.overlayShown());
    QVERIFY(savedPhotos().isEmpty());
    // A failed save still counts for the promotion, never for the rating.
    QCOMPARE(platform::UserDefaults::standard().integerForKey("PostdownloadFullscreenRate"), 2);
    QCOMPARE(platform::UserDefaults::standard().integerForKey("rateUsCounter"), 0);
    QVERIFY(stage.answerAlert("OK"));
    stage.reappear();
    QTest::qWait(50);
    QVERIFY(stage.alertTexts().isEmpty());
}

void TestShareScreen::instagramCropsASquareAndHandsItOver() {
    DesktopReceiver instagram(QStringLiteral("kelvo-instagram"), QStringLiteral("Instagram"),
                              {kInstagramType});
    QVERIFY(instagram.isReady());
    platform::UrlHandlers::setAnswerForTesting(QStringLiteral("instagram"), true);
    Stage stage(*m_env);
    ShareContent content;
    content.image = photo({400, 300});
    content.quilleryType = -1;
    QVERIFY(stage.open(content));
    stage.tap(ShareViewController::Instagram);

    // The crop screen over the sheet, in its Instagram mode, on a black 613 square.
    QTRY_VERIFY(stage.sheet->presentedViewController());
    auto *cropSheet =
        qobject_cast<platform::NavigationController *>(stage.sheet->presentedViewController());
    QVERIFY(cropSheet);
    QCOMPARE(cropSheet->modalPresentationStyle(),
             platform::ViewController::ModalPresentationStyle::FormSheet);
    auto *crop = qobject_cast<CropViewController *>(cropSheet->viewControllers().first().get());
    QVERIFY(crop && crop->instagramCrop());
    const QImage canvas = crop->instagramImage().displayedPixels();
    QCOMPARE(canvas.size(), QSize(613, 613));
    QCOMPARE(QColor(canvas.pixel(5, 5)), QColor(Qt::black));
    QCOMPARE(QColor(canvas.pixel(306, 306 - 150 + 5)), QColor(40, 120, 200));
    QTRY_VERIFY(crop->navigationItem()->rightBarButtonItem());
    crop->navigationItem()->rightBarButtonItem()->trigger();

    // The square goes to the open-in menu beside the Instagram icon.
    QTRY_VERIFY(!stage.sheet->presentedViewController());
    QTRY_VERIFY(stage.screen->documentController() &&
                stage.screen->documentController()->openInMenu());
    platform::DocumentInteractionController *handOff = stage.screen->documentController();
    QCOMPARE(handOff->uti(), QStringLiteral("com.instagram.exclusivegram"));
    QCOMPARE(handOff->annotation(), (QVariantMap{{"InstagramCaption", "Made with Kelvo"}}));
    QVERIFY(QFile::exists(ShareViewController::instagramFilePath()));
    const QImage written(ShareViewController::instagramFilePath(), "JPEG");
    QCOMPARE(written.size(), QSize(613, 613));
    handOff->menuButtons().first()->click();

    QTRY_COMPARE_WITH_TIMEOUT(instagram.receivedFiles().size(), 1, 20000);
    QVERIFY(!QFile::exists(ShareViewController::instagramFilePath()));
    QCOMPARE(QImage(instagram.receivedFiles().first(), "JPEG").size(), QSize(613, 613));
    QCOMPARE(stage.shareEvents(), QStringList{"save_and_share_editor instagram"});
    // The hand-off does not count as shared.
    QVERIFY(!stage.screen->imageShared());
}

void TestShareScreen::instagramRefusals() {
    platform::UrlHandlers::setAnswerForTesting(QStringLiteral("instagram"), true);
    Stage stage(*m_env);
    ShareContent content;
    content.image = photo({100, 100});
    content.gifData = animatedGif();
    content.animatedImage = true;
    QVERIFY(stage.open(content));
    stage.tap(ShareViewController::Instagram);
    QTRY_COMPARE(stage.alertTexts(),
                 QStringList{"Animated pictures cannot be shared on Instagram.|"});
    QVERIFY(!stage.sheet->presentedViewController());
    QVERIFY(stage.answerAlert("OK"));

    // A cut under 613 (as a crop screen of another size could give) is refused.
    stage.screen->setAnimatedImage(false);
    stage.screen->instagramCropApply(photo({600, 600}));
    QTRY_COMPARE(stage.alertTexts(), QStringList{"|This picture is too small for Instagram."});
    QVERIFY(!QFile::exists(ShareViewController::instagramFilePath()));
    QVERIFY(!stage.screen->documentController());
}

void TestShareScreen::storePagesWhenAppsAreMissing_data() {
    QTest::addColumn<int>("tag");
    QTest::addColumn<QString>("alert");
    QTest::addColumn<QString>("yes");
    QTest::addColumn<QUrl>("page");
    QTest::newRow("Instagram") << int(ShareViewController::Instagram)
                               << "Instagram|Instagram is not installed. Would you like to get it?"
                               << "Get Instagram" << ShareViewController::instagramStorePage;
    QTest::newRow("WhatsApp") << int(ShareViewController::WhatsApp)
                              << "WhatsApp|WhatsApp is not installed. Would you like to get it?"
                              << "Get WhatsApp" << ShareViewController::whatsAppStorePage;
}

void TestShareScreen::storePagesWhenAppsAreMissing() {
    QFETCH(int, tag);
    QFETCH(QString, alert);
    QFETCH(QString, yes);
    QFETCH(QUrl, page);
    platform::UrlHandlers::setAnswerForTesting(QStringLiteral("instagram"), false);
    platform::UrlHandlers::setAnswerForTesting(QStringLiteral("whatsapp"), false);
    Stage stage(*m_env);
    ShareContent content;
    content.image = photo({700, 700});
    QVERIFY(stage.open(content));
    QVERIFY(stage.tapConfirmingCrop(tag));
    QTRY_COMPARE(stage.alertTexts(), QStringList{alert});
    QCOMPARE(AlertView::visibleAlerts().last()->tag(),
             tag == ShareViewController::Instagram ? 102 : 103);
    // Nothing would take a hand-off file, nor delete it.
    QVERIFY(!QFile::exists(ShareViewController::instagramFilePath()));
    QVERIFY(!QFile::exists(ShareViewController::whatsAppFilePath()));
    QVERIFY(stage.answerAlert(yes));
    QCOMPARE(stage.opened, QList<QUrl>{page});
    QVERIFY(!stage.screen->documentController());
}

void TestShareScreen::whatsAppHandsTheImageOver() {
    DesktopReceiver whatsApp(QStringLiteral("kelvo-whatsapp"), QStringLiteral("WhatsApp"),
                             {kWhatsAppType});
    QVERIFY(whatsApp.isReady());
    platform::UrlHandlers::setAnswerForTesting(QStringLiteral("whatsapp"), true);
    // The caption carries the run's hashtags.
    auto run = std::make_shared<ProcessInfo>();
    run->setTemplateName(QStringLiteral("Art Gallery"));
    ProcessImageManager::defaultManager()->setProcessInfo(run);
    const QString caption = QStringLiteral("Made with Kelvo #kelvo #artgallery #photoeffects");
    Stage stage(*m_env);
    ShareContent content;
    content.image = photo({300, 200});
    content.logoRequired = true;
    content.quilleryType = -4;
    QVERIFY(stage.open(content));
    stage.tap(ShareViewController::WhatsApp);
    QTRY_VERIFY(stage.screen->documentController() &&
                stage.screen->documentController()->openInMenu());
    platform::DocumentInteractionController *handOff = stage.screen->documentController();
    QCOMPARE(handOff->uti(), QStringLiteral("net.whatsapp.image"));
    QCOMPARE(handOff->annotation(), (QVariantMap{{"InstagramCaption", caption}}));
    // The menu starts from the WhatsApp icon.
    QWidget *icon = stage.screen->whatsAppIcon();
    const QRect menu = handOff->openInMenu()->geometry();
    const QPoint iconAt = icon->mapTo(stage.screen->view(), icon->rect().center());
    QVERIFY(menu.left() <= iconAt.x() + icon->width() &&
            menu.right() >= iconAt.x() - icon->width());
    handOff->menuButtons().first()->click();
    QTRY_COMPARE_WITH_TIMEOUT(whatsApp.receivedFiles().size(), 1, 20000);
    const QString copy = whatsApp.receivedFiles().first();
    QCOMPARE(QFileInfo(copy).fileName(), QStringLiteral("img.wai"));
    // The logo rule applies to what WhatsApp gets.
    QVERIFY(ImageLikeness::distance(QImage(copy, "JPEG"),
                                    Utility::addLogoToImage(content.image).displayedPixels()) <
            ImageLikeness::kAlike);
    QFile sidecar(copy + ".annotation.json");
    QVERIFY(sidecar.open(QIODevice::ReadOnly));
    const QJsonObject note = QJsonDocument::fromJson(sidecar.readAll()).object();
    QCOMPARE(note.value("uti").toString(), QStringLiteral("net.whatsapp.image"));
    QCOMPARE(note.value("annotation").toObject().value("InstagramCaption").toString(), caption);
    QVERIFY(!QFile::exists(ShareViewController::whatsAppFilePath()));
    QStringList logged = stage.shareEvents();
    logged.sort();
    QCOMPARE(logged, (QStringList{"postprocessing_quillery_save_and_share whatsapp",
                                  "save_and_share whatsapp"}));
}

void TestShareScreen::handOffWithoutAReceiver_data() {
    QTest::addColumn<int>("tag");
    QTest::addColumn<QString>("file");
    QTest::newRow("Instagram") << int(ShareViewController::Instagram)
                               << ShareViewController::instagramFilePath();
    QTest::newRow("WhatsApp") << int(ShareViewController::WhatsApp)
                              << ShareViewController::whatsAppFilePath();
}

void TestShareScreen::handOffWithoutAReceiver() {
    QFETCH(int, tag);
    QFETCH(QString, file);
    // The app's address opens, but no application of this desktop takes the image.
    QTemporaryDir bareDesktop;
    QVERIFY(bareDesktop.isValid());
    const QByteArray dataDirs = qgetenv("XDG_DATA_DIRS");
    const QByteArray configDirs = qgetenv("XDG_CONFIG_DIRS");
    qputenv("XDG_DATA_DIRS", QFile::encodeName(bareDesktop.path()));
    qputenv("XDG_CONFIG_DIRS", QFile::encodeName(bareDesktop.path()));
    const auto restore = qScopeGuard([&] {
        for (const auto &[name, value] :
             {std::pair{"XDG_DATA_DIRS", dataDirs}, std::pair{"XDG_CONFIG_DIRS", configDirs}}) {
            if (value.isNull())
                qunsetenv(name);
            else
                qputenv(name, value);
        }
    });
    platform::UrlHandlers::setAnswerForTesting(QStringLiteral("instagram"), true);
    platform::UrlHandlers::setAnswerForTesting(QStringLiteral("whatsapp"), true);
    Stage stage(*m_env);
    ShareContent content;
    content.image = photo({700, 700});
    QVERIFY(stage.open(content));
    QVERIFY(stage.tapConfirmingCrop(tag));
    // Told, rather than left with nothing on screen, and no file left behind.
    QTRY_COMPARE_WITH_TIMEOUT(stage.alertTexts(),
                              QStringList{"Something went wrong. Please try again.|"}, 20000);
    QVERIFY(!stage.screen->documentController());
    QVERIFY(!QFile::exists(file));
    QVERIFY(stage.shareEvents().isEmpty());
}

void TestShareScreen::managerTargetsAreHandedOver_data() {
    QTest::addColumn<int>("tag");
    QTest::addColumn<bool>("uploads");
    // "url" for the address opened outside, "alert" for the alert shown, "sms" for the
    // message composer's hand-off.
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("word");
    QTest::newRow("Facebook") << int(ShareViewController::Facebook) << true << "url"
                              << platform::SocialNetworkClient::shareDialogUrl.toString()
                              << "facebook";
    QTest::newRow("Twitter") << int(ShareViewController::Twitter) << false << "alert"
                             << "No Twitter account is set up on this device.|"
                             << "twitter";
    QTest::newRow("e-mail") << int(ShareViewController::Email) << false << "alert"
                            << "|No mail account is set up on this device. Open your mail "
                               "application instead?"
                            << "email";
    QTest::newRow("SMS") << int(ShareViewController::Sms) << true << "sms"
                         << ""
                         << "sms";
    QTest::newRow("Pinterest") << int(ShareViewController::Pinterest) << true << "url"
                               << "/pin/create/button/"
                               << "pinterest";
}

void TestShareScreen::managerTargetsAreHandedOver() {
    QFETCH(int, tag);
    QFETCH(bool, uploads);
    QFETCH(QString, outcome);
    QFETCH(QString, shown);
    QFETCH(QString, word);
    platform::UrlHandlers::setAnswerForTesting(QStringLiteral("mailto"), false);
    platform::UrlHandlers::setAnswerForTesting(QStringLiteral("sms"), true);
    Stage stage(*m_env);
    ShareContent content;
    content.image = photo({400, 300});
    content.logoRequired = true;
    QVERIFY(stage.open(content));
    stage.tap(tag);

    if (outcome == QLatin1String("url")) {
        QTRY_COMPARE_WITH_TIMEOUT(stage.opened.size(), 1, 20000);
        const QUrl opened = stage.opened.first();
        QVERIFY2(opened.toString().startsWith(shown) || opened.path() == shown,
                 qPrintable(opened.toString()));
        const QString query = QUrl::fromPercentEncoding(opened.query(QUrl::FullyEncoded).toUtf8());
        QVERIFY2(query.contains(stage.screen->webLink()), qPrintable(query));
        QVERIFY(query.contains(stage.screen->imgLink()));
    } else if (outcome == QLatin1String("alert")) {
        QTRY_COMPARE_WITH_TIMEOUT(stage.alertTexts(), QStringList{shown}, 20000);
    } else {
        // The composer hands the page link alone to the desktop's "sms:" handler.
        QTRY_COMPARE_WITH_TIMEOUT(stage.opened.size(), 1, 20000);
        QCOMPARE(stage.opened.first().scheme(), QStringLiteral("sms"));
        QCOMPARE(QUrlQuery(stage.opened.first()).queryItemValue("body", QUrl::FullyDecoded),
                 stage.screen->webLink());
    }
    QTRY_VERIFY(!stage.overlayShown());
    QCOMPARE(m_env->service().requests(kImagesPath).size(), uploads ? 1 : 0);
    QCOMPARE(stage.screen->webLink().isEmpty(), !uploads);

    // The manager's inputs: the links, the still with its logo, no GIF data, this screen.
    SharingManager *manager = SharingManager::defaultManager();
    QCOMPARE(manager->webLink(), stage.screen->webLink());
    QCOMPARE(manager->imgLink(), stage.screen->imgLink());
    QVERIFY(manager->gifData().isEmpty());
    QCOMPARE(manager->image().displayedPixels(),
             Utility::addLogoToImage(content.image).displayedPixels());
    QCOMPARE(manager->delegate(), static_cast<SharingManagerDelegate *>(stage.screen));
    QVERIFY(!manager->afterDownload());
    QCOMPARE(stage.shareEvents(), QStringList{"save_and_share " + word + " cool_breeze"});
    QVERIFY(stage.screen->imageShared());
}

void TestShareScreen::messengerGetsTheImageWithoutTheLogo() {
    platform::UrlHandlers::setAnswerForTesting(platform::MessengerSharer::scheme, true);
    Stage stage(*m_env);
    ShareContent content;
    content.image = photo({400, 300});
    content.logoRequired = true;
    content.quilleryType = -2;
    QVERIFY(stage.open(content));
    stage.tap(ShareViewController::Messenger);
    QTRY_COMPARE(stage.opened.size(), 1);
    QCOMPARE(stage.opened.first().scheme(), platform::MessengerSharer::scheme);
    SharingManager *manager = SharingManager::defaultManager();
    QCOMPARE(manager->image().displayedPixels(), content.image.displayedPixels());
    QVERIFY(manager->gifData().isEmpty());
    QVERIFY(!manager->afterDownload());
    QVERIFY(!stage.overlayShown());
    QCOMPARE(m_env->service().requests(kImagesPath).size(), 0);
    QCOMPARE(stage.shareEvents(), QStringList{"save_and_share_stickers fbmessenger cool_breeze"});
    // Messenger does not count as shared: leaving logs "cancel".
    QVERIFY(!stage.screen->imageShared());
    stage.screen->navigationItem()->leftBarButtonItem()->trigger();
    QTRY_VERIFY(!stage.navigation->presentedViewController());
    QCOMPARE(stage.shareEvents(), (QStringList{"save_and_share_stickers fbmessenger cool_breeze",
                                               "save_and_share_stickers cancel"}));
}

void TestShareScreen::leavingLogsCancelUnlessShared_data() {
    QTest::addColumn<bool>("save");
    QTest::addColumn<qint64>("type");
    // Escape in place of the back button.
    QTest::addColumn<bool>("escape");
    QTest::addColumn<QStringList>("events");
    QTest::newRow("nothing done") << false << qint64(-2) << false
                                  << QStringList{"save_and_share_stickers cancel"};
    QTest::newRow("nothing done, left with Escape")
        << false << qint64(-2) << true << QStringList{"save_and_share_stickers cancel"};
    QTest::newRow("after a save") << true << qint64(-3) << false
                                  << QStringList{"save_and_share download cool_breeze"};
    QTest::newRow("after a save, left with Escape")
        << true << qint64(-3) << true << QStringList{"save_and_share download cool_breeze"};
}

void TestShareScreen::leavingLogsCancelUnlessShared() {
    QFETCH(bool, save);
    QFETCH(qint64, type);
    QFETCH(bool, escape);
    QFETCH(QStringList, events);
    platform::UserDefaults::standard().setInteger(1, "PostdownloadFullscreenRate");
    Stage stage(*m_env);
    ShareContent content;
    content.image = photo({200, 150});
    content.quilleryType = type;
    QVERIFY(stage.open(content));
    if (save) {
        stage.tap(ShareViewController::Download);
        QTRY_COMPARE_WITH_TIMEOUT(stage.alertTexts().size(), 1, 20000);
        QVERIFY(stage.answerAlert("OK"));
        QTRY_VERIFY(stage.alertTexts().isEmpty());
    }
    if (escape)
        QTest::keyClick(stage.screen->view()->window()->windowHandle(), Qt::Key_Escape);
    else
        stage.screen->navigationItem()->leftBarButtonItem()->trigger();
    QTRY_VERIFY(!stage.navigation->presentedViewController());
    QCOMPARE(stage.shareEvents(), events);
}

void TestShareScreen::screenshot() {
    Stage stage(*m_env);
    stage.window.resize(320, 568);
    ShareContent content;
    content.image = photo({800, 600});
    QVERIFY(stage.open(content));
    QTest::qWait(50);
    const QImage shot = stage.window.grab().toImage();
    const QString folder = QDir(QCoreApplication::applicationDirPath())
                               .absoluteFilePath(QStringLiteral("../artifacts"));
    QVERIFY(QDir().mkpath(folder));
    const QString path = QDir(folder).filePath(QStringLiteral("kelvo-share-screen.png"));
    QVERIFY(shot.save(path));
    // Every target's icon shows as drawn.
    const qreal scale = shot.devicePixelRatio();
    for (int tag = 0; tag < ShareViewController::targetCount; ++tag) {
        QPushButton *button = stage.screen->targetButton(tag);
        const QPoint centre = button->mapTo(&stage.window, button->rect().center());
        QVERIFY(stage.window.rect().contains(centre));
        const QColor seen = QImage(path).pixelColor(centre * scale);
        QVERIFY2(seen != stage.screen->view()->palette().color(QPalette::Window),
                 qPrintable(QString::number(tag)));
    }
}

QTEST_MAIN(TestShareScreen)
#include "tst_sharescreen.moc"
