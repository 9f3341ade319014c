// 500 templates on one page of the home screen: the application started in this process as
// its program does, over a generated catalogue whose first group (the page "featured") holds
// 500 templates, with kelvo-service on its own thread answering every preview after a delay
// so that loads overlap. The page is scrolled from top to bottom and back, a step per frame;
// at each step the bench reads the tile widgets alive in the page, the visible cells and the
// resident memory and the previews the loader holds decoded. kelvo-service counts the
// preview requests it holds at once (received and not yet answered), which is the number of
// preview loads running at once, and the previews it is asked for more than once.
//   kelvo-homepage-bench [--delay MS]
// The figures and their targets come last.

#include "ApplicationMain.h"
#include "Browsing/RootViewController.h"
#include "Browsing/TemplateCollectionViewCell.h"
#include "GeneratedCatalogue.h"
#include "LocalService.h"
#include "Platform/Core/Bundle.h"
#include "Platform/Core/OperationQueue.h"
#include "Platform/Core/ServiceSettings.h"
#include "Platform/UI/CollectionView.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/Window.h"
#include "PreviewRoute.h"
#include "PreviewStore.h"
#include "Processing/ImageLoadingItem.h"
#include "Processing/ImageLoadingManager.h"
#include "ProcessingCatalogue.h"
#include "ResidentMemory.h"
#include "SamplePhotos.h"
#include "ServiceRequest.h"
#include "Shell/kelvoAppDelegate.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QHttpServerRequest>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QtConcurrent>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <optional>

namespace {

constexpr int pageTemplates = 500;
constexpr int pageTag = RootViewController::kFeaturedTableTag;
// A finger's quick but steady scroll: points per frame, one frame every 16 ms.
constexpr int stepPoints = 80;
constexpr int frameMs = 16;
constexpr int maxLoadsAtOnce = ImageLoadingManager::kMaxConcurrentLoads;

// kelvo-service answering each preview after a delay, counting the preview requests it holds.
class DelayedPreviews : public LocalService {
public:
    DelayedPreviews(const platform::ServiceSettings &settings, const QString &dataDirectory,
                    int delayMs)
        : LocalService(settings, dataDirectory), m_delayMs(delayMs) {}

    int peakPending() const { return m_peak; }
    int pending() const { return m_pending; }
    int answered() const { return m_answered; }
    int repeated() const { return m_repeated; }

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override {
        const QString path = ServiceRequest::fromHttpRequest(request).path;
        if (!path.contains(QLatin1String(PreviewRoute::kFolder)))
            return LocalService::handleRequest(request, socket);
        script().add(path, ScriptedResponse::delayed(m_delayMs).only(1));
        if (m_asked.contains(path))
            ++m_repeated;
        m_asked.insert(path);
        const int now = ++m_pending;
        m_peak = std::max(m_peak.load(), now);
        const bool handled = LocalService::handleRequest(request, socket);
        // The answer's timer, as long and started just before on this thread, fires first.
        QTimer::singleShot(m_delayMs, this, [this] {
            --m_pending;
            ++m_answered;
        });
        return handled;
    }

private:
    int m_delayMs;
    std::atomic<int> m_pending{0};
    std::atomic<int> m_peak{0};
    std::atomic<int> m_answered{0};
    std::atomic<int> m_repeated{0};
    // Touched on the service's thread only.
    QSet<QString> m_asked;
};

// The service made, run and deleted on a thread of its own, since the application's loads
// block their threads until it answers.
class ServiceThread {
public:
    ServiceThread(const QString &dataDirectory, int delayMs) {
        m_settings.load(QString());
        m_thread.start();
        m_context.moveToThread(&m_thread);
        QMetaObject::invokeMethod(
            &m_context,
            [&] {
                m_service = new DelayedPreviews(m_settings, dataDirectory, delayMs);
                if (!m_service->start(0, &m_error)) {
                    delete m_service;
                    m_service = nullptr;
                }
            },
            Qt::BlockingQueuedConnection);
    }
    ~ServiceThread() {
        QMetaObject::invokeMethod(
            &m_context, [this] { delete m_service; }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }
    ServiceThread(const ServiceThread &) = delete;
    ServiceThread &operator=(const ServiceThread &) = delete;

    DelayedPreviews *service() const { return m_service; }
    QString errorString() const { return m_error; }

    // Every service of the application at this instance, each keeping its path.
    bool writeSettingsFile(const QString &file) const {
        using Service = platform::ServiceSettings::Service;
        QJsonObject object;
        for (int value = int(Service::Processing); value <= int(Service::Store); ++value) {
            QUrl address = m_settings.baseUrl(Service(value));
            address.setScheme(QStringLiteral("http"));
            address.setHost(QStringLiteral("127.0.0.1"));
            address.setPort(m_service->port());
            object.insert(platform::ServiceSettings::keyFor(Service(value)), address.toString());
        }
        QFile out(file);
        const QByteArray json = QJsonDocument(object).toJson();
        return out.open(QIODevice::WriteOnly) && out.write(json) == json.size();
    }

private:
    platform::ServiceSettings m_settings;
    QThread m_thread;
    QObject m_context;
    DelayedPreviews *m_service = nullptr;
    QString m_error;
};

void runFor(int milliseconds) {
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

bool waitUntil(const std::function<bool()> &condition, int milliseconds) {
    QDeadlineTimer deadline(milliseconds);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        runFor(frameMs);
    }
    return true;
}

// Renders every preview of the catalogue into the service's store beforehand, so that the
// delay alone paces the answers.
bool warmPreviews(const QString &catalogueFile, const QString &dataDirectory, QString *error) {
    const std::optional<ProcessingCatalogue> catalogue =
        ProcessingCatalogue::load(catalogueFile, error);
    if (!catalogue)
        return false;
    const SamplePhotos samples(platform::Bundle::main());
    const PreviewStore store(*catalogue, samples, dataDirectory);
    QStringList names;
    for (const CatalogueTemplate &entry : catalogue->templates())
        names.append(entry.previewName());
    std::atomic<int> failed{0};
    QtConcurrent::blockingMap(names, [&](const QString &name) {
        if (!store.preview(name))
            ++failed;
    });
    if (failed > 0)
        *error = QStringLiteral("%1 previews could not be made").arg(failed.load());
    return failed == 0;
}

struct Figures {
    int steps = 0;
    int peakVisible = 0;
    int peakTiles = 0;
    qint64 peakGrowthKiB = 0;
    qint64 peakDecodedBytes = 0;
    qint64 largestPreviewBytes = 0;
};

// One step of the scroll, then a frame's time for the page to lay out and paint.
void step(platform::CollectionView *page, qreal y, qint64 baseKiB, Figures *figures) {
    page->setContentOffset(QPointF(page->contentOffset().x(), y));
    runFor(frameMs);
    ++figures->steps;
    figures->peakVisible = std::max(figures->peakVisible, int(page->visibleCells().size()));
    figures->peakTiles = std::max(figures->peakTiles,
                                  int(page->findChildren<TemplateCollectionViewCell *>().size()));
    figures->peakGrowthKiB =
        std::max(figures->peakGrowthKiB, ResidentMemory::currentKiB() - baseKiB);
    qint64 decoded = 0;
    for (const std::shared_ptr<ImageLoadingItem> &item :
         ImageLoadingManager::defaultManager().images()) {
        const qint64 bytes = item->image().pixels().sizeInBytes();
        decoded += bytes;
        figures->largestPreviewBytes = std::max(figures->largestPreviewBytes, bytes);
    }
    figures->peakDecodedBytes = std::max(figures->peakDecodedBytes, decoded);
}

int fail(const QString &message) {
    std::fprintf(stderr, "kelvo-homepage-bench: %s\n", qPrintable(message));
    return 1;
}

int runBench(int delayMs) {
    QTemporaryDir scratch;
    if (!scratch.isValid())
        return fail(scratch.errorString());
    // The application's bundle with the generated catalogue in place of its own; set before
    // anything reads the bundle.
    const QString sourceBundle =
        qEnvironmentVariableIsEmpty("KELVO_BUNDLE")
            ? QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Resources"))
            : qEnvironmentVariable("KELVO_BUNDLE");
    QFile model(QDir(sourceBundle).filePath(QStringLiteral("catalogue.json")));
    if (!model.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("no catalogue.json in %1").arg(sourceBundle));
    QString error;
    const QByteArray json = GeneratedCatalogue::json(
        model.readAll(), QList<int>{pageTemplates} + GeneratedCatalogue::groupSizes(80), &error);
    const QString bundle = scratch.filePath(QStringLiteral("bundle"));
    const QString generator =
        QDir(QCoreApplication::applicationDirPath()).filePath("kelvo-catalogue-generator");
    if (json.isEmpty() ||
        !GeneratedCatalogue::makeBundle(sourceBundle, bundle, json, generator, &error))
        return fail(error);
    qputenv("KELVO_BUNDLE", QFile::encodeName(bundle));

    const QString serviceData = scratch.filePath(QStringLiteral("service"));
    ServiceThread service(serviceData, delayMs);
    const QString settingsFile = scratch.filePath(QStringLiteral("ServiceSettings.json"));
    if (!service.service())
        return fail(service.errorString());
    if (!service.writeSettingsFile(settingsFile))
        return fail(QStringLiteral("cannot write %1").arg(settingsFile));
    if (!warmPreviews(QDir(bundle).filePath(QStringLiteral("catalogue.json")), serviceData, &error))
        return fail(error);

    ApplicationMain program;
    if (!program.start({QCoreApplication::applicationFilePath(), QStringLiteral("--home"),
                        scratch.filePath(QStringLiteral("home")), QStringLiteral("--settings"),
                        settingsFile},
                       &error))
        return fail(error);
    platform::NavigationController *navigation = program.delegate()->navigationController();
    auto *home =
        navigation ? qobject_cast<RootViewController *>(navigation->topViewController()) : nullptr;
    if (!home || !waitUntil([home] { return home->tableForTag(pageTag) != nullptr; }, 10000))
        return fail(QStringLiteral("the home screen did not come up"));
    home->selectTabAction(pageTag);
    platform::CollectionView *page = home->tableForTag(pageTag);
    if (page->numberOfItemsInSection(0) != pageTemplates)
        return fail(QStringLiteral("the page holds %1 templates, not %2")
                        .arg(page->numberOfItemsInSection(0))
                        .arg(pageTemplates));
    runFor(500);

    Figures figures;
    const qint64 baseKiB = ResidentMemory::currentKiB();
    const qreal top = page->minimumContentOffset().y();
    const qreal bottom = page->maximumContentOffset().y();
    for (qreal y = top; y < bottom; y += stepPoints)
        step(page, y, baseKiB, &figures);
    for (qreal y = bottom; y > top; y -= stepPoints)
        step(page, y, baseKiB, &figures);
    step(page, top, baseKiB, &figures);
    DelayedPreviews *previews = service.service();
    // Every load the scroll started ends: answered, or found nothing.
    const bool settled = waitUntil(
        [previews] {
            const platform::OperationQueue *queue =
                ImageLoadingManager::defaultManager().operationQueue();
            return previews->pending() == 0 && (!queue || queue->operationCount() == 0);
        },
        120000);
    qint64 heldBytes = 0;
    int held = 0;
    for (const std::shared_ptr<ImageLoadingItem> &item :
         ImageLoadingManager::defaultManager().images()) {
        if (item->hasImage()) {
            ++held;
            heldBytes += item->image().pixels().sizeInBytes();
        }
    }

    std::printf("%d templates on the page \"featured\", previews from kelvo-service after %d ms "
                "each; scrolled top to bottom and back, %d points every %d ms (%d steps, "
                "%.0f points)\n",
                pageTemplates, delayMs, stepPoints, frameMs, figures.steps, bottom - top);
    std::printf("visible cells, at most                 %6d\n", figures.peakVisible);
    std::printf("tile widgets alive in the page, at most %5d\n", figures.peakTiles);
    std::printf("resident memory growth, at most        %6.1f MiB (from the page at its top)\n",
                figures.peakGrowthKiB / 1024.0);
    std::printf("previews kept decoded by the loader     %5d, %.1f MiB%s\n", held,
                heldBytes / 1048576.0, settled ? "" : " (loads still running after 120 s)");
    std::printf("previews decoded by the loader, at most %6.1f MiB (kept for later requests: "
                "%.1f MiB)\n",
                figures.peakDecodedBytes / 1048576.0,
                ImageLoadingManager::keptPreviewBytes() / 1048576.0);
    std::printf("preview requests answered               %5d\n", previews->answered());
    // The loader holds, beyond what it keeps for later, the previews callers wait for: at
    // most one per tile.
    const qint64 decodedBound = ImageLoadingManager::keptPreviewBytes() +
                                qint64(figures.peakTiles) * figures.largestPreviewBytes;

    std::printf("\nfigures (targets)\n");
    std::printf("P5 tile widgets / visible cells                 %5.2f (target: bounded by the "
                "visible cells, <= 2.00)\n",
                double(figures.peakTiles) / figures.peakVisible);
    std::printf("P5 memory growth / visible cells' previews      %5.2f (target: bounded by the "
                "visible cells; the loader keeps 3 screens)\n",
                held ? (figures.peakGrowthKiB * 1024.0) /
                           (double(heldBytes) / held * figures.peakVisible)
                     : 0.0);
    std::printf("P5 loader's decoded previews / their bound      %5.2f (target <= 1.00: %.1f MiB "
                "kept and one preview per tile)\n",
                double(figures.peakDecodedBytes) / decodedBound, decodedBound / 1048576.0);
    std::printf("P5 previews asked of kelvo-service twice        %5d (target 0)\n",
                previews->repeated());
    std::printf("P5 preview loads at once, at most               %5d (target <= %d)\n",
                previews->peakPending(), maxLoadsAtOnce);
    return settled ? 0 : 1;
}

} // namespace

int main(int argc, char *argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    int delayMs = 200;
    if (arguments.size() == 3 && arguments.at(1) == QStringLiteral("--delay"))
        delayMs = std::max(0, arguments.at(2).toInt());
    else if (arguments.size() != 1) {
        std::fprintf(stderr, "usage: kelvo-homepage-bench [--delay MS]\n");
        return 2;
    }
    // The start-up names every group on the info log.
    QLoggingCategory::setFilterRules(QStringLiteral("default.info=false"));
    return runBench(delayMs);
}
