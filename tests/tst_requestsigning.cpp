/*
 * Checks, with Qt Test data-driven slots, the pieces the client uses to build and sign an
 * image-processing request: URL escaping, base64 and hex text, HMAC-SHA1 digests, the
 * app_id/data/sign_data form body, per-method parameter strings, image list items, placeholder
 * filling, the whole task XML and the upload address check. Most test slots read one row at a time
 * from their matching _data slot through QFETCH, so a new case needs only a new row. Signatures in
 * the form-body test are recomputed here with QMessageAuthenticationCode from the shared
 * ServiceSettings secrets. Two helpers build ProcessInfo and ProcessInfoCartoon models for the
 * parameter and XML tests.
 */
#include "Platform/Core/ServiceSettings.h"
#include "Processing/ProcessInfo.h"
#include "Processing/ProcessInfoCartoon.h"
#include "Processing/ProcessingURLManager.h"
#include "Processing/TWRequestOperation.h"
#include "Processing/TWUploadOperation.h"
#include "TestHome.h"
#include "Utilities/URLEncoding.h"
#include "Utilities/Utility.h"

#include <QMessageAuthenticationCode>
#include <QtTest>

#include <memory>

namespace {

// A request model whose method the client does not know.
class UnknownMethodInfo : public ProcessInfo {
public:
    // Passes the raw method number straight to the base, so rows can use numbers such as 0, 7 or 9
    // that paramsByProcessInfo and taskXml turn down.
    explicit UnknownMethodInfo(qint32 method) : ProcessInfo(method) {}
};

// How a web form is decoded: "+" is a space, "%XX" a byte.
QByteArray formDecoded(const QByteArray &text) {
    // Order matters: '+' becomes a space before percent decoding, so an escaped plus survives,
    // e.g. "a%2Bb+c" gives "a%2Bb c" and then "a+b c".
    QByteArray spaced = text;
    spaced.replace('+', ' ');
    return QByteArray::fromPercentEncoding(spaced);
}

// Uses a default-constructed ProcessInfo, which the taskXml test shows is sent as the collage
// method; rows wrap the result in shared_ptr because test data values must be copyable.
std::unique_ptr<ProcessInfo> collage(const QString &name, bool animated, const QString &text) {
    auto info = std::make_unique<ProcessInfo>();
    info->setTemplateName(name);
    info->setAnimated(animated);
    info->setText(text);
    return info;
}

// Returns the cartoon model through its base pointer; the morphing flag never shows in the params
// string but turns the method name into animated_caricature in the task XML.
std::unique_ptr<ProcessInfo> caricature(qint32 type, bool cropPortrait, bool cartoon,
                                        bool morphing) {
    auto info = std::make_unique<ProcessInfoCartoon>();
    info->setCartoonEffectType(type);
    info->setIsCropPortrait(cropPortrait);
    info->setUseCartoon(cartoon);
    info->setUseMorphing(morphing);
    return info;
}

} // namespace

class TestRequestSigning : public QObject {
    Q_OBJECT

private slots:
    // QTest runs these slots in declaration order, and each name_data slot fills the table that
    // the slot called name then reads row by row.
    void encodedForURL_data();
    void encodedForURL();
    void base64_data();
    void base64();
    void hexBytes_data();
    void hexBytes();
    void hmacSha1_data();
    void hmacSha1();
    void formBodyCarriesTheSignedTask_data();
    void formBodyCarriesTheSignedTask();
    void params_data();
    void params();
    void imageItem_data();
    void imageItem();
    void filledTemplate_data();
    void filledTemplate();
    void taskXml();
    void taskXmlRefusesIncompleteRuns_data();
    void taskXmlRefusesIncompleteRuns();
    void uploadAddressPattern_data();
    void uploadAddressPattern();

private:
    TestHome m_home;
};

void TestRequestSigning::encodedForURL_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("encoded");

    // Every character of this set comes out as an upper-case %XX escape.
    const QString reserved = QStringLiteral(";/?:@&=+$,[]#!'()*");
    QTest::newRow("reserved characters")
        << reserved << "%3B%2F%3F%3A%40%26%3D%2B%24%2C%5B%5D%23%21%27%28%29%2A";
    // The percent sign is escaped too, so encoding twice is not the same as encoding once, as the
    // next row's "%26" turning into "%2526" shows.
    QTest::newRow("percent sign") << "100%"
                                  << "100%25";
    QTest::newRow("an escape stays an escape") << "a%26b"
                                               << "a%2526b";
    // Only '=' and '/' are escaped here; quotes, angle brackets, line breaks, tabs and -_.~ pass
    // through unchanged.
    QTest::newRow("kept as they are") << "<a b=\"c\">\n\t-_.~</a>"
                                      << "<a b%3D\"c\">\n\t-_.~<%2Fa>";
    // Characters beyond ASCII are left as they are rather than turned into UTF-8 percent escapes.
    QTest::newRow("beyond ASCII") << "Café ☃"
                                  << "Café ☃";
    QTest::newRow("empty") << ""
                           << "";
}

void TestRequestSigning::encodedForURL() {
    QFETCH(QString, text);
    QFETCH(QString, encoded);
    // Both checks must hold for every row, so a '+' in the text has to come out as %2B, or the
    // decoder would turn it into a space.
    QCOMPARE(URLEncoding::encodedForURL(text), encoded);
    // What a web form decoder makes of it is the text itself.
    QCOMPARE(QString::fromUtf8(formDecoded(encoded.toUtf8())), text);
}

void TestRequestSigning::base64_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<qint64>("length");
    QTest::addColumn<QString>("text");

    // RFC 4648, section 10.
    QTest::newRow("empty") << QByteArray("") << qint64(0) << "";
    // One and two input bytes give two and one '=' pads; three bytes give none.
    QTest::newRow("f") << QByteArray("f") << qint64(1) << "Zg==";
    QTest::newRow("fo") << QByteArray("fo") << qint64(2) << "Zm8=";
    QTest::newRow("foo") << QByteArray("foo") << qint64(3) << "Zm9v";
    QTest::newRow("foob") << QByteArray("foob") << qint64(4) << "Zm9vYg==";
    QTest::newRow("fooba") << QByteArray("fooba") << qint64(5) << "Zm9vYmE=";
    QTest::newRow("foobar") << QByteArray("foobar") << qint64(6) << "Zm9vYmFy";
    // The length argument bounds the read, so only the first three bytes of "foobar" are encoded.
    QTest::newRow("part of the buffer") << QByteArray("foobar") << qint64(3) << "Zm9v";
    // No line breaks, however long.
    QTest::newRow("high bytes, long")
        << QByteArray(60, char(0xfb)) << qint64(60) << QStringLiteral("+/v7").repeated(20);
    // A negative length yields an empty string instead of reading anything.
    QTest::newRow("negative length") << QByteArray("foo") << qint64(-1) << "";
}

void TestRequestSigning::base64() {
    QFETCH(QByteArray, bytes);
    QFETCH(qint64, length);
    QFETCH(QString, text);
    QCOMPARE(Utility::base64(bytes.constData(), length), text);
}

void TestRequestSigning::hexBytes_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<qint64>("length");
    QTest::addColumn<QString>("text");

    // Each byte becomes two lower-case digits, keeping leading zeros, so 0x00 gives "00" and 0x0f
    // gives "0f".
    QTest::newRow("every nibble") << QByteArray::fromHex("000fa0ff1234") << qint64(6)
                                  << "000fa0ff1234";
    // Only the first two of the three bytes are printed.
    QTest::newRow("part of the buffer") << QByteArray::fromHex("abcdef") << qint64(2) << "abcd";
    QTest::newRow("zero length") << QByteArray::fromHex("ab") << qint64(0) << "";
    // A negative length is treated like zero and yields an empty string.
    QTest::newRow("negative length") << QByteArray::fromHex("ab") << qint64(-4) << "";
}

void TestRequestSigning::hexBytes() {
    QFETCH(QByteArray, bytes);
    QFETCH(qint64, length);
    QFETCH(QString, text);
    QCOMPARE(Utility::stringWithHexBytes(bytes.constData(), length), text);
}

void TestRequestSigning::hmacSha1_data() {
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("digest");

    // RFC 2202, test cases 1 and 2.
    QTest::newRow("rfc 2202 case 1")
        << "Hi There" << QString(20, QChar(0x0b)) << "b617318655057264e28bc0b6fb378c8ef146be00";
    QTest::newRow("rfc 2202 case 2") << "what do ya want for nothing?"
                                     << "Jefe"
                                     << "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79";
    // An empty message and an empty key still give a full 40-digit digest.
    QTest::newRow("empty message and key") << ""
                                           << ""
                                           << "fbdb1d1b18aa6c08324b7d64b71fb76370690e1d";
    // A key of 28 hexadecimal characters is its 28 ASCII bytes, not the 14 bytes they spell.
    QTest::newRow("hex key taken as text")
        << "<task/>"
        << "F33A4EAC14C49566E5434BDCDC1A"
        << QString::fromLatin1(QMessageAuthenticationCode::hash("<task/>",
                                                                "F33A4EAC14C49566E5434BDCDC1A",
                                                                QCryptographicHash::Sha1)
                                   .toHex());
}

void TestRequestSigning::hmacSha1() {
    QFETCH(QString, message);
    QFETCH(QString, key);
    QFETCH(QString, digest);
    // The digest is compared as lower-case hex text, matching the toHex output used to build the
    // last row's expectation.
    QCOMPARE(Utility::hMAC_SHA1FromString(message, key), digest);
}

void TestRequestSigning::formBodyCarriesTheSignedTask_data() {
    QTest::addColumn<QString>("xml");

    QTest::newRow("plain") << "<image_process_call><a>1</a></image_process_call>";
    QTest::newRow("form characters") << "<p>a=1&b=2;c+d</p>";
    QTest::newRow("percent signs") << "<p>100% and %26 and %zz</p>";
    QTest::newRow("lines and quotes") << "<?xml version=\"1.0\"?>\n<p a='x'>\n  ok\n</p>";
    QTest::newRow("beyond ASCII") << "<p>Café</p>";
}

void TestRequestSigning::formBodyCarriesTheSignedTask() {
    QFETCH(QString, xml);
    using Secret = platform::ServiceSettings::Secret;
    const platform::ServiceSettings &settings = platform::ServiceSettings::shared();

    // Splitting on '&' must give exactly three parts, which holds only if every '&' inside the
    // XML, as in the "form characters" row, is escaped within the data field.
    const QString body = ProcessingURLManager::postParamsByRequestXMLWithoutSessionId(xml);
    const QStringList pairs = body.split(QLatin1Char('&'));
    QCOMPARE(pairs.size(), 3);
    // The application id is placed as it stands, with no escaping.
    QCOMPARE(pairs.at(0), "app_id=" + settings.secret(Secret::ApplicationId));
    QVERIFY(pairs.at(1).startsWith("data="));
    QVERIFY(pairs.at(2).startsWith("sign_data="));

    // The service decodes the data field back to the very text that was signed.
    const QByteArray data = pairs.at(1).mid(5).toUtf8();
    QCOMPARE(QString::fromUtf8(formDecoded(data)), xml);
    // The expected signature is HMAC-SHA1 over the UTF-8 XML with the signing key, as lower-case
    // hex, so it needs no escaping in the body.
    const QByteArray expected =
        QMessageAuthenticationCode::hash(xml.toUtf8(), settings.secret(Secret::SigningKey).toUtf8(),
                                         QCryptographicHash::Sha1)
            .toHex();
    // Dropping the ten characters of "sign_data=" leaves the bare hex digest.
    QCOMPARE(pairs.at(2).mid(10).toLatin1(), expected);
}

void TestRequestSigning::params_data() {
    QTest::addColumn<std::shared_ptr<ProcessInfo>>("info");
    QTest::addColumn<QString>("params");

    // Collage parameters always follow the order template_name, animation, crop_portrait, text,
    // with animation as 0 or 1 and an empty caption giving a bare "text=".
    QTest::newRow("collage") << std::shared_ptr<ProcessInfo>(
                                    collage("Pencil Sketch", false, QString()))
                             << "template_name=Pencil Sketch;animation=0;crop_portrait=0;text=";
    QTest::newRow("animated, captioned")
        << std::shared_ptr<ProcessInfo>(collage("Neon Nights", true, "Hi & bye"))
        << "template_name=Neon Nights;animation=1;crop_portrait=0;text=SGkgJiBieWU=";
    QTest::newRow("caption beyond ASCII")
        << std::shared_ptr<ProcessInfo>(collage("Vintage Postcard", false, "Grüße"))
        << "template_name=Vintage Postcard;animation=0;crop_portrait=0;text=R3LDvMOfZQ==";
    // A null template name gives an empty value, not an error.
    QTest::newRow("no template name")
        << std::shared_ptr<ProcessInfo>(collage(QString(), false, QString()))
        << "template_name=;animation=0;crop_portrait=0;text=";
    // The collage parameters never pass the model's own crop-portrait flag.
    auto cropping = collage("Mono Square", false, QString());
    // Setting the flag still yields crop_portrait=0 in the expected string.
    cropping->setIsCropPortrait(true);
    QTest::newRow("collage ignores crop portrait")
        << std::shared_ptr<ProcessInfo>(std::move(cropping))
        << "template_name=Mono Square;animation=0;crop_portrait=0;text=";
    // A title is text in the task XML, so it is escaped there.
    QTest::newRow("title with markup")
        << std::shared_ptr<ProcessInfo>(collage("Salt & <Pepper>", false, QString()))
        << "template_name=Salt &amp; &lt;Pepper&gt;;animation=0;crop_portrait=0;text=";
    // The "@text" inside the title stays literal while the caption is still encoded into text=,
    // matching the filledTemplate rule that inserted values are not filled again.
    QTest::newRow("title holding a placeholder")
        << std::shared_ptr<ProcessInfo>(collage("Say @text", false, "x"))
        << "template_name=Say @text;animation=0;crop_portrait=0;text=eA==";
    // Caricature parameters spell booleans as true and false, unlike the 0 and 1 of collage, and
    // leave out the morphing flag.
    QTest::newRow("caricature") << std::shared_ptr<ProcessInfo>(caricature(5, true, true, false))
                                << "type=5;crop_portrait=true;cartoon=true";
    QTest::newRow("plain caricature")
        << std::shared_ptr<ProcessInfo>(caricature(14, false, false, true))
        << "type=14;crop_portrait=false;cartoon=false";
    // Method 0 on a model that is not a ProcessInfoCartoon produces no parameters.
    QTest::newRow("method 0 without a caricature model")
        << std::shared_ptr<ProcessInfo>(std::make_unique<UnknownMethodInfo>(0)) << QString();
    QTest::newRow("unknown method")
        << std::shared_ptr<ProcessInfo>(std::make_unique<UnknownMethodInfo>(7)) << QString();
}

void TestRequestSigning::params() {
    QFETCH(std::shared_ptr<ProcessInfo>, info);
    QFETCH(QString, params);
    const std::optional<QString> made = TWRequestOperation::paramsByProcessInfo(*info);
    // A null QString marks rows expecting no result; an empty "" would instead demand an empty
    // parameter string.
    if (params.isNull()) {
        QCOMPARE(made, std::nullopt);
        return;
    }
    QVERIFY(made);
    QCOMPARE(*made, params);
}

void TestRequestSigning::imageItem_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("crop");
    QTest::addColumn<qint64>("order");
    QTest::addColumn<qint64>("rotation");
    QTest::addColumn<QString>("item");

    // A non-empty crop becomes the rectf attribute, copied as given.
    QTest::newRow("cropped and turned")
        << "http://h/uploads/a.jpg"
        << "(0.100000,0.000000,0.900000,1.000000)" << qint64(1) << qint64(90)
        << "<image_url rectf=\"(0.100000,0.000000,0.900000,1.000000)\" order=\"1\" "
           "rotation=\"90\">http://h/uploads/a.jpg</image_url>\n";
    // With no crop the rectf attribute is dropped but its space stays, leaving two spaces after
    // image_url.
    QTest::newRow("no crop")
        << "http://h/b.png"
        << "" << qint64(3) << qint64(0)
        << "<image_url  order=\"3\" rotation=\"0\">http://h/b.png</image_url>\n";
    // The address is XML-escaped: '&', '<' and '>' become entities.
    QTest::newRow("address needing escapes")
        << "http://h/u.jpg?a=1&b=<2>"
        << "" << qint64(2) << qint64(270)
        << "<image_url  order=\"2\" rotation=\"270\">http://h/u.jpg?a=1&amp;b=&lt;2&gt;"
           "</image_url>\n";
    // "@rectf" and "@order" inside the address stay literal and are not replaced by the crop or
    // order values.
    QTest::newRow("address holding placeholders")
        << "http://h/@rectf/@order.jpg"
        << "(0,0,1,1)" << qint64(1) << qint64(180)
        << "<image_url rectf=\"(0,0,1,1)\" order=\"1\" rotation=\"180\">"
           "http://h/@rectf/@order.jpg</image_url>\n";
}

void TestRequestSigning::imageItem() {
    QFETCH(QString, address);
    QFETCH(QString, crop);
    QFETCH(qint64, order);
    QFETCH(qint64, rotation);
    QFETCH(QString, item);
    QCOMPARE(TWRequestOperation::imageItem(address, crop, order, rotation), item);
}

void TestRequestSigning::filledTemplate_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("filled");

    // Every occurrence of a placeholder is replaced, not only the first.
    QTest::newRow("each wherever it stands") << "@a-@bb-@a"
                                             << "1-22-1";
    // "@c" becomes "@a@bb", and that inserted text is not scanned again.
    QTest::newRow("text put in is not filled again") << "@c"
                                                     << "@a@bb";
    // "@bbb" is taken whole as 333 rather than as "@bb" followed by "b", even though "@bb" comes
    // first in the list.
    QTest::newRow("the longer placeholder wins") << "@bbb @bb"
                                                 << "333 22";
    // Unknown names and a bare '@' are left unchanged.
    QTest::newRow("unknown placeholders stay") << "@z @"
                                               << "@z @";
}

void TestRequestSigning::filledTemplate() {
    QFETCH(QString, text);
    QFETCH(QString, filled);
    const QList<QPair<QString, QString>> values{
        {"@a", "1"}, {"@bb", "22"}, {"@c", "@a@bb"}, {"@bbb", "333"}};
    QCOMPARE(TWRequestOperation::filledTemplate(text, values), filled);
}

void TestRequestSigning::taskXml() {
    auto info = std::make_unique<ProcessInfo>();
    info->setTemplateName("Insta Grid");
    // The second photo's empty crop entry gives an item without a rectf attribute.
    info->setCropRects({"(0.000000,0.250000,1.000000,0.750000)", ""});
    // The rotation 90.7 comes out as "90" in the XML, so the fraction is dropped rather than
    // rounded up to 91.
    info->setRotations({90.7, 0});
    info->setText("ok");
    const TWRequestOperation::TaskModel model = TWRequestOperation::TaskModel::of(*info);

    QString error;
    // Items get order values 1 and 2 by their position in the address list, and the template name
    // and caption fill the params element.
    const std::optional<QString> xml = TWRequestOperation::taskXml(
        model, {"http://127.0.0.1:9/uploads/a.jpg", "http://127.0.0.1:9/lumatic/samples/2.jpg"},
        &error);
    // On failure the text taskXml wrote into error is printed with the test failure.
    QVERIFY2(xml, qPrintable(error));
    // Without a known network every size and quality is 0.
    QCOMPARE(*xml, QStringLiteral(
                       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                       "<image_process_call>\n"
                       "  <image_list>\n"
                       "<image_url rectf=\"(0.000000,0.250000,1.000000,0.750000)\" order=\"1\" "
                       "rotation=\"90\">http://127.0.0.1:9/uploads/a.jpg</image_url>\n"
                       "<image_url  order=\"2\" rotation=\"0\">"
                       "http://127.0.0.1:9/lumatic/samples/2.jpg</image_url>\n"
                       "  </image_list>\n"
                       "  <result_size>0</result_size>\n"
                       "  <result_quality>0</result_quality>\n"
                       "  <thumb1_size>0</thumb1_size>\n"
                       "  <thumb1_quality>0</thumb1_quality>\n"
                       "  <method_name>collage</method_name>\n"
                       "  <methods_list>\n"
                       "    <method><name>collage</name><params>template_name=Insta Grid;"
                       "animation=0;crop_portrait=0;text=b2s=</params></method>\n"
                       "  </methods_list>\n"
                       "  <template_watermark>0</template_watermark>\n"
                       "</image_process_call>\n"));

    // Morphing names the animated method in both places.
    const std::optional<QString> morphing =
        TWRequestOperation::taskXml(TWRequestOperation::TaskModel::of(*[] {
                                        // One crop entry and one rotation match the single
                                        // address, since the refusal test shows shorter lists are
                                        // turned down; no error pointer is passed here.
                                        auto cartoon = caricature(3, false, true, true);
                                        cartoon->setCropRects({""});
                                        cartoon->setRotations({0});
                                        return cartoon;
                                    }()),
                                    {"http://h/a.jpg"});
    QVERIFY(morphing);
    QVERIFY(morphing->contains("<method_name>animated_caricature</method_name>"));
    QVERIFY(morphing->contains("<method><name>animated_caricature</name><params>type=3;"
                               "crop_portrait=false;cartoon=true</params></method>"));
}

void TestRequestSigning::taskXmlRefusesIncompleteRuns_data() {
    QTest::addColumn<QStringList>("addresses");
    QTest::addColumn<QStringList>("crops");
    QTest::addColumn<QList<double>>("rotations");
    QTest::addColumn<qint32>("method");

    // An empty address in any position makes the whole task fail.
    QTest::newRow("photo without an address")
        << QStringList{"http://h/a.jpg", ""} << QStringList{"", ""} << QList<double>{0, 0} << 1;
    // Two addresses with only one rotation are refused.
    QTest::newRow("photo without a rotation") << QStringList{"http://h/a.jpg", "http://h/b.jpg"}
                                              << QStringList{"", ""} << QList<double>{0} << 1;
    // Two addresses with only one crop entry are refused.
    QTest::newRow("photo without a crop entry") << QStringList{"http://h/a.jpg", "http://h/b.jpg"}
                                                << QStringList{""} << QList<double>{0, 0} << 1;
    // A NaN rotation is refused rather than written into the XML.
    QTest::newRow("rotation not a number")
        << QStringList{"http://h/a.jpg"} << QStringList{""}
        << QList<double>{std::numeric_limits<double>::quiet_NaN()} << 1;
    // Method 9 is refused even though the photo lists are complete.
    QTest::newRow("unknown method")
        << QStringList{"http://h/a.jpg"} << QStringList{""} << QList<double>{0} << 9;
}

void TestRequestSigning::taskXmlRefusesIncompleteRuns() {
    QFETCH(QStringList, addresses);
    QFETCH(QStringList, crops);
    QFETCH(QList<double>, rotations);
    QFETCH(qint32, method);
    std::unique_ptr<ProcessInfo> info;
    // Rows with method 1 use a default ProcessInfo; any other number goes through
    // UnknownMethodInfo.
    if (method == 1)
        info = std::make_unique<ProcessInfo>();
    else
        info = std::make_unique<UnknownMethodInfo>(method);
    info->setCropRects(crops);
    info->setRotations(rotations);

    QString error;
    QCOMPARE(
        TWRequestOperation::taskXml(TWRequestOperation::TaskModel::of(*info), addresses, &error),
        std::nullopt);
    // A refusal must also leave a non-empty reason in error.
    QVERIFY(!error.isEmpty());
}

void TestRequestSigning::uploadAddressPattern_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");

    // Accepted addresses are http or https, some host and path, and a lower-case .jpg, .jpeg, .png
    // or .gif ending.
    QTest::newRow("http jpg") << "http://127.0.0.1:8080/uploads/a.jpg" << true;
    QTest::newRow("https jpeg") << "https://h.example/x/y.jpeg" << true;
    QTest::newRow("png") << "http://h/a.png" << true;
    QTest::newRow("gif") << "http://h/a.gif" << true;
    // The check is case-sensitive for both extension and scheme.
    QTest::newRow("upper-case extension") << "http://h/a.JPG" << false;
    QTest::newRow("upper-case scheme") << "HTTP://h/a.jpg" << false;
    // The whole string must match, so a trailing line feed, leading spaces or text after the
    // address are all refused.
    QTest::newRow("trailing line feed") << "http://h/a.jpg\n" << false;
    QTest::newRow("leading spaces") << "  http://h/a.jpg" << false;
    QTest::newRow("other extension") << "http://h/a.bmp" << false;
    QTest::newRow("other scheme") << "ftp://h/a.jpg" << false;
    QTest::newRow("text after the address") << "http://h/a.jpg ok" << false;
    // At least one character must stand between the scheme and the extension.
    QTest::newRow("nothing between") << "http://.jpg" << false;
    QTest::newRow("empty") << "" << false;
}

void TestRequestSigning::uploadAddressPattern() {
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QCOMPARE(TWUploadOperation::validateURLString(text), valid);
}

// Starts a QCoreApplication without a GUI and runs every private slot; the moc include is needed
// because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestRequestSigning)
#include "tst_requestsigning.moc"
