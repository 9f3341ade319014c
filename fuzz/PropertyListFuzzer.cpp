// libFuzzer target: the property-list reader, as user defaults, cache archives and the
// catalogue read their bytes. What it reads must also be written in either form in a way it
// reads again, or be refused by the writer.

#include "Platform/Core/PropertyList.h"

#include <QCoreApplication>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

using platform::PropertyList;

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    const std::optional<QVariant> value = PropertyList::fromData(bytes);
    if (!value)
        return 0;
    for (const PropertyList::Format format :
         {PropertyList::Format::Binary, PropertyList::Format::Xml}) {
        const std::optional<QByteArray> written = PropertyList::toData(*value, format);
        QString error;
        if (written && !PropertyList::fromData(*written, &error)) {
            std::fprintf(stderr, "written %s form not read back: %s\n",
                         format == PropertyList::Format::Binary ? "binary" : "XML",
                         qPrintable(error));
            std::abort();
        }
    }
    return 0;
}
