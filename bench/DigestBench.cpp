// Names a 200 MB file by its content digest, as the image store does, and compares the
// throughput with md5sum's on the same file in the same run. Both read a warm page cache;
// each is run several times and its median taken. The ratio is printed last.

#include "Catalogue/CacheManager.h"
#include "Median.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr qint64 fileSize = 200LL * 1024 * 1024;
constexpr int rounds = 7;

bool writeRandomFile(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QRandomGenerator random(20240601);
    std::vector<quint32> block(1 << 18);
    for (qint64 written = 0; written < fileSize;) {
        random.fillRange(block.data(), block.size());
        const qint64 bytes =
            std::min<qint64>(qint64(block.size() * sizeof(quint32)), fileSize - written);
        if (file.write(reinterpret_cast<const char *>(block.data()), bytes) != bytes)
            return false;
        written += bytes;
    }
    return file.flush();
}

// md5sum's digest of the file, empty when it cannot run.
QString md5sum(const QString &path) {
    QProcess process;
    process.start(QStringLiteral("md5sum"), {path});
    if (!process.waitForFinished(-1) || process.exitCode() != 0)
        return {};
    return QString::fromLatin1(process.readAllStandardOutput()).section(QLatin1Char(' '), 0, 0);
}

double megabytesPerSecond(double seconds) {
    return double(fileSize) / (1024.0 * 1024.0) / seconds;
}

} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication application(argc, argv);
    QTemporaryDir folder;
    if (!folder.isValid()) {
        std::fprintf(stderr, "no temporary folder: %s\n", qPrintable(folder.errorString()));
        return 1;
    }
    const QString path = folder.filePath(QStringLiteral("photo.bin"));
    if (!writeRandomFile(path)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return 1;
    }

    // Once each to warm the page cache and to check that both agree.
    const std::optional<QString> name = CacheManager::nameForImageAtPath(path);
    const QString reference = md5sum(path);
    if (reference.isEmpty()) {
        std::fprintf(stderr, "md5sum did not run\n");
        return 1;
    }
    if (!name || *name != QStringLiteral("Recent_") + reference) {
        std::fprintf(stderr, "digests differ: %s and %s\n", qPrintable(name.value_or("none")),
                     qPrintable(reference));
        return 1;
    }

    std::vector<double> ours;
    std::vector<double> theirs;
    QElapsedTimer timer;
    for (int round = 0; round < rounds; ++round) {
        timer.start();
        if (!CacheManager::nameForImageAtPath(path))
            return 1;
        ours.push_back(timer.nsecsElapsed() / 1e9);
        timer.start();
        if (md5sum(path).isEmpty())
            return 1;
        theirs.push_back(timer.nsecsElapsed() / 1e9);
    }

    const double ourRate = megabytesPerSecond(Median::of(ours));
    const double theirRate = megabytesPerSecond(Median::of(theirs));
    std::printf("digest naming of 200 MB, median of %d: %.0f MB/s; md5sum: %.0f MB/s\n", rounds,
                ourRate, theirRate);
    std::printf("P2 content digest vs md5sum throughput: %.2fx (target >= 0.90x)\n",
                ourRate / theirRate);
    return 0;
}
