#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// What the benches of bringing a picked camera photo to the upload size share. For a 12 MP
// and a 24 MP camera-like JPEG (stored sideways, EXIF orientation 6) each run does the
// application's job on a fresh copy in a child process, which times the call, and the same
// job done by libjpeg-turbo. Both are started by kelvo-bench-run, which reads their peak
// memory (ru_maxrss). Medians of the runs; the ratios come last.
class UploadSizeBench {
public:
    // How the table names the two sides.
    struct Labels {
        const char *columns;  // the heads of the two columns
        const char *wallNote; // after the wall times
        const char *peakNote; // what each side's peak counts
        const char *ratio;    // "ours / theirs", in the time ratios
    };
    // The application's job on `photo`; false, with `error` set, when it failed.
    using Job = std::function<bool(const QString &photo, QString *error)>;
    // kelvo-bench-run's arguments for libjpeg-turbo's job: `source` into `output` at the
    // upload size `side`, the reader decoding at `numerator`/8.
    using Yardstick = std::function<QStringList(const QString &source, const QString &output,
                                                int side, int numerator)>;

    UploadSizeBench() = delete;

    // The child, started as "PROGRAM --child PHOTO": one job, timed from inside; prints wall
    // ms, CPU ms and the resident size before the work. `what` names the job when it fails.
    static int runChild(const QString &photo, const char *what, const Job &job);
    // The runs, with this program as the child, and the table of their medians.
    static int run(int runs, const Yardstick &yardstick, const Labels &labels);
};
