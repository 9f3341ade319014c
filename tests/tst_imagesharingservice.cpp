/*
 * Tests a locally run HTTP image-upload service from the outside, starting a fresh service fixture
 * in init and destroying it in cleanup so no state carries between test functions. upload builds a
 * multipart form for /v1/images with a source-type field, an optional key and an optional PNG file
 * part, then sends it synchronously. The success test follows both returned links back to the same
 * service to fetch the stored bytes and the page that shows them. The data-driven tests check the
 * status codes and JSON error bodies of refused uploads, and a 404 for names the service never
 * issued.
 */
#include "EncodedImage.h"
#include "HugeFrameJpeg.h"
#include "LocalServiceFixture.h"
#include "Platform/Core/HttpRequest.h"
#include "Platform/Core/MultipartFormData.h"
#include "Platform/Core/SyncHttpClient.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

using platform::HttpRequest;
using platform::HttpResponse;
using platform::MultipartFormData;

namespace {

// Accepted by the fixture's service, as the success test's 200 shows; refusals also check that no
// answer ever echoes these bytes back.
const QString kKey = QStringLiteral("a0c7e2f95d14b8307e6a9c2d5f18b40e");

// The image is rebuilt on every call, and the success test compares the served bytes with a fresh
// call, so two calls must encode identically.
QByteArray pngBytes() {
    return EncodedImage::solid({20, 10}, Qt::magenta, "PNG");
}

// Only the URL is set; every other field keeps HttpRequest's defaults.
HttpRequest getRequest(const QUrl &url) {
    HttpRequest request;
    request.url = url;
    return request;
}

} // namespace

// The image-sharing service of kelvo-service, as a client other than ours would meet it.
class TestImageSharingService : public QObject {
    Q_OBJECT

private slots:
    void init();
    // Destroying the fixture here means each test function meets a service freshly started by
    // init.
    void cleanup() { m_service.reset(); }
    void sharedImageGetsAPageAndAnImageLink();
    void refusals_data();
    void refusals();
    void unknownNamesAreNotServed_data();
    void unknownNamesAreNotServed();

private:
    HttpResponse upload(const QString &key, const QByteArray &image, bool withKey = true);
    std::unique_ptr<LocalServiceFixture> m_service;
};

void TestImageSharingService::init() {
    m_service = std::make_unique<LocalServiceFixture>();
    // Fails the test with the fixture's own error text when the service did not start.
    QVERIFY2(m_service->isRunning(), qPrintable(m_service->errorString()));
}

HttpResponse TestImageSharingService::upload(const QString &key, const QByteArray &image,
                                             bool withKey) {
    MultipartFormData form(m_service->baseUrl(), QStringLiteral("/v1/images"));
    form.setField(QStringLiteral("images[src_type]"), QStringLiteral("file"));
    // withKey false leaves the app_key field out entirely, which differs from sending an empty
    // key; the "no key" row relies on this.
    if (withKey)
        form.setField(QStringLiteral("app_key"), key);
    // Only a null array omits the file part; an empty but non-null array would still be sent as a
    // file.
    if (!image.isNull())
        form.addFileData(QStringLiteral("images[src]"), image, QStringLiteral("img.png"),
                         QStringLiteral("image/png"));
    const std::optional<HttpRequest> request = form.request();
    // A form that cannot produce a request yields a default-constructed HttpResponse without
    // sending anything.
    return request ? platform::SyncHttpClient::send(*request) : HttpResponse();
}

void TestImageSharingService::sharedImageGetsAPageAndAnImageLink() {
    const HttpResponse answer = upload(kKey, pngBytes());
    QCOMPARE(answer.statusCode, 200);
    const QJsonDocument document = QJsonDocument::fromJson(answer.body);
    QVERIFY(document.isArray());
    QCOMPARE(document.array().size(), 1);
    const QJsonObject links = document.array().first().toObject().value("links").toObject();
    const QUrl page(links.value("web_page").toString());
    const QUrl medium(links.value("medium").toString());
    // Both links must name plain http and this fixture's port, so the fetches below reach the same
    // running service.
    for (const QUrl &link : {page, medium}) {
        QCOMPARE(link.scheme(), QStringLiteral("http"));
        QCOMPARE(link.port(), int(m_service->port()));
    }
    const HttpResponse image = platform::SyncHttpClient::send(getRequest(medium));
    QCOMPARE(image.statusCode, 200);
    QCOMPARE(image.body, pngBytes());
    const HttpResponse html = platform::SyncHttpClient::send(getRequest(page));
    QCOMPARE(html.statusCode, 200);
    // The page must embed the image by a path relative to itself, ../media/ followed by the file
    // name of the medium link.
    QVERIFY(html.body.contains("<img src=\"../media/" + medium.fileName().toUtf8() + "\""));
    // Kept for tests to read, like every other request.
    QCOMPARE(m_service->requests(QStringLiteral("/v1/images")).size(), 1);
}

void TestImageSharingService::refusals_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("withKey");
    QTest::addColumn<QByteArray>("image");
    QTest::addColumn<int>("status");
    // Same length as kKey, so the refusal comes from the value and not the shape.
    QTest::newRow("wrong key") << "0123456789abcdef0123456789abcdef" << true << pngBytes() << 403;
    QTest::newRow("no key") << "" << false << pngBytes() << 403;
    QTest::newRow("no image") << kKey << true << QByteArray() << 400;
    QTest::newRow("not an image") << kKey << true << QByteArray("plain text") << 400;
    QTest::newRow("frame no camera makes") << kKey << true << HugeFrameJpeg::bytes() << 400;
    QTest::newRow("progressive CMYK at the pixel limit")
        << kKey << true
        << HugeFrameJpeg::bytes(HugeFrameJpeg::pixelLimit, HugeFrameJpeg::Coding::Progressive,
                                HugeFrameJpeg::cmyk)
        << 400;
}

void TestImageSharingService::refusals() {
    QFETCH(QString, key);
    QFETCH(bool, withKey);
    QFETCH(QByteArray, image);
    QFETCH(int, status);
    const HttpResponse answer = upload(key, image, withKey);
    QCOMPARE(answer.statusCode, status);
    // A body that is not a JSON object parses to an empty object, whose missing error string then
    // fails the check.
    const QJsonObject error = QJsonDocument::fromJson(answer.body).object();
    QVERIFY(!error.value("error").toString().isEmpty());
    // The key never comes back.
    QVERIFY(!answer.body.contains(kKey.toUtf8()));
}

void TestImageSharingService::unknownNamesAreNotServed_data() {
    QTest::addColumn<QString>("path");
    QTest::newRow("page") << "/v1/pages/0123456789abcdef0123456789abcdef.png";
    QTest::newRow("image") << "/v1/media/0123456789abcdef0123456789abcdef.png";
    // Percent-encoded slashes try to climb out of the media folder; this must still be answered
    // 404.
    QTest::newRow("out of the folder") << "/v1/media/..%2F..%2Fsettings.json";
}

void TestImageSharingService::unknownNamesAreNotServed() {
    QFETCH(QString, path);
    QCOMPARE(platform::SyncHttpClient::send(getRequest(m_service->url(path))).statusCode, 404);
}

QTEST_MAIN(TestImageSharingService)
#include "tst_imagesharingservice.moc"
