// libFuzzer target: kelvo-service's reading of request bodies, called as its routes call it:
// an upload's multipart body, the add-task form and the task XML it carries, which the task
// planner then checks against the catalogue and the photos the service keeps. The photo files
// a task leads to must be the service's own: its one upload or a sample.

#include "FormBody.h"
#include "MultipartReader.h"
#include "PhotoLocator.h"
#include "Platform/Core/Bundle.h"
#include "Platform/Core/ServiceSettings.h"
#include "ProcessingCatalogue.h"
#include "SamplePhotos.h"
#include "ServiceAddresses.h"
#include "ServiceBodyInput.h"
#include "TaskDocument.h"
#include "TaskPlanner.h"
#include "UploadStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <variant>

namespace {

// Holds one service built once for all inputs: a temporary data folder for the uploads, the
// bundle's sample photos, the catalogue, and the locator and planner built on them. The members
// are declared in dependency order, because uploads takes data's path when it is constructed.
struct Service {
    QTemporaryDir data;
    ServiceAddresses addresses{platform::ServiceSettings::shared(), ServiceBodyInput::port};
    UploadStore uploads{data.path()};
    SamplePhotos samples{platform::Bundle::main()};
    std::optional<ProcessingCatalogue> catalogue;
    std::unique_ptr<PhotoLocator> photos;
    std::unique_ptr<TaskPlanner> planner;
};

// Created in LLVMFuzzerInitialize and shared by every input.
Service *service = nullptr;

// Only a task that parses and plans to a TaskWork is checked. Any other plan result ends the input
// without a finding.
void planTask(const QByteArray &xml) {
    const std::optional<TaskDocument> task = TaskDocument::parse(xml);
    if (!task)
        return;
    const auto plan = service->planner->plan(*task);
    const auto *work = std::get_if<TaskWork>(&plan);
    if (!work)
        return;
    const QString upload =
        service->uploads.filePath(QString::fromLatin1(ServiceBodyInput::uploadName));
    // Every photo file must be the one upload's path or one of the kCount sample paths. Anything
    // else aborts, so libFuzzer keeps the input.
    for (const QString &file : work->photoFiles) {
        bool sample = false;
        for (int number = 1; number <= SamplePhotos::kCount; ++number)
            sample = sample || file == service->samples.filePath(number);
        if (file != upload && !sample) {
            std::fprintf(stderr, "a task leads to %s\n", qPrintable(file));
            std::abort();
        }
    }
}

} // namespace

// A missing catalogue, an invalid data folder or an upload file that cannot be written ends the
// run with exit 1 before any input.
extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
    static QCoreApplication app(*argc, *argv);
    service = new Service;
    QString error;
    service->catalogue =
        ProcessingCatalogue::load(platform::Bundle::main().pathForResource(
                                      QStringLiteral("catalogue"), QStringLiteral("json")),
                                  &error);
    // Writes the one upload under uploadName as a three-byte file, so a task that names it leads
    // to a file that exists.
    QFile upload(QDir(service->uploads.directory()).filePath(ServiceBodyInput::uploadName));
    if (!service->data.isValid() || !service->catalogue ||
        !QDir().mkpath(service->uploads.directory()) || !upload.open(QIODevice::WriteOnly) ||
        upload.write("\xFF\xD8\xFF") != 3) {
        std::fprintf(stderr, "cannot set up the service (KELVO_BUNDLE set?): %s\n",
                     qPrintable(error));
        std::exit(1);
    }
    upload.close();
    service->photos =
        std::make_unique<PhotoLocator>(service->addresses, service->uploads, service->samples);
    service->planner = std::make_unique<TaskPlanner>(*service->catalogue, *service->photos);
    return 0;
}

// An empty input has no kind byte and is skipped. Otherwise the first byte picks the reader and
// the rest is used as the body without copying.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size == 0)
        return 0;
    const QByteArray body =
        QByteArray::fromRawData(reinterpret_cast<const char *>(data) + 1, qsizetype(size - 1));
    switch (char(data[0])) {
    case ServiceBodyInput::upload: {
        // The Content-Type is everything before the first newline. An input with no newline is not
        // read as an upload.
        const qsizetype lineEnd = body.indexOf('\n');
        if (lineEnd >= 0)
            MultipartReader::read(body.left(lineEnd), body.mid(lineEnd + 1));
        break;
    }
    case ServiceBodyInput::taskForm: {
        if (const std::optional<QByteArray> task = FormBody::parse(body).value("data"))
            planTask(*task);
        break;
    }
    case ServiceBodyInput::taskXml:
        planTask(body);
        break;
    default:
        break;
    }
    return 0;
}
