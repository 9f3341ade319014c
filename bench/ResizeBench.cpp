// Resizing a picked camera photo to the upload size (TWImagesHelper::resizeFile, event 0)
// against the same work done by libjpeg-turbo's own tools, on the same files in the same
// run:
//   kelvo-resize-bench [--runs N]
// The tools run as `djpeg -scale M/8 | cjpeg -quality 80` with the scale the image reader
// decodes at. The photos, runs and table are UploadSizeBench's.

#include "RunCount.h"
#include "UploadSizeBench.h"
#include "Utilities/TWImagesHelper.h"

#include <QCoreApplication>
#include <QStandardPaths>

#include <cstdio>

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() == 3 && arguments.at(1) == QStringLiteral("--child")) {
        return UploadSizeBench::runChild(
            arguments.at(2), "resize", [](const QString &photo, QString *error) {
                return TWImagesHelper::resizeFile(photo, 0, error) != 0;
            });
    }
    const std::optional<int> runs = RunCount::fromArguments(arguments, 5, "kelvo-resize-bench");
    if (!runs)
        return 2;
    const QString djpeg = QStandardPaths::findExecutable(QStringLiteral("djpeg"));
    const QString cjpeg = QStandardPaths::findExecutable(QStringLiteral("cjpeg"));
    if (djpeg.isEmpty() || cjpeg.isEmpty()) {
        std::fprintf(stderr, "djpeg and cjpeg are needed (Debian: libjpeg-turbo-progs)\n");
        return 2;
    }
    return UploadSizeBench::run(
        *runs,
        [&](const QString &source, const QString &output, int, int numerator) {
            return QStringList{QStringLiteral("--out"),
                               output,
                               djpeg,
                               QStringLiteral("-scale"),
                               QStringLiteral("%1/8").arg(numerator),
                               source,
                               QStringLiteral("--pipe"),
                               cjpeg,
                               QStringLiteral("-quality"),
                               QStringLiteral("80")};
        },
        {"resizeFile   djpeg|cjpeg", " (two processes at once)",
         "resize: above the process before it; tools: whole processes",
         "resizeFile / libjpeg-turbo"});
}
