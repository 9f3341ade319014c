// Writes the fuzz targets' seed corpora, each made by the project's own writers:
//   kelvo-fuzz-seeds FOLDER
// FOLDER/<target>/ gets property lists in both forms, keyed archives of a small catalogue and
// of the remote settings, the processing service's answers, the service's configuration file,
// an upload, an add-task form and task XML as the application sends them, and images, some of
// them photos no camera makes: too many pixels, or JPEGs decoded whole at the pixel limit.

#include "Catalogue/ArchiveClasses.h"
#include "Catalogue/Group.h"
#include "Catalogue/Template.h"
#include "ConfigurationStore.h"
#include "HugeFrameJpeg.h"
#include "ImageSharingRoute.h"
#include "Platform/Core/Bundle.h"
#include "Platform/Core/KeyedArchiver.h"
#include "Platform/Core/MultipartFormData.h"
#include "Platform/Core/PropertyList.h"
#include "Platform/Core/PropertyListUid.h"
#include "Platform/Core/ServiceSettings.h"
#include "ProcessResponse.h"
#include "Processing/ProcessInfo.h"
#include "Processing/ProcessInfoCartoon.h"
#include "Processing/ProcessingURLManager.h"
#include "Processing/TWRequestOperation.h"
#include "ServiceAddresses.h"
#include "ServiceBodyInput.h"
#include "ServiceRequest.h"
#include "ServiceRoute.h"
#include "Services/RemoteSettings.h"
#include "UploadStore.h"
#include "Utilities/Utility.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <cstdio>
#include <limits>

namespace {

using Format = platform::PropertyList::Format;

// Writes one seed; false, after a message, when it cannot.
bool writeSeed(const QString &folder, const QString &target, const QString &name,
               const std::optional<QByteArray> &data) {
    // The seed goes to FOLDER/target/name. mkpath runs only after the data checks pass, so a
    // refused or empty seed does not create a folder.
    const QDir targetFolder(QDir(folder).filePath(target));
    QFile file(targetFolder.filePath(name));
    // One condition covers every failure: no data from the writer, empty data, a folder that
    // cannot be made, a file that cannot be opened, or a short write. Each of them leads to the
    // same message below.
    if (data && !data->isEmpty() && QDir().mkpath(targetFolder.path()) &&
        file.open(QIODevice::WriteOnly) && file.write(*data) == data->size())
        return true;
    // fileName gives the full path, so the message names exactly the seed that was not made.
    std::fprintf(stderr, "kelvo-fuzz-seeds: cannot make %s\n", qPrintable(file.fileName()));
    return false;
}

// Holds values of many property-list kinds: string, integer, boolean, real, data bytes, date, an
// array with a negative number and 1 << 40 (past 32 bits), a dictionary whose key has non-ASCII
// characters and whose value has markup characters, and a UID.
QVariantMap userDefaultsLike() {
    return {{"initialAppVersion", QStringLiteral("1.0")},
            {"launchCount", qint64(12)},
            {"premium", false},
            {"quality", 0.85},
            {"token", QByteArray("\x00\x01\xFE\xFF", 4)},
            {"firstLaunch", QDateTime(QDate(2024, 5, 1), QTime(9, 30), Qt::UTC)},
            {"watched", QVariantList{qint64(101), qint64(-5), qint64(1) << 40}},
            {"names", QVariantMap{{"Grüße ✓", QStringLiteral("<&>")}}},
            {"reference", QVariant::fromValue(platform::PropertyListUid{3})}};
}

// Each template gets one aspects entry, a list of two reals, so every archived template carries a
// nested list.
std::shared_ptr<Template> makeTemplate(const QString &title, const QString &group, qint64 id) {
    auto item = std::make_shared<Template>();
    item->setTitle(title);
    item->setGroup(group);
    item->setTemplateId(id);
    item->setAspects({QVariant(QVariantList{0.75, 1.0})});
    return item;
}

// Builds three groups. The featured group has two templates. The local group holds a second,
// separately made "Warm Film" with the same id 203. The editor group has id -1 and no templates.
QVariantList smallCatalogue() {
    auto featured = std::make_shared<Group>();
    featured->setTitle(QStringLiteral("Featured"));
    featured->setName(QStringLiteral("featured"));
    featured->setGroupId(1);
    featured->setNewTemplatesNumber(1);
    auto sketch = makeTemplate(QStringLiteral("Pencil Sketch"), QStringLiteral("featured"), 101);
    sketch->setIsFaceDetection(true);
    sketch->setMphotos(4);
    sketch->setTemplateNew(true);
    featured->setTemplates(
        {sketch, makeTemplate(QStringLiteral("Warm Film"), QStringLiteral("featured"), 203)});
    auto local = std::make_shared<Group>();
    local->setName(QStringLiteral("new"));
    local->setGroupId(7);
    local->setLocal(true);
    local->setTemplates(
        {makeTemplate(QStringLiteral("Warm Film"), QStringLiteral("featured"), 203)});
    auto editor = std::make_shared<Group>();
    editor->setName(QStringLiteral("editor"));
    editor->setGroupId(-1);
    QVariantList groups;
    // Each group is wrapped as a CodablePtr. The keyed-archive target accepts a catalogue only
    // when every element of the list casts to Group.
    for (const auto &group : {featured, local, editor})
        groups.append(QVariant::fromValue<platform::CodablePtr>(group));
    return groups;
}

// Reals that libplist's XML writer could size only through an undefined cast: the writer
// must never hand them to it that way (found by fuzzing the catalogue's archive).
QVariantMap realsBeyondIntegers() {
    // 0x1p63 is 2 to the 63rd, one past the largest signed 64-bit integer. The other values lie
    // far outside that range or are not finite.
    return {{"huge", 1e300},
            {"negative", -1e300},
            {"twoTo63", 0x1p63},
            {"infinity", std::numeric_limits<double>::infinity()},
            {"nan", std::numeric_limits<double>::quiet_NaN()}};
}

// Keeps the same shape as the small catalogue but with one group and one template whose only
// aspect is 1e300. This brings such a real into the writer through the keyed archiver rather than
// a bare property list.
QVariantList catalogueWithHugeAspect() {
    auto group = std::make_shared<Group>();
    group->setName(QStringLiteral("featured"));
    group->setGroupId(1);
    auto item = makeTemplate(QStringLiteral("Pencil Sketch"), QStringLiteral("featured"), 101);
    item->setAspects({QVariant(QVariantList{1e300})});
    group->setTemplates({item});
    return {QVariant::fromValue<platform::CodablePtr>(group)};
}

// Encodes `first` as the single root object. If finishEncoding gives no data, writeSeed reports
// the seed as not made.
std::optional<QByteArray> archived(const QVariant &first, Format format) {
    platform::KeyedArchiver archiver;
    archiver.encodeObject(first);
    return archiver.finishEncoding(format);
}

// The task XML and add-task form of a run as the application makes them.
std::optional<QString> taskXml(const ProcessInfo &info, const QStringList &addresses) {
    // The model is built from the ProcessInfo exactly as for a real run. An empty result from
    // taskXml is passed straight on.
    TWRequestOperation::TaskModel model = TWRequestOperation::TaskModel::of(info);
    return TWRequestOperation::taskXml(model, addresses);
}

// Draws a 16x12 frame in one colour and writes it at quality 80. The progressive flag gives a
// second JPEG layout of the same pixels.
QByteArray encodedImage(const char *format, bool progressive = false) {
    QImage image(16, 12, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(80);
    writer.setProgressiveScanWrite(progressive);
    writer.write(image);
    return buffer.data();
}

QByteArray smallJpeg() {
    return encodedImage("jpeg");
}

// Pulled reminder lists that push the readers: longer than a list keeps, a payload nested
// deep, texts full of markup a notification service could render.
QList<std::pair<QString, QByteArray>> reminderLists() {
    // Every list is wrapped as a command of type 4 with the list under "ln", the same shape as the
    // hand-written reminder-list seed below.
    const auto command = [](const QJsonArray &list) {
        return QJsonDocument(QJsonObject{{"t", 4}, {"ln", list}}).toJson(QJsonDocument::Compact);
    };
    QJsonArray longList;
    // Makes 16 more entries than maxLocalNotifications, so a reader that keeps a bounded list must
    // drop some. The hours step by a quarter (index 6 gives 1.5) and the badge alternates between
    // 0 and 1.
    for (qsizetype index = 0; index < RemoteSettings::maxLocalNotifications + 16; ++index)
        longList.append(QJsonObject{{"id", QStringLiteral("r%1").arg(index)},
                                    {"hours", double(index) / 4},
                                    {"text", QStringLiteral("Come back")},
                                    {"badge", int(index % 2)}});
    QJsonValue payload = QJsonObject{{"t", 2}, {"l", "t"}, {"i", 502}};
    // Wraps the payload 200 times, in an array at even depths and under "p" in an object at odd
    // depths. Depth 0 gives [payload] and depth 1 gives {"p":[payload]}.
    for (int depth = 0; depth < 200; ++depth)
        payload =
            depth % 2 ? QJsonValue(QJsonObject{{"p", payload}}) : QJsonValue(QJsonArray{payload});
    const QJsonArray deepList{QJsonObject{{"id", "deep"}, {"hours", 0}, {"p", payload}}};
    // The second entry gives its hours as a string holding a huge number rather than as a number.
    const QJsonArray markupList{
        QJsonObject{
            {"id", "m1"},
            {"hours", 0.5},
            {"text", QStringLiteral(
                         R"(<b>%already_fx_applied%</b> <a href="https://example.org/">x</a>)")}},
        QJsonObject{
            {"id", "m2"},
            {"hours", "1e30"},
            {"text", QStringLiteral(R"(<img src="file:///etc/passwd"> &amp; &#x3c; <i>)")}}};
    return {{QStringLiteral("reminder-list-long"), command(longList)},
            {QStringLiteral("reminder-list-deep"), command(deepList)},
            {QStringLiteral("reminder-list-markup"), command(markupList)}};
}

// Every seed is attempted. The result is false when any one of them could not be made.
bool writeSeeds(const QString &folder) {
    bool written = true;
    const auto seed = [&](const char *target, const QString &name,
                          const std::optional<QByteArray> &data) {
        // writeSeed is called before `&& written`, so an earlier failure does not short-circuit
        // the seeds that follow.
        written = writeSeed(folder, QString::fromLatin1(target), name, data) && written;
    };
    const platform::Bundle &bundle = platform::Bundle::main();

    // Each of these property-list and keyed-archive seeds is written twice, once in binary and
    // once in XML, with the form's name in the file name.
    for (const auto &[format, suffix] :
         {std::pair{Format::Binary, "binary"}, std::pair{Format::Xml, "xml"}}) {
        const QString name = QString::fromLatin1(suffix);
        seed("propertylist", "defaults-" + name,
             platform::PropertyList::toData(userDefaultsLike(), format));
        seed("keyedarchive", "catalogue-" + name, archived(smallCatalogue(), format));
        // A default-constructed RemoteSettings is archived under RemoteSettings::archiveKey, the
        // key the keyed-archive target reads the settings with.
        auto settings = std::make_shared<RemoteSettings>();
        seed("keyedarchive", "remote-settings-" + name,
             platform::KeyedArchiver::archivedData(
                 QVariant::fromValue<platform::CodablePtr>(settings), RemoteSettings::archiveKey,
                 format));
    }
    // Binary keeps such reals; read back, they are written as XML again.
    seed("propertylist", "reals-beyond-integers",
         platform::PropertyList::toData(realsBeyondIntegers(), Format::Binary));
    // This seed is written in binary only, for the same reason as the reals above.
    seed("keyedarchive", "catalogue-huge-aspect",
         archived(catalogueWithHugeAspect(), Format::Binary));
    seed("propertylist", "info-plist",
         bundle.dataForResource(QStringLiteral("Info"), QStringLiteral("plist")));
    // The default settings resource is asked for with an empty type, so it is looked up by its
    // name alone.
    seed("keyedarchive", "default-settings",
         bundle.dataForResource(RemoteSettings::defaultSettingsResource, QString()));

    // All four answers share one request id, so the seeds differ only in their state. The failure
    // message contains <, & and >.
    seed("responsexml", "accepted", ProcessResponse::accepted(QStringLiteral("r1a2")).body);
    seed("responsexml", "in-progress", ProcessResponse::inProgress(QStringLiteral("r1a2")).body);
    seed("responsexml", "ready",
         ProcessResponse::ready(QStringLiteral("r1a2"),
                                QUrl(QStringLiteral("http://127.0.0.1:47810/r/1.jpg")),
                                QUrl(QStringLiteral("http://127.0.0.1:47810/r/1t.jpg")))
             .body);
    seed("responsexml", "failed",
         ProcessResponse::failed(ProcessResponse::Error::BadTask, QStringLiteral("no photo <&>"),
                                 QStringLiteral("r1a2"))
             .body);

    // Writes the same configuration in two layouts, indented and compact.
    const QJsonDocument configuration(ConfigurationStore::defaultConfiguration());
    seed("configuration", "default", configuration.toJson(QJsonDocument::Indented));
    seed("configuration", "compact", configuration.toJson(QJsonDocument::Compact));

    // The addresses use the body target's port, so the upload and sample URLs in the task XML are
    // ones that target's service resolves.
    const ServiceAddresses addresses(platform::ServiceSettings::shared(), ServiceBodyInput::port);
    // The upload URL names uploadName, the one upload the body target's service keeps.
    const QString upload =
        addresses
            .url(ServiceAddresses::Service::Upload,
                 QStringLiteral("/uploads/") + QLatin1String(ServiceBodyInput::uploadName))
            .toString();
    const QString sample =
        addresses.url(ServiceAddresses::Service::Samples, QStringLiteral("/lumatic/samples/2.jpg"))
            .toString();
    // Builds a two-photo collage. The first photo has a crop rectangle and a 90-degree turn, the
    // second has neither, and the text holds XML special characters.
    ProcessInfo collage;
    collage.setTemplateName(QStringLiteral("Best Friends"));
    collage.setCropRects({QStringLiteral("(0.1,0.0,0.9,1.0)"), QString()});
    collage.setRotations({90, 0});
    collage.setText(QStringLiteral("Hello & <you>"));
    ProcessInfoCartoon caricature;
    caricature.setCartoonEffectType(3);
    caricature.setCropRects({QString()});
    caricature.setRotations({270});
    // The collage uses both the upload and a sample, while the caricature uses only a sample.
    // Together they cover both kinds of photo file the body target accepts.
    for (const auto &[name, task] : {std::pair{"collage", taskXml(collage, {upload, sample})},
                                     std::pair{"caricature", taskXml(caricature, {sample})}}) {
        // When no task XML could be made, a seed with no data is still passed on, so the failure
        // is reported and the result becomes false.
        if (!task) {
            seed("servicebodies", QString::fromLatin1(name), std::nullopt);
            continue;
        }
        // Each body starts with its kind byte, the byte the body target switches on. The form is
        // built from the same XML by the application's own post-params builder, without a session
        // id.
        seed("servicebodies", QStringLiteral("%1-xml").arg(name),
             ServiceBodyInput::taskXml + task->toUtf8());
        seed("servicebodies", QStringLiteral("%1-form").arg(name),
             ServiceBodyInput::taskForm +
                 ProcessingURLManager::postParamsByRequestXMLWithoutSessionId(*task).toUtf8());
    }
    // The image-sharing service's answer to an upload as the application sends it.
    const platform::ServiceSettings &settings = platform::ServiceSettings::shared();
    // Builds an upload to the image-sharing service as the application sends it, then has the
    // service's own route answer it in process. Only an answer with status 200 becomes the seed.
    platform::MultipartFormData sharing(addresses.baseUrl(ServiceAddresses::Service::ImageSharing),
                                        QStringLiteral("v1/images"));
    sharing.setField(QLatin1String(ImageSharingRoute::kKeyField),
                     settings.secret(platform::ServiceSettings::Secret::ImageSharingKey));
    sharing.addFileData(QLatin1String(ImageSharingRoute::kFilePart), smallJpeg(),
                        QStringLiteral("img.png"), QStringLiteral("image/png"));
    const std::optional<platform::HttpRequest> sharingRequest = sharing.request();
    // The route's UploadStore keeps its files in this temporary folder, which is removed when
    // writeSeeds returns.
    const QTemporaryDir sharingData;
    std::optional<QByteArray> sharingAnswer;
    if (sharingRequest && sharingData.isValid()) {
        const UploadStore store(sharingData.path());
        ImageSharingRoute route(ServiceRoute::basePathOf(settings.baseUrl(
                                    platform::ServiceSettings::Service::ImageSharing)),
                                settings.secret(platform::ServiceSettings::Secret::ImageSharingKey),
                                store, addresses);
        // The request is copied into the service's request type field by field: the method, the
        // URL path, the Content-Type with its boundary, and the body.
        ServiceRequest received;
        received.method = "POST";
        received.path = sharingRequest->url.path();
        received.headers = {{"Content-Type", sharingRequest->header("Content-Type")}};
        received.body = sharingRequest->body;
        const ServiceResponse response = route.answer(received);
        if (response.status == 200)
            sharingAnswer = response.body;
    }
    // If there is no request, no valid folder or no status 200, sharingAnswer stays empty and the
    // seed is reported as not made.
    seed("imagesharing", "answer", sharingAnswer);

    seed("images", "jpeg", smallJpeg());
    seed("images", "progressive-jpeg", encodedImage("jpeg", true));
    seed("images", "png", encodedImage("png"));
    // The three pixel-limit seeds differ in coding and sampling: progressive CMYK, arithmetic
    // progressive 4:2:0, and baseline with one scan per component at 4:4:4. The last seed is
    // 2048x1536 at 4:2:2.
    seed("images", "huge-frame-jpeg", HugeFrameJpeg::bytes());
    using Coding = HugeFrameJpeg::Coding;
    seed("images", "progressive-cmyk-at-the-pixel-limit",
         HugeFrameJpeg::bytes(HugeFrameJpeg::pixelLimit, Coding::Progressive, HugeFrameJpeg::cmyk));
    seed("images", "arithmetic-progressive-at-the-pixel-limit",
         HugeFrameJpeg::bytes(HugeFrameJpeg::pixelLimit, Coding::ArithmeticProgressive,
                              HugeFrameJpeg::ycc420));
    seed("images", "scan-per-colour-at-the-pixel-limit",
         HugeFrameJpeg::bytes(HugeFrameJpeg::pixelLimit, Coding::BaselineScanPerComponent,
                              HugeFrameJpeg::ycc444));
    seed("images", "progressive-4-2-2",
         HugeFrameJpeg::bytes(QSize(2048, 1536), Coding::Progressive, HugeFrameJpeg::ycc422));

    // Builds the upload body seed: kind byte u, the request's Content-Type, a newline, then the
    // multipart body. The body target splits its input at that first newline.
    platform::MultipartFormData form(addresses.baseUrl(ServiceAddresses::Service::Upload),
                                     QStringLiteral("upload.php/"));
    form.setField(QStringLiteral("note"), QStringLiteral("photo 1"));
    form.addFileData(QStringLiteral("img.jpg"), smallJpeg(), QStringLiteral("img.jpg"));
    const std::optional<platform::HttpRequest> request = form.request();
    seed("servicebodies", "upload",
         request ? std::optional<QByteArray>(ServiceBodyInput::upload +
                                             request->header("Content-Type") + '\n' + request->body)
                 : std::nullopt);

    // These push messages are written by hand. One is a template push whose "p" is an object, and
    // one has "p" as a JSON string with "t" given as a string.
    seed("pushcommands", "template-push",
         R"({"aps":{"alert":"New effect"},"p":{"t":2,"l":"t","i":502,"v1":"a","v2":"b"}})");
    seed("pushcommands", "text-payload",
         R"({"aps":{"alert":"x"},"p":"{\"t\":\"3\",\"l\":\"https://example.org/\"}"})");
    seed(
        "pushcommands", "reminder-list",
        R"({"t":4,"ln":[{"id":"a","hours":0.5,"text":"%already_fx_applied%","badge":1,"p":{"t":1}}]})");
    for (const auto &[name, list] : reminderLists())
        seed("pushcommands", name, list);
    // The check-in JSON is signed with Utility::hMAC_SHA1FromString and the push secret from the
    // settings, the same secret the push-form target reads. It is sent as data=<percent-encoded
    // JSON>&sign=<signature>.
    const QByteArray pushJson = R"({"app_id":"3","lang":"en","token":"<a1b2c3d4 e5f6a7b8>"})";
    const QString pushSignature = Utility::hMAC_SHA1FromString(
        QString::fromUtf8(pushJson),
        platform::ServiceSettings::shared().secret(platform::ServiceSettings::Secret::PushSecret));
    seed("pushforms", "check-in",
         "data=" + QUrl::toPercentEncoding(pushJson) + "&sign=" + pushSignature.toUtf8());
    return written;
}

} // namespace

// Takes exactly one argument, the output folder. A wrong argument count exits with 2 and any seed
// not made exits with 1.
int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    if (app.arguments().size() != 2) {
        std::fprintf(stderr, "usage: kelvo-fuzz-seeds FOLDER\n");
        return 2;
    }
    // The archive classes are registered before anything is archived, as the keyed-archive target
    // also does before it reads.
    ArchiveClasses::registerAll();
    RemoteSettings::registerArchiveClass();
    return writeSeeds(app.arguments().at(1)) ? 0 : 1;
}
