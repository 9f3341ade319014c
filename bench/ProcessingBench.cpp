// Processing runs against kelvo-service in this process (results as soon as they are
// rendered): the client's wall time per run beside bench/processing-run.sh, which makes the
// same requests with curl (upload, signed add-task, polls a second apart, download) in the
// same process's service, run for run in turn. Every run uploads its photos anew. Medians
// per kind of run; the ratios of the summed times come last.
//   kelvo-processing-bench [--runs N]

#include "CameraJpeg.h"
#include "Catalogue/CacheManager.h"
#include "EventLogFixture.h"
#include "Median.h"
#include "Platform/Core/ServiceSettings.h"
#include "Processing/ProcessImageManager.h"
#include "Processing/ProcessImageManagerDelegate.h"
#include "Processing/ProcessInfo.h"
#include "Processing/TWRequestOperation.h"
#include "RunCount.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#ifndef KELVO_BENCH_DIR
#error "KELVO_BENCH_DIR names the folder of processing-run.sh"
#endif

namespace {

using Service = platform::ServiceSettings::Service;
using Secret = platform::ServiceSettings::Secret;

// One kind of run: the label that is printed, the template requested and how many photos it uses.
struct Kind {
    const char *name;
    const char *templateName;
    int photos;
};

// Each kind is measured in this order, and the ratio lines index this array in step with `totals`.
constexpr Kind kinds[] = {{"one photo", "Pencil Sketch", 1}, {"four photos", "Insta Grid", 4}};

// Ends the event loop when the run reports its end.
class RunWatcher : public ProcessImageManagerDelegate {
public:
    // Either callback ends the loop that clientRun is blocked in. A result means success, and a
    // message means failure.
    void imageProcessingDone(const QByteArray &data, ProcessImageManager *) override {
        result = data;
        loop.quit();
    }
    void requestFailedWithError(const QString &message, ProcessImageManager *) override {
        failure = message;
        loop.quit();
    }

    // One loop object is reused for every client run.
    QEventLoop loop;
    QByteArray result;
    QString failure;
};

// Totals per kind feed the ratios, so the ratios weigh every run and not only the middle one.
double sum(const std::vector<double> &values) {
    double total = 0;
    for (const double value : values)
        total += value;
    return total;
}

// Runs the client and the curl script against the same service, using the same stored photos and
// the same task.
class ProcessingBench {
public:
    explicit ProcessingBench(int runs) : m_runs(runs) {}

    int run() {
        // The fixture reports its readiness only here, so a failed setup ends the bench before any
        // photo is written.
        if (!m_env.isReady() || !m_scratch.isValid()) {
            std::fprintf(stderr, "setup failed: %s\n", qPrintable(m_env.errorString()));
            return 1;
        }
        // All four photos are stored once. The one-photo kind uses the first of them.
        if (!preparePhotos())
            return 1;
        m_manager.setDelegate(&m_watcher);

        std::printf("%d runs of each kind, client and curl in turn\n", m_runs);
        std::printf("\nmedians                 client      curl\n");
        // One pair per kind in kinds[] order: summed client milliseconds and summed curl
        // milliseconds.
        std::vector<std::pair<double, double>> totals;
        for (const Kind &kind : kinds) {
            // The template holds the task that the curl script posts for this kind.
            const QString task = writeTaskTemplate(kind);
            if (task.isEmpty())
                return 1;
            // One unmeasured run of each warms caches and connections alike.
            if (clientRun(kind) < 0 || curlRun(kind, task) < 0)
                return 1;
            std::vector<double> client;
            std::vector<double> curl;
            for (int i = 0; i < m_runs; ++i) {
                const double clientMs = clientRun(kind);
                const double curlMs = curlRun(kind, task);
                if (clientMs < 0 || curlMs < 0)
                    return 1;
                client.push_back(clientMs);
                curl.push_back(curlMs);
            }
            std::printf("%-12s wall   %8.1f ms %8.1f ms\n", kind.name, Median::of(client),
                        Median::of(curl));
            // The median line above and the ratio below use the same runs, but the ratio divides
            // sums and not medians.
            totals.emplace_back(sum(client), sum(curl));
        }
        std::printf("\nratios (target <= 1.20)\n");
        for (size_t i = 0; i < totals.size(); ++i)
            std::printf("%-12s time, wall: client / curl script   %5.2f\n", kinds[i].name,
                        totals[i].first / totals[i].second);
        return 0;
    }

private:
    bool preparePhotos() {
        for (int i = 0; i < 4; ++i) {
            const QString path = m_scratch.filePath(QStringLiteral("source-%1.jpg").arg(i));
            // Seeds 1 to 4 give four different 1600x1200 scenes.
            if (!CameraJpeg::write(
                    path, CameraJpeg::encode(
                              CameraJpeg::scene(QSize(1600, 1200), 12, quint32(i + 1)), 1, 85))) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
                return false;
            }
            // Adds the file to the recents, then reads back the stored file's path, which is
            // handed to the curl script so both sides send the same bytes.
            const std::optional<QString> name = CacheManager::addImageAtPathToRecents(path);
            const std::optional<QString> stored =
                name ? CacheManager::getCachedImagePathWithName(*name) : std::nullopt;
            if (!stored) {
                std::fprintf(stderr, "cannot store %s\n", qPrintable(path));
                return false;
            }
            m_photos.append(Image(*name, QDateTime::currentDateTime()));
            m_photoPaths.append(*stored);
        }
        return true;
    }

    // Builds a fresh model per run, with one empty crop rect and a rotation of 0 per photo.
    std::shared_ptr<ProcessInfo> model(const Kind &kind) const {
        auto info = std::make_shared<ProcessInfo>();
        info->setTemplateName(QString::fromLatin1(kind.templateName));
        info->setCropRects(QStringList(kind.photos, QString()));
        info->setRotations(QList<double>(kind.photos, 0.0));
        return info;
    }

    // The task the client would post, with "@URL1"... where the upload addresses go.
    QString writeTaskTemplate(const Kind &kind) {
        QStringList placeholders;
        for (int i = 1; i <= kind.photos; ++i)
            placeholders.append(QStringLiteral("@URL%1").arg(i));
        QString error;
        // Both the client and the script build their task from this XML, with the placeholders
        // standing where the upload addresses go.
        const std::optional<QString> xml = TWRequestOperation::taskXml(
            TWRequestOperation::TaskModel::of(*model(kind)), placeholders, &error);
        // Named by photo count, so each kind keeps its own task file in the scratch folder.
        const QString path = m_scratch.filePath(QStringLiteral("task-%1.xml").arg(kind.photos));
        QFile file(path);
        if (!xml || !file.open(QIODevice::WriteOnly) || file.write(xml->toUtf8()) < 0) {
            std::fprintf(stderr, "cannot write the task: %s\n", qPrintable(error));
            return {};
        }
        return path;
    }

    // Wall milliseconds of one client run; -1 when it failed.
    double clientRun(const Kind &kind) {
        // Takes the first kind.photos stored photos, the same files that curlRun passes to the
        // script.
        const QList<Image> images = m_photos.mid(0, kind.photos);
        // Uploaded anew, as the curl script does.
        for (const Image &image : images)
            CacheManager::deleteUrlForRecentImage(image, 2);
        m_manager.setProcessInfo(model(kind));
        // Cleared so that a result from an earlier run cannot count as this run's success.
        m_watcher.result.clear();
        m_watcher.failure.clear();
        QElapsedTimer clock;
        clock.start();
        m_manager.startProcessImages(images);
        // Returns only when RunWatcher sees the run end.
        m_watcher.loop.exec();
        const double ms = clock.nsecsElapsed() / 1e6;
        // Success is judged only by a non-empty result.
        if (m_watcher.result.isEmpty()) {
            std::fprintf(stderr, "client run failed: %s\n", qPrintable(m_watcher.failure));
            return -1;
        }
        return ms;
    }

    // Wall milliseconds of one curl run; -1 when it failed.
    double curlRun(const Kind &kind, const QString &task) {
        const platform::ServiceSettings &settings = platform::ServiceSettings::shared();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The id and signing key reach the script through its environment and not through its
        // argument list.
        environment.insert(QStringLiteral("KELVO_APPLICATION_ID"),
                           settings.secret(Secret::ApplicationId));
        environment.insert(QStringLiteral("KELVO_SIGNING_KEY"),
                           settings.secret(Secret::SigningKey));
        // The script takes the processing address, the task file and the result path, followed by
        // the photo paths.
        QStringList arguments{settings.baseUrl(Service::Processing).toString(), task,
                              m_scratch.filePath(QStringLiteral("curl-result"))};
        arguments += m_photoPaths.mid(0, kind.photos);
        // The script's uploads go to the processing service's host, like the client's.
        if (settings.baseUrl(Service::Upload) != settings.baseUrl(Service::Processing)) {
            std::fprintf(stderr, "the bench needs upload and processing on one address\n");
            return -1;
        }
        QProcess process;
        process.setProcessEnvironment(environment);
        // The script's error output goes straight to this process's stderr.
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QElapsedTimer clock;
        clock.start();
        process.start(QStringLiteral("bash"),
                      QStringList{QStringLiteral(KELVO_BENCH_DIR "/processing-run.sh")} +
                          arguments);
        // Waits without a time limit. A crash or a non-zero exit counts as a failed run.
        if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit ||
            process.exitCode() != 0) {
            std::fprintf(stderr, "curl run failed\n");
            return -1;
        }
        return clock.nsecsElapsed() / 1e6;
    }

    int m_runs;
    // Set up when the bench is built; run() checks whether it is ready before doing anything.
    EventLogFixture m_env;
    // Holds the photos, the task files and the script's result file.
    QTemporaryDir m_scratch;
    QList<Image> m_photos;
    QStringList m_photoPaths;
    ProcessImageManager m_manager;
    RunWatcher m_watcher;
};

} // namespace

int main(int argc, char *argv[]) {
    // Uses the offscreen platform unless the caller chose one, so the bench runs without a
    // display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    const std::optional<int> runs = RunCount::fromArguments(arguments, 5, "kelvo-processing-bench");
    if (!runs)
        return 2;
    // The script needs all three tools, so their absence is reported before any setup.
    for (const char *tool : {"bash", "curl", "openssl"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) {
            std::fprintf(stderr, "%s is needed\n", tool);
            return 1;
        }
    }
    return ProcessingBench(*runs).run();
}
