/*
 * Tests MultipartFormData, which collects text fields and files and builds a POST HttpRequest with
 * a multipart/form-data body. Most tests read the built body back with parseBody, a separate
 * reader, so they check part order, header lines, escaping and bytes without relying on the
 * builder's own code. Fields come first, sorted by name ignoring case, then files in the order
 * they were added, and setting a field twice keeps the last value. The request address is checked
 * through requestUrl. The last test sends a request to a local service and parses what that
 * service received.
 */
#include "LocalServiceFixture.h"
#include "Platform/Core/MultipartFormData.h"
#include "Platform/Core/SyncHttpClient.h"
#include "TestHome.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

#include <memory>

using platform::HttpRequest;
using platform::HttpResponse;
using platform::MultipartFormData;
using platform::SyncHttpClient;

namespace {

// One part as parseBody read it: its header lines without line ends, the name and filename
// parameters of Content-Disposition, its Content-Type value, and the bytes between the blank line
// and the next delimiter.
struct Part {
    QList<QByteArray> headerLines;
    QByteArray name;
    QByteArray fileName;
    QByteArray contentType;
    QByteArray data;
};

// Returns the text after the exact prefix, or an empty array when the header has any other form,
// which parseBody reports as an error.
QByteArray boundaryOf(const QByteArray &contentType) {
    const QByteArray prefix = "multipart/form-data; boundary=";
    return contentType.startsWith(prefix) ? contentType.mid(prefix.size()) : QByteArray();
}

// The marker starts with "; " so that looking up name does not match the name=" inside filename=".
// The value runs only to the next quote.
QByteArray parameter(const QByteArray &line, const QByteArray &key) {
    const QByteArray marker = "; " + key + "=\"";
    const qsizetype start = line.indexOf(marker);
    if (start < 0)
        return {};
    const qsizetype from = start + marker.size();
    return line.mid(from, line.indexOf('"', from) - from);
}

// Reads a multipart/form-data body as a server does, on its own rules rather than the
// builder's: every part between "--boundary" lines, its header lines up to the empty line.
bool parseBody(const QByteArray &contentType, const QByteArray &body, QList<Part> *parts,
               QString *error) {
    const QByteArray boundary = boundaryOf(contentType);
    if (boundary.isEmpty()) {
        *error = QStringLiteral("no boundary in %1").arg(QString::fromLatin1(contentType));
        return false;
    }
    const QByteArray delimiter = "--" + boundary;
    // A form with no parts is just the closing delimiter, for example "--B--\r\n", and is accepted
    // with an empty list.
    if (body == delimiter + "--\r\n")
        return true;
    const QByteArray close = "\r\n" + delimiter + "--\r\n";
    if (!body.startsWith(delimiter) || !body.endsWith(close)) {
        *error = QStringLiteral("the body does not open and close with its boundary");
        return false;
    }
    // Each part sits between "--boundary\r\n" and "\r\n--boundary".
    qsizetype position = delimiter.size();
    // After each delimiter, CR LF means another part follows. Anything else ends the loop and must
    // be the closing "--\r\n".
    while (body.mid(position, 2) == "\r\n") {
        const qsizetype start = position + 2;
        // A part ends at the first CR LF followed by the delimiter, so its data may hold CR LF or
        // "--" on their own without being split.
        const qsizetype end = body.indexOf("\r\n" + delimiter, start);
        const qsizetype headerEnd = body.indexOf("\r\n\r\n", start);
        // A header block that ends past the part's end means the blank line belongs to a later
        // part.
        if (end < 0 || headerEnd < 0 || headerEnd > end) {
            *error = QStringLiteral("a part without its header block");
            return false;
        }
        Part part;
        // Splitting on LF and then trimming CR counts a bare LF as a line break too, so an
        // injected LF shows up as an extra header line.
        part.headerLines = body.mid(start, headerEnd - start).split('\n');
        for (QByteArray &line : part.headerLines) {
            line = line.endsWith('\r') ? line.chopped(1) : line;
            if (line.startsWith("Content-Disposition: form-data;")) {
                part.name = parameter(line, "name");
                part.fileName = parameter(line, "filename");
            } else if (line.startsWith("Content-Type: ")) {
                // 14 is the length of "Content-Type: ".
                part.contentType = line.mid(14);
            }
        }
        // The offset 4 skips the CR LF CR LF. With headerEnd 40 and end 50, the data is the 6
        // bytes from 44 to 49.
        part.data = body.mid(headerEnd + 4, end - headerEnd - 4);
        parts->append(part);
        // Skips the CR LF and the delimiter, leaving position on the two bytes that say whether
        // another part follows.
        position = end + 2 + delimiter.size();
    }
    if (body.mid(position) != "--\r\n") {
        *error = QStringLiteral("text after the last part");
        return false;
    }
    return true;
}

QList<QByteArray> namesOf(const QList<Part> &parts) {
    QList<QByteArray> names;
    for (const Part &part : parts)
        names.append(part.name);
    return names;
}

} // namespace

class MultipartFormDataTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void exactLayout();
    void fieldsSortedIgnoringCase_data();
    void fieldsSortedIgnoringCase();
    void sameFieldNameReplacesTheValue();
    void storedFileTakesItsNameAndType_data();
    void storedFileTakesItsNameAndType();
    void unreadableFileIsRefused();
    void requestAddress_data();
    void requestAddress();
    void namesCannotInjectHeaders_data();
    void namesCannotInjectHeaders();
    void unsafeMimeTypeIsRefused_data();
    void unsafeMimeTypeIsRefused();
    void boundaryIsFreshAndNotInTheContent();
    void serviceReceivesTheParts();

private:
    // Writes the file into the test home and returns the path even if writing failed; the failure
    // only shows as a warning in the log.
    QString writeFile(const QString &name, const QByteArray &data);

    std::unique_ptr<TestHome> m_home;
};

void MultipartFormDataTest::init() {
    m_home = std::make_unique<TestHome>();
}

void MultipartFormDataTest::cleanup() {
    m_home.reset();
}

QString MultipartFormDataTest::writeFile(const QString &name, const QByteArray &data) {
    const QString path = QDir(m_home->path()).filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size())
        qWarning("cannot write %s", qPrintable(path));
    return path;
}

void MultipartFormDataTest::exactLayout() {
    MultipartFormData form(QUrl(QStringLiteral("http://127.0.0.1:8080/upload.php")));
    form.setField(QStringLiteral("text"), QStringLiteral("Hi\r\nthere"));
    form.setField(QStringLiteral("Animation"), QStringLiteral("1"));
    // No type is given here, so the part's type comes from the file name photo.jpg. The second
    // file passes text/csv explicitly.
    QVERIFY(form.addFileData(QStringLiteral("img.jpg"), QByteArray("\xff\xd8\xff", 3),
                             QStringLiteral("photo.jpg")));
    QVERIFY(form.addFileData(QStringLiteral("extra"), "a,b", QStringLiteral("list.csv"),
                             QStringLiteral("text/csv")));

    QString error;
    const std::optional<HttpRequest> request = form.request(&error);
    QVERIFY2(request, qPrintable(error));
    QCOMPARE(request->method, QByteArray("POST"));
    // A base with a path gets a final slash added.
    QCOMPARE(request->url, QUrl(QStringLiteral("http://127.0.0.1:8080/upload.php/")));
    const QByteArray boundary = boundaryOf(request->header("Content-Type"));
    QVERIFY(!boundary.isEmpty());

    // Expected order: fields sorted ignoring case (Animation before text), then files in the order
    // added. A field value's own CR LF is sent as it is, and each part's data is followed by CR LF
    // before the next delimiter.
    const QByteArray expected = "--" + boundary +
                                "\r\n"
                                "Content-Disposition: form-data; name=\"Animation\"\r\n"
                                "\r\n"
                                "1\r\n"
                                "--" +
                                boundary +
                                "\r\n"
                                "Content-Disposition: form-data; name=\"text\"\r\n"
                                "\r\n"
                                "Hi\r\nthere\r\n"
                                "--" +
                                boundary +
                                "\r\n"
                                "Content-Disposition: form-data; name=\"img.jpg\"; "
                                "filename=\"photo.jpg\"\r\n"
                                "Content-Type: image/jpeg\r\n"
                                "\r\n"
                                "\xff\xd8\xff\r\n"
                                "--" +
                                boundary +
                                "\r\n"
                                "Content-Disposition: form-data; name=\"extra\"; "
                                "filename=\"list.csv\"\r\n"
                                "Content-Type: text/csv\r\n"
                                "\r\n"
                                "a,b\r\n"
                                "--" +
                                boundary + "--\r\n";
    QCOMPARE(request->body, expected);
    // Content-Length must equal the size of the whole body.
    QCOMPARE(request->header("Content-Length"), QByteArray::number(expected.size()));
}

void MultipartFormDataTest::fieldsSortedIgnoringCase_data() {
    QTest::addColumn<QStringList>("added");
    QTest::addColumn<QList<QByteArray>>("sent");
    QTest::newRow("mixed case") << QStringList{"watermark", "Face autocrop", "Animation",
                                               "cartoon effect", "text"}
                                << QList<QByteArray>{"Animation", "cartoon effect", "Face autocrop",
                                                     "text", "watermark"};
    QTest::newRow("capitals do not sort first")
        << QStringList{"b", "C", "a", "B2"} << QList<QByteArray>{"a", "b", "B2", "C"};
    // Names that are equal ignoring case keep the order they were set in, so the sort must be
    // stable.
    QTest::newRow("names equal but for case keep their order")
        << QStringList{"key", "KEY", "Key", "a"} << QList<QByteArray>{"a", "key", "KEY", "Key"};
    // A name that is a prefix of another sorts first.
    QTest::newRow("prefix first") << QStringList{"ab", "A"} << QList<QByteArray>{"A", "ab"};
}

void MultipartFormDataTest::fieldsSortedIgnoringCase() {
    QFETCH(QStringList, added);
    QFETCH(QList<QByteArray>, sent);
    MultipartFormData form(QUrl(QStringLiteral("http://127.0.0.1/base/")));
    // A file part added first still goes after every field.
    QVERIFY(form.addFileData(QStringLiteral("0first"), "x", QStringLiteral("x.png")));
    for (const QString &name : added)
        form.setField(name, name + QStringLiteral(" value"));

    const std::optional<HttpRequest> request = form.request();
    QVERIFY(request);
    QList<Part> parts;
    QString error;
    QVERIFY2(parseBody(request->header("Content-Type"), request->body, &parts, &error),
             qPrintable(error));
    sent.append("0first");
    QCOMPARE(namesOf(parts), sent);
    // The last part is the file, so only the fields' values are checked here.
    for (int i = 0; i + 1 < parts.size(); ++i)
        QCOMPARE(parts.at(i).data, parts.at(i).name + " value");
}

void MultipartFormDataTest::sameFieldNameReplacesTheValue() {
    MultipartFormData form(QUrl(QStringLiteral("http://127.0.0.1/")));
    form.setField(QStringLiteral("text"), QStringLiteral("old"));
    form.setField(QStringLiteral("text"), QStringLiteral("new"));
    const std::optional<HttpRequest> request = form.request();
    QVERIFY(request);
    QList<Part> parts;
    QString error;
    QVERIFY2(parseBody(request->header("Content-Type"), request->body, &parts, &error),
             qPrintable(error));
    QCOMPARE(parts.size(), 1);
    QCOMPARE(parts.first().data, QByteArray("new"));
}

void MultipartFormDataTest::storedFileTakesItsNameAndType_data() {
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("contentType");
    QTest::newRow("jpg") << "recent_1.jpg" << QByteArray("image/jpeg");
    QTest::newRow("jpeg") << "photo.jpeg" << QByteArray("image/jpeg");
    QTest::newRow("upper-case extension") << "PHOTO.JPG" << QByteArray("image/jpeg");
    QTest::newRow("png") << "sticker.png" << QByteArray("image/png");
    QTest::newRow("gif") << "result.gif" << QByteArray("image/gif");
    QTest::newRow("text") << "notes.txt" << QByteArray("text/plain");
    QTest::newRow("no extension") << "blob" << QByteArray("application/octet-stream");
    QTest::newRow("unknown extension") << "data.kelvoxyz" << QByteArray("application/octet-stream");
    // The quote in the name is expected back as %22, as the fileName check below shows.
    QTest::newRow("quote in the name") << "my \"best\".jpg" << QByteArray("image/jpeg");
}

void MultipartFormDataTest::storedFileTakesItsNameAndType() {
    QFETCH(QString, fileName);
    QFETCH(QByteArray, contentType);
    // The explicit length keeps the leading NUL bytes. The data also holds CR LF and a line
    // opening with "--", so the reader must find only the real delimiter.
    const QByteArray data("\x00\x01\r\n--not a boundary\r\n\xff", 24);
    const QString path = writeFile(fileName, data);

    MultipartFormData form(QUrl(QStringLiteral("http://127.0.0.1/upload.php")));
    QString error;
    QVERIFY2(form.addFile(QStringLiteral("img.jpg"), path, &error), qPrintable(error));
    // The type given to the stored file matches mimeTypeForFileName, including for upper-case
    // extensions and the octet-stream default.
    QCOMPARE(MultipartFormData::mimeTypeForFileName(fileName), QString::fromLatin1(contentType));

    const std::optional<HttpRequest> request = form.request(&error);
    QVERIFY2(request, qPrintable(error));
    QList<Part> parts;
    QVERIFY2(parseBody(request->header("Content-Type"), request->body, &parts, &error),
             qPrintable(error));
    QCOMPARE(parts.size(), 1);
    QCOMPARE(parts.first().name, QByteArray("img.jpg"));
    QCOMPARE(parts.first().fileName, fileName.toUtf8().replace("\"", "%22"));
    QCOMPARE(parts.first().contentType, contentType);
    QCOMPARE(parts.first().data, data);
}

void MultipartFormDataTest::unreadableFileIsRefused() {
    MultipartFormData form(QUrl(QStringLiteral("http://127.0.0.1/upload.php")));
    QString error;
    QVERIFY(!form.addFile(QStringLiteral("img.jpg"),
                          QDir(m_home->path()).filePath(QStringLiteral("missing.jpg")), &error));
    // The error must name the file that could not be read.
    QVERIFY(error.contains(QLatin1String("missing.jpg")));
    // Nothing half-added: the request carries no part.
    const std::optional<HttpRequest> request = form.request();
    // The failed add leaves the form empty, so the body is only the closing delimiter.
    QVERIFY(request);
    QList<Part> parts;
    QVERIFY2(parseBody(request->header("Content-Type"), request->body, &parts, &error),
             qPrintable(error));
    QVERIFY(parts.isEmpty());
}

void MultipartFormDataTest::requestAddress_data() {
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");
    // A base with a path gets a final slash, a base ending in a slash stays as it is, and a bare
    // host gets no slash. A path is joined under the base with its query kept.
    QTest::newRow("base with a path gets a final slash") << "http://upload.example/upload.php"
                                                         << ""
                                                         << "http://upload.example/upload.php/";
    QTest::newRow("base that already ends in a slash") << "http://upload.example/api/"
                                                       << ""
                                                       << "http://upload.example/api/";
    QTest::newRow("bare host stays as it is") << "http://127.0.0.1:8080"
                                              << ""
                                              << "http://127.0.0.1:8080";
    QTest::newRow("path under a base path") << "http://upload.example/api"
                                            << "v1/photo"
                                            << "http://upload.example/api/v1/photo";
    QTest::newRow("path under a bare host") << "https://upload.example"
                                            << "upload.php"
                                            << "https://upload.example/upload.php";
    QTest::newRow("path with a query") << "http://upload.example/api/"
                                       << "put?x=1"
                                       << "http://upload.example/api/put?x=1";
    // Paths that would leave the base are refused, whether by climbing, by an absolute path, by
    // another host or by a host-relative address. A non-http base and an empty base are refused as
    // well.
    QTest::newRow("climbing out of the base") << "http://upload.example/api"
                                              << "../admin"
                                              << "";
    QTest::newRow("absolute path elsewhere") << "http://upload.example/api"
                                             << "/admin"
                                             << "";
    QTest::newRow("another host") << "http://upload.example/api"
                                  << "http://evil.example/"
                                  << "";
    QTest::newRow("host-relative address") << "http://upload.example/api"
                                           << "//evil.example/x"
                                           << "";
    QTest::newRow("not an http base") << "ftp://upload.example/api"
                                      << ""
                                      << "";
    QTest::newRow("no base") << ""
                             << "upload.php"
                             << "";
}

void MultipartFormDataTest::requestAddress() {
    QFETCH(QString, base);
    QFETCH(QString, path);
    QFETCH(QString, expected);
    QString error;
    const QUrl url = MultipartFormData::requestUrl(QUrl(base), path, &error);
    MultipartFormData form{QUrl(base), path};
    const std::optional<HttpRequest> request = form.request();
    // An empty expected address means refusal: requestUrl returns an invalid URL and sets an
    // error, and request() returns nothing.
    if (expected.isEmpty()) {
        QVERIFY(!url.isValid());
        QVERIFY(!error.isEmpty());
        QVERIFY(!request);
        return;
    }
    QCOMPARE(url.toString(), expected);
    QVERIFY(request);
    QCOMPARE(request->url.toString(), expected);
}

void MultipartFormDataTest::namesCannotInjectHeaders_data() {
    QTest::addColumn<QString>("fieldName");
    QTest::addColumn<QString>("fileName");
    QTest::newRow("quote in a field name") << "a\"; filename=\"evil.sh"
                                           << "photo.jpg";
    QTest::newRow("line break in a field name") << "a\r\nContent-Type: text/html"
                                                << "photo.jpg";
    QTest::newRow("line break in a file name") << "img.jpg"
                                               << "x.jpg\"\r\nContent-Type: text/html\r\n\r\nbody";
    // Bare LF and bare CR are covered separately from CR LF.
    QTest::newRow("bare line feed") << "a\nX-Injected: 1"
                                    << "b\rX-Injected: 2";
}

void MultipartFormDataTest::namesCannotInjectHeaders() {
    QFETCH(QString, fieldName);
    QFETCH(QString, fileName);
    MultipartFormData form(QUrl(QStringLiteral("http://127.0.0.1/upload.php")));
    form.setField(fieldName, QStringLiteral("value"));
    QVERIFY(form.addFileData(QStringLiteral("img.jpg"), "jpeg", fileName,
                             QStringLiteral("image/jpeg")));
    const std::optional<HttpRequest> request = form.request();
    QVERIFY(request);

    QList<Part> parts;
    QString error;
    QVERIFY2(parseBody(request->header("Content-Type"), request->body, &parts, &error),
             qPrintable(error));
    QCOMPARE(parts.size(), 2);
    // Each part keeps exactly its own header lines, and the names read back escaped.
    QCOMPARE(parts.at(0).headerLines.size(), 1);
    QCOMPARE(parts.at(1).headerLines.size(), 2);
    // Quotes, CR and LF in names are expected as %22, %0D and %0A, so no name can end its quoted
    // value or start a new header line.
    const auto escaped = [](const QString &name) {
        return name.toUtf8().replace('"', "%22").replace('\r', "%0D").replace('\n', "%0A");
    };
    QCOMPARE(parts.at(0).name, escaped(fieldName));
    QCOMPARE(parts.at(0).data, QByteArray("value"));
    QCOMPARE(parts.at(1).fileName, escaped(fileName));
    QCOMPARE(parts.at(1).contentType, QByteArray("image/jpeg"));
    QCOMPARE(parts.at(1).data, QByteArray("jpeg"));
}

void MultipartFormDataTest::unsafeMimeTypeIsRefused_data() {
    QTest::addColumn<QString>("mimeType");
    QTest::newRow("line break") << "image/jpeg\r\nX-Injected: 1";
    QTest::newRow("no subtype") << "image";
    QTest::newRow("space") << "image/ jpeg";
}

void MultipartFormDataTest::unsafeMimeTypeIsRefused() {
    QFETCH(QString, mimeType);
    MultipartFormData form(QUrl(QStringLiteral("http://127.0.0.1/upload.php")));
    QString error;
    QVERIFY(!form.addFileData(QStringLiteral("img.jpg"), "x", QStringLiteral("x.jpg"), mimeType,
                              &error));
    QVERIFY(!error.isEmpty());
    // The error itself must not carry the refused type's line break.
    QVERIFY(!error.contains(QLatin1Char('\n')));
}

void MultipartFormDataTest::boundaryIsFreshAndNotInTheContent() {
    MultipartFormData form(QUrl(QStringLiteral("http://127.0.0.1/upload.php")));
    form.setField(QStringLiteral("a"), QStringLiteral("b"));
    const std::optional<HttpRequest> first = form.request();
    const std::optional<HttpRequest> second = form.request();
    QVERIFY(first && second);
    const QByteArray boundary = boundaryOf(first->header("Content-Type"));
    // The boundary must be at least 24 characters long and must be new on every request() call on
    // the same form.
    QVERIFY(boundary.size() >= 24);
    QVERIFY(boundary != boundaryOf(second->header("Content-Type")));
    // It appears only as delimiters: one opening the part, one closing the body.
    QCOMPARE(first->body.count(boundary), 2);
}

void MultipartFormDataTest::serviceReceivesTheParts() {
    LocalServiceFixture service;
    QVERIFY2(service.isRunning(), qPrintable(service.errorString()));
    // The script answers at "/upload.php/" because a base with a path gets a final slash.
    service.script("/upload.php/",
                   ScriptedResponse::answer(200, "http://127.0.0.1/uploads/recent_1.jpg"));

    QByteArray photo;
    // 300000 bytes of varied values, ending with CR LF and "--", so the file's end looks like the
    // start of a delimiter and must not be taken for one.
    for (int i = 0; i < 300000; ++i)
        photo.append(char(i * 7 % 256));
    photo.append("\r\n--");
    const QString path = writeFile(QStringLiteral("recent_1.jpg"), photo);

    // An empty path sends the request to the base itself.
    MultipartFormData form(service.url(QStringLiteral("/upload.php")), QString());
    form.setField(QStringLiteral("Zeta"), QStringLiteral("last field"));
    form.setField(QStringLiteral("alpha"), QStringLiteral("ünïcode"));
    QString error;
    QVERIFY2(form.addFile(QStringLiteral("img.jpg"), path, &error), qPrintable(error));
    QVERIFY(form.addFileData(QStringLiteral("thumb"), "png", QStringLiteral("thumb.png")));
    const std::optional<HttpRequest> request = form.request(&error);
    QVERIFY2(request, qPrintable(error));

    const HttpResponse response = SyncHttpClient::send(*request);
    QVERIFY2(!response.hasError(), qPrintable(response.errorString));
    QCOMPARE(response.body, QByteArray("http://127.0.0.1/uploads/recent_1.jpg"));

    const QList<ServiceRequest> received = service.requests(QStringLiteral("/upload.php/"));
    QCOMPARE(received.size(), 1);
    const ServiceRequest &upload = received.first();
    QCOMPARE(upload.method, QByteArray("POST"));
    // The server must see a Content-Length equal to the body it received.
    QCOMPARE(upload.header("Content-Length"), QByteArray::number(upload.body.size()));
    QList<Part> parts;
    QVERIFY2(parseBody(upload.header("Content-Type"), upload.body, &parts, &error),
             qPrintable(error));
    // alpha sorts before Zeta when case is ignored. The stored file and the data file follow in
    // the order they were added.
    QCOMPARE(namesOf(parts), (QList<QByteArray>{"alpha", "Zeta", "img.jpg", "thumb"}));
    QCOMPARE(QString::fromUtf8(parts.at(0).data), QStringLiteral("ünïcode"));
    QCOMPARE(parts.at(1).data, QByteArray("last field"));
    QCOMPARE(parts.at(2).fileName, QByteArray("recent_1.jpg"));
    // Each file's type comes from its file name's extension.
    QCOMPARE(parts.at(2).contentType, QByteArray("image/jpeg"));
    QCOMPARE(parts.at(2).data, photo);
    QCOMPARE(parts.at(3).fileName, QByteArray("thumb.png"));
    QCOMPARE(parts.at(3).contentType, QByteArray("image/png"));
}

QTEST_MAIN(MultipartFormDataTest)
#include "tst_multipartformdata.moc"
