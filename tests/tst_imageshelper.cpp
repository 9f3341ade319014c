/*
 * Tests TWImagesHelper's static file operations inside a temporary folder and a TestHome created
 * per test, with the device idiom forced to phone before and after each one. Local helpers build
 * inputs: seeded random bytes, images encoded through QImageWriter, and camera JPEGs carrying an
 * EXIF orientation, optionally padded to an exact size. Tests that shrink or re-encode hold an
 * UploadProfile for their duration and call shrunkJpeg, resizeFile or recompressFile. Most tests
 * check the returned value, the bytes left at the path, and through filesIn that no stray file
 * remained after success or failure. Icon tests also compare peak resident memory to show that
 * oversized frames are refused from their headers.
 */
#include "CameraJpeg.h"
#include "HugeFrameJpeg.h"
#include "Platform/Core/Device.h"
#include "Platform/Core/HomeRoot.h"
#include "Platform/Services/AssetRepresentation.h"
#include "SmallFileSystem.h"
#include "TestHome.h"
#include "UploadProfile.h"
#include "Utilities/TWImagesHelper.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <sys/resource.h>

#include <thread>
#include <vector>

namespace {

// Size rows sit at, just under and just over this value.
constexpr qint64 kMiB = 1048576;

QByteArray readAll(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The fixed seed makes equal sizes give equal bytes, so every run of a row sees the same content.
QByteArray randomBytes(qint64 size) {
    QByteArray data(size, Qt::Uninitialized);
    QRandomGenerator random(7);
    for (char &byte : data)
        byte = char(random.bounded(256));
    return data;
}

// A format with no writer leaves the array empty, which recompressPng catches through its size
// check.
QByteArray encoded(const QImage &image, const char *format) {
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, format).write(image);
    return data;
}

// Auto-transform applies the stored EXIF orientation, so the image comes back as it would be
// displayed.
QImage shownImage(const QString &path) {
    QImageReader reader(path);
    reader.setAutoTransform(true);
    return reader.read();
}

// A camera photo of `upright` for an EXIF orientation, padded to `size` bytes when asked.
QByteArray cameraPhoto(const QSize &upright, int exif, qint64 size = 0) {
    const QByteArray jpeg = CameraJpeg::encode(CameraJpeg::scene(upright), exif, 92);
    // A size of zero or less returns the JPEG unpadded.
    return size > 0 ? CameraJpeg::paddedTo(jpeg, size) : jpeg;
}

// The most memory the process has held so far, in KiB.
long peakMemoryKiB() {
    // The value is a high-water mark that never falls, so a before/after difference shows only
    // growth beyond the earlier peak.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// What a failed operation may leave in the folder: only what was there before.
QStringList filesIn(const QString &folder) {
    // Hidden files are listed and names are sorted, so a leftover dot-file from an interrupted
    // write breaks the comparison.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

} // namespace

class TestImagesHelper : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void tempFileNameShape();
    void tempFileNamesAreUnique();
    void fileSize_data();
    void fileSize();

    void saveAssetRepresentation_data();
    void saveAssetRepresentation();
    void saveAssetRepresentationStopsOnShortRead_data();
    void saveAssetRepresentationStopsOnShortRead();

    void resizeShrinksUpright_data();
    void resizeShrinksUpright();
    void resizeWithinSize_data();
    void resizeWithinSize();
    void recompressPng();

    void failedPhotoIsLeftAlone_data();
    void failedPhotoIsLeftAlone();
    void fullDiskLeavesPhotoAlone_data();
    void fullDiskLeavesPhotoAlone();

    void makeIcon_data();
    void makeIcon();
    void iconOfAFrameNoCameraMakes_data();
    void iconOfAFrameNoCameraMakes();
    void iconOfAFrameACameraMakes_data();
    void iconOfAFrameACameraMakes();

private:
    std::unique_ptr<TestHome> m_home;
    std::unique_ptr<QTemporaryDir> m_dir;
};

// makeIcon changes the idiom, so every test starts from phone.
void TestImagesHelper::init() {
    m_home = std::make_unique<TestHome>();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    platform::Device::setIdiom(platform::Device::Idiom::Phone);
}

void TestImagesHelper::cleanup() {
    m_dir.reset();
    m_home.reset();
    // Resetting again keeps a failed pad row from leaking the tablet idiom into the next test.
    platform::Device::setIdiom(platform::Device::Idiom::Phone);
}

void TestImagesHelper::tempFileNameShape() {
    // Milliseconds since 1 January 2001 UTC.
    const QDateTime reference(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
    // Reading the clock on both sides of the call bounds the number the name may hold.
    const qint64 before = reference.msecsTo(QDateTime::currentDateTimeUtc());
    const QString path = TWImagesHelper::tempFileName();
    const qint64 after = reference.msecsTo(QDateTime::currentDateTimeUtc());

    const QFileInfo info(path);
    QCOMPARE(info.absolutePath(), QDir(platform::HomeRoot::temporaryDirectory()).absolutePath());
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("^(\\d+)\\.tmp$")).match(info.fileName());
    QVERIFY2(match.hasMatch(), qPrintable(info.fileName()));
    const qint64 number = match.captured(1).toLongLong();
    // Names run ahead of the clock only by the names given before in this process.
    QVERIFY(number >= before);
    // The 100000 allowance lets names issued earlier in this process have pushed the counter up to
    // that far past the clock.
    QVERIFY(number <= after + 100000);
}

void TestImagesHelper::tempFileNamesAreUnique() {
    constexpr int threads = 8;
    constexpr int perThread = 300;
    // Each thread appends only to its own list, and the lists are read only after every thread has
    // joined.
    std::vector<QStringList> names(threads);
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&names, t] {
            for (int i = 0; i < perThread; ++i)
                names[t].append(TWImagesHelper::tempFileName());
        });
    }
    for (std::thread &worker : workers)
        worker.join();
    QSet<QString> unique;
    for (const QStringList &list : names) {
        for (const QString &name : list)
            unique.insert(name);
    }
    // 8 threads times 300 names gives 2400, and all must differ.
    QCOMPARE(unique.size(), threads * perThread);

    // A file already holding the next name is stepped over.
    const QString last = TWImagesHelper::tempFileName();
    const qint64 number = QFileInfo(last).completeBaseName().toLongLong();
    const QDir folder(QFileInfo(last).absolutePath());
    // The next 50 numbers are taken by real files; the following call must return a number above
    // the last that names no existing file.
    for (qint64 taken = number + 1; taken <= number + 50; ++taken)
        QVERIFY(CameraJpeg::write(folder.filePath(QStringLiteral("%1.tmp").arg(taken)), "x"));
    const QString next = TWImagesHelper::tempFileName();
    QVERIFY(!QFileInfo::exists(next));
    QVERIFY(QFileInfo(next).completeBaseName().toLongLong() > number);
}

void TestImagesHelper::fileSize_data() {
    QTest::addColumn<qint64>("size");
    QTest::newRow("missing") << qint64(-1);
    QTest::newRow("empty") << qint64(0);
    QTest::newRow("some bytes") << qint64(12345);
}

void TestImagesHelper::fileSize() {
    QFETCH(qint64, size);
    const QString path = m_dir->filePath(QStringLiteral("file"));
    // The missing row writes nothing, and max clamps its -1 to 0, so a missing file must report
    // size 0.
    if (size >= 0)
        QVERIFY(CameraJpeg::write(path, QByteArray(size, 'a')));
    QCOMPARE(TWImagesHelper::fileSize(path), std::max<qint64>(size, 0));
}

void TestImagesHelper::saveAssetRepresentation_data() {
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("targetExists");
    QTest::newRow("empty") << qint64(0) << false;
    QTest::newRow("one byte") << qint64(1) << false;
    // The row names place these three sizes on either side of one full buffer of the copy.
    QTest::newRow("just under the buffer") << kMiB - 1 << false;
    QTest::newRow("the buffer") << kMiB << false;
    QTest::newRow("just over the buffer") << kMiB + 1 << false;
    // The existing 4 MiB target is longer than the 3 MiB plus 17 byte source, so the copy must
    // replace the file and not overwrite it in place.
    QTest::newRow("several pieces over a longer file") << 3 * kMiB + 17 << true;
    // An empty source over a file must leave an empty target, not the old bytes.
    QTest::newRow("empty over a file") << qint64(0) << true;
}

void TestImagesHelper::saveAssetRepresentation() {
    QFETCH(qint64, size);
    QFETCH(bool, targetExists);
    const QString source = m_dir->filePath(QStringLiteral("asset"));
    const QString target = m_dir->filePath(QStringLiteral("copy.jpg"));
    const QByteArray bytes = randomBytes(size);
    QVERIFY(CameraJpeg::write(source, bytes));
    if (targetExists)
        QVERIFY(CameraJpeg::write(target, QByteArray(4 * kMiB, 'z')));

    const platform::AssetRepresentation representation(source);
    QCOMPARE(representation.size(), size);
    QString error;
    QVERIFY2(TWImagesHelper::saveAssetRepresentation(representation, target, &error),
             qPrintable(error));
    QCOMPARE(readAll(target), bytes);
    // Only the source and target remain, so any intermediate file was renamed into place or
    // removed.
    QCOMPARE(filesIn(m_dir->path()), QStringList({"asset", "copy.jpg"}));
}

void TestImagesHelper::saveAssetRepresentationStopsOnShortRead_data() {
    QTest::addColumn<qint64>("leftOfSource");
    QTest::addColumn<bool>("targetExists");
    QTest::newRow("source shrank") << kMiB + kMiB / 2 << false;
    QTest::newRow("source shrank, old copy kept") << kMiB / 3 << true;
    QTest::newRow("source gone") << qint64(-1) << false;
}

void TestImagesHelper::saveAssetRepresentationStopsOnShortRead() {
    QFETCH(qint64, leftOfSource);
    QFETCH(bool, targetExists);
    const QString source = m_dir->filePath(QStringLiteral("asset"));
    const QString target = m_dir->filePath(QStringLiteral("copy.jpg"));
    QVERIFY(CameraJpeg::write(source, randomBytes(3 * kMiB)));
    const QByteArray oldCopy("an older copy");
    if (targetExists)
        QVERIFY(CameraJpeg::write(target, oldCopy));
    // The representation still promises the whole size.
    const platform::AssetRepresentation representation(source);
    // The representation has already recorded the full 3 MiB, so deleting or truncating the source
    // now makes the copy read short.
    if (leftOfSource < 0)
        QVERIFY(QFile::remove(source));
    else
        QVERIFY(QFile::resize(source, leftOfSource));

    QString error;
    QVERIFY(!TWImagesHelper::saveAssetRepresentation(representation, target, &error));
    // The error must state the byte where reading stopped.
    QVERIFY(error.contains(QStringLiteral("stopped at byte")));
    // A failed copy keeps an existing target's old bytes and creates no target when there was
    // none.
    QCOMPARE(QFileInfo::exists(target), targetExists);
    if (targetExists)
        QCOMPARE(readAll(target), oldCopy);
    QStringList expected;
    if (leftOfSource >= 0)
        expected << "asset";
    if (targetExists)
        expected << "copy.jpg";
    QCOMPARE(filesIn(m_dir->path()), expected);
}

void TestImagesHelper::resizeShrinksUpright_data() {
    QTest::addColumn<QSize>("upright");
    QTest::addColumn<int>("exif");
    QTest::addColumn<bool>("progressive");
    QTest::addColumn<QSize>("expected");
    // A 320x240 photo under a 160 limit halves to 160x120.
    QTest::newRow("no EXIF") << QSize(320, 240) << 0 << false << QSize(160, 120);
    for (int exif = 1; exif <= 8; ++exif)
        QTest::addRow("EXIF %d", exif) << QSize(320, 240) << exif << false << QSize(160, 120);
    QTest::newRow("portrait, EXIF 6") << QSize(240, 320) << 6 << false << QSize(120, 160);
    // Scaling by 160/333 turns 101 into 48.5, rounded to 49.
    QTest::newRow("odd proportions") << QSize(333, 101) << 8 << false << QSize(160, 49);
    // Several scans, each followed by more tables: still one whole image.
    QTest::newRow("progressive, EXIF 6") << QSize(320, 240) << 6 << true << QSize(160, 120);
}

void TestImagesHelper::resizeShrinksUpright() {
    QFETCH(QSize, upright);
    QFETCH(int, exif);
    QFETCH(bool, progressive);
    QFETCH(QSize, expected);
    // Held for the whole test, so both shrunkJpeg and resizeFile see the 160 limit.
    const UploadProfile profile(2, 160);
    const QString path = m_dir->filePath(QStringLiteral("photo.jpg"));
    QVERIFY(CameraJpeg::write(
        path, CameraJpeg::encode(CameraJpeg::scene(upright), exif, 92, progressive)));

    // The bytes the resize writes, had without touching the file.
    const QByteArray original = readAll(path);
    QString error;
    // shrunkJpeg only returns bytes; the file on disk must be unchanged afterwards.
    const QByteArray shrunk = TWImagesHelper::shrunkJpeg(path, 0, &error);
    QVERIFY2(!shrunk.isEmpty(), qPrintable(error));
    QCOMPARE(readAll(path), original);

    // resizeFile returns the new size in bytes, or 0 on failure, and must write exactly the bytes
    // shrunkJpeg returned.
    const quint64 size = TWImagesHelper::resizeFile(path, 0, &error);
    QVERIFY2(size > 0, qPrintable(error));
    QCOMPARE(size, quint64(QFileInfo(path).size()));
    QCOMPARE(readAll(path), shrunk);

    // Upright pixels and nothing that would turn them once more.
    QImageReader reader(path);
    QCOMPARE(reader.format(), QByteArray("jpeg"));
    // No transformation remains, so a viewer will not rotate the already upright pixels again.
    QCOMPARE(reader.transformation(), QImageIOHandler::TransformationNone);
    QCOMPARE(reader.size(), expected);
    QVERIFY(CameraJpeg::isUpright(reader.read()));
    QCOMPARE(filesIn(m_dir->path()), QStringList({"photo.jpg"}));
}

void TestImagesHelper::resizeWithinSize_data() {
    QTest::addColumn<int>("network");
    QTest::addColumn<qint32>("event");
    QTest::addColumn<qint32>("uploadSize");
    QTest::addColumn<qint64>("fileSize");
    QTest::addColumn<bool>("reencoded");
    // The photo is 320x240 as shown, stored turned (EXIF 6): longer side 320.
    QTest::newRow("equal to the size, small file") << 2 << 0 << 320 << qint64(0) << false;
    // Exactly 1 MiB is kept, while one byte more is re-encoded, so the file-size threshold is
    // strictly above 1 MiB.
    QTest::newRow("equal to the size, exactly 1 MiB") << 2 << 0 << 320 << kMiB << false;
    QTest::newRow("equal to the size, 1 MiB and a byte") << 2 << 0 << 320 << kMiB + 1 << true;
    // A limit larger than the photo leaves the pixels alone, so only the file size decides.
    QTest::newRow("smaller than the size, 3 MiB") << 2 << 0 << 1000 << 3 * kMiB << true;
    QTest::newRow("smaller than the size, small file") << 2 << 0 << 1000 << qint64(0) << false;
    // No size: the photo keeps its pixels and only a large file is re-encoded.
    QTest::newRow("no network, small file") << 0 << 0 << 160 << qint64(0) << false;
    QTest::newRow("no network, large file") << 0 << 0 << 160 << 2 * kMiB << true;
    QTest::newRow("unknown event, large file") << 2 << 7 << 160 << 2 * kMiB << true;
    // A size of 0 in the profile behaves like no size at all.
    QTest::newRow("size 0 in the profile") << 2 << 0 << 0 << 2 * kMiB << true;
}

void TestImagesHelper::resizeWithinSize() {
    QFETCH(int, network);
    QFETCH(qint32, event);
    QFETCH(qint32, uploadSize);
    QFETCH(qint64, fileSize);
    QFETCH(bool, reencoded);
    const UploadProfile profile(network, uploadSize);
    const QString path = m_dir->filePath(QStringLiteral("photo.jpg"));
    const QByteArray original = cameraPhoto(QSize(320, 240), 6, fileSize);
    QVERIFY(!original.isEmpty());
    if (fileSize > 0)
        QCOMPARE(original.size(), fileSize);
    QVERIFY(CameraJpeg::write(path, original));

    QString error;
    // Nothing to shrink: no bytes and no error.
    QVERIFY(TWImagesHelper::shrunkJpeg(path, event, &error).isEmpty());
    QVERIFY(error.isEmpty());
    const quint64 size = TWImagesHelper::resizeFile(path, event, &error);
    QVERIFY2(size > 0, qPrintable(error));
    QCOMPARE(size, quint64(QFileInfo(path).size()));
    const QByteArray after = readAll(path);
    if (!reencoded) {
        QCOMPARE(after, original);
        return;
    }
    QVERIFY(after != original);
    // Re-encoding must bring the file below 1 MiB.
    QVERIFY(after.size() < kMiB);
    // Same stored pixels, the same EXIF (orientation included), so it shows as before.
    QVERIFY(after.contains(CameraJpeg::exifSegment(6)));
    QImageReader reader(path);
    // Stored as 240x320 with a 90-degree rotation tag, so it is shown as 320x240.
    QCOMPARE(reader.size(), QSize(240, 320));
    QCOMPARE(reader.transformation(), QImageIOHandler::TransformationRotate90);
    const QImage shown = shownImage(path);
    QCOMPARE(shown.size(), QSize(320, 240));
    QVERIFY(CameraJpeg::isUpright(shown));
    QCOMPARE(filesIn(m_dir->path()), QStringList({"photo.jpg"}));
}

void TestImagesHelper::recompressPng() {
    const QString path = m_dir->filePath(QStringLiteral("photo.png"));
    // The scene is large enough for its PNG to pass 1 MiB, the size above which
    // failedPhotoIsLeftAlone also tries recompressFile.
    const QImage scene = CameraJpeg::scene(QSize(1200, 900), 40);
    const QByteArray png = encoded(scene, "png");
    QVERIFY(png.size() > kMiB);
    QVERIFY(CameraJpeg::write(path, png));

    QString error;
    const quint64 size = TWImagesHelper::recompressFile(path, &error);
    QVERIFY2(size > 0, qPrintable(error));
    QCOMPARE(size, quint64(QFileInfo(path).size()));
    // The JPEG must be smaller than the PNG it replaced while keeping the scene's dimensions.
    QVERIFY(size < quint64(png.size()));
    QImageReader reader(path);
    QCOMPARE(reader.format(), QByteArray("jpeg"));
    const QImage back = reader.read();
    QCOMPARE(back.size(), scene.size());
    QVERIFY(CameraJpeg::isUpright(back));
}

void TestImagesHelper::failedPhotoIsLeftAlone_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<qint32>("uploadSize");
    // Cut within the image data: the header still reads.
    const QByteArray small = cameraPhoto(QSize(320, 240), 6);
    const QByteArray large = cameraPhoto(QSize(320, 240), 6, 2 * kMiB);
    // Keeps the first 60 percent of the bytes.
    QTest::newRow("cut-off JPEG, to shrink") << small.left(small.size() * 6 / 10) << 160;
    // Dropping the last 2000 bytes of a 2 MiB file with a 1000 limit sends it down the re-encode
    // path instead of the shrink path.
    QTest::newRow("cut-off JPEG, to re-encode") << large.left(large.size() - 2000) << 1000;
    // chopped(2) removes the two-byte JPEG end-of-image marker.
    QTest::newRow("JPEG without its end marker") << small.chopped(2) << 160;
    const QByteArray progressive =
        CameraJpeg::encode(CameraJpeg::scene(QSize(320, 240)), 6, 92, true);
    QTest::newRow("cut-off progressive JPEG")
        << progressive.left(progressive.size() * 3 / 4) << 160;
    // Only the first 300 bytes, so the cut falls inside the header.
    QTest::newRow("cut in the header") << small.left(300) << 160;
    QTest::newRow("not an image") << QByteArray("plain text, no picture") << 160;
    QTest::newRow("empty file") << QByteArray() << 160;
    QTest::newRow("large non-image") << randomBytes(2 * kMiB) << 160;
    QTest::newRow("frame no camera makes") << HugeFrameJpeg::bytes() << 160;
    // The reader cannot tell an Apple icon's size without decoding it.
    QTest::newRow("size not in its header")
        << encoded(CameraJpeg::scene(QSize(64, 64), 0), "icns") << 160;
}

void TestImagesHelper::failedPhotoIsLeftAlone() {
    QFETCH(QByteArray, file);
    QFETCH(qint32, uploadSize);
    const UploadProfile profile(2, uploadSize);
    const QString path = m_dir->filePath(QStringLiteral("photo.jpg"));
    QVERIFY(CameraJpeg::write(path, file));

    QString error;
    // Each failure path must leave the file byte for byte as written.
    QVERIFY(TWImagesHelper::shrunkJpeg(path, 0, &error).isEmpty());
    QCOMPARE(readAll(path), file);
    QCOMPARE(TWImagesHelper::resizeFile(path, 0, &error), quint64(0));
    QVERIFY(!error.isEmpty());
    QCOMPARE(readAll(path), file);
    // Only files over 1 MiB also go through recompressFile here.
    if (file.size() > kMiB) {
        error.clear();
        QCOMPARE(TWImagesHelper::recompressFile(path, &error), quint64(0));
        QVERIFY(!error.isEmpty());
        QCOMPARE(readAll(path), file);
    }
    QCOMPARE(filesIn(m_dir->path()), QStringList({"photo.jpg"}));
}

void TestImagesHelper::fullDiskLeavesPhotoAlone_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<qint32>("uploadSize");
    QTest::newRow("shrinking") << cameraPhoto(QSize(640, 480), 6) << 160;
    QTest::newRow("re-encoding") << cameraPhoto(QSize(320, 240), 6, 2 * kMiB) << 1000;
}

void TestImagesHelper::fullDiskLeavesPhotoAlone() {
    QFETCH(QByteArray, file);
    QFETCH(qint32, uploadSize);
    // A 4 MiB file system; the test is skipped where one cannot be mounted.
    SmallFileSystem disk(4 * kMiB);
    if (!disk.isMounted())
        QSKIP(
            qPrintable(QStringLiteral("no small file system to fill: %1").arg(disk.errorString())));
    const UploadProfile profile(2, uploadSize);
    const QString path = QDir(disk.path()).filePath(QStringLiteral("photo.jpg"));
    QVERIFY(CameraJpeg::write(path, file));
    // Filling the disk leaves no room for the new version, so the write must fail before the photo
    // is replaced.
    QVERIFY(disk.fill(QStringLiteral("filler")));

    QString error;
    QCOMPARE(TWImagesHelper::resizeFile(path, 0, &error), quint64(0));
    QVERIFY(!error.isEmpty());
    QCOMPARE(readAll(path), file);
    QCOMPARE(filesIn(disk.path()), QStringList({"filler", "photo.jpg"}));
}

void TestImagesHelper::makeIcon_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("pad");
    // An invalid size: the icon is a copy of the file.
    QTest::addColumn<QSize>("icon");
    const QByteArray photo = cameraPhoto(QSize(400, 300), 8);
    // 150x100 is small enough that the icon is a byte copy.
    QTest::newRow("150x100: a copy") << cameraPhoto(QSize(150, 100), 6) << false << QSize();
    QTest::newRow("170 wide: a copy") << cameraPhoto(QSize(170, 60), 0) << false << QSize();
    // The 400x300 photo is scaled to 170 wide, and 300 times 170/400 is 127.5, rounded to 128.
    QTest::newRow("phone") << photo << false << QSize(170, 128);
    // On a tablet the width becomes 350, and 300 times 350/400 is 262.5, rounded to 263.
    QTest::newRow("tablet") << photo << true << QSize(350, 263);
    // At 300 wide the photo is already below the tablet's 350, so it is copied.
    QTest::newRow("tablet, 300x200: a copy") << cameraPhoto(QSize(300, 200), 0) << true << QSize();
}

void TestImagesHelper::makeIcon() {
    QFETCH(QByteArray, file);
    QFETCH(bool, pad);
    QFETCH(QSize, icon);
    platform::Device::setIdiom(pad ? platform::Device::Idiom::Pad : platform::Device::Idiom::Phone);
    const QString imagePath = m_dir->filePath(QStringLiteral("photo"));
    const QString iconPath = m_dir->filePath(QStringLiteral("icon"));
    QVERIFY(CameraJpeg::write(imagePath, file));
    QVERIFY(CameraJpeg::write(iconPath, "an older icon"));

    QString error;
    const quint64 result = TWImagesHelper::makeIconForFileName(imagePath, iconPath, &error);
    // The result is the source file's size whether the icon was copied or scaled.
    QCOMPARE(result, quint64(file.size()));
    QCOMPARE(readAll(imagePath), file);
    if (!icon.isValid()) {
        // The copy replaces the older icon's contents.
        QCOMPARE(readAll(iconPath), file);
    } else {
        QImageReader reader(iconPath);
        QCOMPARE(reader.format(), QByteArray("jpeg"));
        QCOMPARE(reader.transformation(), QImageIOHandler::TransformationNone);
        QCOMPARE(reader.size(), icon);
        QVERIFY(CameraJpeg::isUpright(reader.read()));
    }
    QCOMPARE(filesIn(m_dir->path()), QStringList({"icon", "photo"}));
}

void TestImagesHelper::iconOfAFrameNoCameraMakes_data() {
    QTest::addColumn<QByteArray>("file");
    // What the error names.
    QTest::addColumn<QString>("refusal");
    // The error must name the frame's dimensions.
    QTest::newRow("more pixels than the limit") << HugeFrameJpeg::bytes() << "16973x65184";
    // Each would take the memory of its coefficients, all kept until the last scan, at any
    // scale.
    for (const HugeFrameJpeg::KeptWhole &file : HugeFrameJpeg::keptWholeAtThePixelLimit())
        QTest::newRow(file.name) << file.bytes << QStringLiteral("%1 MiB").arg(file.mebibytes);
    QTest::newRow("size not in its header")
        << encoded(CameraJpeg::scene(QSize(64, 64), 0), "icns") << "does not tell its size";
}

void TestImagesHelper::iconOfAFrameNoCameraMakes() {
    QFETCH(QByteArray, file);
    QFETCH(QString, refusal);
    const QString imagePath = m_dir->filePath(QStringLiteral("photo"));
    const QString iconPath = m_dir->filePath(QStringLiteral("icon"));
    QVERIFY(CameraJpeg::write(imagePath, file));
    QVERIFY(CameraJpeg::write(iconPath, "an older icon"));
    // Taken just before the call, so only growth during the refusal counts.
    const long peakBefore = peakMemoryKiB();

    QString error;
    // Refusal returns 0 and leaves the older icon untouched.
    QCOMPARE(TWImagesHelper::makeIconForFileName(imagePath, iconPath, &error), quint64(0));
    QVERIFY2(error.contains(refusal), qPrintable(error));
    QCOMPARE(readAll(iconPath), QByteArray("an older icon"));
    QCOMPARE(filesIn(m_dir->path()), QStringList({"icon", "photo"}));
    // Refused from its header: the memory of a decode was never taken.
    QVERIFY(peakMemoryKiB() - peakBefore < 64 * 1024);
}

void TestImagesHelper::iconOfAFrameACameraMakes_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QSize>("icon");
    using Coding = HugeFrameJpeg::Coding;
    // A 200-megapixel phone photo is decoded a row of blocks at a time; an edited photo saved
    // progressive keeps its coefficients, 150 MiB for 50 megapixels in 4:2:0.
    QTest::newRow("200 MP baseline 4:2:0")
        << HugeFrameJpeg::bytes(QSize(16320, 12240), Coding::Baseline, HugeFrameJpeg::ycc420)
        << QSize(170, 128);
    QTest::newRow("50 MP progressive 4:2:0")
        << HugeFrameJpeg::bytes(QSize(8160, 6120), Coding::Progressive, HugeFrameJpeg::ycc420)
        << QSize(170, 128);
    QTest::newRow("24 MP progressive 4:4:4")
        << HugeFrameJpeg::bytes(QSize(4000, 6000), Coding::Progressive, HugeFrameJpeg::ycc444)
        << QSize(113, 170);
}

void TestImagesHelper::iconOfAFrameACameraMakes() {
    QFETCH(QByteArray, file);
    QFETCH(QSize, icon);
    const QString imagePath = m_dir->filePath(QStringLiteral("photo"));
    const QString iconPath = m_dir->filePath(QStringLiteral("icon"));
    QVERIFY(CameraJpeg::write(imagePath, file));

    QString error;
    // Success returns the source's size, with no error text and an icon of the expected
    // dimensions.
    QCOMPARE(TWImagesHelper::makeIconForFileName(imagePath, iconPath, &error),
             quint64(file.size()));
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(QImageReader(iconPath).size(), icon);
}

QTEST_MAIN(TestImagesHelper)
#include "tst_imageshelper.moc"
