// Builds the bundle's catalogue archive from its readable source:
//   kelvo-catalogue-generator SOURCE.json OUTPUT.xml
// The archive is a keyed archive in XML form whose first sequential top-level object is
// the list of groups. A bad source is refused and the previous archive stays untouched.

#include "CatalogueSource.h"
#include "Platform/Core/AtomicFileWriter.h"
#include "Platform/Core/KeyedArchiver.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QVariantList>

#include <cstdio>

namespace {

int refuse(const QString &message) {
    std::fprintf(stderr, "kelvo-catalogue-generator: %s\n", qPrintable(message));
    return 1;
}

} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() != 3) {
        std::fprintf(stderr, "usage: kelvo-catalogue-generator SOURCE.json OUTPUT.xml\n");
        return 2;
    }
    const QString sourcePath = arguments.at(1);
    const QString outputPath = arguments.at(2);

    QFile source(sourcePath);
    if (!source.open(QIODevice::ReadOnly))
        return refuse(QStringLiteral("cannot read %1: %2").arg(sourcePath, source.errorString()));
    QString error;
    const auto groups = CatalogueSource::parse(source.readAll(), &error);
    if (!groups)
        return refuse(QStringLiteral("%1 refused: %2").arg(sourcePath, error));

    QVariantList list;
    for (const auto &group : *groups)
        list.append(QVariant::fromValue<platform::CodablePtr>(group));
    platform::KeyedArchiver archiver;
    archiver.encodeObject(QVariant(list));
    const auto data = archiver.finishEncoding(platform::PropertyList::Format::Xml, &error);
    if (!data)
        return refuse(QStringLiteral("cannot archive the catalogue: %1").arg(error));

    if (!QDir().mkpath(QFileInfo(outputPath).absolutePath()))
        return refuse(QStringLiteral("cannot make the folder of %1").arg(outputPath));
    if (!platform::AtomicFileWriter::writeFile(outputPath, *data, &error))
        return refuse(error);
    return 0;
}
