#include "EventLogFixture.h"

#include "Browsing/GroupCollectionViewCell.h"
#include "Browsing/RootViewController.h"
#include "Core/Device.h"
#include "Core/HomeRoot.h"
#include "Services/Reachability.h"
#include "Shell/ApplicationMain.h"
#include "Shell/kelvoAppDelegate.h"
#include "UI/Animation.h"
#include "UI/Application.h"
#include "UI/CollectionView.h"
#include "UI/ImageView.h"
#include "UI/NavigationBar.h"
#include "UI/NavigationController.h"
#include "UI/Window.h"

#include <QDir>
#include <QImage>
#include <QtTest>

#include <memory>

// Starts the application as the program does, in each idiom, and keeps a picture of its
// window under the build tree's "artifacts" folder; the phone's shows the home screen's
// tiles with their previews.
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

    // On the phone the home screen's group tiles are drawn with their previews first.
    QList<platform::ImageView *> previews;
    if (idiom == QLatin1String("phone")) {
        auto *home = qobject_cast<RootViewController *>(
            program.delegate()->navigationController()->topViewController());
        QVERIFY(home);
        platform::CollectionView *page = home->tableForTag(RootViewController::kCategoryTableTag);
        page->layoutIfNeeded();
        for (platform::CollectionViewCell *cell : page->visibleCells()) {
            auto *tile = qobject_cast<GroupCollectionViewCell *>(cell);
            QVERIFY(tile);
            previews.append(tile->groupPreview());
        }
        QVERIFY(previews.size() >= 4);
        for (platform::ImageView *preview : std::as_const(previews))
            QTRY_VERIFY(!preview->pixmap().isNull());
    }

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
    // Beside the title wordmark, which sits in the middle of the bar.
    const QColor barColour = saved.pixelColor(QPoint(size.width() - 4, bar->height() / 2) * scale);
    const QColor bodyColour =
        saved.pixelColor(QPoint(size.width() / 2, size.height() - 10) * scale);
    QVERIFY2(barColour != bodyColour, qPrintable(barColour.name() + bodyColour.name()));

    // Each preview on show is drawn into the picture: a picture, not a blank tile.
    for (platform::ImageView *preview : std::as_const(previews)) {
        const QRect shown = QRect(preview->mapTo(window, QPoint(0, 0)), preview->size())
                                .intersected(window->rect());
        if (shown.height() < 20)
            continue;
        QSet<QRgb> colours;
        const QImage region = saved.copy(QRect(shown.topLeft() * scale, shown.size() * scale));
        for (int y = 0; y < region.height(); y += 4) {
            for (int x = 0; x < region.width(); x += 4)
                colours.insert(region.pixel(x, y));
        }
        QVERIFY2(colours.size() >= 8, qPrintable(QString::number(colours.size())));
    }
}

QTEST_MAIN(ScreenshotTest)
#include "tst_screenshot.moc"
