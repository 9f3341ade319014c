/*
 * Checks that the build's web and camera plugins load through Plugins::instance, and that without
 * them the web views and the camera still work in reduced form instead of failing. Each failing
 * row points Plugins at a fresh temporary folder that is either empty or holds a file with the
 * plugin's library name that is no library. Under such a folder the views show a named line with
 * the reason, loads report failure, scripts answer empty, and a capture reports an error. cleanup
 * clears the plugin folder and shared camera, and turns AA_ShareOpenGLContexts back on, expecting
 * Qt's warning about setting it late.
 */
#include "Platform/Core/Plugins.h"
#include "Platform/Services/Camera.h"
#include "Platform/Services/CameraFactory.h"
#include "Platform/Services/ImagePickerController.h"
#include "Platform/Services/WebContentView.h"
#include "Platform/Services/WebPageFactory.h"
#include "Platform/Services/WebView.h"

#include <QFile>
#include <QLabel>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using platform::Plugins;

namespace {

// The line a view or viewfinder shows in its content's place; empty without one.
QString lineIn(const QWidget *widget, const char *name) {
    const auto *line = widget->findChild<QLabel *>(QLatin1String(name));
    return line ? line->text() : QString();
}

} // namespace

// The web engine and the camera come from plugins loaded on first use; a program that cannot
// load them goes on without web pages and without a camera.
class TestPlatformPlugins : public QObject {
    Q_OBJECT

public:
    // QTEST_MAIN calls initMain before it builds the application, which is when this attribute has
    // to be set.
    static void initMain() { QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts); }

private slots:
    void cleanup();

    void theBuildsPluginsLoad();
    void webViewsWithoutTheirEngine_data();
    void webViewsWithoutTheirEngine();
    void noCameraWithoutItsPlugin_data();
    void noCameraWithoutItsPlugin();

private:
    // A folder for the row's plugins: none, or a file that is no plugin under the plugin's name.
    void pointAtBrokenFolder(const QString &plugin);

    std::unique_ptr<QTemporaryDir> m_folder;
};

void TestPlatformPlugins::cleanup() {
    Plugins::setFolder({});
    platform::Camera::setShared(nullptr);
    if (!QCoreApplication::testAttribute(Qt::AA_ShareOpenGLContexts)) {
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("must be set before"));
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    }
    m_folder.reset();
}

void TestPlatformPlugins::pointAtBrokenFolder(const QString &plugin) {
    // Reads the current row's garbled column, so this helper can only run in tests whose data
    // defines that column.
    QFETCH(bool, garbled);
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
    if (garbled) {
        // Uses the file name the loader looks for, lib<name>.so, so the loader finds this file and
        // fails on its contents.
        QFile file(m_folder->filePath("lib" + plugin + ".so"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a library\n");
    }
    Plugins::setFolder(m_folder->path());
}

void TestPlatformPlugins::theBuildsPluginsLoad() {
    QString error;
    QVERIFY2(Plugins::instance<platform::WebPageFactory>("kelvo_webengine", &error),
             qPrintable(error));
    QVERIFY2(Plugins::instance<platform::CameraFactory>("kelvo_multimedia", &error),
             qPrintable(error));
    // A plugin asked for an interface it does not have is refused, not cast.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("kelvo_webengine cannot be used"));
    // Loading succeeds, but the interface check refuses the plugin; the error names the interface
    // it lacks.
    QVERIFY(!Plugins::instance<platform::CameraFactory>("kelvo_webengine", &error));
    QVERIFY2(error.contains(KelvoCameraFactory_iid), qPrintable(error));

    platform::WebContentView view;
    // With the engine loaded, no unavailable line is shown.
    QCOMPARE(lineIn(&view, "webPagesUnavailable"), QString());
}

void TestPlatformPlugins::webViewsWithoutTheirEngine_data() {
    QTest::addColumn<bool>("garbled");
    QTest::addColumn<bool>("sharedContexts");
    QTest::addColumn<QString>("reason");
    // The reason must appear both in the views' line and in the logged warnings.
    QTest::newRow("no plugin") << false << true << "there is no plugin kelvo_webengine in";
    QTest::newRow("not a plugin") << true << true << "libkelvo_webengine.so";
    QTest::newRow("GL contexts not shared") << false << false << "AA_ShareOpenGLContexts";
}

void TestPlatformPlugins::webViewsWithoutTheirEngine() {
    QFETCH(bool, sharedContexts);
    QFETCH(QString, reason);
    pointAtBrokenFolder("kelvo_webengine");
    if (!sharedContexts) {
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("must be set before"));
        // Clearing the attribute after the application exists draws Qt's warning, which is
        // expected here; the engine must then be refused with the attribute named as the reason.
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts, false);
    }
    const QRegularExpression logged(QRegularExpression::escape(reason));
    QTest::ignoreMessage(QtWarningMsg, logged);
    // ignoreMessage swallows one matching warning per call, and an ignore that goes unmatched
    // fails the test, so exactly two warnings with the reason are expected.
    QTest::ignoreMessage(QtWarningMsg, logged);

    platform::WebView banner;
    platform::WebContentView page;
    const QString bannerLine = lineIn(&banner, "webPagesUnavailable");
    QVERIFY2(bannerLine.startsWith("Web pages cannot be shown here: ") &&
                 bannerLine.contains(reason),
             qPrintable(bannerLine));
    QCOMPARE(lineIn(&page, "webPagesUnavailable"), bannerLine);

    // Loads fail, scripts answer nothing, and nothing waits for ever.
    QSignalSpy bannerLoaded(&banner, &platform::WebView::loadFinished);
    QSignalSpy pageLoaded(&page, &platform::WebContentView::loadFinished);
    std::optional<QString> bannerAnswer;
    std::optional<QVariant> pageAnswer;
    banner.loadRequest(QUrl("http://127.0.0.1:1/"));
    banner.evaluateJavaScript("1 + 1", [&](const QString &result) { bannerAnswer = result; });
    page.loadFile(QFINDTESTDATA("tst_platformplugins.cpp"));
    page.runJavaScript("1 + 1", [&](const QVariant &result) { pageAnswer = result; });
    // Polls until both scripts have answered and each view has emitted loadFinished exactly once.
    QTRY_VERIFY(bannerAnswer && pageAnswer && bannerLoaded.size() == 1 && pageLoaded.size() == 1);
    // loadFinished's first argument is the success flag, false for both views.
    QCOMPARE(bannerLoaded.first().first().toBool(), false);
    QCOMPARE(pageLoaded.first().first().toBool(), false);
    QCOMPARE(*bannerAnswer, QString());
    QVERIFY(!pageAnswer->isValid());
    QVERIFY(banner.url().isEmpty() && page.url().isEmpty());
    QVERIFY(!page.isLoading());
    QVERIFY(!page.pointerTarget());
    // Called while nothing is loading.
    page.stopLoading();
}

void TestPlatformPlugins::noCameraWithoutItsPlugin_data() {
    QTest::addColumn<bool>("garbled");
    QTest::newRow("no plugin") << false;
    QTest::newRow("not a plugin") << true;
}

void TestPlatformPlugins::noCameraWithoutItsPlugin() {
    pointAtBrokenFolder("kelvo_multimedia");
    // Dropped again, so the next shared() builds a camera under the broken folder.
    platform::Camera::setShared(nullptr);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("kelvo_multimedia cannot be used"));
    const std::shared_ptr<platform::Camera> camera = platform::Camera::shared();
    // A camera object exists but reports itself unavailable, and the picker's camera source is
    // unavailable too.
    QVERIFY(!camera->isAvailable());
    QVERIFY(!platform::ImagePickerController::isSourceTypeAvailable(
        platform::ImagePickerController::SourceType::Camera));

    QWidget holder;
    QWidget *viewfinder = camera->makeViewfinder(&holder);
    // The returned viewfinder is placed under the given parent and shows the unavailable line.
    QCOMPARE(viewfinder->parent(), &holder);
    QVERIFY(lineIn(&holder, "cameraUnavailable").startsWith("The camera cannot be used here: "));
    std::optional<QString> error;
    camera->capture([&](const QImage &photo, const QString &why) {
        QVERIFY(photo.isNull());
        error = why;
    });
    // The capture callback is awaited with polling; it gets a null image and a non-empty reason.
    QTRY_VERIFY(error);
    QVERIFY(!error->isEmpty());
}

QTEST_MAIN(TestPlatformPlugins)
#include "tst_platformplugins.moc"
