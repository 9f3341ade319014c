// Start-up to the home screen drawn, beside a bare Qt window started the same way in the same
// run, and the time the catalogue takes to decode:
//   kelvo-startup-bench [--runs N]
// Each start is a child process handed its start time on the monotonic clock, which reports
// how long after that the first paint of its window ended: kelvo-bare-window-start, a bare
// Qt program showing a window of the phone screen's size with a label (so both load fonts),
// and kelvo-home-screen-start, the application started as its program does, at its first
// paint that shows home-screen tiles, on the phone and on the tablet. The application has a home
// of its own and every service at kelvo-service running in this process, so nothing waits on the
// network; one unmeasured start of each warms the caches. The catalogue is decoded as the
// application delegate reads it at start-up (kelvoAppDelegate::arrGroups), for the bundle's
// catalogue and for generated ones of 50, 500 and 5,000 templates in groups of 6 to 20.
// Medians of the runs; the ratios come last.

#include "Catalogue/ArchiveClasses.h"
#include "Catalogue/Group.h"
#include "FirstPaint.h"
#include "GeneratedCatalogue.h"
#include "LocalServiceFixture.h"
#include "Median.h"
#include "Platform/Core/Bundle.h"
#include "RunCount.h"
#include "Shell/kelvoAppDelegate.h"
#include "TestHome.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

namespace {

// Beyond the children's own time-out.
constexpr int childTimeoutMs = 60000;

// Milliseconds from the start of a child to the paint it waits for; -1 when it failed.
double startChild(const QString &program, const QStringList &options) {
    QProcess child;
    const qint64 startNs = FirstPaint::monotonicNs();
    child.start(QDir(QCoreApplication::applicationDirPath()).filePath(program),
                QStringList{QString::number(startNs)} + options);
    if (!child.waitForFinished(childTimeoutMs) || child.exitStatus() != QProcess::NormalExit ||
        child.exitCode() != 0) {
        std::fprintf(stderr, "%s failed: %s\n", qPrintable(program),
                     child.readAllStandardError().right(2000).constData());
        return -1;
    }
    bool ok = false;
    const double ms = child.readAllStandardOutput().trimmed().toDouble(&ok);
    return ok ? ms : -1;
}

struct Decoded {
    int groups = 0;
    int templates = 0;
    qint64 bytes = 0;
    double ms = 0;
};

// Median time of kelvoAppDelegate::arrGroups over the bundle's catalogue, each run with a new
// delegate as a new process would; after one unmeasured run.
std::optional<Decoded> decode(const platform::Bundle &bundle, int runs) {
    Decoded result;
    result.bytes =
        QFileInfo(bundle.pathForResource(QStringLiteral("pro-serialized"), QStringLiteral("xml")))
            .size();
    std::vector<double> times;
    for (int run = 0; run <= runs; ++run) {
        kelvoAppDelegate delegate(bundle);
        QElapsedTimer clock;
        clock.start();
        const std::optional<kelvoAppDelegate::GroupList> groups = delegate.arrGroups();
        const double ms = clock.nsecsElapsed() / 1e6;
        if (!groups || groups->isEmpty()) {
            std::fprintf(stderr, "the catalogue in %s did not decode\n", qPrintable(bundle.path()));
            return std::nullopt;
        }
        if (run == 0) {
            result.groups = int(groups->size());
            for (const std::shared_ptr<Group> &group : *groups)
                result.templates += group->local() ? 0 : int(group->templates().size());
            continue;
        }
        times.push_back(ms);
    }
    result.ms = Median::of(times);
    return result;
}

void printDecoded(const char *label, const Decoded &decoded) {
    std::printf("%-22s %5d templates %4d groups %8.1f KB  %8.2f ms  %6.2f us/template\n", label,
                decoded.templates, decoded.groups, decoded.bytes / 1024.0, decoded.ms,
                decoded.ms * 1000 / decoded.templates);
}

int runBench(int runs) {
    // The delegate names every group it reads on the info log.
    QLoggingCategory::setFilterRules(QStringLiteral("default.info=false"));
    ArchiveClasses::registerAll();
    TestHome home;
    QTemporaryDir scratch;
    LocalServiceFixture service;
    if (!scratch.isValid() || !service.isRunning()) {
        std::fprintf(stderr, "setup failed: %s\n", qPrintable(service.errorString()));
        return 1;
    }
    QString error;
    const QString settingsFile = scratch.filePath(QStringLiteral("ServiceSettings.json"));
    if (!service.writeSettingsFile(settingsFile, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    const QString appHome = scratch.filePath(QStringLiteral("home"));
    QDir().mkpath(appHome);

    std::printf("catalogue decode (kelvoAppDelegate::arrGroups), median of %d runs\n", runs);
    const std::optional<Decoded> bundled = decode(platform::Bundle::main(), runs);
    if (!bundled)
        return 1;
    printDecoded("bundle's catalogue", *bundled);
    const QByteArray model = platform::Bundle::main().dataForResource(QStringLiteral("catalogue"),
                                                                      QStringLiteral("json"));
    const QString generator =
        QDir(QCoreApplication::applicationDirPath()).filePath("kelvo-catalogue-generator");
    std::vector<std::pair<int, Decoded>> generated;
    for (const int count : {50, 500, 5000}) {
        const QByteArray json =
            GeneratedCatalogue::json(model, GeneratedCatalogue::groupSizes(count), &error);
        const QString folder = scratch.filePath(QStringLiteral("bundle-%1").arg(count));
        if (json.isEmpty() || !GeneratedCatalogue::makeBundle(platform::Bundle::main().path(),
                                                              folder, json, generator, &error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
        const platform::Bundle bundle(folder);
        const std::optional<Decoded> decoded = decode(bundle, runs);
        if (!decoded)
            return 1;
        printDecoded(qPrintable(QStringLiteral("generated, %1").arg(count)), *decoded);
        generated.emplace_back(count, *decoded);
    }

    std::printf("\nstart-up: %d runs each, bare window and the phone's and the tablet's home "
                "screens in turn, after one unmeasured start of each\n",
                runs);
    const QString bare = QStringLiteral("kelvo-bare-window-start");
    const QString homeScreen = QStringLiteral("kelvo-home-screen-start");
    const QStringList homeOptions{QStringLiteral("--home"), appHome, QStringLiteral("--settings"),
                                  settingsFile};
    const QStringList tabletOptions =
        homeOptions + QStringList{QStringLiteral("--idiom"), QStringLiteral("tablet")};
    std::vector<double> bareMs;
    std::vector<double> homeMs;
    std::vector<double> tabletMs;
    for (int run = 0; run <= runs; ++run) {
        const double bareRun = startChild(bare, {});
        const double homeRun = startChild(homeScreen, homeOptions);
        const double tabletRun = startChild(homeScreen, tabletOptions);
        if (bareRun < 0 || homeRun < 0 || tabletRun < 0)
            return 1;
        if (run == 0)
            continue;
        bareMs.push_back(bareRun);
        homeMs.push_back(homeRun);
        tabletMs.push_back(tabletRun);
    }
    const double bareMedian = Median::of(bareMs);
    const double homeMedian = Median::of(homeMs);
    const double tabletMedian = Median::of(tabletMs);
    std::printf("first paint after the process start, median: bare window %.1f ms, home screen "
                "with tiles %.1f ms, tablet home screen with tiles %.1f ms\n",
                bareMedian, homeMedian, tabletMedian);

    std::printf("\nratios\n");
    std::printf("P4 start-up: home screen / bare window               %5.2f (target <= 1.50 "
                "plus the decode: %.2f)\n",
                homeMedian / bareMedian, 1.5 + bundled->ms / bareMedian);
    std::printf("P4 start-up: tablet home screen / bare window        %5.2f (target <= 1.50 "
                "plus the decode: %.2f)\n",
                tabletMedian / bareMedian, 1.5 + bundled->ms / bareMedian);
    for (size_t i = 1; i < generated.size(); ++i) {
        const Decoded &small = generated[i - 1].second;
        const Decoded &large = generated[i].second;
        std::printf("P4 decode: time per template, %4d / %4d templates  %5.2f (target: linear, "
                    "about 1.00 or below)\n",
                    generated[i].first, generated[i - 1].first,
                    (large.ms / large.templates) / (small.ms / small.templates));
    }
    return 0;
}

} // namespace

int main(int argc, char *argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // kelvo-service draws captions with fonts, which need a GUI application.
    QGuiApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    const std::optional<int> runs = RunCount::fromArguments(arguments, 7, "kelvo-startup-bench");
    if (!runs)
        return 2;
    return runBench(*runs);
}
