// The intake of a picked camera photo (PhotoIntake::storePhoto: the copy to the work file,
// the shrink to the upload size, the upright re-encode at quality 0.9 and the move into the
// image store) against the same job done by libjpeg-turbo in one program
// (kelvo-jpeg-intake: scaled DCT decode, resize, turn, encode at quality 90), on the same
// files in the same run:
//   kelvo-intake-bench [--runs N]
// For a 12 MP and a 24 MP camera-like JPEG (stored sideways, EXIF orientation 6) each run
// takes in the photo in a child process, which times the call, and runs the yardstick on
// it. Both are started by kelvo-bench-run, which reads their peak memory (ru_maxrss).
// Medians of the runs; the ratios come last.

#include "CameraJpeg.h"
#include "Catalogue/TWSettings.h"
#include "ResidentMemory.h"
#include "RunCount.h"
#include "Selection/PhotoIntake.h"
#include "Services/PhotoAsset.h"
#include "TestHome.h"
#include "UploadProfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <sys/resource.h>

namespace {

using Clock = std::chrono::steady_clock;

struct Measure {
    double wallMs = 0;
    double cpuMs = 0;
    double peakMiB = 0;
};

struct Photo {
    QString name;
    QSize stored;
};

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

double cpuMsSoFar() {
    rusage used{};
    getrusage(RUSAGE_SELF, &used);
    return (used.ru_utime.tv_sec + used.ru_stime.tv_sec) * 1e3 +
           (used.ru_utime.tv_usec + used.ru_stime.tv_usec) / 1e3;
}

// The child: one intake, timed from inside; prints wall ms, CPU ms and the resident size
// before the work.
int runChild(const QString &photo) {
    TestHome home;
    const UploadProfile profile(2);
    // The application has its JPEG plugin loaded long before a photo comes in.
    const QString warm = QDir(home.path()).filePath(QStringLiteral("warm.jpg"));
    QImage(8, 8, QImage::Format_RGB32).save(warm, "jpeg");
    QImageReader(warm).read();

    const qint64 before = ResidentMemory::currentKiB();
    const double cpuBefore = cpuMsSoFar();
    const auto start = Clock::now();
    QString error;
    const std::optional<QString> name = PhotoIntake::storePhoto(
        platform::PhotoAsset(photo, QFileInfo(photo).lastModified()), &error);
    const double wallMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    const double cpuMs = cpuMsSoFar() - cpuBefore;
    if (!name) {
        std::fprintf(stderr, "intake failed: %s\n", qPrintable(error));
        return 1;
    }
    std::printf("%.3f %.3f %lld\n", wallMs, cpuMs, before);
    return 0;
}

// Runs kelvo-bench-run with `arguments`; its report and the child's own output.
bool runMeasured(const QStringList &arguments, QList<QByteArray> *report,
                 QList<QByteArray> *output) {
    QProcess process;
    process.start(QDir(QCoreApplication::applicationDirPath()).filePath("kelvo-bench-run"),
                  arguments);
    if (!process.waitForFinished(-1) || process.exitCode() != 0) {
        std::fprintf(stderr, "%s", process.readAllStandardError().constData());
        return false;
    }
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
    const double factor = double(std::max(stored.width(), stored.height())) / side;
    return std::clamp(static_cast<int>(std::ceil(8 / factor)), 1, 8);
}

struct Row {
    QString name;
    Measure ours;
    Measure tools;
    double decodedMiB;
    double writtenMiB;
};

void printRows(const std::vector<Row> &rows, int runs) {
    std::printf("\nmedians of %d runs           intake       libjpeg-turbo\n", runs);
    for (const Row &row : rows) {
        std::printf("%-6s CPU time            %8.1f ms  %8.1f ms\n", qPrintable(row.name),
                    row.ours.cpuMs, row.tools.cpuMs);
        std::printf("%-6s wall time           %8.1f ms  %8.1f ms\n", qPrintable(row.name),
                    row.ours.wallMs, row.tools.wallMs);
        std::printf("%-6s peak memory         %8.1f MiB %8.1f MiB (intake: above the "
                    "process before it; libjpeg-turbo: the whole process)\n",
                    qPrintable(row.name), row.ours.peakMiB, row.tools.peakMiB);
    }
    std::printf("\nratios (targets: time <= 1.10, memory <= 2.00)\n");
    for (const Row &row : rows) {
        std::printf("%-6s time, CPU: intake / libjpeg-turbo                %5.2f\n",
                    qPrintable(row.name), row.ours.cpuMs / row.tools.cpuMs);
        std::printf("%-6s time, wall: intake / libjpeg-turbo               %5.2f\n",
                    qPrintable(row.name), row.ours.wallMs / row.tools.wallMs);
        std::printf("%-6s memory: peak / scaled decoded image (%4.1f MiB)  %5.2f\n",
                    qPrintable(row.name), row.decodedMiB, row.ours.peakMiB / row.decodedMiB);
        std::printf("%-6s memory: peak / written image (%4.1f MiB)         %5.2f\n",
                    qPrintable(row.name), row.writtenMiB, row.ours.peakMiB / row.writtenMiB);
    }
}

int runBench(int runs) {
    const QString yardstick =
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("kelvo-jpeg-intake"));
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
            QFile::remove(work);
            QFile::copy(source, work);
            QList<QByteArray> report;
            QList<QByteArray> output;
            if (!runMeasured({self, QStringLiteral("--child"), work}, &report, &output) ||
                output.size() != 3)
                return 1;
            oursWall.push_back(output[0].toDouble());
            oursCpu.push_back(output[1].toDouble());
            oursMiB.push_back((report[2].toDouble() - output[2].toDouble()) / 1024);

            if (!runMeasured({yardstick, source, toolsOutput, QString::number(side),
                              QStringLiteral("90"), QStringLiteral("6")},
                             &report, &output))
                return 1;
            toolsWall.push_back(report[0].toDouble());
            toolsCpu.push_back(report[1].toDouble());
            toolsMiB.push_back(report[2].toDouble() / 1024);
        }
        rows.push_back({photo.name,
                        {median(oursWall), median(oursCpu), median(oursMiB)},
                        {median(toolsWall), median(toolsCpu), median(toolsMiB)},
                        decoded.width() * decoded.height() * 4 / 1048576.0,
                        written.width() * written.height() * 4 / 1048576.0});
    }
    printRows(rows, runs);
    return 0;
}

} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() == 3 && arguments.at(1) == QStringLiteral("--child"))
        return runChild(arguments.at(2));
    const std::optional<int> runs = RunCount::fromArguments(arguments, 5, "kelvo-intake-bench");
    if (!runs)
        return 2;
    return runBench(*runs);
}
