#include "ApplicationMain.h"
#include "Finger.h"
#include "Info/AboutViewController.h"
#include "Info/FAQViewController.h"
#include "Info/MirellePromoViewController.h"
#include "LaunchedApplication.h"
#include "Platform/Components/PhotoEditor/PhotoEditorController.h"
#include "Platform/Services/MailComposeViewController.h"
#include "Platform/Services/Reachability.h"
#include "Platform/Services/StoreProductViewController.h"
#include "Platform/Services/UrlHandlers.h"
#include "Platform/UI/Animation.h"
#include "Platform/UI/BarButtonItem.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/NavigationItem.h"
#include "Platform/UI/Window.h"
#include "Result/CropViewController.h"
#include "Result/ProcessViewController.h"
#include "Result/ResultViewController.h"
#include "Selection/TemplateViewController.h"
#include "Services/InstallTracker.h"
#include "Services/RemoteSettings.h"
#include "Shell/kelvoAppDelegate.h"
#include "TemplateScreenOpener.h"

#include <QApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>

using platform::Application;
using State = platform::Application::State;

// The user quits with a sheet or another screen open over the window. The program ends as its
// main() ends it: the window closed, the application leaving, the program gone. Nothing it
// showed may be left then: a widget that outlives the program is deleted only with the
// application object, once widgets can no longer go, and the process crashes on its way out.
class QuitWithSheetTest : public QObject {
    Q_OBJECT

public:
    // Web pages share the window's contexts, as in the application's main().
    static void initMain() { QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts); }

private slots:
    void initTestCase();
    void cleanup();
    void nothingShownOutlivesTheProgram_data();
    void nothingShownOutlivesTheProgram();

private:
    enum class Screen {
        BannerStoreSheet,
        PromotionStoreSheet,
        PhotoEditor,
        WebBanner,
        Faq,
        MailComposer
    };

    // Opens the screen as the user does; the screen once it shows, else null.
    platform::ViewController *open(Screen screen);
    // The processing screen of a run of Pencil Sketch on its first sample.
    ProcessViewController *openProcessing();
    platform::ViewController *openStoreSheetFromTheBanner();
    platform::ViewController *openStoreSheetFromThePromotion();
    platform::ViewController *openPhotoEditor();
    platform::ViewController *openWebBanner();
    // Opens the settings and taps the row.
    bool tapSettingsRow(int row);
    platform::ViewController *openFaq();
    platform::ViewController *openMailComposer();

    std::unique_ptr<LaunchedApplication> m_app;
    // Stand-ins for the desktop's tools, ahead of the PATH the test started with.
    QTemporaryDir m_bin;
    const QByteArray m_path = qgetenv("PATH");
};

namespace {

constexpr int resultTimeoutMs = 30000;

// The class names of the widgets there are now that were not there before, but for the
// processing screen's, which is kept for the whole process and never deleted.
QStringList widgetsBeyond(const QSet<QWidget *> &before) {
    const std::shared_ptr<ProcessViewController> processing =
        ProcessViewController::defaultController();
    const QWidget *kept = processing->isViewLoaded() ? processing->view() : nullptr;
    QStringList names;
    for (QWidget *widget : QApplication::allWidgets()) {
        if (!before.contains(widget) && widget->window() != kept)
            names.append(QString::fromLatin1(widget->metaObject()->className()));
    }
    names.sort();
    return names;
}

template <typename Screen>
Screen *waitFor(const std::function<platform::ViewController *()> &where) {
    Screen *screen = nullptr;
    static_cast<void>(QTest::qWaitFor([&] {
        screen = qobject_cast<Screen *>(where());
        return screen && screen->isAppeared();
    }));
    return screen;
}

} // namespace

void QuitWithSheetTest::initTestCase() {
    platform::Reachability::setRealBackendsEnabled(false);
    platform::Animation::setInstant(true);
}

void QuitWithSheetTest::cleanup() {
    m_app.reset();
    platform::UrlHandlers::clearTestingAnswers();
    qputenv("PATH", m_path);
}

ProcessViewController *QuitWithSheetTest::openProcessing() {
    TemplateViewController *photoScreen =
        TemplateScreenOpener::open(*m_app->delegate(), QStringLiteral("Pencil Sketch"));
    QPushButton *sample =
        photoScreen ? photoScreen->sampleButton(TemplateViewController::kFirstSampleTag) : nullptr;
    if (!sample || !QTest::qWaitFor([&] { return sample->isVisible(); }))
        return nullptr;
    Finger(sample).tap(QPoint(10, 10));
    auto *crop = waitFor<CropViewController>([this] { return m_app->top(); });
    if (!crop)
        return nullptr;
    crop->navigationItem()->rightBarButtonItem()->trigger();
    return waitFor<ProcessViewController>([this] { return m_app->top(); });
}

platform::ViewController *QuitWithSheetTest::openStoreSheetFromTheBanner() {
    ProcessViewController *processing = openProcessing();
    QPushButton *banner = processing ? processing->getFreeMirelleButton() : nullptr;
    if (!banner)
        return nullptr;
    Finger(banner).tap(QPoint(20, 20));
    return waitFor<platform::StoreProductViewController>([this] { return m_app->presented(); });
}

platform::ViewController *QuitWithSheetTest::openStoreSheetFromThePromotion() {
    if (!m_app->tapGroupTile(QStringLiteral("promo")))
        return nullptr;
    auto *promotion = waitFor<MirellePromoViewController>([this] { return m_app->presented(); });
    if (!promotion)
        return nullptr;
    Finger(promotion->goMirelleButton()).tap(promotion->goMirelleButton()->rect().center());
    return waitFor<platform::StoreProductViewController>(
        [promotion] { return promotion->presentedViewController(); });
}

platform::ViewController *QuitWithSheetTest::openPhotoEditor() {
    // A tap on a still result.
    if (!openProcessing())
        return nullptr;
    ResultViewController *result = nullptr;
    if (!QTest::qWaitFor(
            [&] {
                result = qobject_cast<ResultViewController *>(m_app->top());
                return result && result->isAppeared() && result->imageView() &&
                       !result->imageView()->pixmap().isNull();
            },
            resultTimeoutMs))
        return nullptr;
    Finger(result->imageView()).tap(result->imageView()->rect().center());
    return waitFor<platform::PhotoEditorController>([this] { return m_app->presented(); });
}

platform::ViewController *QuitWithSheetTest::openWebBanner() {
    // A push the user opened from outside.
    Application::shared().enterState(State::Background);
    const QString link = m_app->service().url(QStringLiteral("/banner/offer.html")).toString();
    Application::shared().receiveRemoteNotification({{"p", QVariantMap{{"t", 3}, {"l", link}}}});
    Application::shared().enterState(State::Active);
    return waitFor<platform::NavigationController>([this] { return m_app->presented(); });
}

bool QuitWithSheetTest::tapSettingsRow(int row) {
    m_app->tapInfo();
    auto *about = waitFor<AboutViewController>([this] { return m_app->top(); });
    QWidget *cell = about ? about->cell(AboutViewController::Row(row)) : nullptr;
    if (!cell)
        return false;
    // Left of the middle, where every row takes a tap.
    Finger(cell).tap(QPoint(20, cell->height() / 2));
    return true;
}

platform::ViewController *QuitWithSheetTest::openFaq() {
    if (!tapSettingsRow(AboutViewController::FaqRow))
        return nullptr;
    return waitFor<FAQViewController>([this] { return m_app->top(); });
}

platform::ViewController *QuitWithSheetTest::openMailComposer() {
    // A mail program that takes its time: the composer shows until it has taken the mail.
    QFile mailTool(m_bin.filePath(QStringLiteral("xdg-email")));
    if (!mailTool.open(QIODevice::WriteOnly) || mailTool.write("#!/bin/sh\nexec sleep 60\n") < 0)
        return nullptr;
    mailTool.close();
    mailTool.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("PATH", m_bin.path().toLocal8Bit() + ':' + m_path);
    platform::UrlHandlers::setAnswerForTesting(QStringLiteral("mailto"), true);
    if (!tapSettingsRow(AboutViewController::LeaveFeedbackRow))
        return nullptr;
    return waitFor<platform::MailComposeViewController>([this] { return m_app->presented(); });
}

platform::ViewController *QuitWithSheetTest::open(Screen screen) {
    switch (screen) {
    case Screen::BannerStoreSheet:
        return openStoreSheetFromTheBanner();
    case Screen::PromotionStoreSheet:
        return openStoreSheetFromThePromotion();
    case Screen::PhotoEditor:
        return openPhotoEditor();
    case Screen::WebBanner:
        return openWebBanner();
    case Screen::Faq:
        return openFaq();
    case Screen::MailComposer:
        return openMailComposer();
    }
    return nullptr;
}

void QuitWithSheetTest::nothingShownOutlivesTheProgram_data() {
    QTest::addColumn<int>("screen");
    QTest::addColumn<bool>("closed");
    const QList<std::pair<const char *, Screen>> screens{
        {"the store sheet of the processing banner", Screen::BannerStoreSheet},
        {"the store sheet over the promotion", Screen::PromotionStoreSheet},
        {"the photo editor", Screen::PhotoEditor},
        {"the web banner", Screen::WebBanner},
        {"the settings' FAQ", Screen::Faq},
        {"the feedback mail's composer", Screen::MailComposer},
    };
    for (const auto &[name, screen] : screens) {
        QTest::addRow("%s, the window closed", name) << int(screen) << true;
        QTest::addRow("%s, a signal", name) << int(screen) << false;
    }
}

void QuitWithSheetTest::nothingShownOutlivesTheProgram() {
    QFETCH(int, screen);
    QFETCH(bool, closed);
    const QList<QWidget *> existing = QApplication::allWidgets();
    const QSet<QWidget *> before(existing.cbegin(), existing.cend());
    m_app = std::make_unique<LaunchedApplication>();
    QVERIFY2(m_app->isReady(), qPrintable(m_app->errorString()));
    // The other application's banner on every processing run.
    const QJsonObject configuration{
        {"mirelle_banner_processing",
         QJsonObject{{"strategy", "seq"}, {"1st_time_on", 1}, {"seq_rate", 1}}}};
    QVERIFY(m_app->service().setConfiguration(configuration));
    RemoteSettings::remoteSetting()->checkMirelleSettingsFromData(
        QJsonDocument(configuration).toJson());
    QVERIFY2(m_app->launchWithToken(), qPrintable(m_app->errorString()));
    Application::shared().enterState(State::Active);
    // The other application is not installed: its store sheet opens.
    platform::UrlHandlers::setAnswerForTesting(InstallTracker::mirelleScheme, false);
    QVERIFY(open(Screen(screen)));

    // A signal ends the main loop with the window still up; closing it hides it first.
    if (closed)
        QVERIFY(m_app->program()->window()->close());
    m_app->program()->leave();
    m_app->quit();
    // What Qt hands to deleteLater (a web view's surface) is its own to end.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const QStringList left = widgetsBeyond(before);
    QVERIFY2(left.isEmpty(), qPrintable(left.join(QLatin1Char(' '))));
}

QTEST_MAIN(QuitWithSheetTest)
#include "tst_quitwithsheet.moc"
