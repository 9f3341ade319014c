// libFuzzer target: kelvo-service's reading of the push service's signed check-in and pull
// forms, with the push secret of the settings.

#include "Platform/Core/ServiceSettings.h"
#include "PushForm.h"

#include <QCoreApplication>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    static const QString secret =
        platform::ServiceSettings::shared().secret(platform::ServiceSettings::Secret::PushSecret);
    PushForm::read(QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size)),
                   secret);
    return 0;
}
