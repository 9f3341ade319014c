// libFuzzer target: the reading of an image from outside as the application reads one: the
// check of what its headers declare (its size, and the memory a JPEG decoded whole needs),
// then the decode, whole (a downloaded result) and scaled straight from its file to an icon
// (a picked photo).

#include "Platform/UI/Image.h"
#include "Utilities/TWImagesHelper.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

QTemporaryDir *folder = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
    static QCoreApplication app(*argc, *argv);
    folder = new QTemporaryDir;
    if (!folder->isValid()) {
        std::fprintf(stderr, "no folder for the image files\n");
        std::exit(1);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    platform::Image::fromData(bytes);
    const QString photo = folder->filePath(QStringLiteral("photo"));
    QFile file(photo);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
        file.write(bytes) == bytes.size()) {
        file.close();
        TWImagesHelper::makeIconForFileName(photo, folder->filePath(QStringLiteral("icon")));
    }
    return 0;
}
