#include "ApplicationMain.h"
#include "Browsing/RootViewController.h"
#include "Catalogue/Template.h"
#include "EventLogFixture.h"
#include "Finger.h"
#include "ImageLikeness.h"
#include "Platform/Core/Bundle.h"
#include "Platform/Core/HomeRoot.h"
#include "Platform/Services/Reachability.h"
#include "Platform/UI/Animation.h"
#include "Platform/UI/BarButtonItem.h"
#include "Platform/UI/CollectionView.h"
#include "Platform/UI/CollectionViewCell.h"
#include "Platform/UI/NavigationBar.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/NavigationItem.h"
#include "Platform/UI/Window.h"
#include "ProgramFixture.h"
#include "Result/CropViewController.h"
#include "Selection/TemplateViewController.h"
#include "Shell/kelvoAppDelegate.h"
#include "VirtualDisplay.h"

#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QtTest>

#include <csignal>
#include <memory>

namespace {

constexpr int kStepTimeoutMs = 30000;
const QString kTemplate = QStringLiteral("Pencil Sketch");

// Runs a tool on the display; its standard output, or nothing when it failed.
std::optional<QByteArray> onDisplay(const QString &display, const QString &tool,
                                    const QStringList &arguments) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display);
    environment.remove(QStringLiteral("XAUTHORITY"));
    process.setProcessEnvironment(environment);
    process.start(tool, arguments);
    if (!process.waitForFinished(kStepTimeoutMs) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        qWarning("%s failed: %s", qPrintable(tool),
                 qPrintable(QString::fromLocal8Bit(process.readAllStandardError())));
        return std::nullopt;
    }
    return process.readAllStandardOutput();
}

// The point a widget's centre has in its window.
QPoint centreInWindow(QWidget *widget) {
    return widget->mapTo(widget->window(), widget->rect().center());
}

// What lies on the black area under the result: the bounding box of what is not black.
QImage shownPicture(const QImage &screen, int top) {
    QRect box;
    for (int y = top; y < screen.height(); ++y) {
        for (int x = 0; x < screen.width(); ++x) {
            if (qGray(screen.pixel(x, y)) > 16)
                box |= QRect(x, y, 1, 1);
        }
    }
    return screen.copy(box);
}

QByteArray fetch(const QUrl &url) {
    QNetworkAccessManager network;
    std::unique_ptr<QNetworkReply> reply(network.get(QNetworkRequest(url)));
    if (!QTest::qWaitFor([&] { return reply->isFinished(); }, kStepTimeoutMs))
        return {};
    return reply->readAll();
}

} // namespace

// The real program on a virtual display, driven with the pointer from a template's tile to the
// result. Where to click is read from the same screens laid out in this process: a twin of
// the application at the same size, walked along the same road.
class TestRoadOnScreen : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void tileToResult();

private:
    // The program's window as the display shows it.
    QImage screenshot();
    bool click(QPoint point);
    // Clicks at a point of the program's window and waits until what it shows has changed and
    // settled.
    bool clickAndSettle(QPoint point);
    bool saveArtifact(const QImage &image, const QString &name);
    // Waits until two screenshots a moment apart are the same; the last one.
    QImage settled();
    // Waits until the window's left edge under the bar has left what `leaving` shows there and
    // holds still: a screen has slid in, whatever spins at its middle. The last screenshot.
    QImage edgeSettled(const QImage &leaving, int barHeight);

    VirtualDisplay m_display;
    QString m_window;
};

void TestRoadOnScreen::initTestCase() {
    platform::Reachability::setRealBackendsEnabled(false);
    platform::Animation::setInstant(true);
    for (const char *tool : {"xdotool", "import"})
        QVERIFY2(!QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty(),
                 qPrintable(QStringLiteral("%1 is not installed (scripts/setup.sh installs it)")
                                .arg(QLatin1String(tool))));
    QString error;
    QVERIFY2(m_display.start(&error), qPrintable(error));
}

QImage TestRoadOnScreen::screenshot() {
    const std::optional<QByteArray> png =
        onDisplay(m_display.name(), QStringLiteral("import"),
                  {QStringLiteral("-window"), m_window, QStringLiteral("png:-")});
    return png ? QImage::fromData(*png, "PNG").convertToFormat(QImage::Format_RGB32) : QImage();
}

bool TestRoadOnScreen::click(QPoint point) {
    return onDisplay(m_display.name(), QStringLiteral("xdotool"),
                     {QStringLiteral("mousemove"), QStringLiteral("--window"), m_window,
                      QString::number(point.x()), QString::number(point.y()),
                      QStringLiteral("click"), QStringLiteral("1")})
        .has_value();
}

bool TestRoadOnScreen::clickAndSettle(QPoint point) {
    const QImage before = screenshot();
    if (!click(point))
        return false;
    QImage last = before;
    const bool settled = QTest::qWaitFor(
        [&] {
            const QImage now = screenshot();
            const bool same = now != before && now == last;
            last = now;
            return same;
        },
        kStepTimeoutMs);
    if (!settled)
        saveArtifact(last, QStringLiteral("kelvo-road-unsettled.png"));
    return settled;
}

QImage TestRoadOnScreen::settled() {
    QImage last = screenshot();
    QImage now;
    const bool same = QTest::qWaitFor(
        [&] {
            QTest::qWait(300);
            now = screenshot();
            const bool unchanged = now == last;
            last = now;
            return unchanged;
        },
        kStepTimeoutMs);
    return same ? now : QImage();
}

QImage TestRoadOnScreen::edgeSettled(const QImage &leaving, int barHeight) {
    const auto edge = [barHeight](const QImage &screen) {
        return screen.copy(0, barHeight, 40, screen.height() - barHeight);
    };
    QImage now;
    QImage last;
    const bool arrived = QTest::qWaitFor(
        [&] {
            now = screenshot();
            const bool still = edge(now) != edge(leaving) && edge(now) == edge(last);
            last = now;
            return still;
        },
        kStepTimeoutMs);
    return arrived ? now : QImage();
}

bool TestRoadOnScreen::saveArtifact(const QImage &image, const QString &name) {
    const QString folder = QDir(QCoreApplication::applicationDirPath())
                               .absoluteFilePath(QStringLiteral("../artifacts"));
    return QDir().mkpath(folder) && image.save(QDir(folder).filePath(name));
}

void TestRoadOnScreen::tileToResult() {
    // The twin: the application in this process, offscreen, at the phone's size.
    EventLogFixture env;
    QVERIFY2(env.isReady(), qPrintable(env.errorString()));
    ApplicationMain twin;
    QString error;
    const QString twinSettings = env.scratchPath(QStringLiteral("ServiceSettings.json"));
    QVERIFY2(env.service().writeSettingsFile(twinSettings, &error), qPrintable(error));
    QVERIFY2(twin.start({QStringLiteral("kelvo"), QStringLiteral("--home"),
                         platform::HomeRoot::path(), QStringLiteral("--settings"), twinSettings},
                        &error),
             qPrintable(error));
    QVERIFY(QTest::qWaitForWindowExposed(twin.window()));
    kelvoAppDelegate *twinDelegate = twin.delegate();
    twinDelegate->wifiReach()->setSimulatedStatus(2);
    platform::NavigationController *twinNavigation = twinDelegate->navigationController();

    // The program, its processing held long enough to be seen.
    ProgramFixture program;
    QVERIFY2(program.isReady(), qPrintable(program.errorString()));
    program.service().setMinimumProcessingTime(4000);
    program.setDisplay(m_display.name());
    const bool started = program.start(ProgramFixture::SessionBus::Removed);
    QVERIFY2(started, qPrintable(program.process().errorString()));
    if (!program.waitForHome(kStepTimeoutMs))
        QFAIL(qPrintable(QStringLiteral("no home screen:\n") + program.errorOutput(4000)));
    const std::optional<QByteArray> found = onDisplay(
        m_display.name(), QStringLiteral("xdotool"),
        {QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"),
         QStringLiteral("--name"), QStringLiteral("^Kelvo$")});
    QVERIFY(found);
    m_window = QString::fromLatin1(found->split('\n').first().trimmed());
    QVERIFY(!m_window.isEmpty());
    // The previews come in after the home screen shows; a click waits for them.
    const QImage home = settled();
    QVERIFY(!home.isNull());
    twin.window()->resize(home.size());
    QTRY_COMPARE(twin.window()->size(), home.size());

    // The home screen's Featured page, then its first tile.
    auto *root = qobject_cast<RootViewController *>(twinNavigation->topViewController());
    QVERIFY(root);
    QAbstractButton *featured = root->titleButtonForTag(RootViewController::kFeaturedTableTag);
    QVERIFY(featured);
    const QPoint featuredPoint = centreInWindow(featured);
    Finger(featured).tap(featured->rect().center());
    QTRY_COMPARE(root->currentTable(), RootViewController::kFeaturedTableTag);
    QVERIFY(clickAndSettle(featuredPoint));
    platform::CollectionView *page = root->tableForTag(RootViewController::kFeaturedTableTag);
    platform::CollectionViewCell *tile = nullptr;
    QTRY_VERIFY((tile = page->cellForItemAtIndexPath({0, 0})));
    const QPoint tilePoint = centreInWindow(tile);
    Finger(tile).tap(tile->rect().center());
    TemplateViewController *photoScreen = nullptr;
    QTRY_VERIFY((photoScreen =
                     qobject_cast<TemplateViewController *>(twinNavigation->topViewController())));
    QCOMPARE(twinDelegate->currentTemplate()->title(), kTemplate);
    QVERIFY(clickAndSettle(tilePoint));

    // The face sample, then the crop screen's process button.
    QPushButton *sample = photoScreen->sampleButton(TemplateViewController::kFirstSampleTag + 1);
    QTRY_VERIFY(sample->isVisible());
    const QPoint samplePoint = centreInWindow(sample);
    Finger(sample).tap(QPoint(10, 10));
    CropViewController *crop = nullptr;
    QTRY_VERIFY((crop = qobject_cast<CropViewController *>(twinNavigation->topViewController())));
    QVERIFY(clickAndSettle(samplePoint));
    QAbstractButton *processButton = twinNavigation->navigationBar()->buttonForItem(
        crop->navigationItem()->rightBarButtonItem().get());
    QVERIFY(processButton);
    const QPoint processPoint = centreInWindow(processButton);
    const int barHeight = twinNavigation->navigationBar()->height();

    // Processing: the task is posted while the screen shows its progress.
    const QImage cropped = screenshot();
    QVERIFY(click(processPoint));
    QVERIFY(program.service().waitForRequests(QStringLiteral("/addtask"), 1, kStepTimeoutMs));
    const QImage processing = edgeSettled(cropped, barHeight);
    QVERIFY(!processing.isNull());
    QVERIFY(saveArtifact(processing, QStringLiteral("kelvo-road-processing.png")));

    // The result, once downloaded and settled on screen.
    QString resultPath;
    QVERIFY(QTest::qWaitFor(
        [&] {
            for (const ServiceRequest &request : program.service().requests()) {
                if (request.path.startsWith(QStringLiteral("/results/")))
                    resultPath = request.path;
            }
            return !resultPath.isEmpty();
        },
        kStepTimeoutMs));
    QVERIFY(!edgeSettled(processing, barHeight).isNull());
    const QImage result = settled();
    QVERIFY(!result.isNull());
    QVERIFY(saveArtifact(result, QStringLiteral("kelvo-road-result.png")));

    // What shows is the service's result, and that is not the photo.
    const QImage shown = shownPicture(result, barHeight);
    const QImage rendered = QImage::fromData(fetch(program.service().url(resultPath)));
    QFile sampleFile(platform::Bundle::main().pathForResource(QStringLiteral("sample_2"),
                                                              QStringLiteral("jpg")));
    QVERIFY(sampleFile.open(QIODevice::ReadOnly));
    const QImage photo = QImage::fromData(sampleFile.readAll());
    QVERIFY(!shown.isNull() && !rendered.isNull() && !photo.isNull());
    const double toResult = ImageLikeness::distance(shown, rendered);
    const double toPhoto = ImageLikeness::distance(shown, photo);
    const double resultToPhoto = ImageLikeness::distance(rendered, photo);
    const QString distances = QStringLiteral("shown-result %1, shown-photo %2, result-photo %3")
                                  .arg(toResult)
                                  .arg(toPhoto)
                                  .arg(resultToPhoto);
    QVERIFY2(toResult < ImageLikeness::kAlike, qPrintable(distances));
    QVERIFY2(toPhoto > toResult, qPrintable(distances));
    QVERIFY2(resultToPhoto > ImageLikeness::kAlike ||
                 ImageLikeness::largestLocalDistance(rendered, photo) >
                     ImageLikeness::kLocallyAlike,
             qPrintable(distances));

    QVERIFY(program.stop(SIGTERM, kStepTimeoutMs));
    twin.window()->close();
}

QTEST_MAIN(TestRoadOnScreen)
#include "tst_roadonscreen.moc"
