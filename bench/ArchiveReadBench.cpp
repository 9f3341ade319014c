// Reading keyed archives of 500, 5,000 and 50,000 templates, in binary and in XML:
//   kelvo-archive-bench [--runs N]
// Each catalogue is generated as the bundle's is (kelvo-catalogue-generator writes its XML
// archive), decoded once and archived again in binary. Each run reads an archive from its bytes
// as the application reads its catalogue (KeyedUnarchiver::unarchivedFirstObject, the groups
// and templates decoded); medians of the runs, after one unmeasured run. The time per template
// must stay flat as the catalogue grows: the ratios come last.

#include "Catalogue/ArchiveClasses.h"
#include "Catalogue/Group.h"
#include "GeneratedCatalogue.h"
#include "Median.h"
#include "Platform/Core/Bundle.h"
#include "Platform/Core/KeyedArchiver.h"
#include "Platform/Core/KeyedUnarchiver.h"
#include "RunCount.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

namespace {

using Format = platform::PropertyList::Format;

const QList<int> templateCounts{500, 5000, 50000};

// The templates of every group of a decoded catalogue; nullopt when it is not one.
std::optional<int> templateCount(const std::optional<QVariant> &decoded) {
    if (!decoded || decoded->typeId() != QMetaType::QVariantList)
        return std::nullopt;
    int templates = 0;
    for (const QVariant &element : decoded->toList()) {
        const auto group = std::dynamic_pointer_cast<Group>(element.value<platform::CodablePtr>());
        if (!group)
            return std::nullopt;
        templates += int(group->templates().size());
    }
    return templates;
}

struct Archive {
    QByteArray data;
    int templates = 0;
    double ms = 0;
};

// Median milliseconds to read `archive`, after one unmeasured run; false when it does not
// decode to a catalogue.
bool timeReading(Archive &archive, int runs) {
    std::vector<double> times;
    for (int run = 0; run <= runs; ++run) {
        QElapsedTimer clock;
        clock.start();
        const std::optional<QVariant> decoded =
            platform::KeyedUnarchiver::unarchivedFirstObject(archive.data);
        const double ms = clock.nsecsElapsed() / 1e6;
        const std::optional<int> templates = templateCount(decoded);
        if (!templates)
            return false;
        archive.templates = *templates;
        if (run > 0)
            times.push_back(ms);
    }
    archive.ms = Median::of(times);
    return true;
}

// The generated catalogue of `count` templates as the generator writes it (XML) and archived
// again in binary.
std::optional<std::pair<Archive, Archive>> makeArchives(int count, const QString &folder,
                                                        QString *error) {
    const QByteArray model = platform::Bundle::main().dataForResource(QStringLiteral("catalogue"),
                                                                      QStringLiteral("json"));
    const QString generator =
        QDir(QCoreApplication::applicationDirPath()).filePath("kelvo-catalogue-generator");
    const QByteArray json =
        GeneratedCatalogue::json(model, GeneratedCatalogue::groupSizes(count), error);
    if (json.isEmpty() || !GeneratedCatalogue::makeBundle(platform::Bundle::main().path(), folder,
                                                          json, generator, error))
        return std::nullopt;
    QFile file(QDir(folder).filePath(QStringLiteral("pro-serialized.xml")));
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1").arg(file.fileName());
        return std::nullopt;
    }
    Archive xml{file.readAll()};
    const std::optional<QVariant> groups =
        platform::KeyedUnarchiver::unarchivedFirstObject(xml.data, error);
    if (!groups)
        return std::nullopt;
    platform::KeyedArchiver archiver;
    archiver.encodeObject(*groups);
    const std::optional<QByteArray> binary = archiver.finishEncoding(Format::Binary, error);
    if (!binary)
        return std::nullopt;
    return std::make_pair(Archive{*binary}, xml);
}

void printReading(const char *format, const Archive &archive) {
    std::printf("%-7s %6d templates %9.1f KB %10.2f ms %8.2f us/template\n", format,
                archive.templates, archive.data.size() / 1024.0, archive.ms,
                archive.ms * 1000 / archive.templates);
}

int runBench(int runs) {
    ArchiveClasses::registerAll();
    QTemporaryDir scratch;
    if (!scratch.isValid()) {
        std::fprintf(stderr, "no scratch folder\n");
        return 1;
    }
    std::printf("reading keyed archives of the catalogue, median of %d runs\n", runs);
    std::vector<std::pair<Archive, Archive>> read;
    for (const int count : templateCounts) {
        QString error;
        std::optional<std::pair<Archive, Archive>> archives =
            makeArchives(count, scratch.filePath(QStringLiteral("bundle-%1").arg(count)), &error);
        if (!archives) {
            std::fprintf(stderr, "cannot make the catalogue of %d templates: %s\n", count,
                         qPrintable(error));
            return 1;
        }
        auto &[binary, xml] = *archives;
        if (!timeReading(binary, runs) || !timeReading(xml, runs)) {
            std::fprintf(stderr, "the catalogue of %d templates did not decode\n", count);
            return 1;
        }
        printReading("binary", binary);
        printReading("xml", xml);
        read.push_back(*archives);
    }

    std::printf("\nratios\n");
    const auto perTemplate = [](const Archive &archive) { return archive.ms / archive.templates; };
    for (size_t i = 1; i < read.size(); ++i) {
        for (const bool binary : {true, false}) {
            const Archive &small = binary ? read[i - 1].first : read[i - 1].second;
            const Archive &large = binary ? read[i].first : read[i].second;
            std::printf("archive reading, %-6s: time per template, %5d / %4d templates  %5.2f "
                        "(target: flat, about 1.00)\n",
                        binary ? "binary" : "xml", templateCounts.at(qsizetype(i)),
                        templateCounts.at(qsizetype(i - 1)),
                        perTemplate(large) / perTemplate(small));
        }
    }
    return 0;
}

} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    const std::optional<int> runs =
        RunCount::fromArguments(app.arguments(), 5, "kelvo-archive-bench");
    if (!runs)
        return 2;
    return runBench(*runs);
}
