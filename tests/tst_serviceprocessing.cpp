/*
 * Runs a local service fixture for each test and talks to it over HTTP as the application would.
 * It uploads photos as multipart form data, posts signed task XML to addtask, polls getresult
 * until the status leaves InProgress, and fetches result, thumbnail, sample and preview files. The
 * helpers in the anonymous namespace build the photos and tasks the way the application writes
 * them, including its partial percent-encoding and its HMAC-SHA1 signature over the raw XML. init
 * creates a fresh home, fixture and network manager before each test function and data row, and
 * cleanup destroys them in reverse order. Later tests start the service executable directly, and
 * others read the bundled catalogue to render every template and compare the previews of each
 * group.
 */
#include "EncodedImage.h"
#include "HugeFrameJpeg.h"
#include "ImageLikeness.h"
#include "LocalServiceFixture.h"
#include "Platform/Core/Bundle.h"
#include "Platform/Core/ServiceSettings.h"
#include "ProcessingCatalogue.h"
#include "ServiceProcess.h"
#include "ServiceReply.h"
#include "TestHome.h"

#include <QBuffer>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QHttpMultiPart>
#include <QImage>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageAuthenticationCode>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

#include <memory>

namespace {

using Secret = platform::ServiceSettings::Secret;

// A photo with detail everywhere, so every effect and crop changes something.
QImage photo(const QSize &size, int seed = 0) {
    // Red follows x and green follows y across the full range. Blue alternates between 40 and 200
    // in a checkerboard of 16-pixel squares, shifted by seed, so seeds 0 and 1 swap the squares.
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            line[x] = qRgb((x * 255) / size.width(), (y * 255) / size.height(),
                           ((x / 16 + y / 16 + seed) % 2) * 160 + 40);
    }
    QPainter painter(&image);
    // The ellipse's hue moves 70 degrees per seed (seed 3 gives hue 210), so the photos of a
    // montage differ. For 400x300 the ellipse fills the 200x150 box at (100, 37).
    painter.setBrush(QColor::fromHsv((seed * 70) % 360, 200, 230));
    painter.drawEllipse(QRect(QPoint(size.width() / 4, size.height() / 8), size / 2));
    return image;
}

QByteArray encoded(const QImage &image, const char *format) {
    // Always passes quality 90. The format string picks JPEG or PNG.
    return EncodedImage::of(image, format, 90);
}

// "400x300" gives 400 by 300. A missing or non-numeric part becomes 0, because QString::toInt
// returns 0 when it fails.
QSize sizeFromText(const QString &text) {
    const QStringList parts = text.split(QLatin1Char('x'));
    return QSize(parts.value(0).toInt(), parts.value(1).toInt());
}

struct Decoded {
    QImage image;
    int frames = 0;
    QByteArray format;
};

// Format, frame count and first frame all come from the same reader. For data no image plugin
// reads, the image is null, which callers check.
Decoded decode(const QByteArray &data) {
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    Decoded decoded;
    decoded.format = reader.format();
    decoded.frames = reader.imageCount();
    decoded.image = reader.read();
    return decoded;
}

// Element name -> trimmed text of an XML answer; "!" holds the parse error, if any.
QHash<QString, QString> answerFields(const QByteArray &xml) {
    QHash<QString, QString> fields;
    QXmlStreamReader reader(xml);
    // A missing or differently named root records "!" but still scans the elements that follow, so
    // callers can see both the error and any fields.
    if (!reader.readNextStartElement() || reader.name() != QLatin1String("image_process_response"))
        fields.insert(QStringLiteral("!"), QStringLiteral("no image_process_response root"));
    // Only the root's direct children are read. readElementText takes in each child whole, so a
    // nested element would raise an error. When a name repeats, the last value wins.
    while (reader.readNextStartElement())
        fields.insert(reader.name().toString(), reader.readElementText().trimmed());
    // A parse error overwrites any earlier "!" entry, so "!" holds the last problem found.
    if (reader.hasError())
        fields.insert(QStringLiteral("!"), reader.errorString());
    return fields;
}

// One photo item as the application writes it into the task.
struct PhotoItem {
    QString url;
    // Four fractions in parentheses as left, top, right, bottom: (0.25,0,0.75,1) keeps the middle
    // half of the width. Empty means no rectf attribute is written.
    QString rectf;
    // Degrees; the service accepts only quarter turns.
    int rotation = 0;
};

// The task XML the application makes: the bundle's skeleton with its placeholders filled,
// in the application's order, nothing escaped.
QByteArray taskXml(const QList<PhotoItem> &photos, const QString &methodName, const QString &params,
                   int resultSize = 0, int thumbnailSize = 0, int resultQuality = 80,
                   int thumbnailQuality = 85) {
    // Each item's order attribute is its 1-based position in the list. The rectf attribute appears
    // only when a crop is given.
    QString items;
    for (int i = 0; i < photos.size(); ++i) {
        QString item = QStringLiteral(
            "<image_url @rectf order=\"@order\" rotation=\"@rotation\">@image_url</image_url>\n");
        item.replace(QStringLiteral("@image_url"), photos[i].url);
        item.replace(QStringLiteral("@rectf"),
                     photos[i].rectf.isEmpty() ? QString() : "rectf=\"" + photos[i].rectf + "\"");
        item.replace(QStringLiteral("@order"), QString::number(i + 1));
        item.replace(QStringLiteral("@rotation"), QString::number(photos[i].rotation));
        items += item;
    }
    // The skeleton is the bundle's request_template_collage.txt. Addresses and params go in raw,
    // so rows can put character references or placeholders such as @upload into them, and the
    // service or the test must resolve those.
    QString xml = QString::fromUtf8(platform::Bundle::main().dataForResource(
        QStringLiteral("request_template_collage"), QStringLiteral("txt")));
    // params sits inside the params element unescaped, which is safe only because captions are
    // base64-encoded by collageParams.
    const QString method = QStringLiteral("<method><name>%1</name><params>%2</params></method>")
                               .arg(methodName, params);
    xml.replace(QStringLiteral("@image_url"), items);
    xml.replace(QStringLiteral("@result_size"), QString::number(resultSize));
    xml.replace(QStringLiteral("@result_quality"), QString::number(resultQuality));
    xml.replace(QStringLiteral("@thumb1_size"), QString::number(thumbnailSize));
    xml.replace(QStringLiteral("@thumb1_quality"), QString::number(thumbnailQuality));
    xml.replace(QStringLiteral("@method_name"), methodName);
    xml.replace(QStringLiteral("@methods"), method);
    // The watermark placeholder is always set to 0.
    xml.replace(QStringLiteral("@template_watermark"), QStringLiteral("0"));
    return xml.toUtf8();
}

QString collageParams(const QString &title, bool animation = false,
                      const QString &caption = QString()) {
    // The caption travels as base64 of its UTF-8 bytes (Hello becomes SGVsbG8=), so '&', '<' or
    // ';' in it cannot break the XML or the semicolon-separated list. animation is written as 1 or
    // 0, and crop_portrait is always 0.
    return QStringLiteral("template_name=%1;animation=%2;crop_portrait=0;text=%3")
        .arg(title, animation ? QStringLiteral("1") : QStringLiteral("0"),
             QString::fromLatin1(caption.toUtf8().toBase64()));
}

QString caricatureParams(int type, bool cropPortrait, bool cartoon) {
    // Unlike collageParams, the flags here are written as true or false. The type is passed
    // through as given, and the service decides which types exist.
    return QStringLiteral("type=%1;crop_portrait=%2;cartoon=%3")
        .arg(type)
        .arg(cropPortrait ? QStringLiteral("true") : QStringLiteral("false"),
             cartoon ? QStringLiteral("true") : QStringLiteral("false"));
}

// The application's encoding of the data field: only these 18 characters are encoded.
QByteArray encodedForUrl(const QByteArray &text) {
    static const QByteArray reserved = ";/?:@&=+$,[]#!'()*";
    QByteArray result;
    for (const char c : text) {
        // Each reserved byte becomes '%' and two upper-case hex digits, so ';' gives %3B and '='
        // gives %3D. Spaces, '<', '%' itself and bytes above 127 pass through unchanged, and the
        // service must accept them that way.
        if (reserved.contains(c))
            result += '%' + QByteArray(1, c).toHex().toUpper();
        else
            result += c;
    }
    return result;
}

QByteArray hmacSha1(const QByteArray &message, const QString &key) {
    // The key is the secret's text in Latin-1, not the bytes its hex digits spell, and the digest
    // is sent as lower-case hex. refusedTasks checks that both other forms are refused.
    return QMessageAuthenticationCode::hash(message, key.toLatin1(), QCryptographicHash::Sha1)
        .toHex();
}

QByteArray formBody(const QByteArray &applicationId, const QByteArray &xml,
                    const QByteArray &signature) {
    // Only the data field is encoded; app_id and sign_data are sent exactly as given.
    return "app_id=" + applicationId + "&data=" + encodedForUrl(xml) + "&sign_data=" + signature;
}

} // namespace

class TestServiceProcessing : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void uploadKeepsThePhoto_data();
    void uploadKeepsThePhoto();
    void uploadRefusesBodiesWithoutAnImage_data();
    void uploadRefusesBodiesWithoutAnImage();
    void storedUploadsOnlyByTheirOwnNames_data();
    void storedUploadsOnlyByTheirOwnNames();

    void tasksAreRendered_data();
    void tasksAreRendered();
    void captionsOnTextTemplatesOnly_data();
    void captionsOnTextTemplatesOnly();
    void everyCatalogueTemplateRenders_data();
    void everyCatalogueTemplateRenders();
    void templatesSharingALookKeepTheirTint();
    void catalogueReadsEachTemplatesLook();
    void catalogueRefusesLooksItCannotDraw_data();
    void catalogueRefusesLooksItCannotDraw();
    void pollingSeesProgressFirst();
    void photoNoCameraMakesFailsItsTask_data();
    void photoNoCameraMakesFailsItsTask();
    void escapedAndUnencodedTextReadsBack();
    void refusedTasks_data();
    void refusedTasks();
    void unknownRequestIds_data();
    void unknownRequestIds();
    void resultFilesOnlyByTheirOwnNames_data();
    void resultFilesOnlyByTheirOwnNames();
    void scriptedFaultsTakeOverAndHandBack();
    void servicesAnswerUnderTheirOwnBasePaths();

    void samplesAreServed_data();
    void samplesAreServed();
    void previewsAreRenderedAndKept_data();
    void previewsAreRenderedAndKept();
    void previewsOfAGroupLookTheirOwn_data();
    void previewsOfAGroupLookTheirOwn();

    void executableRendersCaptionsWithoutADisplay();
    void executableRejectsBadProcessingOptions_data();
    void executableRejectsBadProcessingOptions();

private:
    ServiceReply upload(const QByteArray &data,
                        const QString &fileName = QStringLiteral("photo.jpg"));
    // Uploads a generated photo ("upload:WxH") or names a sample ("sample:N"); empty on failure.
    QString photoUrl(const QString &source, int seed);
    ServiceReply postTask(const QByteArray &xml);
    // Asks for the result until it is no longer in progress; getResult: the poll address
    // without the query, this instance's "/getresult" when empty.
    QHash<QString, QString> poll(const QString &requestId, QStringList *statuses = nullptr,
                                 const QString &getResult = QString());
    QString base() const { return m_service->baseUrl().toString(); }

    // All three are recreated for every test function and data row, so no fixture state or kept
    // file carries over.
    std::unique_ptr<TestHome> m_home;
    std::unique_ptr<LocalServiceFixture> m_service;
    std::unique_ptr<QNetworkAccessManager> m_network;
};

void TestServiceProcessing::init() {
    // If the fixture fails to start, QVERIFY2 returns before the network manager is made, and Qt
    // Test then fails the test without running it.
    m_home = std::make_unique<TestHome>();
    m_service = std::make_unique<LocalServiceFixture>();
    QVERIFY2(m_service->isRunning(), qPrintable(m_service->errorString()));
    m_network = std::make_unique<QNetworkAccessManager>();
}

void TestServiceProcessing::cleanup() {
    // Torn down in the reverse order of creation: network manager, fixture, then home.
    m_network.reset();
    m_service.reset();
    m_home.reset();
}

ServiceReply TestServiceProcessing::upload(const QByteArray &data, const QString &fileName) {
    // The part is named img.jpg, the one field name the service takes; the "other field name" row
    // is refused. The filename is sent as given, even one that leads out of the folder. The
    // multipart is reparented to the reply so that it lives until the upload ends and is freed
    // with the reply.
    auto *multipart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    QHttpPart part;
    part.setHeader(QNetworkRequest::ContentDispositionHeader,
                   QStringLiteral("form-data; name=\"img.jpg\"; filename=\"%1\"").arg(fileName));
    // Always labelled image/jpeg, even for PNG data. The "png named .jpg" row shows the kept name
    // follows the bytes, not this header.
    part.setHeader(QNetworkRequest::ContentTypeHeader, "image/jpeg");
    part.setBody(data);
    multipart->append(part);
    QNetworkReply *reply = m_network->post(
        ServiceReply::requestFor(m_service->url(QStringLiteral("/upload.php/"))), multipart);
    multipart->setParent(reply);
    return ServiceReply::collect(reply);
}

QString TestServiceProcessing::photoUrl(const QString &source, int seed) {
    // The split is at the first colon: "upload:400x300" gives kind upload and value 400x300.
    // Samples need no request, so any kind other than sample is treated as an upload.
    const QString kind = source.section(QLatin1Char(':'), 0, 0);
    const QString value = source.section(QLatin1Char(':'), 1);
    if (kind == QLatin1String("sample"))
        return base() + "/lumatic/samples/" + value + ".jpg";
    const ServiceReply reply = upload(encoded(photo(sizeFromText(value), seed), "JPEG"));
    return reply.status == 200 ? QString::fromUtf8(reply.body) : QString();
}

ServiceReply TestServiceProcessing::postTask(const QByteArray &xml) {
    const platform::ServiceSettings &settings = m_service->settings();
    // The signature covers the exact XML bytes before encoding, keyed with the fixture's signing
    // key and sent with the fixture's application id. Any change to the XML after this point would
    // be refused with 606.
    QNetworkRequest request = ServiceReply::requestFor(m_service->url(QStringLiteral("/addtask")));
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
    return ServiceReply::collect(
        m_network->post(request, formBody(settings.secret(Secret::ApplicationId).toLatin1(), xml,
                                          hmacSha1(xml, settings.secret(Secret::SigningKey)))));
}

QHash<QString, QString> TestServiceProcessing::poll(const QString &requestId, QStringList *statuses,
                                                    const QString &getResult) {
    // Polls every 10 ms for at most 60 seconds. The loop stops at the first status other than
    // InProgress, including an empty status from an answer that does not parse, so errors reach
    // the caller at once.
    const QUrl url((getResult.isEmpty() ? base() + "/getresult" : getResult) +
                   "?request_id=" + requestId);
    QHash<QString, QString> fields;
    QDeadlineTimer deadline(60000);
    do {
        fields =
            answerFields(ServiceReply::collect(m_network->get(ServiceReply::requestFor(url))).body);
        // Statuses are recorded before the check, so the final answer's status is always the last
        // element.
        if (statuses)
            statuses->append(fields.value(QStringLiteral("status")));
        if (fields.value(QStringLiteral("status")) != QLatin1String("InProgress"))
            return fields;
        QTest::qWait(10);
    } while (!deadline.hasExpired());
    // On timeout, the last InProgress answer is returned and the caller's status check fails.
    return fields;
}

void TestServiceProcessing::uploadKeepsThePhoto_data() {
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QByteArray>("contentType");

    QTest::newRow("jpeg") << encoded(photo({64, 48}), "JPEG") << "photo.jpg"
                          << "jpg" << QByteArray("image/jpeg");
    // The kept name follows what the data is, not what the client called it.
    QTest::newRow("png named .jpg") << encoded(photo({20, 30}), "PNG") << "shot.jpg"
                                    << "png" << QByteArray("image/png");
    // The filename climbs two folders up to the service's settings file name. The checks at the
    // end of the test show that nothing was written there.
    QTest::newRow("file name leading elsewhere")
        << encoded(photo({16, 16}), "JPEG") << "../../pro_conf.json"
        << "jpg" << QByteArray("image/jpeg");
}

void TestServiceProcessing::uploadKeepsThePhoto() {
    QFETCH(QByteArray, data);
    QFETCH(QString, fileName);
    QFETCH(QString, extension);
    QFETCH(QByteArray, contentType);

    const ServiceReply reply = upload(data, fileName);
    QCOMPARE(reply.status, 200);
    // The whole text is the address, exactly as the application checks it.
    const QString address = QString::fromUtf8(reply.body);
    // First the application's own acceptance pattern: an http or https address that ends in an
    // image extension.
    QVERIFY2(QRegularExpression(QStringLiteral("^https?://.+\\.(jpg|jpeg|png|gif)$"))
                 .match(address)
                 .hasMatch(),
             reply.body.constData());
    // Then the service's own form: the base address, /uploads/, 32 lower-case hex digits and the
    // extension of the actual format, for example png for the PNG sent as shot.jpg.
    QVERIFY2(QRegularExpression("^" + QRegularExpression::escape(base()) +
                                "/uploads/[0-9a-f]{32}\\." + extension + "$")
                 .match(address)
                 .hasMatch(),
             reply.body.constData());

    // HEAD must answer 200 with no body but with the Content-Length of the uploaded bytes.
    const ServiceReply head =
        ServiceReply::collect(m_network->head(ServiceReply::requestFor(QUrl(address))));
    QCOMPARE(head.status, 200);
    QVERIFY(head.body.isEmpty());
    QCOMPARE(head.header("Content-Length"), QByteArray::number(data.size()));
    const ServiceReply get =
        ServiceReply::collect(m_network->get(ServiceReply::requestFor(QUrl(address))));
    QCOMPARE(get.status, 200);
    QCOMPARE(get.contentType, contentType);
    // The stored bytes come back unchanged, not re-encoded.
    QCOMPARE(get.body, data);

    // Nothing but the one photo is written, whatever the part's file name said.
    const QDir uploads(m_service->dataDirectory() + "/uploads");
    QCOMPARE(uploads.entryList(QDir::Files), QStringList{QUrl(address).fileName()});
    // The settings file is still the only JSON file in the data folder, so the climbing filename
    // created nothing beside it.
    QCOMPARE(QDir(m_service->dataDirectory()).entryList({"*.json"}), QStringList{"pro_conf.json"});
}

void TestServiceProcessing::uploadRefusesBodiesWithoutAnImage_data() {
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QByteArray>("body");

    const QByteArray jpeg = encoded(photo({16, 16}), "JPEG");
    const QByteArray type = "multipart/form-data; boundary=XyZ";
    // Builds one part with boundary XyZ and filename a.jpg. Rows add the closing --XyZ--
    // themselves or leave it off.
    const auto part = [](const QByteArray &name, const QByteArray &data) {
        return "--XyZ\r\nContent-Disposition: form-data; name=\"" + name +
               "\"; filename=\"a.jpg\"\r\nContent-Type: image/jpeg\r\n\r\n" + data + "\r\n";
    };
    QTest::newRow("not multipart") << QByteArray("image/jpeg") << jpeg;
    QTest::newRow("no boundary") << QByteArray("multipart/form-data") << part("img.jpg", jpeg);
    QTest::newRow("other field name") << type << part("photo", jpeg) + "--XyZ--\r\n";
    QTest::newRow("not an image") << type << part("img.jpg", "hello, world") + "--XyZ--\r\n";
    // The default HugeFrameJpeg, whose size photoNoCameraMakesFailsItsTask expects to see named as
    // 16973x65184.
    QTest::newRow("frame no camera makes")
        << type << part("img.jpg", HugeFrameJpeg::bytes()) + "--XyZ--\r\n";
    // Its decode would keep 2 GiB of coefficients.
    QTest::newRow("progressive CMYK at the pixel limit")
        << type
        << part("img.jpg",
                HugeFrameJpeg::bytes(HugeFrameJpeg::pixelLimit, HugeFrameJpeg::Coding::Progressive,
                                     HugeFrameJpeg::cmyk)) +
               "--XyZ--\r\n";
    QTest::newRow("empty image part") << type << part("img.jpg", {}) + "--XyZ--\r\n";
    // chopped(2) drops the final CRLF, and no closing boundary follows.
    QTest::newRow("part never ends") << type << part("img.jpg", jpeg).chopped(2);
    // The body's parts use Abc while the header names XyZ, so no part is found.
    QTest::newRow("other boundary")
        << type << part("img.jpg", jpeg).replace("XyZ", "Abc") + "--Abc--\r\n";
    QTest::newRow("empty body") << type << QByteArray();
}

void TestServiceProcessing::uploadRefusesBodiesWithoutAnImage() {
    QFETCH(QByteArray, contentType);
    QFETCH(QByteArray, body);

    QNetworkRequest request =
        ServiceReply::requestFor(m_service->url(QStringLiteral("/upload.php/")));
    request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
    const ServiceReply reply = ServiceReply::collect(m_network->post(request, body));
    // Every refusal is a 400 whose body is a message rather than an address, and nothing is kept
    // in uploads.
    QCOMPARE(reply.status, 400);
    QVERIFY(!reply.body.isEmpty());
    QVERIFY(!reply.body.startsWith("http"));
    QVERIFY(QDir(m_service->dataDirectory() + "/uploads").entryList(QDir::Files).isEmpty());
}

void TestServiceProcessing::storedUploadsOnlyByTheirOwnNames_data() {
    QTest::addColumn<QByteArray>("target");

    QTest::newRow("never stored") << QByteArray("/uploads/0123456789abcdef0123456789abcdef.jpg");
    // Upper-casing the hex name must not find the lower-case file.
    QTest::newRow("upper-case name") << QByteArray("/uploads/@NAME_UPPER");
    QTest::newRow("other extension") << QByteArray("/uploads/@STEM.jpeg");
    // %2F must not be decoded into a path separator.
    QTest::newRow("encoded climb out") << QByteArray("/uploads/..%2Fpro_conf.json");
    QTest::newRow("climb out") << QByteArray("/uploads/../pro_conf.json");
    QTest::newRow("folder itself") << QByteArray("/uploads/");
}

void TestServiceProcessing::storedUploadsOnlyByTheirOwnNames() {
    QFETCH(QByteArray, target);

    const ServiceReply stored = upload(encoded(photo({16, 16}), "JPEG"));
    QCOMPARE(stored.status, 200);
    const QByteArray name = QUrl(QString::fromUtf8(stored.body)).fileName().toLatin1();
    // @STEM is the name without its four-character .jpg extension, so @STEM.jpeg asks for the same
    // stem under another extension.
    target.replace("@NAME_UPPER", name.toUpper()).replace("@STEM", name.chopped(4));

    for (const QByteArray &method : {QByteArray("GET"), QByteArray("HEAD")}) {
        // Sent as it is: a client would tidy the path first.
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, m_service->port());
        QVERIFY(socket.waitForConnected(5000));
        // With Connection: close the server ends the stream. The loop stops after 2 seconds
        // without new data or once the socket closes.
        socket.write(method + ' ' + target +
                     " HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                     "Connection: close\r\n\r\n");
        QByteArray answer;
        while (socket.waitForReadyRead(2000))
            answer += socket.readAll();
        // Only the status line is checked, for both GET and HEAD.
        QVERIFY2(answer.startsWith("HTTP/1.1 404 "), answer.left(200).constData());
    }
}

void TestServiceProcessing::tasksAreRendered_data() {
    QTest::addColumn<QStringList>("sources");
    QTest::addColumn<QString>("rectf");
    QTest::addColumn<int>("rotation");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("params");
    QTest::addColumn<int>("resultSize");
    QTest::addColumn<int>("thumbnailSize");
    // Invalid: only the longer side is checked.
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("animated");

    const QStringList one{"upload:400x300"};
    // 400x300, neither cropped nor turned, with its longer side scaled to 640, gives 640x480.
    QTest::newRow("one photo") << one << QString() << 0 << "collage"
                               << collageParams("Pencil Sketch") << 640 << 200 << QSize(640, 480)
                               << false;
    // Half the width, then a quarter turn: portrait cut, landscape result.
    QTest::newRow("crop then quarter turn")
        << one << "(0.250000,0.000000,0.750000,1.000000)" << 90 << "collage"
        << collageParams("Golden Frame") << 600 << 150 << QSize(600, 400) << false;
    // The top half of 400x300 is 400x150. Three quarter turns make it 150x400, and scaling the
    // longer side to 800 gives 300x800.
    QTest::newRow("crop then three quarter turns")
        << one << "(0.000000,0.000000,1.000000,0.500000)" << 270 << "collage"
        << collageParams("Oil Canvas") << 800 << 100 << QSize(300, 800) << false;
    // A photo the crop screen never showed: cut around its middle as the crop screen would
    // frame it, to the slot's ratio nearest the photo as shown.
    const QString neverFramed = "(0.000000,0.000000,0.000000,0.000000)";
    // For the square slot, the centre 300x300 of the 400x300 photo is cut and scaled to 600x600.
    QTest::newRow("never framed, square slot")
        << one << neverFramed << 0 << "collage" << collageParams("Mono Square") << 600 << 100
        << QSize(600, 600) << false;
    // Turned a quarter, the 4:3 photo shows as 3:4, the tall slot's ratio: kept whole.
    QTest::newRow("never framed, tall slot, turned")
        << one << neverFramed << 90 << "collage" << collageParams("Ghostly Mono") << 600 << 100
        << QSize(450, 600) << false;
    // Of the slot's ratios [0.75, 1.0, 1.3333] the 4:3 photo's own: kept whole.
    QTest::newRow("never framed, several ratios")
        << one << neverFramed << 0 << "collage" << collageParams("Pencil Sketch") << 640 << 200
        << QSize(640, 480) << false;
    // Four photos of different shapes, one of them a sample. QSize() leaves only the longer side,
    // 800, to check.
    QTest::newRow("four photo montage")
        << QStringList{"upload:400x300", "upload:300x400", "upload:200x200", "sample:3"}
        << QString() << 0 << "collage" << collageParams("Insta Grid") << 800 << 300 << QSize()
        << false;
    QTest::newRow("sample photo") << QStringList{"sample:2"} << QString() << 0 << "collage"
                                  << collageParams("Royal Oil") << 500 << 100 << QSize(500, 375)
                                  << false;
    // Result and thumbnail sizes of 0 ask for the service default. The test expects 1600 on the
    // longer side, which gives 1600x1200 for this 4:3 sample.
    QTest::newRow("default size") << QStringList{"sample:1"} << QString() << 0 << "collage"
                                  << collageParams("Mono Square") << 0 << 0 << QSize(1600, 1200)
                                  << false;
    // The face crop makes the exact size unpredictable, so only the longer side, 400, is checked.
    // Without the crop, the 300x400 photo comes back as 300x400.
    QTest::newRow("caricature") << QStringList{"upload:300x400"} << QString() << 0 << "caricature"
                                << caricatureParams(5, true, true) << 400 << 120 << QSize()
                                << false;
    QTest::newRow("caricature without face crop")
        << QStringList{"upload:300x400"} << QString() << 0 << "caricature"
        << caricatureParams(14, false, false) << 400 << 120 << QSize(300, 400) << false;
    QTest::newRow("animated template")
        << one << QString() << 0 << "collage" << collageParams("Neon Nights", true) << 320 << 100
        << QSize(320, 240) << true;
    QTest::newRow("animation turned off")
        << one << QString() << 0 << "collage" << collageParams("Neon Nights", false) << 320 << 100
        << QSize(320, 240) << false;
    // animation=1 on a still template still gives a JPEG.
    QTest::newRow("animation asked of a still template")
        << one << QString() << 0 << "collage" << collageParams("Pencil Sketch", true) << 320 << 100
        << QSize(320, 240) << false;
    QTest::newRow("animated montage")
        << QStringList{"upload:200x150", "upload:150x200"} << QString() << 0 << "collage"
        << collageParams("Memory Wall", true) << 300 << 100 << QSize() << true;
    // animated_caricature gives a GIF even for a single photo.
    QTest::newRow("morphing") << QStringList{"upload:300x400"} << QString() << 0
                              << "animated_caricature" << caricatureParams(0, true, false) << 240
                              << 100 << QSize() << true;
}

void TestServiceProcessing::tasksAreRendered() {
    QFETCH(QStringList, sources);
    QFETCH(QString, rectf);
    QFETCH(int, rotation);
    QFETCH(QString, method);
    QFETCH(QString, params);
    QFETCH(int, resultSize);
    QFETCH(int, thumbnailSize);
    QFETCH(QSize, size);
    QFETCH(bool, animated);

    QList<PhotoItem> photos;
    for (int i = 0; i < sources.size(); ++i) {
        // Each source uses its index as the seed, so uploaded photos differ. Every item shares the
        // row's crop and turn.
        const QString url = photoUrl(sources[i], i);
        QVERIFY2(!url.isEmpty(), qPrintable(sources[i]));
        photos.append({url, rectf, rotation});
    }
    const ServiceReply accepted =
        postTask(taskXml(photos, method, params, resultSize, thumbnailSize));
    QCOMPARE(accepted.status, 200);
    const QHash<QString, QString> task = answerFields(accepted.body);
    QVERIFY2(!task.contains("!") && !task.contains("err_code"), accepted.body.constData());
    const QString requestId = task.value("request_id");
    // Request ids are 32 lower-case hex digits, and the result addresses checked below are built
    // from them.
    QVERIFY(QRegularExpression("^[0-9a-f]{32}$").match(requestId).hasMatch());

    const QHash<QString, QString> result = poll(requestId);
    QCOMPARE(result.value("status"), QStringLiteral("OK"));
    QCOMPARE(result.value("request_id"), requestId);
    const QString suffix = animated ? QStringLiteral(".gif") : QStringLiteral(".jpg");
    // Results are named <id>.gif when animated and <id>.jpg otherwise. The thumbnail is always
    // <id>_thumb.jpg.
    QCOMPARE(result.value("result_url"), base() + "/results/" + requestId + suffix);
    QCOMPARE(result.value("thumb1_url"), base() + "/results/" + requestId + "_thumb.jpg");

    const ServiceReply file = ServiceReply::collect(
        m_network->get(ServiceReply::requestFor(QUrl(result.value("result_url")))));
    QCOMPARE(file.status, 200);
    QCOMPARE(file.contentType, animated ? QByteArray("image/gif") : QByteArray("image/jpeg"));
    const Decoded decoded = decode(file.body);
    QVERIFY(!decoded.image.isNull());
    QCOMPARE(decoded.format, animated ? QByteArray("gif") : QByteArray("jpeg"));
    if (animated)
        QVERIFY2(decoded.frames > 1, qPrintable(QString::number(decoded.frames)));
    // A result size of 0 stands for 1600 on the longer side.
    const int side = resultSize > 0 ? resultSize : 1600;
    if (size.isValid())
        QCOMPARE(decoded.image.size(), size);
    else
        QCOMPARE(std::max(decoded.image.width(), decoded.image.height()), side);

    const ServiceReply thumbnail = ServiceReply::collect(
        m_network->get(ServiceReply::requestFor(QUrl(result.value("thumb1_url")))));
    QCOMPARE(thumbnail.status, 200);
    const QImage thumb = QImage::fromData(thumbnail.body, "JPEG");
    QVERIFY(!thumb.isNull());
    // The thumbnail's longer side is the asked size, capped at the result's: 200 with a 640 result
    // gives 200, and 0 gives the result's side.
    QCOMPARE(std::max(thumb.width(), thumb.height()),
             thumbnailSize > 0 ? std::min(thumbnailSize, side) : side);
    // Same picture, smaller.
    QVERIFY(qAbs(double(thumb.width()) / thumb.height() -
                 double(decoded.image.width()) / decoded.image.height()) < 0.05);
}

void TestServiceProcessing::captionsOnTextTemplatesOnly_data() {
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("drawn");

    // '&' and '<' in the caption cannot reach the XML as markup, because collageParams
    // base64-encodes the caption.
    QTest::newRow("text template") << "Vintage Postcard"
                                   << "Hello & <world>" << true;
    QTest::newRow("text beyond ASCII")
        << "Spooky Vignette" << QString::fromUtf8("Ünïcødé ☃ ;=") << true;
    QTest::newRow("text template, no caption") << "Vintage Postcard" << QString() << false;
    // A caption of spaces only counts as no caption.
    QTest::newRow("blank caption") << "Cover Star"
                                   << "   " << false;
    QTest::newRow("template without text") << "Pencil Sketch"
                                           << "Hello" << false;
}

void TestServiceProcessing::captionsOnTextTemplatesOnly() {
    QFETCH(QString, title);
    QFETCH(QString, caption);
    QFETCH(bool, drawn);

    const QString url = photoUrl(QStringLiteral("upload:480x360"), 3);
    QVERIFY(!url.isEmpty());
    // Renders the same photo at 480 with the given caption. A failed task only warns here, so the
    // service's description shows in the log before the null check below fails.
    const auto render = [&](const QString &text) {
        const ServiceReply accepted =
            postTask(taskXml({{url, {}, 0}}, "collage", collageParams(title, false, text), 480));
        const QHash<QString, QString> done = poll(answerFields(accepted.body).value("request_id"));
        if (done.value("status") != QLatin1String("OK"))
            qWarning("%s", qPrintable(done.value("description")));
        return QImage::fromData(ServiceReply::collect(m_network->get(ServiceReply::requestFor(
                                                          QUrl(done.value("result_url")))))
                                    .body,
                                "JPEG");
    };
    const QImage plain = render(QString());
    const QImage captioned = render(caption);
    QVERIFY(!plain.isNull() && !captioned.isNull());
    QCOMPARE(captioned.size(), plain.size());

    // Mean difference of the top half and of the bottom eighth, where a caption goes.
    const auto difference = [&](int top, int bottom) {
        qint64 sum = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = 0; x < plain.width(); ++x)
                sum += qAbs(qGray(plain.pixel(x, y)) - qGray(captioned.pixel(x, y)));
        // Mean absolute grey difference per pixel, from 0 to 255.
        return double(sum) / (double(bottom - top) * plain.width());
    };
    // The top half must match within 1 grey level on average, so the caption may change only the
    // lower part.
    QVERIFY(difference(0, plain.height() / 2) < 1.0);
    // The bottom eighth: for a 480x360 result, rows 315 to 359.
    const double band = difference(plain.height() * 7 / 8, plain.height());
    // A drawn caption must change that band by more than 5 levels on average. An undrawn one must
    // stay under 1, the margin allowed for JPEG noise.
    if (drawn)
        QVERIFY2(band > 5.0, qPrintable(QString::number(band)));
    else
        QVERIFY2(band < 1.0, qPrintable(QString::number(band)));
}

void TestServiceProcessing::everyCatalogueTemplateRenders_data() {
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("params");
    QTest::addColumn<int>("photos");
    QTest::addColumn<bool>("animated");

    QFile file(platform::Bundle::main().pathForResource("catalogue", "json"));
    QVERIFY2(file.open(QIODevice::ReadOnly), "the bundle holds no catalogue.json");
    const QJsonArray groups = QJsonDocument::fromJson(file.readAll()).object()["groups"].toArray();
    int rows = 0;
    for (const QJsonValue &group : groups) {
        // Groups marked local are not rendered by the service and get no row.
        if (group["local"].toBool())
            continue;
        for (const QJsonValue &entry : group["templates"].toArray()) {
            const QString title = entry["title"].toString();
            const bool animated = entry["animated"].toBool();
            const QByteArray row = (group["name"].toString() + "/" + title).toUtf8();
            // Templates of the anim group are caricatures addressed by templateId. An animated
            // template with an even id is sent as animated_caricature, which expects a GIF.
            if (group["name"].toString() == QLatin1String("anim")) {
                const int type = entry["templateId"].toInt();
                // The flags follow the id, so the set covers both values of each: crop_portrait
                // for ids not divisible by 3, cartoon for multiples of 4. Id 6, animated, gives
                // animated_caricature with both flags false.
                const bool morphing = animated && type % 2 == 0;
                QTest::newRow(row.constData())
                    << (morphing ? "animated_caricature" : "caricature")
                    << caricatureParams(type, type % 3 != 0, type % 4 == 0) << 1 << morphing;
            } else {
                // The photo count is the largest of the fixed count, the upper bound and 1. For
                // example, mphotosstrong 0 and mphotos 4 gives 4 photos.
                const int photos =
                    std::max({entry["mphotosstrong"].toInt(), entry["mphotos"].toInt(), 1});
                // Every collage is sent a caption, whether or not its template draws text.
                QTest::newRow(row.constData())
                    << "collage" << collageParams(title, animated, "Kelvo") << photos << animated;
            }
            ++rows;
        }
    }
    // A catalogue with no renderable template fails here rather than yielding an empty table.
    QVERIFY(rows > 0);
}

void TestServiceProcessing::everyCatalogueTemplateRenders() {
    QFETCH(QString, method);
    QFETCH(QString, params);
    QFETCH(int, photos);
    QFETCH(bool, animated);

    QList<PhotoItem> items;
    // Samples cycle 1, 2, 3. The same crop keeps 80% of the width and 90% of the height around the
    // centre, and the turns cycle 0, 90, 180, 270.
    for (int i = 0; i < photos; ++i)
        items.append({base() + QStringLiteral("/lumatic/samples/%1.jpg").arg(i % 3 + 1),
                      QStringLiteral("(0.100000,0.050000,0.900000,0.950000)"), 90 * (i % 4)});
    // Result 96 and thumbnail 48 keep each render small.
    const ServiceReply accepted = postTask(taskXml(items, method, params, 96, 48));
    const QString requestId = answerFields(accepted.body).value("request_id");
    QVERIFY2(!requestId.isEmpty(), accepted.body.constData());
    const QHash<QString, QString> done = poll(requestId);
    QVERIFY2(done.value("status") == QLatin1String("OK"), qPrintable(done.value("description")));
    const Decoded result =
        decode(ServiceReply::collect(
                   m_network->get(ServiceReply::requestFor(QUrl(done.value("result_url")))))
                   .body);
    QCOMPARE(std::max(result.image.width(), result.image.height()), 96);
    // Several frames come back exactly when the template is animated.
    QCOMPARE(result.frames > 1, animated);
}

// Two templates of one look and different tints: each task comes back in its own colours.
void TestServiceProcessing::templatesSharingALookKeepTheirTint() {
    QList<QImage> results;
    for (const QString &title :
         {QStringLiteral("Halftone Dots"), QStringLiteral("Newspaper Halftone")}) {
        // The same sample goes to both templates, at result 240 and thumbnail 60, so only the
        // template differs.
        const ServiceReply accepted = postTask(taskXml({{base() + "/lumatic/samples/1.jpg", {}, 0}},
                                                       "collage", collageParams(title), 240, 60));
        const QString requestId = answerFields(accepted.body).value("request_id");
        QVERIFY2(!requestId.isEmpty(), accepted.body.constData());
        const QHash<QString, QString> done = poll(requestId);
        QVERIFY2(done.value("status") == QLatin1String("OK"),
                 qPrintable(done.value("description")));
        results.append(decode(ServiceReply::collect(m_network->get(ServiceReply::requestFor(
                                                        QUrl(done.value("result_url")))))
                                  .body)
                           .image);
    }
    // The newspaper prints in near-black ink: where the photo's own colours give blue dots in
    // the sky, its dots stay grey.
    auto blueness = [](const QImage &image) {
        // Averages blue minus red over the top third of the image; for a 240x180 result that is 60
        // rows.
        double sum = 0;
        for (int y = 0; y < image.height() / 3; ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QRgb p = image.pixel(x, y);
                sum += qBlue(p) - qRed(p);
            }
        }
        return sum / (image.width() * (image.height() / 3));
    };
    // The margin between the two is 10 levels.
    QVERIFY2(
        blueness(results[0]) > blueness(results[1]) + 10,
        qPrintable(QStringLiteral("%1 %2").arg(blueness(results[0])).arg(blueness(results[1]))));
}

void TestServiceProcessing::catalogueReadsEachTemplatesLook() {
    QString error;
    // Parses a two-template catalogue from JSON text and checks what each template's look becomes.
    const std::optional<ProcessingCatalogue> catalogue = ProcessingCatalogue::fromJson(
        R"({"groups": [{"name": "cards", "templates": [
            {"title": "Blue Ink", "templateId": 1, "effect": "ink", "tint": "#1040c0",
             "sample": 3, "aspects": [[1.5, 1.0]]},
            {"title": "Face Card", "templateId": 2, "effect": "mono", "isFaceDetection": true,
             "mphotosstrong": 2, "aspects": [[0.75], [1.0]]}]}]})",
        &error);
    QVERIFY2(catalogue, qPrintable(error));
    const CatalogueTemplate ink = *catalogue->collageTemplate(QStringLiteral("Blue Ink"));
    // The tint is read from a #rrggbb string.
    QCOMPARE(ink.tint, QColor(0x10, 0x40, 0xc0));
    QCOMPARE(ink.previewSample, 3);
    QCOMPARE(ink.aspects, QList<QList<double>>{(QList<double>{1.5, 1.0})});
    QVERIFY(!ink.faceDetection);
    const CatalogueTemplate face = *catalogue->collageTemplate(QStringLiteral("Face Card"));
    // A template with no tint gets an invalid colour.
    QVERIFY(face.faceDetection && !face.tint.isValid());
    // With no sample given, the preview uses sample 1.
    QCOMPARE(face.previewSample, 1);
    // Aspects stay as given, one list of ratios per slot.
    QCOMPARE(face.aspects, (QList<QList<double>>{{0.75}, {1.0}}));
}

void TestServiceProcessing::catalogueRefusesLooksItCannotDraw_data() {
    QTest::addColumn<QByteArray>("entry");
    QTest::addColumn<QString>("message");

    // Each entry is spliced into one template after its templateId. message must appear somewhere
    // in the error text.
    QTest::newRow("tint not a colour")
        << QByteArray(R"("effect": "mono", "tint": "ink")") << "tint";
    // popart takes no tint, so even a valid colour is refused.
    QTest::newRow("tint on a look that takes none")
        << QByteArray(R"("effect": "popart", "tint": "#ff0000")") << "tint";
    // The service has samples 1 to 3, as samplesAreServed shows, so 4 is refused.
    QTest::newRow("no such sample")
        << QByteArray(R"("effect": "mono", "sample": 4)") << "no sample photo 4";
    // An aspect of 0 has no width.
    QTest::newRow("aspect of no width")
        << QByteArray(R"("effect": "mono", "aspects": [[0]])") << "aspect";
    QTest::newRow("unknown look") << QByteArray(R"("effect": "blur")")
                                  << "nothing the service can render";
}

void TestServiceProcessing::catalogueRefusesLooksItCannotDraw() {
    QFETCH(QByteArray, entry);
    QFETCH(QString, message);

    QString error;
    QVERIFY(!ProcessingCatalogue::fromJson(
        R"({"groups": [{"name": "cards", "templates": [{"title": "Card", "templateId": 1, )" +
            entry + "}]}]}",
        &error));
    QVERIFY2(error.contains(message), qPrintable(error));
}

void TestServiceProcessing::pollingSeesProgressFirst() {
    // The fixture holds each task in progress for at least this minimum time.
    m_service->setMinimumProcessingTime(100);
    const QString url = photoUrl(QStringLiteral("upload:64x64"), 1);
    const ServiceReply accepted =
        postTask(taskXml({{url, {}, 0}}, "collage", collageParams("Mono Square"), 64));
    const QString requestId = answerFields(accepted.body).value("request_id");
    QVERIFY(!requestId.isEmpty());
    // Not a measurement: by the first poll the minimum time has passed, and the small task
    // is most likely done, yet the first answer must still show the progress.
    QTest::qWait(250);

    QStringList statuses;
    const QHash<QString, QString> done = poll(requestId, &statuses);
    QCOMPARE(done.value("status"), QStringLiteral("OK"));
    // At least two answers arrive: the InProgress that must come first, then the final OK.
    QVERIFY2(statuses.size() >= 2, qPrintable(statuses.join(',')));
    QCOMPARE(statuses.first(), QStringLiteral("InProgress"));
    // While in progress an answer never looks ready to the application.
    QVERIFY(statuses.indexOf("OK") == statuses.size() - 1);
    // Ready answers stay ready.
    QCOMPARE(poll(requestId).value("thumb1_url"), done.value("thumb1_url"));
}

void TestServiceProcessing::photoNoCameraMakesFailsItsTask_data() {
    QTest::addColumn<QByteArray>("file");
    // What the task's error names.
    QTest::addColumn<QString>("refusal");
    // The oversized frame is refused by its dimensions, which the description names.
    QTest::newRow("more pixels than the limit") << HugeFrameJpeg::bytes() << "16973x65184";
    // The progressive CMYK frame at the pixel limit is refused for the memory its decode would
    // need, which the description gives in MiB.
    QTest::newRow("progressive CMYK at the pixel limit")
        << HugeFrameJpeg::bytes(HugeFrameJpeg::pixelLimit, HugeFrameJpeg::Coding::Progressive,
                                HugeFrameJpeg::cmyk)
        << "2048 MiB";
}

void TestServiceProcessing::photoNoCameraMakesFailsItsTask() {
    QFETCH(QByteArray, file);
    QFETCH(QString, refusal);
    const QString url = photoUrl(QStringLiteral("upload:64x64"), 1);
    QVERIFY(!url.isEmpty());
    // A kept photo whose header declares a frame no camera makes (uploads refuse one).
    QFile stored(m_service->dataDirectory() + "/uploads/" + QUrl(url).fileName());
    // The upload is overwritten in place under its own name, so the task passes the address checks
    // and fails only when the photo is decoded.
    QVERIFY(stored.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QVERIFY(stored.write(file) > 0);
    stored.close();

    const ServiceReply accepted =
        postTask(taskXml({{url, {}, 0}}, "collage", collageParams("Pencil Sketch"), 64));
    const QString requestId = answerFields(accepted.body).value("request_id");
    QVERIFY(!requestId.isEmpty());
    const QHash<QString, QString> done = poll(requestId);
    QCOMPARE(done.value("status"), QStringLiteral("Error"));
    // The task is accepted and then fails with err_code 600, rather than being refused at addtask.
    QCOMPARE(done.value("err_code"), QStringLiteral("600"));
    QVERIFY2(done.value("description").contains(refusal), qPrintable(done.value("description")));
}

void TestServiceProcessing::escapedAndUnencodedTextReadsBack() {
    const QString url = photoUrl(QStringLiteral("upload:64x48"), 2);
    QVERIFY(!url.isEmpty());
    QString escapedUrl;
    // Every character of the address becomes a decimal character reference ('h' becomes &#104;),
    // which an XML reader must turn back into the address.
    for (const QChar c : url)
        escapedUrl += QStringLiteral("&#%1;").arg(c.unicode());
    // A "%" the application leaves unencoded, and escaped text in the title and address.
    QByteArray xml = taskXml({{escapedUrl, {}, 0}}, "collage",
                             collageParams(QStringLiteral("Pencil&#x20;Sketch")), 64);
    // Adds a comment holding a bare '%' before non-hex letters and a '&'. The change comes before
    // postTask signs, so the signature still matches, and the service's form decoding must
    // tolerate the stray '%'.
    xml.replace("<image_list>", "<!-- 100% cotton, 5%ZZ & more --><image_list>");
    const ServiceReply accepted = postTask(xml);
    const QHash<QString, QString> answer = answerFields(accepted.body);
    QVERIFY2(answer.contains("request_id"), accepted.body.constData());
    QCOMPARE(poll(answer.value("request_id")).value("status"), QStringLiteral("OK"));
}

void TestServiceProcessing::refusedTasks_data() {
    QTest::addColumn<QByteArray>("applicationId");
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QByteArray>("signature");
    // Sent as it is when not empty, else made of the three above.
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("errorCode");
    QTest::addColumn<int>("status");

    // Placeholders filled by the test: "@app" the application id ("@app_lower" in lower
    // case), "@sign" the task's signature ("@upper" in upper case, "@bytekey" keyed with
    // the bytes the key's digits spell, "@other" of another text), "@upload" a stored
    // upload's address, "@base" this instance's address, "@data" the encoded task.
    const auto row = [](const char *name, const QByteArray &applicationId, const QByteArray &xml,
                        const QByteArray &signature, const QByteArray &body, int code, int status) {
        QTest::newRow(name) << applicationId << xml << signature << body << code << status;
    };
    // Task rows carry our application's id and a correct signature, and expect 400 with the given
    // code.
    const auto task = [&](const char *name, const QByteArray &xml, int code) {
        row(name, "@app", xml, "@sign", {}, code, 400);
    };
    const QList<PhotoItem> one{{"@upload", {}, 0}};
    const QList<PhotoItem> two{{"@upload", {}, 0}, {"@upload", {}, 0}};
    // A valid one-photo task at 64. Most rows below change one thing in it or build a variant of
    // it.
    const QByteArray good = taskXml(one, "collage", collageParams("Pencil Sketch"), 64);
    const auto photoAt = [](const QString &url) {
        return taskXml({{url, {}, 0}}, "collage", collageParams("Pencil Sketch"));
    };

    // An application id other than the fixture's gets 605 and 403.
    row("other application", "A0000000000000000000000000FF", good, "@sign", {}, 605, 403);
    // The id must match in its own case.
    row("application id in lower case", "@app_lower", good, "@sign", {}, 605, 403);
    row("signature of another text", "@app", good, "@other", {}, 606, 403);
    row("signature keyed with the key's bytes", "@app", good, "@bytekey", {}, 606, 403);
    // The signature must be lower-case hex, as hmacSha1 produces it.
    row("signature in upper case", "@app", good, "@upper", {}, 606, 403);
    // A body without a sign_data field is malformed (604, 400), not a bad signature.
    row("no signature", {}, good, {}, "app_id=@app&data=@data", 604, 400);
    // The length, 11 bytes including a NUL, is given explicitly because the text holds a zero
    // byte.
    row("garbage body", {}, {}, {}, QByteArray("\x00\x01\xfe garbage", 11), 604, 400);
    // Elements that are never closed.
    task("not XML", "<image_process_call><image_list>", 607);
    task("other root", QByteArray(good).replace("image_process_call", "task"), 607);
    task("no photo", taskXml({}, "collage", collageParams("Pencil Sketch")), 607);
    task("unknown method", taskXml(one, "blur", collageParams("Pencil Sketch")), 607);
    // Two photos that both carry order 1.
    task("two orders alike",
         taskXml(two, "collage", collageParams("Insta Grid")).replace("order=\"2\"", "order=\"1\""),
         607);
    // A result size of 5000 is refused.
    task("size too large", taskXml(one, "collage", collageParams("Pencil Sketch"), 5000), 607);
    // A result quality of 101 is refused.
    task("quality above 100", taskXml(one, "collage", collageParams("Pencil Sketch"), 64, 0, 101),
         607);
    // A right edge at 1.5 lies outside the photo.
    task("crop outside the photo",
         taskXml({{"@upload", "(0.500000,0.000000,1.500000,1.000000)", 0}}, "collage",
                 collageParams("Pencil Sketch")),
         607);
    // The top equals the bottom, so the crop has no area.
    task("crop without area along an edge",
         taskXml({{"@upload", "(0.000000,0.000000,1.000000,0.000000)", 0}}, "collage",
                 collageParams("Pencil Sketch")),
         607);
    task("turn that is no quarter",
         taskXml({{"@upload", {}, 45}}, "collage", collageParams("Pencil Sketch")), 607);
    // "@@@" is not base64.
    task("caption that is not base64",
         taskXml(one, "collage", "template_name=Pencil Sketch;animation=0;text=@@@"), 607);
    task("too few photos for the template",
         taskXml(one, "collage", collageParams("Double Exposure")), 607);
    task("too many photos for the template",
         taskXml(two, "collage", collageParams("Pencil Sketch")), 607);
    task("unknown template", taskXml(one, "collage", collageParams("Pencil Sketches")), 608);
    task("caricature by title", taskXml(one, "collage", collageParams("Smile")), 608);
    // Type 14 renders in tasksAreRendered; 15 is refused as unknown.
    task("caricature type 15", taskXml(one, "caricature", caricatureParams(15, true, true)), 608);
    task("caricature type not a number",
         taskXml(one, "caricature", "type=smile;crop_portrait=true;cartoon=true"), 608);
    // The remaining rows give photo addresses the service refuses with 609: another host, another
    // port on the loopback host, an upload never kept, a path climbing out of uploads, sample 4
    // and a local file.
    task("foreign host", photoAt("http://example.com/a.jpg"), 609);
    task("our host, other port", photoAt("http://127.0.0.1:1/lumatic/samples/1.jpg"), 609);
    task("upload never kept", photoAt("@base/uploads/0123456789abcdef0123456789abcdef.jpg"), 609);
    task("climb out of the uploads", photoAt("@base/uploads/../pro_conf.json"), 609);
    task("sample 4", photoAt("@base/lumatic/samples/4.jpg"), 609);
    task("local file", photoAt("file:///etc/passwd"), 609);
}

void TestServiceProcessing::refusedTasks() {
    QFETCH(QByteArray, applicationId);
    QFETCH(QByteArray, xml);
    QFETCH(QByteArray, signature);
    QFETCH(QByteArray, body);
    QFETCH(int, errorCode);
    QFETCH(int, status);

    const platform::ServiceSettings &settings = m_service->settings();
    const QString key = settings.secret(Secret::SigningKey);
    const QByteArray app = settings.secret(Secret::ApplicationId).toLatin1();
    const ServiceReply stored = upload(encoded(photo({32, 32}), "JPEG"));
    QCOMPARE(stored.status, 200);
    // The placeholders are filled before signing, so the signature covers the XML that is actually
    // sent.
    xml.replace("@upload", stored.body).replace("@base", base().toUtf8());
    // QByteArray::fromHex reads the key's hex digits as bytes. Passing those through
    // QString::fromLatin1 makes hmacSha1's toLatin1 return the same bytes.
    const QByteArray keyBytes = QByteArray::fromHex(key.toLatin1());
    signature.replace("@sign", hmacSha1(xml, key))
        .replace("@upper", hmacSha1(xml, key).toUpper())
        .replace("@bytekey", hmacSha1(xml, QString::fromLatin1(keyBytes)))
        .replace("@other", hmacSha1("<other/>", key));
    applicationId.replace("@app_lower", app.toLower()).replace("@app", app);
    body.replace("@app", app).replace("@data", encodedForUrl(xml));
    // Rows with an empty body get one built from the three filled fields.
    if (body.isEmpty())
        body = formBody(applicationId, xml, signature);

    QNetworkRequest request = ServiceReply::requestFor(m_service->url(QStringLiteral("/addtask")));
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
    const ServiceReply reply = ServiceReply::collect(m_network->post(request, body));
    QCOMPARE(reply.status, status);
    const QHash<QString, QString> answer = answerFields(reply.body);
    // Every refusal must still be a well-formed XML answer with an Error status, a code, a
    // description and no request id.
    QVERIFY2(!answer.contains("!"), reply.body.constData());
    QCOMPARE(answer.value("status"), QStringLiteral("Error"));
    QCOMPARE(answer.value("err_code").toInt(), errorCode);
    QVERIFY(!answer.value("description").isEmpty());
    QVERIFY(!answer.contains("request_id"));
    // Secrets never come back.
    QVERIFY(!reply.body.contains(key.toLatin1()));
    QVERIFY(!reply.body.contains(hmacSha1(xml, key)));
}

void TestServiceProcessing::unknownRequestIds_data() {
    QTest::addColumn<QString>("query");

    QTest::newRow("never given") << "request_id=0123456789abcdef0123456789abcdef";
    // %2F decodes to '/', so this asks for a path outside the results. It must be treated as an
    // unknown id.
    QTest::newRow("not an id") << "request_id=..%2F..%2Fpro_conf.json";
    QTest::newRow("empty") << "request_id=";
    // No query at all.
    QTest::newRow("missing") << QString();
}

void TestServiceProcessing::unknownRequestIds() {
    QFETCH(QString, query);

    const ServiceReply reply = ServiceReply::collect(
        m_network->get(ServiceReply::requestFor(m_service->url("/getresult?" + query))));
    const QHash<QString, QString> answer = answerFields(reply.body);
    // Every case is a 404 with err_code 603 and no thumbnail address.
    QCOMPARE(reply.status, 404);
    QCOMPARE(answer.value("status"), QStringLiteral("Error"));
    QCOMPARE(answer.value("err_code"), QStringLiteral("603"));
    QVERIFY(answer.value("thumb1_url").isEmpty());
}

void TestServiceProcessing::resultFilesOnlyByTheirOwnNames_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("status");

    QTest::newRow("result") << "/results/@id.jpg" << 200;
    QTest::newRow("thumbnail") << "/results/@id_thumb.jpg" << 200;
    // Only the suffix that was produced is served. This still task made a JPEG, so .gif gives 404.
    QTest::newRow("other suffix") << "/results/@id.gif" << 404;
    QTest::newRow("other thumbnail") << "/results/@id_thumb.gif" << 404;
    QTest::newRow("id alone") << "/results/@id" << 404;
    QTest::newRow("never made") << "/results/0123456789abcdef0123456789abcdef.jpg" << 404;
}

void TestServiceProcessing::resultFilesOnlyByTheirOwnNames() {
    QFETCH(QString, path);
    QFETCH(int, status);

    const ServiceReply accepted = postTask(taskXml({{base() + "/lumatic/samples/1.jpg", {}, 0}},
                                                   "collage", collageParams("Pencil Sketch"), 64));
    const QString requestId = answerFields(accepted.body).value("request_id");
    QCOMPARE(poll(requestId).value("status"), QStringLiteral("OK"));
    const QUrl url = m_service->url(QString(path).replace("@id", requestId));
    QCOMPARE(ServiceReply::collect(m_network->get(ServiceReply::requestFor(url))).status, status);
    // HEAD answers with the same status as GET.
    QCOMPARE(ServiceReply::collect(m_network->head(ServiceReply::requestFor(url))).status, status);
}

void TestServiceProcessing::scriptedFaultsTakeOverAndHandBack() {
    const QString url = photoUrl(QStringLiteral("upload:32x32"), 0);
    const ServiceReply accepted =
        postTask(taskXml({{url, {}, 0}}, "collage", collageParams("Pencil Sketch"), 64));
    const QString requestId = answerFields(accepted.body).value("request_id");
    QVERIFY(!requestId.isEmpty());

    const QByteArray busy = "<image_process_response><status>Error</status><err_code>601</err_code>"
                            "<description>busy</description></image_process_response>";
    // only(1): the scripted answer replaces the next getresult once, and the real handler answers
    // after that.
    m_service->script(QStringLiteral("/getresult"), ScriptedResponse::answer(200, busy).only(1));
    // A client resends a request whose connection dropped: the drop holds until cleared.
    m_service->script(QStringLiteral("/upload.php/"), ScriptedResponse::dropped());

    const QUrl pollUrl = m_service->url("/getresult?request_id=" + requestId);
    // The direct request receives the busy text byte for byte. poll() then gets the real answer,
    // because the script has been used up.
    QCOMPARE(ServiceReply::collect(m_network->get(ServiceReply::requestFor(pollUrl))).body, busy);
    QCOMPARE(poll(requestId).value("status"), QStringLiteral("OK"));

    // The dropped connection shows up as a network error rather than an HTTP status.
    QVERIFY(upload(encoded(photo({16, 16}), "JPEG")).error != QNetworkReply::NoError);
    m_service->clearScripts();
    // Once the scripts are cleared, uploads work again.
    QCOMPARE(upload(encoded(photo({16, 16}), "JPEG")).status, 200);
}

void TestServiceProcessing::servicesAnswerUnderTheirOwnBasePaths() {
    QTemporaryDir folder;
    QFile settings(folder.filePath("settings.json"));
    QVERIFY(settings.open(QIODevice::WriteOnly));
    // One host and port, with each service under its own base path: processing under /api, upload
    // under /up/, samples under /cdn, previews under /pv.
    settings.write(QJsonDocument(QJsonObject{{"processing", "http://127.0.0.1:47810/api"},
                                             {"upload", "http://127.0.0.1:47810/up/"},
                                             {"samples", "http://127.0.0.1:47810/cdn"},
                                             {"previews", "http://127.0.0.1:47810/pv"}})
                       .toJson());
    settings.close();
    // Replaces the fixture from init with one that reads these settings. The assignment destroys
    // the old one.
    m_service = std::make_unique<LocalServiceFixture>(settings.fileName());
    QVERIFY2(m_service->isRunning(), qPrintable(m_service->errorString()));

    // Built by hand because upload() posts to the default upload path.
    auto *multipart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    QHttpPart part;
    part.setHeader(QNetworkRequest::ContentDispositionHeader,
                   QStringLiteral("form-data; name=\"img.jpg\"; filename=\"a.jpg\""));
    part.setBody(encoded(photo({40, 30}), "JPEG"));
    multipart->append(part);
    QNetworkReply *posted =
        m_network->post(ServiceReply::requestFor(m_service->url("/up/upload.php/")), multipart);
    multipart->setParent(posted);
    const ServiceReply uploaded = ServiceReply::collect(posted);
    QCOMPARE(uploaded.status, 200);
    const QString uploadUrl = QString::fromUtf8(uploaded.body);
    QVERIFY2(uploadUrl.startsWith(base() + "/up/uploads/"), uploaded.body.constData());
    QCOMPARE(
        ServiceReply::collect(m_network->head(ServiceReply::requestFor(QUrl(uploadUrl)))).status,
        200);
    // Each service's files only under its own path.
    QCOMPARE(ServiceReply::collect(m_network->head(ServiceReply::requestFor(
                                       QUrl(QString(uploadUrl).replace("/up/", "/")))))
                 .status,
             404);
    // Samples answer only under /cdn.
    QCOMPARE(ServiceReply::collect(
                 m_network->get(ServiceReply::requestFor(m_service->url("/lumatic/samples/1.jpg"))))
                 .status,
             404);

    // One uploaded photo and one sample, each addressed under its own service's base path.
    const QByteArray xml =
        taskXml({{uploadUrl, {}, 0}, {base() + "/cdn/lumatic/samples/1.jpg", {}, 0}}, "collage",
                collageParams("Best Friends"), 120);
    const platform::ServiceSettings &values = m_service->settings();
    QNetworkRequest request = ServiceReply::requestFor(m_service->url("/api/addtask"));
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
    const ServiceReply accepted = ServiceReply::collect(
        m_network->post(request, formBody(values.secret(Secret::ApplicationId).toLatin1(), xml,
                                          hmacSha1(xml, values.secret(Secret::SigningKey)))));
    const QString requestId = answerFields(accepted.body).value("request_id");
    QVERIFY2(!requestId.isEmpty(), accepted.body.constData());
    const QHash<QString, QString> done = poll(requestId, nullptr, base() + "/api/getresult");
    QCOMPARE(done.value("status"), QStringLiteral("OK"));
    // Result files are served under the processing path.
    QCOMPARE(done.value("result_url"), base() + "/api/results/" + requestId + ".jpg");
    QCOMPARE(ServiceReply::collect(
                 m_network->get(ServiceReply::requestFor(QUrl(done.value("thumb1_url")))))
                 .status,
             200);
    // Previews are served under /pv.
    QCOMPARE(ServiceReply::collect(m_network->get(ServiceReply::requestFor(m_service->url(
                                       "/pv/lumatic/ios/previews/284-q60/best_friends.jpg"))))
                 .status,
             200);
}

void TestServiceProcessing::samplesAreServed_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("number");

    QTest::newRow("1") << "1.jpg" << 1;
    QTest::newRow("2") << "2.jpg" << 2;
    QTest::newRow("3") << "3.jpg" << 3;
    // Only samples 1 to 3 with .jpg are served. 0, 4, the bundle's own file name and .png give
    // 404.
    QTest::newRow("0") << "0.jpg" << 0;
    QTest::newRow("4") << "4.jpg" << 0;
    QTest::newRow("bundle's own name") << "sample_1.jpg" << 0;
    QTest::newRow("other extension") << "1.png" << 0;
}

void TestServiceProcessing::samplesAreServed() {
    QFETCH(QString, name);
    QFETCH(int, number);

    const QUrl url = m_service->url("/lumatic/samples/" + name);
    const ServiceReply get = ServiceReply::collect(m_network->get(ServiceReply::requestFor(url)));
    const ServiceReply head = ServiceReply::collect(m_network->head(ServiceReply::requestFor(url)));
    if (number == 0) {
        QCOMPARE(get.status, 404);
        QCOMPARE(head.status, 404);
        return;
    }
    QFile sample(platform::Bundle::main().pathForResource(QStringLiteral("sample_%1").arg(number),
                                                          QStringLiteral("jpg")));
    QVERIFY2(sample.open(QIODevice::ReadOnly), "the bundle holds no samples");
    QCOMPARE(get.status, 200);
    QCOMPARE(get.contentType, QByteArray("image/jpeg"));
    // The served bytes must be the bundle's sample_N.jpg unchanged.
    QCOMPARE(get.body, sample.readAll());
    QCOMPARE(head.status, 200);
    QCOMPARE(head.header("Content-Length"), QByteArray::number(get.body.size()));
}

void TestServiceProcessing::previewsAreRenderedAndKept_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("exists");

    // Preview names are titles in lower case with spaces turned into underscores, so "Pencil
    // Sketch" and "Pencil_Sketch" are refused.
    QTest::newRow("one photo") << "pencil_sketch.jpg" << true;
    QTest::newRow("framed") << "golden_frame.jpg" << true;
    QTest::newRow("montage of fifteen") << "party_collage.jpg" << true;
    QTest::newRow("animated template") << "neon_nights.jpg" << true;
    QTest::newRow("caricature") << "fat-cheeked.jpg" << true;
    QTest::newRow("title as it is") << "Pencil Sketch.jpg" << false;
    QTest::newRow("capitals") << "Pencil_Sketch.jpg" << false;
    QTest::newRow("no extension") << "pencil_sketch" << false;
    QTest::newRow("unknown") << "nothing_at_all.jpg" << false;
    QTest::newRow("climb out") << "../pro_conf.json" << false;
}

void TestServiceProcessing::previewsAreRenderedAndKept() {
    QFETCH(QString, name);
    QFETCH(bool, exists);

    // The name is percent-encoded, so a space or '/' reaches the service inside one path segment;
    // '/' becomes %2F.
    const QUrl url = m_service->url("/lumatic/ios/previews/284-q60/" +
                                    QString::fromLatin1(QUrl::toPercentEncoding(name)));
    const ServiceReply first = ServiceReply::collect(m_network->get(ServiceReply::requestFor(url)));
    const QDir kept(m_service->dataDirectory() + "/previews");
    if (!exists) {
        QCOMPARE(first.status, 404);
        // A refused name renders nothing and keeps no file.
        QVERIFY(kept.entryList(QDir::Files).isEmpty());
        return;
    }
    QCOMPARE(first.status, 200);
    QCOMPARE(first.contentType, QByteArray("image/jpeg"));
    const QImage preview = QImage::fromData(first.body, "JPEG");
    // The preview's longer side is 284.
    QCOMPARE(std::max(preview.width(), preview.height()), 284);
    // Exactly one file is kept, named as asked.
    QCOMPARE(kept.entryList(QDir::Files), QStringList{name});

    // The kept file is what is served from now on.
    QFile file(kept.filePath(name));
    QVERIFY(file.open(QIODevice::WriteOnly));
    const QByteArray replaced = encoded(photo({10, 10}), "JPEG");
    file.write(replaced);
    file.close();
    // The second request returns the replaced bytes, so the service serves the kept file rather
    // than rendering again.
    QCOMPARE(ServiceReply::collect(m_network->get(ServiceReply::requestFor(url))).body, replaced);
}

void TestServiceProcessing::previewsOfAGroupLookTheirOwn_data() {
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<bool>("faces");

    QFile file(platform::Bundle::main().pathForResource("catalogue", "json"));
    QVERIFY2(file.open(QIODevice::ReadOnly), "the bundle holds no catalogue.json");
    const QJsonArray groups = QJsonDocument::fromJson(file.readAll()).object()["groups"].toArray();
    for (const QJsonValue &group : groups) {
        QStringList names;
        for (const QJsonValue &entry : group["templates"].toArray())
            names.append(entry["title"].toString().toLower().replace(' ', '_') + ".jpg");
        // A group with a single template has nothing to compare and gets no row. The anim group is
        // compared by its faces.
        if (names.size() > 1)
            QTest::newRow(qPrintable(group["name"].toString()))
                << names << (group["name"].toString() == QLatin1String("anim"));
    }
}

// A group's grid shows its templates' previews side by side: each must look its own. The
// caricatures all show the one face, so they differ where their warps act.
void TestServiceProcessing::previewsOfAGroupLookTheirOwn() {
    QFETCH(QStringList, names);
    QFETCH(bool, faces);

    QList<QImage> previews;
    for (const QString &name : std::as_const(names)) {
        const ServiceReply reply = ServiceReply::collect(m_network->get(ServiceReply::requestFor(
            m_service->url("/lumatic/ios/previews/284-q60/" +
                           QString::fromLatin1(QUrl::toPercentEncoding(name))))));
        QCOMPARE(reply.status, 200);
        previews.append(QImage::fromData(reply.body, "JPEG"));
        QVERIFY2(!previews.last().isNull(), qPrintable(name));
    }
    QStringList alike;
    // Every pair is compared once: 5 previews give 10 pairs.
    for (qsizetype a = 0; a < previews.size(); ++a) {
        for (qsizetype b = a + 1; b < previews.size(); ++b) {
            const double distance =
                faces ? ImageLikeness::largestLocalDistance(previews[a], previews[b])
                      : ImageLikeness::distance(previews[a], previews[b]);
            if (distance < (faces ? ImageLikeness::kLocallyAlike : ImageLikeness::kAlike))
                alike.append(QStringLiteral("%1 ~ %2 (%3)")
                                 .arg(names[a], names[b])
                                 .arg(distance, 0, 'f', 1));
        }
    }
    QVERIFY2(alike.isEmpty(), qPrintable(alike.join(QStringLiteral(", "))));
}

void TestServiceProcessing::executableRendersCaptionsWithoutADisplay() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // A catalogue of its own: one text template.
    QFile catalogue(folder.filePath("catalogue.json"));
    QVERIFY(catalogue.open(QIODevice::WriteOnly));
    catalogue.write(R"({"groups": [{"name": "cards", "title": "Cards", "groupId": 1, "templates": [
        {"title": "Caption Card", "templateId": 1, "effect": "mono", "isText": true}]}]})");
    catalogue.close();

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // With QT_QPA_PLATFORM, DISPLAY and WAYLAND_DISPLAY removed, the child has no display to use,
    // and drawing the caption must still work.
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    // Port 0 lets the system choose a port, which waitForPort reports. A result of 0 means the
    // service never started, and its stderr shows why.
    ServiceProcess service({"--port", "0", "--data", folder.filePath("data"), "--min-processing-ms",
                            "0", "--catalogue", catalogue.fileName()},
                           environment);
    const quint16 port = service.waitForPort();
    QVERIFY2(port != 0, service.process().readAllStandardError().constData());
    const QString address = QStringLiteral("http://127.0.0.1:%1").arg(port);

    const QByteArray xml =
        taskXml({{address + "/lumatic/samples/2.jpg", {}, 0}}, "collage",
                collageParams("Caption Card", false, QStringLiteral("Hello")), 200);
    // The signing secrets come from this test's fixture, and the separate process must accept the
    // same ones.
    const platform::ServiceSettings &settings = m_service->settings();
    QNetworkRequest request = ServiceReply::requestFor(QUrl(address + "/addtask"));
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
    const ServiceReply accepted = ServiceReply::collect(
        m_network->post(request, formBody(settings.secret(Secret::ApplicationId).toLatin1(), xml,
                                          hmacSha1(xml, settings.secret(Secret::SigningKey)))));
    const QString requestId = answerFields(accepted.body).value("request_id");
    QVERIFY2(!requestId.isEmpty(), accepted.body.constData());

    const QHash<QString, QString> done = poll(requestId, nullptr, address + "/getresult");
    QVERIFY2(done.value("status") == QLatin1String("OK"), qPrintable(done.value("description")));
    QVERIFY(done.value("result_url").startsWith(address + "/results/"));

    // Previews come from the given catalogue: caption_card exists, while pencil_sketch, which the
    // default catalogue serves, does not.
    QCOMPARE(
        ServiceReply::collect(m_network->get(ServiceReply::requestFor(QUrl(
                                  address + "/lumatic/ios/previews/284-q60/caption_card.jpg"))))
            .status,
        200);
    QCOMPARE(
        ServiceReply::collect(m_network->get(ServiceReply::requestFor(QUrl(
                                  address + "/lumatic/ios/previews/284-q60/pencil_sketch.jpg"))))
            .status,
        404);
}

void TestServiceProcessing::executableRejectsBadProcessingOptions_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");

    // "@" stands for the temporary folder. A bad option value must exit with 2, and a catalogue
    // that cannot be read with 1.
    QTest::newRow("negative time")
        << QStringList{"--min-processing-ms", "-5"} << 2 << "--min-processing-ms";
    QTest::newRow("time not a number")
        << QStringList{"--min-processing-ms", "soon"} << 2 << "--min-processing-ms";
    QTest::newRow("missing catalogue")
        << QStringList{"--catalogue", "@/missing.json"} << 1 << "@/missing.json";
    QTest::newRow("catalogue not JSON")
        << QStringList{"--catalogue", "@/bad.json"} << 1 << "@/bad.json";
}

void TestServiceProcessing::executableRejectsBadProcessingOptions() {
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, message);

    QTemporaryDir folder;
    QFile bad(folder.filePath("bad.json"));
    QVERIFY(bad.open(QIODevice::WriteOnly));
    // An unterminated array: bad.json exists but does not parse.
    bad.write("{ \"groups\": [");
    bad.close();
    arguments.replaceInStrings(QStringLiteral("@"), folder.path());
    message.replace(QStringLiteral("@"), folder.path());

    // The options under test come first, followed by a system-chosen port and a data folder.
    ServiceProcess service(arguments + QStringList{"--port", "0", "--data", folder.filePath("d")});
    // Allows 20 seconds for the process to exit on its own.
    QVERIFY(service.process().waitForFinished(20000));
    QCOMPARE(service.process().exitCode(), exitCode);
    const QString errors = QString::fromUtf8(service.process().readAllStandardError());
    QVERIFY2(errors.contains(message), qPrintable(errors));
}

QTEST_MAIN(TestServiceProcessing)
#include "tst_serviceprocessing.moc"
