#include "EventLogFixture.h"
#include "Finger.h"

#include "ApplicationMain.h"
#include "Browsing/IpadRootViewController.h"
#include "Browsing/TemplateCollectionViewCell.h"
#include "Catalogue/Group.h"
#include "Catalogue/Template.h"
#include "Platform/Core/HomeRoot.h"
#include "Platform/Services/Reachability.h"
#include "Platform/UI/Animation.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/BarButtonItem.h"
#include "Platform/UI/CollectionView.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/NavigationItem.h"
#include "Platform/UI/Window.h"
#include "Processing/ProcessInfo.h"
#include "Result/CropViewController.h"
#include "Result/ProcessViewController.h"
#include "Result/ResultViewController.h"
#include "Selection/IpadTemplateViewController.h"
#include "Shell/kelvoAppDelegate.h"

#include <QLabel>
#include <QPushButton>
#include <QtTest>

using platform::Application;

namespace {

constexpr int kRoadTimeoutMs = 30000;

} // namespace

// The tablet as its user walks it, in the running application: a template tile of the home
// screen, a sample on the photo screen, the crop screen's check mark, the result.
class TabletRoadTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void templateToResult_data();
    void templateToResult();
};

void TabletRoadTest::initTestCase() {
    platform::Reachability::setRealBackendsEnabled(false);
    platform::Animation::setInstant(true);
}

void TabletRoadTest::cleanup() {
    ProcessViewController::defaultController()->resetController();
    Application::shared().setStatusBarOrientation(Application::Orientation::Portrait);
    Application::shared().enterState(Application::State::Inactive);
}

void TabletRoadTest::templateToResult_data() {
    QTest::addColumn<QStringList>("orientation");
    QTest::addColumn<QSize>("window");
    QTest::newRow("portrait") << QStringList() << QSize(768, 1024);
    QTest::newRow("landscape") << QStringList{"--orientation", "landscape"} << QSize(1024, 768);
}

void TabletRoadTest::templateToResult() {
    QFETCH(QStringList, orientation);
    QFETCH(QSize, window);
    EventLogFixture env;
    QVERIFY2(env.isReady(), qPrintable(env.errorString()));
    QString error;
    const QString settings = env.scratchPath(QStringLiteral("ServiceSettings.json"));
    QVERIFY2(env.service().writeSettingsFile(settings, &error), qPrintable(error));
    ApplicationMain program;
    QVERIFY2(program.start(QStringList{"kelvo", "--idiom", "tablet", "--home",
                                       platform::HomeRoot::path(), "--settings", settings} +
                               orientation,
                           &error),
             qPrintable(error));
    QVERIFY(QTest::qWaitForWindowExposed(program.window()));
    QCOMPARE(program.window()->size(), window);
    kelvoAppDelegate *delegate = program.delegate();
    delegate->wifiReach()->setSimulatedStatus(2);
    platform::NavigationController *navigation = delegate->navigationController();
    auto *home = qobject_cast<IpadRootViewController *>(navigation->topViewController());
    QVERIFY(home);

    // The first group is current at the first launch; its first template is tapped.
    const std::shared_ptr<Group> group = delegate->currentGroup();
    QVERIFY(group);
    QVERIFY(!group->templates().isEmpty());
    const std::shared_ptr<Template> chosen = group->templates().first();
    platform::CollectionView *grid = home->templateCollectionView();
    grid->layoutIfNeeded();
    platform::CollectionViewCell *tile = grid->cellForItemAtIndexPath(platform::IndexPath(0, 0));
    QVERIFY(tile);
    Finger(grid).tap(tile->mapTo(grid, tile->rect().center()));

    IpadTemplateViewController *photoScreen = nullptr;
    QVERIFY(QTest::qWaitFor([&] {
        return (photoScreen =
                    qobject_cast<IpadTemplateViewController *>(navigation->topViewController()));
    }));
    QVERIFY(photoScreen->templatePreviewView()->isVisible());
    QCOMPARE(photoScreen->templateNameLabel()->text(), chosen->title());
    QPushButton *sample = photoScreen->sampleButton(IpadTemplateViewController::kFirstSampleTag);
    QVERIFY(sample);
    QVERIFY(QTest::qWaitFor([sample] { return sample && sample->isVisible(); }));
    // Enough samples for a template of several photos, one for the others.
    const int photos = chosen->mphotosstrong() > 0 ? chosen->mphotosstrong() : 1;
    for (int photo = 0; photo < photos; ++photo)
        Finger(sample).tap(QPoint(10, 10));

    CropViewController *crop = nullptr;
    QVERIFY(QTest::qWaitFor([&] {
        return (crop = qobject_cast<CropViewController *>(navigation->topViewController()));
    }));
    QCOMPARE(crop->images().size(), photos);
    // The tablet's "Next" button in the bar.
    QWidget *next = crop->navigationItem()->rightBarButtonItem()->customView();
    QVERIFY(next);
    QVERIFY(QTest::qWaitFor([next] { return next && next->isVisible(); }));
    Finger(next).tap(next->rect().center());
    const auto stack = [navigation] {
        QStringList names;
        for (const auto &screen : navigation->viewControllers())
            names << QString::fromLatin1(screen->metaObject()->className());
        return names;
    };
    ResultViewController *result = nullptr;
    QVERIFY2(QTest::qWaitFor(
                 [&] {
                     return (result = qobject_cast<ResultViewController *>(
                                 navigation->topViewController()));
                 },
                 kRoadTimeoutMs),
             qPrintable(stack().join(' ')));
    QVERIFY(!result->resutData().isEmpty());
    QCOMPARE(result->processInfo()->templateName(), chosen->title());
    QCOMPARE(stack(), (QStringList{"IpadRootViewController", "IpadTemplateViewController",
                                   "CropViewController", "ResultViewController"}));
}

QTEST_MAIN(TabletRoadTest)
#include "tst_tabletroad.moc"
