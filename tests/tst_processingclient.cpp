/*
 * Runs ProcessImageManager end to end against a local scripted service supplied by
 * EventLogFixture, and checks each request it sends and each call its delegate receives.
 * CameraJpeg encodes the test photos and CacheManager stores them in recents. A ProcessInfo then
 * describes the collage or caricature, and run starts the manager and waits until
 * RecordingDelegate logs a result or a failure. Scripts can override a route's answer, delay it or
 * break it, which places faults, deadlines and cancels at the upload, add-task, poll or download
 * step. Afterwards the tests read the service's recorded requests and logged events to confirm
 * what was uploaded, signed, polled and downloaded.
 */
#include "CameraJpeg.h"
#include "Catalogue/CacheManager.h"
#include "EventLogFixture.h"
#include "Platform/Core/Bundle.h"
#include "Platform/Core/ServiceSettings.h"
#include "Processing/ProcessImageManager.h"
#include "Processing/ProcessImageManagerDelegate.h"
#include "Processing/ProcessInfo.h"
#include "Processing/ProcessInfoCartoon.h"
#include "Result/CropData.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QImageReader>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageAuthenticationCode>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

using Secret = platform::ServiceSettings::Secret;

// One scripted answer of kelvo-service. status 0 keeps the route's own answer; "@base" in
// the body becomes the service's address.
struct Script {
    // The route this script replaces, for example "/getresult".
    QString path;
    int status = 0;
    QByteArray body;
    QString fault; // "", "drop" or "cut"
    // How long the service waits before answering, in milliseconds.
    int delayMs = 0;
    // Passed to only(); rows use 1 or 2 for an answer that later gives way to the route's normal
    // one, as in "poll 601, then ready".
    int times = 0;
};

using Scripts = QList<Script>;

Script answer(const QString &path, int status, const QByteArray &body, int times = 0) {
    // No fault and no delay: only the given status and body.
    return Script{path, status, body, QString(), 0, times};
}

Script dropped(const QString &path) {
    return Script{path, 0, QByteArray(), QStringLiteral("drop"), 0, 0};
}

Script delayed(const QString &path, int delayMs, int times = 0) {
    return Script{path, 0, QByteArray(), QString(), delayMs, times};
}

// Wraps elements in the XML envelope the service answers with.
QByteArray response(const QByteArray &elements) {
    return "<?xml version=\"1.0\"?>\n<image_process_response>" + elements +
           "</image_process_response>\n";
}

// A result that is ready at the given address.
QByteArray readyAt(const QByteArray &resultUrl) {
    // The request id is 32 hex digits, the form that the poll query check in
    // formBodyIsSignedAsTheServiceChecks expects.
    return response("<status>OK</status><request_id>0123456789abcdef0123456789abcdef</request_id>"
                    "<result_url>" +
                    resultUrl + "</result_url><thumb1_url>@base/thumb.jpg</thumb1_url>");
}

class RecordingDelegate : public ProcessImageManagerDelegate {
public:
    // onState runs after the state is logged, so a handler that cancels or restarts sees a log
    // that already includes that state.
    void requestDoneState(qint32 state, ProcessImageManager *) override {
        log.append(QStringLiteral("state %1").arg(state));
        if (onState)
            onState(state);
    }
    void imageProcessingDone(const QByteArray &data, ProcessImageManager *) override {
        log.append(QStringLiteral("result"));
        result = data;
    }
    void requestFailedWithError(const QString &message, ProcessImageManager *) override {
        log.append(QStringLiteral("failed: ") + message);
        failure = message;
    }

    // True once the run has delivered a result or a failure; state lines alone never end it.
    bool hasEnded() const {
        return log.contains(QStringLiteral("result")) ||
               std::any_of(log.begin(), log.end(),
                           [](const QString &entry) { return entry.startsWith("failed: "); });
    }

    QStringList log;
    QByteArray result;
    QString failure;
    // Lets a test act inside the state callback, as a screen would.
    std::function<void(qint32)> onState;
};

// The states a successful run reports, in this order, followed by the result.
const QStringList successLog{"state 2", "state 3", "state 5", "result"};

QString unknownError() {
    // Rows refer to this message by its key "error_unknown"; the comparison uses the localized
    // text.
    return platform::Bundle::main().localizedString(QStringLiteral("error_unknown"));
}

QByteArray formDecoded(const QByteArray &text) {
    // '+' becomes a space before percent-decoding, so a plus sent as %2B survives: "a+b%2Bc"
    // decodes to "a b+c".
    QByteArray spaced = text;
    spaced.replace('+', ' ');
    return QByteArray::fromPercentEncoding(spaced);
}

// The form fields of an add-task body, in order.
QList<QPair<QByteArray, QByteArray>> formFields(const QByteArray &body) {
    QList<QPair<QByteArray, QByteArray>> fields;
    // Splits on '&' and then at the first '='; the data value is percent-encoded, so an '&' in the
    // task never splits it.
    for (const QByteArray &pair : body.split('&')) {
        const qsizetype equals = pair.indexOf('=');
        fields.append({pair.left(equals), pair.mid(equals + 1)});
    }
    return fields;
}

QString taskOf(const ServiceRequest &request) {
    // Returns the decoded task XML from the data field, or a null string when the body has no such
    // field.
    for (const auto &[name, value] : formFields(request.body)) {
        if (name == "data")
            return QString::fromUtf8(formDecoded(value));
    }
    return {};
}

QStringList taskAddresses(const QString &task) {
    QStringList addresses;
    QXmlStreamReader reader(task);
    // Walks every element in document order, descending into children, and collects the trimmed
    // text of each image_url; tokens that are not start elements are stepped over one at a time.
    while (reader.readNextStartElement() || !reader.atEnd()) {
        if (reader.isStartElement() && reader.name() == QLatin1String("image_url"))
            addresses.append(reader.readElementText().trimmed());
        else if (!reader.isStartElement())
            reader.readNext();
    }
    return addresses;
}

QImage decoded(const QByteArray &data, QByteArray *format = nullptr, int *frames = nullptr) {
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    // Reports the detected format and frame count along with the first image.
    QImageReader reader(&buffer);
    if (format)
        *format = reader.format();
    if (frames)
        *frames = reader.imageCount();
    return reader.read();
}

bool isGrey(QRgb pixel) {
    const int r = qRed(pixel), g = qGreen(pixel), b = qBlue(pixel);
    // Every pair of channels must be within 10: (120, 128, 125) is grey, (120, 135, 125) is not.
    return qAbs(r - g) <= 10 && qAbs(g - b) <= 10 && qAbs(r - b) <= 10;
}

} // namespace

// Lets Scripts values travel through QTest data columns.
Q_DECLARE_METATYPE(Script)

class TestProcessingClient : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void runsEndToEnd_data();
    void runsEndToEnd();
    void reRunReusesUploads();
    void neverShownPhotoIsCutAroundItsMiddle();
    void goneUploadIsRedone_data();
    void goneUploadIsRedone();
    void formBodyIsSignedAsTheServiceChecks();
    void faultsEndInAMessage_data();
    void faultsEndInAMessage();
    void cancelInEveryStep_data();
    void cancelInEveryStep();
    void delegateActsOnAState_data();
    void delegateActsOnAState();
    void failureIsLogged();
    void runWithoutRequestModelFails();
    void delegateWithoutOperationsStillEndsTheRun();
    void delegateGoneMidRun();
    void pollWaitsAFullSecond();
    void pollIsLoggedAtItsCategoryLevel();

private:
    std::optional<Image> storePhoto(quint32 seed, const QSize &size = QSize(480, 360));
    QList<Image> storePhotos(int count);
    void useCollage(const QString &templateName, int photos, bool animated = false,
                    const QString &caption = QString());
    void applyScripts(const Scripts &scripts);
    bool setRunDeadline(int seconds);
    // Starts a run and waits for its end; false when it did not end in time.
    bool run(const QList<Image> &images, int timeoutMs = 30000);
    QString base() const { return m_env->service().baseUrl().toString(); }

    // Holds the service, scratch files and event log for one test; init rebuilds it.
    std::unique_ptr<EventLogFixture> m_env;
    std::unique_ptr<ProcessImageManager> m_manager;
    std::unique_ptr<RecordingDelegate> m_delegate;
};

void TestProcessingClient::init() {
    m_env = std::make_unique<EventLogFixture>();
    // Stops the test early, with the reason, when the local service could not start.
    QVERIFY2(m_env->isReady(), qPrintable(m_env->errorString()));
    m_manager = std::make_unique<ProcessImageManager>();
    m_delegate = std::make_unique<RecordingDelegate>();
    m_manager->setDelegate(m_delegate.get());
}

void TestProcessingClient::cleanup() {
    // The manager goes first, so it is torn down while the delegate it points to still exists.
    m_manager.reset();
    m_delegate.reset();
    m_env.reset();
}

std::optional<Image> TestProcessingClient::storePhoto(quint32 seed, const QSize &size) {
    const QString path = m_env->scratchPath(QStringLiteral("photo-%1.jpg").arg(seed));
    // Each seed gives its own file name and scene, so photos made with different seeds differ.
    if (!CameraJpeg::write(path, CameraJpeg::encode(CameraJpeg::scene(size, 12, seed), 1, 90)))
        return std::nullopt;
    const std::optional<QString> name = CacheManager::addImageAtPathToRecents(path);
    // The run needs the photo in recents; if it cannot be added, no image is returned.
    if (!name)
        return std::nullopt;
    return Image(*name, QDateTime::currentDateTime());
}

QList<Image> TestProcessingClient::storePhotos(int count) {
    QList<Image> images;
    for (int i = 0; i < count; ++i) {
        // Seeds run from 1; a photo that fails is skipped, and callers notice through the count.
        if (const std::optional<Image> image = storePhoto(quint32(i + 1)))
            images.append(*image);
    }
    return images;
}

void TestProcessingClient::useCollage(const QString &templateName, int photos, bool animated,
                                      const QString &caption) {
    auto info = std::make_shared<ProcessInfo>();
    info->setTemplateName(templateName);
    // One empty crop string and one zero rotation per photo; an empty crop sends the whole photo,
    // which the last step of neverShownPhotoIsCutAroundItsMiddle relies on.
    info->setCropRects(QStringList(photos, QString()));
    info->setRotations(QList<double>(photos, 0.0));
    info->setAnimated(animated);
    info->setText(caption);
    m_manager->setProcessInfo(info);
}

void TestProcessingClient::applyScripts(const Scripts &scripts) {
    for (const Script &script : scripts) {
        ScriptedResponse scripted;
        // Only a non-zero status replaces the route's own answer.
        if (script.status != 0)
            scripted = ScriptedResponse::answer(
                script.status, QByteArray(script.body).replace("@base", base().toUtf8()));
        // A drop replaces any answer; a cut keeps the scripted answer but cuts it short.
        if (script.fault == QLatin1String("drop"))
            scripted = ScriptedResponse::dropped();
        else if (script.fault == QLatin1String("cut"))
            scripted = ScriptedResponse::cutShort(scripted.response);
        // The delay and the count apply to whatever response was built, including the plain
        // default.
        m_env->service().script(script.path, scripted.after(script.delayMs).only(script.times));
    }
}

bool TestProcessingClient::setRunDeadline(int seconds) {
    // Writes the service's current settings to a file, adds the run deadline in seconds, writes
    // the file back and reloads the shared settings from it; returns false if any step fails.
    const QString file = m_env->scratchPath(QStringLiteral("deadline-settings.json"));
    if (!m_env->service().writeSettingsFile(file))
        return false;
    QFile input(file);
    if (!input.open(QIODevice::ReadOnly))
        return false;
    QJsonObject settings = QJsonDocument::fromJson(input.readAll()).object();
    input.close();
    settings.insert(ProcessImageManager::runDeadlineSettingKey, seconds);
    QFile output(file);
    if (!output.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        output.write(QJsonDocument(settings).toJson()) < 0)
        return false;
    output.close();
    return platform::ServiceSettings::shared().load(file);
}

bool TestProcessingClient::run(const QList<Image> &images, int timeoutMs) {
    m_manager->startProcessImages(images);
    // The wait ends on any result or failure line, so a log left from an earlier run would end it
    // at once; tests clear the log before a re-run.
    return QTest::qWaitFor([&] { return m_delegate->hasEnded(); }, timeoutMs);
}

void TestProcessingClient::runsEndToEnd_data() {
    QTest::addColumn<QString>("templateName");
    // A caricature type, or -1 for a collage.
    QTest::addColumn<int>("caricature");
    QTest::addColumn<int>("photos");
    QTest::addColumn<bool>("sample");
    QTest::addColumn<bool>("animated");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("minimumProcessingMs");
    // "grey", "frame" followed by a colour, "jpeg" or "gif": what the decoded result is checked
    // for.
    QTest::addColumn<QString>("look");
    // The name expected in the logged start event.
    QTest::addColumn<QString>("label");

    QTest::newRow("one photo, monochrome")
        << "Mono Square" << -1 << 1 << false << false << QString() << 0 << "grey"
        << "mono_square";
    QTest::newRow("one photo, framed")
        << "Golden Frame" << -1 << 1 << false << false << QString() << 0 << "frame #d4af37"
        << "golden_frame";
    QTest::newRow("four photos") << "Insta Grid" << -1 << 4 << false << false << QString() << 0
                                 << "jpeg"
                                 << "insta_grid";
    QTest::newRow("a bundle sample")
        << "Pencil Sketch" << -1 << 1 << true << false << QString() << 0 << "jpeg"
        << "pencil_sketch";
    QTest::newRow("caption") << "Vintage Postcard" << -1 << 1 << false << false
                             << "Greetings & 100% <fun>" << 0 << "jpeg"
                             << "vintage_postcard";
    QTest::newRow("caricature") << QString() << 5 << 1 << false << false << QString() << 0 << "jpeg"
                                << "troll";
    QTest::newRow("animated template")
        << "Neon Nights" << -1 << 1 << false << true << QString() << 0 << "gif"
        << "neon_nights";
    QTest::newRow("morphing caricature")
        << QString() << 9 << 1 << false << true << QString() << 0 << "gif"
        << "alien";
    // The service holds the task in progress for 2.5 seconds, so the manager must poll more than
    // once.
    QTest::newRow("in progress for a while")
        << "Oil Canvas" << -1 << 1 << false << false << QString() << 2500 << "jpeg"
        << "oil_canvas";
}

void TestProcessingClient::runsEndToEnd() {
    QFETCH(QString, templateName);
    QFETCH(int, caricature);
    QFETCH(int, photos);
    QFETCH(bool, sample);
    QFETCH(bool, animated);
    QFETCH(QString, caption);
    QFETCH(int, minimumProcessingMs);
    QFETCH(QString, look);
    QFETCH(QString, label);

    // A bundle sample is named directly and is never stored or uploaded.
    QList<Image> images =
        sample ? QList<Image>{Image(QStringLiteral("sample_1.jpg"), {})} : storePhotos(photos);
    QCOMPARE(images.size(), photos);
    if (caricature >= 0) {
        auto info = std::make_shared<ProcessInfoCartoon>();
        info->setCartoonEffectType(caricature);
        info->setIsCropPortrait(true);
        info->setUseCartoon(true);
        // For caricatures, the animated column turns morphing on.
        info->setUseMorphing(animated);
        info->setCropRects({QString()});
        info->setRotations({0});
        m_manager->setProcessInfo(info);
    } else {
        useCollage(templateName, photos, animated, caption);
    }
    m_env->service().setMinimumProcessingTime(minimumProcessingMs);

    QVERIFY(run(images));
    QCOMPARE(m_delegate->log, successLog);
    QVERIFY(!m_manager->isProcessing());

    // Each photo went up once; a sample is read from its fixed address.
    QCOMPARE(m_env->service().requests("/upload.php/").size(), sample ? 0 : photos);
    if (sample)
        QCOMPARE(m_env->service().requests("/lumatic/samples/1.jpg").size(), 1);
    const QList<ServiceRequest> tasks = m_env->service().requests("/addtask");
    QCOMPARE(tasks.size(), 1);
    QCOMPARE(taskAddresses(taskOf(tasks.first())).size(), photos);
    const int polls = m_env->service().requests("/getresult").size();
    // When the task is held in progress there must be at least three polls; otherwise a single
    // poll may already find the result ready.
    QVERIFY2(polls >= (minimumProcessingMs > 0 ? 3 : 1), qPrintable(QString::number(polls)));

    // The download read the address the poll stored for the first photo.
    const std::optional<QString> resultUrl = CacheManager::getURLForRecentImage(images.first(), 5);
    // The result address is read back from the recents entry under 5.
    QVERIFY(resultUrl);
    QVERIFY2(resultUrl->startsWith(base() + "/results/"), qPrintable(*resultUrl));
    QCOMPARE(m_env->service().requests(QUrl(*resultUrl).path()).size(), 1);

    QByteArray format;
    int frames = 0;
    const QImage result = decoded(m_delegate->result, &format, &frames);
    QVERIFY(!result.isNull());
    if (look == QLatin1String("gif")) {
        QCOMPARE(format, QByteArray("gif"));
        QVERIFY2(frames > 1, qPrintable(QString::number(frames)));
    } else {
        QCOMPARE(format, QByteArray("jpeg"));
    }
    if (look == QLatin1String("grey")) {
        // The corner, the centre and a right-edge point at a third of the height must all be grey.
        for (const QPoint point : {QPoint(0, 0), QPoint(result.width() / 2, result.height() / 2),
                                   QPoint(result.width() - 1, result.height() / 3)})
            QVERIFY2(isGrey(result.pixel(point)),
                     qPrintable(QString::number(result.pixel(point), 16)));
    } else if (look.startsWith(QLatin1String("frame "))) {
        const QColor frame(look.mid(6));
        // Both inner corners must be within 40 of the frame colour, as measured by
        // CameraJpeg::near.
        QVERIFY(CameraJpeg::near(result.pixel(1, 1), frame.rgb(), 40));
        QVERIFY(CameraJpeg::near(result.pixel(result.width() - 2, result.height() - 2), frame.rgb(),
                                 40));
    }

    // The run's start was logged under the template's name.
    const auto started = [&] {
        for (const ServiceRequest &event : m_env->events()) {
            if (EventLogFixture::item(event, "e_action") == QLatin1String("effect_before_apply"))
                return EventLogFixture::item(event, "e_value") == label;
        }
        return false;
    };
    // Events can arrive after the run ends, so this waits up to five seconds; only the first
    // effect_before_apply event is judged.
    QVERIFY(QTest::qWaitFor(started, 5000));
}

void TestProcessingClient::reRunReusesUploads() {
    const QList<Image> images = storePhotos(2);
    QCOMPARE(images.size(), 2);
    useCollage("Double Exposure", 2);
    QVERIFY(run(images));
    QCOMPARE(m_delegate->log, successLog);
    const QByteArray firstResult = m_delegate->result;
    // The addresses the first task named, in the order they were sent.
    const QStringList addresses = taskAddresses(taskOf(m_env->service().requests("/addtask")[0]));
    QCOMPARE(addresses.size(), 2);

    // The option screen re-runs the manager's own photos with changed options.
    m_env->service().clearRequests();
    m_delegate->log.clear();
    // Changes the manager's request model in place; the next run uses it.
    m_manager->processInfo()->setTemplateName("Trick or Treat Duo");
    QVERIFY(run(m_manager->images()));
    QCOMPARE(m_delegate->log, successLog);
    QVERIFY(m_delegate->result != firstResult);

    QCOMPARE(m_env->service().requests("/upload.php/").size(), 0);
    for (const QString &address : addresses) {
        const QList<ServiceRequest> checks = m_env->service().requests(QUrl(address).path());
        QCOMPARE(checks.size(), 1);
        // Each earlier upload is only checked with HEAD and is never sent again.
        QCOMPARE(checks.first().method, QByteArray("HEAD"));
    }
    const QList<ServiceRequest> tasks = m_env->service().requests("/addtask");
    QCOMPARE(tasks.size(), 1);
    QCOMPARE(taskAddresses(taskOf(tasks.first())), addresses);
    // Params are separated by ';', so the new template name appears followed by one.
    QVERIFY(taskOf(tasks.first()).contains("template_name=Trick or Treat Duo;"));
}

void TestProcessingClient::neverShownPhotoIsCutAroundItsMiddle() {
    // The second photo of "Double Exposure" (its slot is 1.3333 wide) was never shown on the
    // crop screen, so it is sent with the zero rectangle.
    const std::optional<Image> first = storePhoto(1);
    // A square 360 by 360 photo going into a wider slot, so a centred cut must trim the top and
    // bottom.
    const std::optional<Image> second = storePhoto(2, QSize(360, 360));
    QVERIFY(first && second);
    const QString firstCrop = QStringLiteral("(0.100000,0.000000,0.850000,1.000000)");
    useCollage("Double Exposure", 2);
    CropData neverShown;
    // Only the size is set and no crop rectangle.
    neverShown.setImageSize(QSizeF(360, 360));
    m_manager->processInfo()->setCropRects({firstCrop, neverShown.description()});
    QVERIFY(run({*first, *second}));
    QCOMPARE(m_delegate->log, successLog);
    const QImage neverShownResult = decoded(m_delegate->result);
    QVERIFY(!neverShownResult.isNull());

    // The same run with the centred cut the crop screen would have sent had it shown the photo.
    CropData centred;
    centred.setImageSize(QSizeF(360, 360));
    // 360 / 1.3333 gives 270 rows, leaving (360 - 270) / 2 = 45 above, so the cut spans 45/360 =
    // 0.125 to 315/360 = 0.875.
    centred.setCropRect(QRectF(0, 45, 360, 270));
    QCOMPARE(centred.description(), QStringLiteral("(0.000000,0.125000,1.000000,0.875000)"));
    m_delegate->log.clear();
    m_manager->processInfo()->setCropRects({firstCrop, centred.description()});
    QVERIFY(run(m_manager->images()));
    QCOMPARE(m_delegate->log, successLog);
    // The manager's cut of a photo that was never shown must match this result pixel for pixel.
    QCOMPARE(decoded(m_delegate->result), neverShownResult);

    // The whole photo would give another picture.
    m_delegate->log.clear();
    m_manager->processInfo()->setCropRects({firstCrop, QString()});
    QVERIFY(run(m_manager->images()));
    QCOMPARE(m_delegate->log, successLog);
    QVERIFY(decoded(m_delegate->result) != neverShownResult);
}

void TestProcessingClient::goneUploadIsRedone_data() {
    QTest::addColumn<bool>("sample");

    QTest::newRow("stored upload gone") << false;
    QTest::newRow("sample address not answering") << true;
}

void TestProcessingClient::goneUploadIsRedone() {
    QFETCH(bool, sample);
    // The sample row starts from a sample image whose fixed address answers 404 once.
    Image image(QStringLiteral("sample_2.jpg"), {});
    QString gonePath = QStringLiteral("/lumatic/samples/2.jpg");
    if (!sample) {
        const std::optional<Image> photo = storePhoto(7);
        QVERIFY(photo);
        image = *photo;
        // An upload the service has forgotten, and a result of an earlier run.
        gonePath = QStringLiteral("/uploads/0123456789abcdef0123456789abcdef.jpg");
        // Keys 2 and 5 are the ones this file reads upload and result addresses back with, so the
        // stored entries look like those of an earlier run.
        CacheManager::saveUrl(base() + gonePath, image, 2);
        CacheManager::saveUrl(base() + "/results/old.jpg", image, 5);
    }
    // Answers 404 once; a later request to this path gets the normal answer.
    m_env->service().script(gonePath, ScriptedResponse::answer(404, "gone\n").only(1));
    useCollage("Pencil Sketch", 1);

    QVERIFY(run({image}));
    QCOMPARE(m_delegate->log, successLog);
    QCOMPARE(m_env->service().requests(gonePath).size(), 1);
    // The manager checked the old address with HEAD, found it gone and uploaded again.
    QCOMPARE(m_env->service().requests(gonePath).first().method, QByteArray("HEAD"));
    QCOMPARE(m_env->service().requests("/upload.php/").size(), 1);

    // The task names the new upload, never the address that no longer answers.
    const QStringList addresses = taskAddresses(taskOf(m_env->service().requests("/addtask")[0]));
    QCOMPARE(addresses.size(), 1);
    QVERIFY2(addresses.first().startsWith(base() + "/uploads/"), qPrintable(addresses.first()));
    QVERIFY(addresses.first() != base() + gonePath);
    // The stale result address was replaced by this run's result address.
    QVERIFY(CacheManager::getURLForRecentImage(image, 5) != base() + "/results/old.jpg");
}

void TestProcessingClient::formBodyIsSignedAsTheServiceChecks() {
    const std::optional<Image> photo = storePhoto(11);
    QVERIFY(photo);
    auto info = std::make_shared<ProcessInfo>();
    info->setTemplateName("Vintage Postcard");
    info->setCropRects({"(0.100000,0.000000,0.900000,1.000000)"});
    info->setRotations({90});
    // Characters that need encoding in the form and escaping in XML.
    info->setText("Hi & 100% <ok>");
    m_manager->setProcessInfo(info);

    QVERIFY(run({*photo}));
    // The service accepted the signature and the task: the run got its result.
    QCOMPARE(m_delegate->log, successLog);

    const QList<ServiceRequest> tasks = m_env->service().requests("/addtask");
    QCOMPARE(tasks.size(), 1);
    const ServiceRequest &request = tasks.first();
    QCOMPARE(request.method, QByteArray("POST"));
    QCOMPARE(request.header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
    // The declared length equals the body as it was sent.
    QCOMPARE(request.header("Content-Length"), QByteArray::number(request.body.size()));

    const QList<QPair<QByteArray, QByteArray>> fields = formFields(request.body);
    QCOMPARE(fields.size(), 3);
    QCOMPARE(fields[0].first, QByteArray("app_id"));
    QCOMPARE(fields[1].first, QByteArray("data"));
    QCOMPARE(fields[2].first, QByteArray("sign_data"));
    const platform::ServiceSettings &settings = platform::ServiceSettings::shared();
    QCOMPARE(fields[0].second, settings.secret(Secret::ApplicationId).toUtf8());

    // Only the reserved characters and "%" are encoded, each as "%" and two hex digits.
    const QByteArray data = fields[1].second;
    static const QRegularExpression raw(QStringLiteral("[;/?:@&=+$,\\[\\]#!'()*]"));
    QVERIFY(!raw.match(QString::fromUtf8(data)).hasMatch());
    static const QRegularExpression loosePercent(QStringLiteral("%(?![0-9A-F]{2})"));
    QVERIFY(!loosePercent.match(QString::fromUtf8(data)).hasMatch());
    // A space, '<' and a line feed stay raw, so the encoding is narrower than full form encoding.
    QVERIFY(data.contains(" ") && data.contains("<") && data.contains("\n"));

    const QString upload = CacheManager::getURLForRecentImage(*photo, 2).value_or(QString());
    QVERIFY(upload.startsWith(base() + "/uploads/"));
    // The caption travels base64-encoded inside params, so '&', '%' and '<' cannot break the XML
    // or the ';'-separated list; the rotation appears as 90, without decimals.
    const QString expectedTask =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<image_process_call>\n"
        "  <image_list>\n"
        "<image_url rectf=\"(0.100000,0.000000,0.900000,1.000000)\" order=\"1\" rotation=\"90\">" +
        upload +
        "</image_url>\n"
        "  </image_list>\n"
        "  <result_size>0</result_size>\n"
        "  <result_quality>0</result_quality>\n"
        "  <thumb1_size>0</thumb1_size>\n"
        "  <thumb1_quality>0</thumb1_quality>\n"
        "  <method_name>collage</method_name>\n"
        "  <methods_list>\n"
        "    <method><name>collage</name><params>template_name=Vintage Postcard;animation=0;"
        "crop_portrait=0;text=" +
        QString::fromLatin1(QByteArray("Hi & 100% <ok>").toBase64()) +
        "</params></method>\n"
        "  </methods_list>\n"
        "  <template_watermark>0</template_watermark>\n"
        "</image_process_call>\n";
    QCOMPARE(QString::fromUtf8(formDecoded(data)), expectedTask);
    // The signature is the lowercase hex HMAC-SHA1 of the decoded task under the signing key.
    QCOMPARE(fields[2].second,
             QMessageAuthenticationCode::hash(expectedTask.toUtf8(),
                                              settings.secret(Secret::SigningKey).toUtf8(),
                                              QCryptographicHash::Sha1)
                 .toHex());

    // The poll asks for the id the service answered, encoded.
    const QList<ServiceRequest> polls = m_env->service().requests("/getresult");
    QVERIFY(!polls.isEmpty());
    // Only the request id, in lowercase hex, and no other parameter.
    static const QRegularExpression pollQuery(QStringLiteral("^request_id=[0-9a-f]{32}$"));
    for (const ServiceRequest &poll : polls)
        QVERIFY2(pollQuery.match(poll.query).hasMatch(), qPrintable(poll.query));
}

void TestProcessingClient::faultsEndInAMessage_data() {
    QTest::addColumn<Scripts>("scripts");
    // Seconds; 0 leaves the default.
    QTest::addColumn<int>("deadline");
    // "error_unknown" or the text itself; empty when the run is to succeed after all.
    QTest::addColumn<QString>("expected");
    // Log lines expected before the failure line.
    QTest::addColumn<QStringList>("logBefore");
    // A path the run must never reach.
    QTest::addColumn<QString>("unreached");

    // Expected log prefixes for the rows: empty, state 2, or states 2 and 3.
    const QStringList none;
    const QStringList uploaded{"state 2"};
    const QStringList ready{"state 2", "state 3"};
    const QString upload = QStringLiteral("/upload.php/");
    const QString task = QStringLiteral("/addtask");
    const QString poll = QStringLiteral("/getresult");

    // Each upload row expects a failure before any task is added. The causes are a reply that is
    // not an address, one with a line feed, leading spaces, an upper-case extension or a non-web
    // scheme, a 500 page, or a dropped connection.
    QTest::newRow("upload answer not an address")
        << Scripts{answer(upload, 200, "stored")} << 0 << "error_unknown" << none << task;
    QTest::newRow("upload address with a line feed")
        << Scripts{answer(upload, 200, "@base/uploads/a.jpg\n")} << 0 << "error_unknown" << none
        << task;
    QTest::newRow("upload address with leading spaces")
        << Scripts{answer(upload, 200, "  @base/uploads/a.jpg")} << 0 << "error_unknown" << none
        << task;
    QTest::newRow("upload address with an upper-case extension")
        << Scripts{answer(upload, 200, "@base/uploads/a.JPG")} << 0 << "error_unknown" << none
        << task;
    QTest::newRow("upload address not on the web")
        << Scripts{answer(upload, 200, "ftp://127.0.0.1/a.jpg")} << 0 << "error_unknown" << none
        << task;
    QTest::newRow("upload 500 page")
        << Scripts{answer(upload, 500, "<html><body>Internal error</body></html>")} << 0
        << "error_unknown" << none << task;
    QTest::newRow("upload connection dropped")
        << Scripts{dropped(upload)} << 0 << "error_unknown" << none << task;
    // The answer is held for 15 seconds against a 2-second deadline, so only the deadline can end
    // the run.
    QTest::newRow("slow upload past the deadline")
        << Scripts{delayed(upload, 15000)} << 2 << "error_unknown" << none << task;

    QTest::newRow("add-task 500 page") << Scripts{answer(task, 500, "Internal Server Error\n")} << 0
                                       << "error_unknown" << uploaded << poll;
    // The description in a refusal is passed on as the message.
    QTest::newRow("add-task refusal with a description")
        << Scripts{answer(task, 403,
                          response("<status>Error</status><err_code>606</err_code>"
                                   "<description>the signature does not match</description>"))}
        << 0 << "the signature does not match" << uploaded << poll;
    QTest::newRow("add-task answer without request id or description")
        << Scripts{answer(task, 200, response("<status>OK</status>"))} << 0 << "error_unknown"
        << uploaded << poll;
    QTest::newRow("add-task connection dropped")
        << Scripts{dropped(task)} << 0 << "error_unknown" << uploaded << poll;
    // The cut fault truncates this answer partway.
    QTest::newRow("add-task answer cut short")
        << Scripts{Script{task, 200, response("<status>OK</status><request_id>ab</request_id>"),
                          "cut", 0, 0}}
        << 0 << "error_unknown" << uploaded << poll;
    QTest::newRow("slow add-task past the deadline")
        << Scripts{delayed(task, 15000)} << 2 << "error_unknown" << uploaded << poll;

    QTest::newRow("poll error with a description")
        << Scripts{answer(poll, 200,
                          response("<status>Error</status><err_code>600</err_code>"
                                   "<description>could not render the photo</description>"))}
        << 0 << "could not render the photo" << uploaded << QString();
    QTest::newRow("poll error without a description")
        << Scripts{answer(poll, 404, response("<status>Error</status><err_code>603</err_code>"))}
        << 0 << "error_unknown" << uploaded << QString();
    QTest::newRow("poll status in lower case")
        << Scripts{answer(poll, 200, response("<status>ok</status>"))} << 0 << "error_unknown"
        << uploaded << QString();
    // A dropped poll gives the network error's own text rather than the unknown error.
    QTest::newRow("poll connection dropped")
        << Scripts{dropped(poll)} << 0 << "The network connection was lost." << uploaded
        << QString();
    // Two waiting answers, then the route's normal answer, so the run succeeds.
    QTest::newRow("poll 601, then ready")
        << Scripts{answer(poll, 200, response("<status>Wait</status><err_code>601</err_code>"), 2)}
        << 0 << QString() << none << QString();
    // Answers busy every time, so the 3-second deadline must end the run.
    QTest::newRow("poll 602 until the deadline")
        << Scripts{answer(poll, 200, response("<status>Busy</status><err_code>602</err_code>"))}
        << 3 << "error_unknown" << uploaded << QString();
    QTest::newRow("poll 500 page, then ready")
        << Scripts{answer(poll, 500, "<html><body>busy<br></body></html>", 2)} << 0 << QString()
        << none << QString();
    QTest::newRow("poll not XML until the deadline")
        << Scripts{answer(poll, 502, "Bad Gateway")} << 3 << "error_unknown" << uploaded
        << QString();
    // A thumbnail address made only of blanks does not mark the result ready; one such answer is
    // followed by normal ones.
    QTest::newRow("blank thumbnail is not ready")
        << Scripts{answer(poll, 200,
                          response("<status>InProgress</status><thumb1_url> \n</thumb1_url>"), 1)}
        << 0 << QString() << none << QString();
    QTest::newRow("slow poll past the deadline")
        << Scripts{delayed(poll, 15000)} << 2 << "error_unknown" << uploaded << QString();

    // Ready answers with an empty or non-web result address fail before any download.
    QTest::newRow("ready without a result address")
        << Scripts{answer(poll, 200, readyAt(""))} << 0 << "error_unknown" << uploaded << QString();
    QTest::newRow("ready with a result address off the web")
        << Scripts{answer(poll, 200, readyAt("file:///etc/hostname"))} << 0 << "error_unknown"
        << uploaded << QString();
    // Download faults fail after states 2 and 3 have been reported.
    QTest::newRow("result download 404")
        << Scripts{answer(poll, 200, readyAt("@base/results/missing.jpg"))} << 0 << "error_unknown"
        << ready << QString();
    QTest::newRow("result not an image")
        << Scripts{answer(poll, 200, readyAt("@base/text.jpg")),
                   answer("/text.jpg", 200, "<html>not a picture</html>")}
        << 0 << "error_unknown" << ready << QString();
    QTest::newRow("result download dropped")
        << Scripts{answer(poll, 200, readyAt("@base/dropped.jpg")), dropped("/dropped.jpg")} << 0
        << "error_unknown" << ready << QString();
    QTest::newRow("slow download past the deadline")
        << Scripts{answer(poll, 200, readyAt("@base/slow.jpg")), delayed("/slow.jpg", 15000)} << 2
        << "error_unknown" << ready << QString();
}

void TestProcessingClient::faultsEndInAMessage() {
    QFETCH(Scripts, scripts);
    QFETCH(int, deadline);
    QFETCH(QString, expected);
    QFETCH(QStringList, logBefore);
    QFETCH(QString, unreached);

    const QList<Image> images = storePhotos(1);
    QCOMPARE(images.size(), 1);
    useCollage("Pencil Sketch", 1);
    if (deadline > 0)
        QVERIFY(setRunDeadline(deadline));
    applyScripts(scripts);

    QElapsedTimer clock;
    clock.start();
    // Every row must end within 30 seconds, in success or failure.
    QVERIFY(run(images));
    // With a deadline, the run ends within 3 seconds after it, well before a 15-second delay would
    // finish.
    if (deadline > 0)
        QVERIFY2(clock.elapsed() < deadline * 1000 + 3000,
                 qPrintable(QString::number(clock.elapsed())));

    if (expected.isEmpty()) {
        QCOMPARE(m_delegate->log, successLog);
        QVERIFY(!decoded(m_delegate->result).isNull());
        return;
    }
    // Exactly one line, the failure, follows the expected prefix.
    QCOMPARE(m_delegate->log.size(), logBefore.size() + 1);
    QCOMPARE(m_delegate->log.mid(0, logBefore.size()), logBefore);
    if (expected == QLatin1String("error_unknown")) {
        QCOMPARE(m_delegate->failure, unknownError());
    } else {
        QCOMPARE(m_delegate->failure, expected);
    }
    QVERIFY(!m_manager->isProcessing());
    // The failed step must stop the run: the next step's route was never called.
    if (!unreached.isEmpty())
        QCOMPARE(m_env->service().requests(unreached).size(), 0);
}

void TestProcessingClient::cancelInEveryStep_data() {
    QTest::addColumn<Scripts>("scripts");
    // The request whose arrival is the moment to cancel.
    QTest::addColumn<QString>("cancelAt");
    QTest::addColumn<int>("minimumProcessingMs");
    // How long after that arrival: long enough for a quick answer to have come back.
    QTest::addColumn<int>("afterMs");

    // Each step's first request is held for 1.5 seconds, so the cancel arrives while it is still
    // outstanding.
    QTest::newRow("upload") << Scripts{delayed("/upload.php/", 1500, 1)} << "/upload.php/" << 0
                            << 0;
    QTest::newRow("add task") << Scripts{delayed("/addtask", 1500, 1)} << "/addtask" << 0 << 0;
    QTest::newRow("poll") << Scripts{delayed("/getresult", 1500, 1)} << "/getresult" << 0 << 0;
    // The next poll is scheduled: it must not ask for the old task, which is ready by then.
    QTest::newRow("between polls") << Scripts{} << "/getresult" << 2500 << 400;
    // The result is ready at once, and then the download is held.
    QTest::newRow("download") << Scripts{answer("/getresult", 200, readyAt("@base/slow.jpg"), 1),
                                         delayed("/slow.jpg", 1500, 1)}
                              << "/slow.jpg" << 0 << 0;
}

void TestProcessingClient::cancelInEveryStep() {
    QFETCH(Scripts, scripts);
    QFETCH(QString, cancelAt);
    QFETCH(int, minimumProcessingMs);
    QFETCH(int, afterMs);

    const QList<Image> images = storePhotos(1);
    QCOMPARE(images.size(), 1);
    useCollage("Pencil Sketch", 1);
    applyScripts(scripts);
    m_env->service().setMinimumProcessingTime(minimumProcessingMs);
    // The download row serves a real JPEG as the old run's slow result.
    m_env->service().script(
        "/slow.jpg",
        ScriptedResponse::answer(200, CameraJpeg::encode(CameraJpeg::scene({64, 48}), 0, 80)));

    m_manager->startProcessImages(images);
    // Waits up to 10 seconds for the first request of the chosen step.
    QVERIFY(m_env->service().waitForRequests(cancelAt, 1, 10000));
    if (afterMs > 0)
        QTest::qWait(afterMs);
    const QStringList logAtCancel = m_delegate->log;
    // Poll queries recorded so far: all of them, or only those in the set.
    const auto pollsFor = [this](const QSet<QString> &queries) {
        QStringList polls;
        for (const ServiceRequest &poll : m_env->service().requests("/getresult")) {
            if (queries.isEmpty() || queries.contains(poll.query))
                polls.append(poll.query);
        }
        return polls;
    };
    // The queries of every poll the old run sent before the cancel.
    const QStringList oldPolls = pollsFor({});
    m_manager->cancelProcess();
    QVERIFY(!m_manager->isProcessing());

    // A new run at once (its photo is uploaded already), held in its add-task step while the
    // old run's late answers and its scheduled poll come due: none of them may reach it.
    m_env->service().setMinimumProcessingTime(0);
    // The new run's add-task is held for 2 seconds, longer than the old run's 1.5-second delays.
    m_env->service().script("/addtask", ScriptedResponse::delayed(2000).only(1));
    m_delegate->log.clear();
    QVERIFY(run(images));
    QCOMPARE(m_delegate->log, successLog);
    // Whatever of the old run was still under way has had time to come back.
    QTest::qWait(1500);
    QCOMPARE(m_delegate->log, successLog);
    // The old run had not reached its result when it was cancelled.
    QVERIFY(!logAtCancel.contains("result"));
    // The old task was never asked for again.
    if (!oldPolls.isEmpty())
        QCOMPARE(pollsFor(QSet<QString>(oldPolls.begin(), oldPolls.end())), oldPolls);
}

void TestProcessingClient::delegateActsOnAState_data() {
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("restart");
    QTest::addColumn<QStringList>("logBefore");

    // Each state is acted on once; the restart rows expect the new run to report the whole of
    // successLog after the old run's prefix.
    QTest::newRow("restart on state 2") << 2 << true << QStringList{"state 2"};
    QTest::newRow("restart on state 3") << 3 << true << QStringList{"state 2", "state 3"};
    QTest::newRow("restart on state 5")
        << 5 << true << QStringList{"state 2", "state 3", "state 5"};
    QTest::newRow("cancel on state 2") << 2 << false << QStringList{"state 2"};
    QTest::newRow("cancel on state 3") << 3 << false << QStringList{"state 2", "state 3"};
    QTest::newRow("cancel on state 5")
        << 5 << false << QStringList{"state 2", "state 3", "state 5"};
}

// A screen may cancel or start the next run while it hears of a stage: the stage's run must
// then go no further.
void TestProcessingClient::delegateActsOnAState() {
    QFETCH(int, state);
    QFETCH(bool, restart);
    QFETCH(QStringList, logBefore);

    useCollage("Pencil Sketch", 1);
    // Prevents a second action when the restarted run reports the same state.
    bool acted = false;
    m_delegate->onState = [&](qint32 heard) {
        if (heard != state || acted)
            return;
        acted = true;
        if (restart)
            m_manager->startProcessImages(m_manager->images());
        else
            m_manager->cancelProcess();
    };
    m_manager->startProcessImages(storePhotos(1));
    QVERIFY(QTest::qWaitFor([&] { return acted; }, 30000));
    if (restart) {
        QVERIFY(QTest::qWaitFor([&] { return m_delegate->hasEnded(); }, 30000));
        // Gives any late answer for the first run time to show up in the log.
        QTest::qWait(1500);
        QCOMPARE(m_delegate->log, logBefore + successLog);
        return;
    }
    QVERIFY(!m_manager->isProcessing());
    QTest::qWait(1500);
    QCOMPARE(m_delegate->log, logBefore);
    // Cancelling at state 2 means the task is never added; cancelling at state 3 means no result
    // is downloaded.
    if (state == 2)
        QCOMPARE(m_env->service().requests("/addtask").size(), 0);
    if (state == 3) {
        const QList<ServiceRequest> all = m_env->service().requests();
        QVERIFY(std::none_of(all.begin(), all.end(), [](const ServiceRequest &request) {
            return request.path.startsWith("/results/");
        }));
    }
}

void TestProcessingClient::failureIsLogged() {
    const QList<Image> images = storePhotos(1);
    useCollage("Mono Square", 1);
    // Every upload fails, so the run ends in the unknown error.
    m_env->service().script("/upload.php/", ScriptedResponse::answer(500, "down\n"));
    QVERIFY(run(images));
    QCOMPARE(m_delegate->failure, unknownError());

    const auto logged = [&] {
        for (const ServiceRequest &event : m_env->events()) {
            // The first effect_apply event must name the template and carry "0" in value1.
            if (EventLogFixture::item(event, "e_action") == QLatin1String("effect_apply"))
                return EventLogFixture::item(event, "e_value") == QLatin1String("mono_square") &&
                       EventLogFixture::item(event, "value1") == QLatin1String("0");
        }
        return false;
    };
    QVERIFY(QTest::qWaitFor(logged, 5000));
}

void TestProcessingClient::runWithoutRequestModelFails() {
    const QList<Image> images = storePhotos(1);
    QVERIFY(run(images));
    // Without setProcessInfo, the run still reports state 2 and then fails before any task is
    // sent.
    QCOMPARE(m_delegate->log, (QStringList{"state 2", "failed: " + unknownError()}));
    QCOMPARE(m_env->service().requests("/addtask").size(), 0);
}

void TestProcessingClient::delegateWithoutOperationsStillEndsTheRun() {
    // A delegate with none of its calls overridden.
    ProcessImageManagerDelegate silent;
    m_manager->setDelegate(&silent);
    useCollage("Pencil Sketch", 1);
    m_manager->startProcessImages(storePhotos(1));
    QVERIFY(QTest::qWaitFor([&] { return !m_manager->isProcessing(); }, 30000));
    const std::optional<QString> resultUrl =
        CacheManager::getURLForRecentImage(m_manager->images().first(), 5);
    QVERIFY(resultUrl);
    // The run got as far as downloading its result, whose address is read back from recents under
    // 5.
    QVERIFY(m_env->service().waitForRequests(QUrl(*resultUrl).path(), 1));
}

void TestProcessingClient::delegateGoneMidRun() {
    useCollage("Pencil Sketch", 1);
    // The reset is queued, so the delegate is not destroyed inside its own callback.
    m_delegate->onState = [this](qint32 state) {
        if (state == 2)
            QMetaObject::invokeMethod(
                this, [this] { m_delegate.reset(); }, Qt::QueuedConnection);
    };
    m_manager->startProcessImages(storePhotos(1));
    QVERIFY(QTest::qWaitFor([&] { return !m_manager->isProcessing(); }, 30000));
    QVERIFY(!m_delegate);
    // The manager's delegate reads null once the delegate object is gone.
    QCOMPARE(m_manager->delegate(), nullptr);
}

void TestProcessingClient::pollWaitsAFullSecond() {
    const QString poll = QStringLiteral("/getresult");
    // Ten in-progress answers force at least ten waits before the route's own ready answer.
    applyScripts({answer(poll, 200, response("<status>InProgress</status>"), 10)});
    useCollage("Mono Square", 1);
    QVERIFY(run(storePhotos(1)));
    QCOMPARE(m_delegate->log, successLog);
    const QList<ServiceRequest> polls = m_env->service().requests(poll);
    // Ten waits plus the poll that found the result.
    QVERIFY2(polls.size() >= 11, qPrintable(QString::number(polls.size())));
    // Measured where the service receives them, so the gaps include each answer's way back;
    // a timer firing early still shows within ten polls. The times are whole milliseconds.
    for (qsizetype i = 1; i < polls.size(); ++i) {
        const qint64 gap = polls[i - 1].receivedAt.msecsTo(polls[i].receivedAt);
        QVERIFY2(gap >= ProcessImageManager::pollDelayMs - 1, qPrintable(QString::number(gap)));
    }
}

namespace {

// One captured log message with its level and category.
struct LoggedLine {
    QtMsgType type;
    QString category;
    QString text;
};

// Guards loggedLines, which the handler fills from any thread.
QMutex loggedMutex;
QList<LoggedLine> loggedLines;
// The handler that was installed before the recorder; it is restored afterwards and called for
// each line.
QtMessageHandler previousHandler = nullptr;

// Polls log from their own threads.
void recordLine(QtMsgType type, const QMessageLogContext &context, const QString &text) {
    {
        QMutexLocker lock(&loggedMutex);
        loggedLines.append({type, QString::fromUtf8(context.category), text});
    }
    // Forwards every line, so normal test output is unchanged.
    previousHandler(type, context, text);
}

} // namespace

void TestProcessingClient::pollIsLoggedAtItsCategoryLevel() {
    // The category shows information and above by default; no rule turns it on here.
    QVERIFY(QLoggingCategory("kelvo.processing").isInfoEnabled());
    loggedLines.clear();
    previousHandler = qInstallMessageHandler(recordLine);
    useCollage("Mono Square", 1);
    const bool ended = run(storePhotos(1));
    // Restored before any check, so a failing check does not leave the recorder installed.
    qInstallMessageHandler(previousHandler);
    QVERIFY(ended);
    QMutexLocker lock(&loggedMutex);
    // Only the first line with this text is checked.
    const auto poll =
        std::find_if(loggedLines.begin(), loggedLines.end(),
                     [](const LoggedLine &line) { return line.text == "CHECK REQUEST"; });
    QVERIFY(poll != loggedLines.end());
    QCOMPARE(poll->type, QtInfoMsg);
    QCOMPARE(poll->category, QStringLiteral("kelvo.processing"));
}

QTEST_MAIN(TestProcessingClient)
#include "tst_processingclient.moc"
