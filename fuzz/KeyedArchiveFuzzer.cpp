// libFuzzer target: the keyed-archive reader, as the application reads its catalogue (the
// first sequential object: a list of groups) and the cached remote settings. A catalogue it
// reads must be archived again, in either form, in a way it reads again.

#include "Catalogue/ArchiveClasses.h"
#include "Catalogue/Group.h"
#include "Platform/Core/KeyedArchiver.h"
#include "Platform/Core/KeyedUnarchiver.h"
#include "Services/RemoteSettings.h"

#include <QCoreApplication>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

bool isCatalogue(const QVariant &value) {
    if (value.typeId() != QMetaType::QVariantList)
        return false;
    for (const QVariant &element : value.toList()) {
        if (!std::dynamic_pointer_cast<Group>(element.value<platform::CodablePtr>()))
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
    static QCoreApplication app(*argc, *argv);
    ArchiveClasses::registerAll();
    RemoteSettings::registerArchiveClass();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    platform::KeyedUnarchiver::unarchivedObject(bytes, RemoteSettings::archiveKey);

    const std::optional<QVariant> catalogue =
        platform::KeyedUnarchiver::unarchivedFirstObject(bytes);
    if (!catalogue || !isCatalogue(*catalogue))
        return 0;
    for (const platform::PropertyList::Format format :
         {platform::PropertyList::Format::Binary, platform::PropertyList::Format::Xml}) {
        platform::KeyedArchiver archiver;
        archiver.encodeObject(*catalogue);
        const std::optional<QByteArray> written = archiver.finishEncoding(format);
        QString error;
        if (written && !platform::KeyedUnarchiver::unarchivedFirstObject(*written, &error)) {
            std::fprintf(stderr, "catalogue archived again not read back: %s\n", qPrintable(error));
            std::abort();
        }
    }
    return 0;
}
