/*
 * Tests platform::Image: decoding from a file and from bytes, the error text for undecodable
 * input, the sharing of named bundle images, and which image plugins a decode loads. Each test
 * gets a fresh TestHome whose path holds the files it writes. The plugin test starts this same
 * executable with decodeFlag. main spots that flag and runs decodeAndListPlugins instead of the
 * tests, so the child decodes before any other image has been read. The child then reports the
 * plugins it mapped by reading /proc/self/maps.
 */
#include "Platform/UI/Image.h"
#include "TestHome.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <QProcess>
#include <QTest>

#include <cstdio>
#include <memory>

using platform::Image;

namespace {

// Must be the first argument for main to take the child path.
constexpr char decodeFlag[] = "--decode-and-list-plugins";

// A 6 x 4 image, red on the left half and blue on the right, encoded in `format`.
QByteArray encoded(const char *format) {
    QImage pixels(6, 4, QImage::Format_RGB32);
    // Blue everywhere first; the loops then paint columns 0 to 2 red, leaving columns 3 to 5 blue.
    pixels.fill(Qt::blue);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 3; ++x)
            pixels.setPixelColor(x, y, Qt::red);
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    // Full quality keeps JPEG colours close enough to pass the 200 and 60 thresholds in decodes.
    writer.setQuality(100);
    // An empty result means the writer failed, which callers check for.
    return writer.write(pixels) ? data : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &data) {
    QFile file(path);
    // A short write counts as failure, just like a failed open.
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

// The image plugins this process has loaded, by file name.
QStringList loadedImagePlugins() {
    QFile maps(QStringLiteral("/proc/self/maps"));
    // With no maps file the list is empty, and the plugin test's comparison then fails.
    if (!maps.open(QIODevice::ReadOnly))
        return {};
    QStringList plugins;
    for (const QByteArray &line : maps.readAll().split('\n')) {
        // "/imageformats/" is 14 characters long, so at + 14 is where the library's file name
        // begins.
        const int at = line.indexOf("/imageformats/");
        if (at < 0)
            continue;
        const QString name = QString::fromUtf8(line.mid(at + 14));
        // A library is mapped in several regions, each with its own line, so names are kept once.
        if (!plugins.contains(name))
            plugins << name;
    }
    return plugins;
}

// The child side of knownFormatsLoadOnlyTheirPlugin: decodes each file, from the file and
// from its bytes, in a process that has read no image before; prints the plugins loaded.
int decodeAndListPlugins(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    // mid(2) skips the program name and the flag.
    for (const QString &path : app.arguments().mid(2)) {
        QFile file(path);
        // Any failed open or decode exits with 1, which the parent reports along with stderr.
        if (!file.open(QIODevice::ReadOnly) || Image::fromData(file.readAll()).isNull() ||
            Image::fromFile(path).isNull())
            return 1;
    }
    // One space-separated line, which the parent trims and compares.
    std::printf("%s\n", qPrintable(loadedImagePlugins().join(u' ')));
    return 0;
}

} // namespace

class UIImageTest : public QObject {
    Q_OBJECT

private slots:
    void init() { m_home = std::make_unique<TestHome>(); }
    void cleanup() { m_home.reset(); }

    void knownFormatsLoadOnlyTheirPlugin();
    void decodes_data();
    void decodes();
    void undecodableIsNullWithError_data();
    void undecodableIsNullWithError();
    void namedBundleImagesShareOneDecode();

private:
    std::unique_ptr<TestHome> m_home;
};

void UIImageTest::knownFormatsLoadOnlyTheirPlugin() {
    // Writing a JPEG here loads every plugin, so a fresh process does the reading.
    const QDir folder(m_home->path());
    const QString png = folder.filePath(QStringLiteral("icon.png"));
    // Saved without a suffix, so the JPEG has to be recognised from its contents.
    const QString jpeg = folder.filePath(QStringLiteral("photo"));
    QVERIFY(writeFile(png, encoded("png")));
    QVERIFY(writeFile(jpeg, encoded("jpeg")));

    QProcess child;
    // The flag makes main in the child run decodeAndListPlugins on the two paths.
    child.start(QCoreApplication::applicationFilePath(),
                {QString::fromLatin1(decodeFlag), png, jpeg});
    // A guard against a hang, not a measure of speed.
    QVERIFY(child.waitForFinished(60000));
    QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
             child.readAllStandardError().constData());
    // Only the JPEG plugin may appear: decoding the PNG must load no plugin, and the suffix-less
    // JPEG must load only its own.
    QCOMPARE(QString::fromUtf8(child.readAllStandardOutput()).trimmed(),
             QStringLiteral("libqjpeg.so"));
}

void UIImageTest::decodes_data() {
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<QString>("fileName");

    QTest::newRow("jpeg") << QByteArray("jpeg") << QStringLiteral("photo.jpg");
    QTest::newRow("png") << QByteArray("png") << QStringLiteral("icon.png");
    // The suffix contradicts the contents, so decoding has to go by the bytes.
    QTest::newRow("png named as a jpeg") << QByteArray("png") << QStringLiteral("preview.jpg");
    QTest::newRow("jpeg without a suffix") << QByteArray("jpeg") << QStringLiteral("cached");
    // Formats the reader has to recognise on its own.
    QTest::newRow("bmp") << QByteArray("bmp") << QStringLiteral("old.bmp");
    // Same as above, with a format less common than the others.
    QTest::newRow("ppm named as a png") << QByteArray("ppm") << QStringLiteral("odd.png");
}

void UIImageTest::decodes() {
    QFETCH(QByteArray, format);
    QFETCH(QString, fileName);
    const QByteArray data = encoded(format.constData());
    QVERIFY(!data.isEmpty());
    const QString path = QDir(m_home->path()).filePath(fileName);
    QVERIFY(writeFile(path, data));

    // The file path and the byte path must give identical results.
    for (const Image &image : {Image::fromFile(path), Image::fromData(data)}) {
        QVERIFY(!image.isNull());
        QCOMPARE(image.pixels().size(), QSize(6, 4));
        QCOMPARE(image.orientation(), Image::Up);
        // Row 2 sampled at column 0 in the red half and column 5 in the blue half; the margins
        // allow for JPEG colour drift.
        const QColor left = image.pixels().pixelColor(0, 2);
        const QColor right = image.pixels().pixelColor(5, 2);
        QVERIFY2(left.red() > 200 && left.blue() < 60, qPrintable(left.name()));
        QVERIFY2(right.blue() > 200 && right.red() < 60, qPrintable(right.name()));
    }
}

void UIImageTest::undecodableIsNullWithError_data() {
    QTest::addColumn<QByteArray>("data");

    QTest::newRow("empty") << QByteArray();
    QTest::newRow("text") << QByteArray("not an image at all");
    QTest::newRow("jpeg cut after its marker") << QByteArray("\xFF\xD8\xFF\xE0", 4);
    QTest::newRow("png signature only") << QByteArray("\x89PNG\r\n\x1A\n", 8);
}

void UIImageTest::undecodableIsNullWithError() {
    QFETCH(QByteArray, data);
    // Every row is saved as broken.jpg, whatever its contents.
    const QString path = QDir(m_home->path()).filePath(QStringLiteral("broken.jpg"));
    QVERIFY(writeFile(path, data));

    // Failure must set the error text as well as give a null image.
    QString fileError;
    QVERIFY(Image::fromFile(path, &fileError).isNull());
    QVERIFY(!fileError.isEmpty());
    QString dataError;
    QVERIFY(Image::fromData(data, &dataError).isNull());
    QVERIFY(!dataError.isEmpty());
}

void UIImageTest::namedBundleImagesShareOneDecode() {
    const Image info = Image::named(QStringLiteral("ic_info.png"));
    QVERIFY(!info.isNull());
    // Asking for a name a second time returns the same decode rather than a fresh one.
    QVERIFY(Image::named(QStringLiteral("ic_info.png")).isSameAs(info));
    const Image logo = Image::named(QStringLiteral("lumatic.png"));
    QVERIFY(!logo.isNull());
    QVERIFY(!logo.isSameAs(info));
    // An unknown name gives a null image.
    QVERIFY(Image::named(QStringLiteral("no_such_badge.png")).isNull());
}

int main(int argc, char **argv) {
    // Checked before any application object is made, so the child builds its own and runs no
    // tests.
    if (argc > 1 && qstrcmp(argv[1], decodeFlag) == 0)
        return decodeAndListPlugins(argc, argv);
    QCoreApplication app(argc, argv);
    UIImageTest test;
    // Lets QFINDTESTDATA resolve paths relative to this source file.
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_uiimage.moc"
