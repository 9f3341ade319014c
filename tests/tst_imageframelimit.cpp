/*
 * Tests that ImageFrameLimit::allows accepts or refuses an image reader before anything is
 * decoded, judging by the headers it reads from the reader's device. The allows rows pair
 * generated JPEG, PNG and other files with text that the refusal must contain, or with an empty
 * string when the image must pass, and allows() feeds each file through a QBuffer. The second test
 * checks that the same reader still reports its size and reads the whole image after the check,
 * both when it opened a file by name and when it was given an open buffer.
 */
#include "CameraJpeg.h"
#include "EncodedImage.h"
#include "HugeFrameJpeg.h"
#include "Platform/UI/ImageFrameLimit.h"
#include "Platform/UI/JpegStructure.h"

#include <QBuffer>
#include <QImageReader>
#include <QTemporaryDir>
#include <QTest>

using platform::ImageFrameLimit;

namespace {

using Coding = HugeFrameJpeg::Coding;

// readerReadsOnAfterTheCheck expects QImageReader::size() to give 240×320 for this photo and the
// auto-transformed read to give 320×240.
QByteArray cameraPhoto() {
    return CameraJpeg::encode(CameraJpeg::scene(QSize(320, 240)), 6, 90);
}

// 240 KB of comment segments in front of the frame header.
QByteArray behindMetadata(const QByteArray &jpeg) {
    QList<QByteArray> segments;
    // Each segment is the four header bytes followed by 60000 filler bytes, and four of them make
    // the 240 KB, so the check must read past all of them to reach the frame header.
    for (int i = 0; i < 4; ++i)
        segments.append(QByteArray("\xFF\xFE\xEA\x62", 4) + QByteArray(60000, 'x'));
    return platform::JpegStructure::withSegments(jpeg, segments);
}

// Bytes that belong to no segment after the quantisation table, which the decoder passes over.
QByteArray withStrayBytes(const QByteArray &jpeg) {
    // indexOf finds the first occurrence of these two bytes, which the row names as the frame
    // header, and the five bytes are inserted just before it.
    const qsizetype frame = jpeg.indexOf("\xFF\xC0");
    return jpeg.left(frame) + QByteArray(5, '\x01') + jpeg.mid(frame);
}

} // namespace

class TestImageFrameLimit : public QObject {
    Q_OBJECT

private slots:
    void allows_data();
    void allows();
    void readerReadsOnAfterTheCheck_data();
    void readerReadsOnAfterTheCheck();
};

void TestImageFrameLimit::allows_data() {
    QTest::addColumn<QByteArray>("file");
    // What the error names; empty when the image is allowed.
    QTest::addColumn<QString>("refusal");
    const QSize limit = HugeFrameJpeg::pixelLimit;
    const QSize phone200(16320, 12240);
    QTest::newRow("camera photo") << cameraPhoto() << QString();
    QTest::newRow("PNG") << EncodedImage::of(CameraJpeg::scene(QSize(64, 48)), "png") << QString();
    QTest::newRow("200 MP baseline 4:2:0")
        << HugeFrameJpeg::bytes(phone200, Coding::Baseline, HugeFrameJpeg::ycc420) << QString();
    QTest::newRow("baseline CMYK at the pixel limit")
        << HugeFrameJpeg::bytes(limit, Coding::Baseline, HugeFrameJpeg::cmyk) << QString();
    // The progressive labels match two bytes per component sample. For example, 16320×12240 at
    // 4:2:0 has 1.5 samples a pixel, which is 299,635,200 samples or 599,270,400 bytes, about 572
    // MiB. The baseline rows pass even at 200 MP.
    QTest::newRow("200 MP progressive 4:2:0, 572 MiB")
        << HugeFrameJpeg::bytes(phone200, Coding::Progressive, HugeFrameJpeg::ycc420) << QString();
    QTest::newRow("150 MP progressive 4:2:2, 572 MiB")
        << HugeFrameJpeg::bytes(QSize(14144, 10608), Coding::Progressive, HugeFrameJpeg::ycc422)
        << QString();
    QTest::newRow("110 MP progressive 4:4:4, 630 MiB")
        << HugeFrameJpeg::bytes(QSize(12800, 8600), Coding::Progressive, HugeFrameJpeg::ycc444)
        << QString();
    // 8192×10240 CMYK is 83,886,080 pixels × 4 components × 2 bytes = 671,088,640 bytes, exactly
    // 640 MiB, so the limit holds at equality. One more pixel row starts another band of 8-row
    // blocks and goes over.
    QTest::newRow("progressive CMYK of exactly 640 MiB")
        << HugeFrameJpeg::bytes(QSize(8192, 10240), Coding::Progressive, HugeFrameJpeg::cmyk)
        << QString();
    QTest::newRow("progressive CMYK a row of blocks over")
        << HugeFrameJpeg::bytes(QSize(8192, 10241), Coding::Progressive, HugeFrameJpeg::cmyk)
        << "at most 640 MiB";
    for (const HugeFrameJpeg::KeptWhole &file : HugeFrameJpeg::keptWholeAtThePixelLimit())
        QTest::newRow(file.name) << file.bytes << QStringLiteral("%1 MiB").arg(file.mebibytes);
    QTest::newRow("arithmetic progressive 4:2:0 at the pixel limit")
        << HugeFrameJpeg::bytes(limit, Coding::ArithmeticProgressive, HugeFrameJpeg::ycc420)
        << "768 MiB";
    // The refusal still names a size, so the frame header was found behind the comment segments.
    QTest::newRow("progressive CMYK behind 240 KB of metadata")
        << behindMetadata(HugeFrameJpeg::bytes(limit, Coding::Progressive, HugeFrameJpeg::cmyk))
        << "2048 MiB";
    // The check must skip these bytes as well and still find the 200 MP baseline frame, which
    // passes.
    QTest::newRow("stray bytes before the frame header")
        << withStrayBytes(HugeFrameJpeg::bytes(phone200, Coding::Baseline, HugeFrameJpeg::ycc420))
        << QString();
    QTest::newRow("more pixels than the limit") << HugeFrameJpeg::bytes() << "16973x65184";
    // The reader cannot tell an Apple icon's size without decoding it.
    QTest::newRow("size not in its header")
        << EncodedImage::of(CameraJpeg::scene(QSize(64, 48)), "icns") << "does not tell its size";
    QTest::newRow("JPEG cut before its frame header")
        << cameraPhoto().left(120) << "does not tell its size";
    QTest::newRow("not an image") << QByteArray("plain text") << "no image that can be read";
}

void TestImageFrameLimit::allows() {
    QFETCH(QByteArray, file);
    QFETCH(QString, refusal);
    QBuffer buffer(&file);
    QImageReader reader(&buffer);
    QString error;
    // The return value must be true exactly when the row expects no refusal.
    QCOMPARE(ImageFrameLimit::allows(reader, &error), refusal.isEmpty());
    // An allowed image must leave error empty, and a refused one must contain the row's text. The
    // actual error is printed on failure.
    QVERIFY2(refusal.isEmpty() ? error.isEmpty() : error.contains(refusal), qPrintable(error));
}

void TestImageFrameLimit::readerReadsOnAfterTheCheck_data() {
    QTest::addColumn<bool>("byName");
    QTest::newRow("a file by name") << true;
    QTest::newRow("an open buffer") << false;
}

// The check reads the headers from the reader's device and puts it back where it stood.
void TestImageFrameLimit::readerReadsOnAfterTheCheck() {
    QFETCH(bool, byName);
    const QByteArray photo = behindMetadata(cameraPhoto());
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("photo.jpg"));
    // The same bytes are put on disk and in a buffer, so both rows check one file with 240 KB of
    // metadata ahead of its frame header.
    QVERIFY(CameraJpeg::write(path, photo));
    QBuffer buffer;
    buffer.setData(photo);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    QImageReader reader;
    if (byName)
        reader.setFileName(path);
    else
        reader.setDevice(&buffer);
    // With auto-transform on, size() is expected to report the stored 240×320 while read() returns
    // the turned 320×240, and both must still work after allows() has read ahead.
    reader.setAutoTransform(true);

    QString error;
    QVERIFY2(ImageFrameLimit::allows(reader, &error), qPrintable(error));
    QCOMPARE(reader.size(), QSize(240, 320));
    const QImage shown = reader.read();
    QCOMPARE(shown.size(), QSize(320, 240));
    QVERIFY(CameraJpeg::isUpright(shown));
}

QTEST_MAIN(TestImageFrameLimit)
#include "tst_imageframelimit.moc"
