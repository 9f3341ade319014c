// The intake of a picked camera photo (PhotoIntake::storePhoto: the shrink to the upload
// size straight from the photo's file, the upright re-encode at quality 0.9 to the work file
// and the move into the image store) against the same job done by libjpeg-turbo in one program
// (kelvo-jpeg-intake: scaled DCT decode, resize, turn, encode at quality 90), on the same
// files in the same run:
//   kelvo-intake-bench [--runs N]
// The photos, runs and table are UploadSizeBench's.

#include "Platform/Services/PhotoAsset.h"
#include "RunCount.h"
#include "Selection/PhotoIntake.h"
#include "UploadSizeBench.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() == 3 && arguments.at(1) == QStringLiteral("--child")) {
        return UploadSizeBench::runChild(
            arguments.at(2), "intake", [](const QString &photo, QString *error) {
                return PhotoIntake::storePhoto(
                           platform::PhotoAsset(photo, QFileInfo(photo).lastModified()), error)
                    .has_value();
            });
    }
    const std::optional<int> runs = RunCount::fromArguments(arguments, 5, "kelvo-intake-bench");
    if (!runs)
        return 2;
    const QString yardstick =
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("kelvo-jpeg-intake"));
    return UploadSizeBench::run(
        *runs,
        [&yardstick](const QString &source, const QString &output, int side, int) {
            return QStringList{
                yardstick,          source, output, QString::number(side), QStringLiteral("90"),
                QStringLiteral("6")};
        },
        {"intake       libjpeg-turbo", "",
         "intake: above the process before it; libjpeg-turbo: the whole process",
         "intake / libjpeg-turbo"});
}
