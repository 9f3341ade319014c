/*
 * Times one job on generated camera photos against an external tool command, each in its own
 * process under kelvo-bench-run. For each photo, run writes a sideways JPEG. On each run it starts
 * this program again with --child on a fresh copy, and runChild times the job and prints wall
 * time, CPU time and resident size just before the job. The tool command that the yardstick builds
 * is measured by kelvo-bench-run alone. Each column's median goes into a row, and printRows prints
 * the rows with their ratios.
 */
#include "UploadSizeBench.h"

#include "CameraJpeg.h"
#include "Catalogue/TWSettings.h"
#include "Median.h"
#include "ResidentMemory.h"
#include "TestHome.h"
#include "UploadProfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QSize>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <sys/resource.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// One side's medians. For the job, peakMiB is the peak above the resident size just before it; for
// the tools it is the peaks of their processes summed.
struct Measure {
    double wallMs = 0;
    double cpuMs = 0;
    double peakMiB = 0;
};

struct Photo {
    QString name;
    QSize stored;
};

// decodedMiB and writtenMiB count 4 bytes per pixel of the scaled decoded and the written size;
// they are the divisors of the memory ratios.
struct Row {
    QString name;
    Measure ours;
    Measure tools;
    double decodedMiB;
    double writtenMiB;
};

// User plus system time of this whole process in ms; only the difference between two readings is
// used.
double cpuMsSoFar() {
    rusage used{};
    getrusage(RUSAGE_SELF, &used);
    return (used.ru_utime.tv_sec + used.ru_stime.tv_sec) * 1e3 +
           (used.ru_utime.tv_usec + used.ru_stime.tv_usec) / 1e3;
}

// Runs kelvo-bench-run with `arguments`; its report and the child's own output.
bool runMeasured(const QStringList &arguments, QList<QByteArray> *report,
                 QList<QByteArray> *output) {
    QProcess process;
    process.start(QDir(QCoreApplication::applicationDirPath()).filePath("kelvo-bench-run"),
                  arguments);
    // Waits with no time-out. A non-zero exit, which kelvo-bench-run gives when any of its
    // processes failed, echoes its stderr and fails the call.
    if (!process.waitForFinished(-1) || process.exitCode() != 0) {
        std::fprintf(stderr, "%s", process.readAllStandardError().constData());
        return false;
    }
    // The last "measured: " line wins; mid(10) drops that prefix, leaving wall ms, CPU ms and peak
    // KiB.
    for (const QByteArray &line : process.readAllStandardError().split('\n')) {
        if (line.startsWith("measured: "))
            *report = line.mid(10).split(' ');
    }
    *output = process.readAllStandardOutput().trimmed().split(' ');
    return report->size() == 3;
}

// The scale the image reader decodes at in the DCT domain: the smallest M/8 whose image is
// at least the asked size.
int readerScaleNumerator(const QSize &stored, int side) {
    // For a 4000x3000 photo and a side of 1600: the factor is 2.5 and 8 / 2.5 = 3.2, which rounds
    // up to 4, so 4/8 gives 2000x1500, while 3/8 would give a longer side of 1500, below 1600. A
    // side above the stored size clamps to 8.
    const double factor = double(std::max(stored.width(), stored.height())) / side;
    return std::clamp(static_cast<int>(std::ceil(8 / factor)), 1, 8);
}

void printRows(const std::vector<Row> &rows, int runs, const UploadSizeBench::Labels &labels) {
    std::printf("\nmedians of %d runs           %s\n", runs, labels.columns);
    for (const Row &row : rows) {
        std::printf("%-6s CPU time            %8.1f ms  %8.1f ms\n", qPrintable(row.name),
                    row.ours.cpuMs, row.tools.cpuMs);
        std::printf("%-6s wall time           %8.1f ms  %8.1f ms%s\n", qPrintable(row.name),
                    row.ours.wallMs, row.tools.wallMs, labels.wallNote);
        std::printf("%-6s peak memory         %8.1f MiB %8.1f MiB (%s)\n", qPrintable(row.name),
                    row.ours.peakMiB, row.tools.peakMiB, labels.peakNote);
    }
    std::printf("\nratios (targets: time <= 1.10, memory <= 2.00)\n");
    for (const Row &row : rows) {
        std::printf("%-6s time, CPU: %-38s%5.2f\n", qPrintable(row.name), labels.ratio,
                    row.ours.cpuMs / row.tools.cpuMs);
        std::printf("%-6s time, wall: %-37s%5.2f\n", qPrintable(row.name), labels.ratio,
                    row.ours.wallMs / row.tools.wallMs);
        std::printf("%-6s memory: peak / scaled decoded image (%4.1f MiB)  %5.2f\n",
                    qPrintable(row.name), row.decodedMiB, row.ours.peakMiB / row.decodedMiB);
        std::printf("%-6s memory: peak / written image (%4.1f MiB)         %5.2f\n",
                    qPrintable(row.name), row.writtenMiB, row.ours.peakMiB / row.writtenMiB);
    }
}

} // namespace

int UploadSizeBench::runChild(const QString &photo, const char *what, const Job &job) {
    TestHome home;
    const UploadProfile profile(2);
    // The application has its JPEG plugin loaded long before a photo comes in.
    const QString warm = QDir(home.path()).filePath(QStringLiteral("warm.jpg"));
    // Done before the readings below, so loading stays out of both the time and the memory
    // baseline.
    QImage(8, 8, QImage::Format_RGB32).save(warm, "jpeg");
    QImageReader(warm).read();

    // run subtracts this baseline from the child's ru_maxrss peak, so the memory reported is what
    // the job added.
    const qint64 before = ResidentMemory::currentKiB();
    const double cpuBefore = cpuMsSoFar();
    const auto start = Clock::now();
    QString error;
    const bool done = job(photo, &error);
    const double wallMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    const double cpuMs = cpuMsSoFar() - cpuBefore;
    if (!done) {
        std::fprintf(stderr, "%s failed: %s\n", what, qPrintable(error));
        return 1;
    }
    // Three space-separated fields; run rejects any other count.
    std::printf("%.3f %.3f %lld\n", wallMs, cpuMs, before);
    return 0;
}

int UploadSizeBench::run(int runs, const Yardstick &yardstick, const Labels &labels) {
    const int side = TWSettings(2).imageSizeUpload();
    const QString self = QCoreApplication::applicationFilePath();
    QTemporaryDir dir;
    const std::vector<Photo> photos = {{QStringLiteral("12 MP"), QSize(4000, 3000)},
                                       {QStringLiteral("24 MP"), QSize(6000, 4000)}};

    std::vector<Row> rows;
    for (const Photo &photo : photos) {
        const QString source = dir.filePath(photo.name + QStringLiteral(".jpg"));
        const QString work = dir.filePath(QStringLiteral("work.jpg"));
        const QString toolsOutput = dir.filePath(QStringLiteral("yardstick.jpg"));
        {
            // Shot upright, stored sideways as a camera held on its side does.
            const QByteArray jpeg =
                CameraJpeg::encode(CameraJpeg::scene(photo.stored.transposed(), 10, 5), 6, 92);
            CameraJpeg::write(source, jpeg);
        }
        const int numerator = readerScaleNumerator(photo.stored, side);
        // (n + 7) / 8 rounds up: at 3/8, 4000 gives 12007 / 8 = 1500 and 3000 gives 1125.
        const QSize decoded((photo.stored.width() * numerator + 7) / 8,
                            (photo.stored.height() * numerator + 7) / 8);
        // Shown upright: portrait, its longer side at the upload size.
        const QSize written(static_cast<int>(std::lround(double(side) * photo.stored.height() /
                                                         photo.stored.width())),
                            side);
        std::printf("%s: %dx%d stored sideways, %.1f MB; decoded at %d/8 (%dx%d), "
                    "written upright %dx%d\n",
                    qPrintable(photo.name), photo.stored.width(), photo.stored.height(),
                    QFileInfo(source).size() / 1e6, numerator, decoded.width(), decoded.height(),
                    written.width(), written.height());

        std::vector<double> oursWall, oursCpu, oursMiB, toolsWall, toolsCpu, toolsMiB;
        for (int run = 0; run < runs; ++run) {
            // Each run starts from a fresh copy, so no run sees a file that an earlier job may
            // have changed. The old copy is removed first because QFile::copy does not overwrite.
            QFile::remove(work);
            QFile::copy(source, work);
            QList<QByteArray> report;
            QList<QByteArray> output;
            if (!runMeasured({self, QStringLiteral("--child"), work}, &report, &output) ||
                output.size() != 3)
                return 1;
            oursWall.push_back(output[0].toDouble());
            oursCpu.push_back(output[1].toDouble());
            // The child's peak from the report minus its baseline from its own output, both in
            // KiB. A peak of 150,000 and a baseline of 50,000 give 97.7 MiB.
            oursMiB.push_back((report[2].toDouble() - output[2].toDouble()) / 1024);

            // The tools get the reader's numerator, so they scale in the DCT domain as it does.
            // Their memory is whole processes, with no baseline subtracted.
            if (!runMeasured(yardstick(source, toolsOutput, side, numerator), &report, &output))
                return 1;
            toolsWall.push_back(report[0].toDouble());
            toolsCpu.push_back(report[1].toDouble());
            toolsMiB.push_back(report[2].toDouble() / 1024);
        }
        // Medians are taken per column, so the wall, CPU and memory of a row may come from
        // different runs.
        rows.push_back({photo.name,
                        {Median::of(oursWall), Median::of(oursCpu), Median::of(oursMiB)},
                        {Median::of(toolsWall), Median::of(toolsCpu), Median::of(toolsMiB)},
                        decoded.width() * decoded.height() * 4 / 1048576.0,
                        written.width() * written.height() * 4 / 1048576.0});
    }
    printRows(rows, runs, labels);
    return 0;
}
