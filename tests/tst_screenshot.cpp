#include "EventLogFixture.h"

#include "Core/Device.h"
#include "Core/HomeRoot.h"
#include "Services/Reachability.h"
#include "Shell/ApplicationMain.h"
#include "Shell/kelvoAppDelegate.h"
#include "UI/Animation.h"
#include "UI/Application.h"
#include "UI/NavigationBar.h"
#include "UI/NavigationController.h"
#include "UI/Window.h"

#include <QDir>
#include <QImage>
#include <QtTest>

#include <memory>

// Starts the application as the program does, in each idiom, and keeps a picture of its
// window under the build tree's "artifacts" folder.
class ScreenshotTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void windowShowsHome_data();
    void windowShowsHome();
};

void ScreenshotTest::initTestCase() {
    platform::Reachability::setRealBackendsEnabled(false);
    platform::Animation::setInstant(true);
}

void ScreenshotTest::cleanup() {
    platform::Application::shared().enterState(platform::Application::State::Inactive);
    platform::Device::setIdiom(platform::Device::Idiom::Phone);
}

void ScreenshotTest::windowShowsHome_data() {
    QTest::addColumn<QString>("idiom");
    QTest::addColumn<QSize>("size");
    QTest::newRow("phone") << "phone" << QSize(320, 568);
    QTest::newRow("tablet") << "tablet" << QSize(768, 1024);
}

void ScreenshotTest::windowShowsHome() {
    QFETCH(QString, idiom);
    QFETCH(QSize, size);

    EventLogFixture fixture;
    QVERIFY2(fixture.isReady(), qPrintable(fixture.errorString()));
    const QString settings = fixture.scratchPath(QStringLiteral("ServiceSettings.json"));
    QVERIFY(fixture.service().writeSettingsFile(settings));

    ApplicationMain program;
    QString error;
    QVERIFY2(program.start({QStringLiteral("kelvo"), QStringLiteral("--idiom"), idiom,
                            QStringLiteral("--home"), platform::HomeRoot::path(),
                            QStringLiteral("--settings"), settings},
                           &error),
             qPrintable(error));
    platform::Window *window = program.window();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QCOMPARE(window->size(), size);

    const QImage shot = window->grab().toImage();
    const QString folder = QDir(QCoreApplication::applicationDirPath())
                               .absoluteFilePath(QStringLiteral("../artifacts"));
    QVERIFY(QDir().mkpath(folder));
    const QString path = QDir(folder).filePath(QStringLiteral("kelvo-%1.png").arg(idiom));
    QVERIFY(shot.save(path));

    // What was kept is the window, with the navigation bar across its top.
    const QImage saved(path);
    QCOMPARE(saved.size(), shot.size());
    platform::NavigationBar *bar = program.delegate()->navigationController()->navigationBar();
    QVERIFY(bar->isVisible());
    QCOMPARE(bar->mapTo(window, QPoint(0, 0)), QPoint(0, 0));
    QCOMPARE(bar->width(), size.width());
    const qreal scale = shot.devicePixelRatio();
    const QColor barColour = saved.pixelColor(QPoint(size.width() / 2, bar->height() / 2) * scale);
    const QColor bodyColour =
        saved.pixelColor(QPoint(size.width() / 2, size.height() - 10) * scale);
    QVERIFY2(barColour != bodyColour, qPrintable(barColour.name() + bodyColour.name()));
}

QTEST_MAIN(ScreenshotTest)
#include "tst_screenshot.moc"
