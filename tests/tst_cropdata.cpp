/*
 * Tests CropData, which turns a crop rectangle, the photo's size and a count of clockwise quarter
 * turns into a text of fractions, and its drawingOrientation, which Utility::rotatedImage uses to
 * draw the photo as shown. The text is left, top, right and bottom as fractions of the photo with
 * six decimals: upright, (40, 30, 200, 150) on 400x300 gives 40/400 = 0.1, 30/300 = 0.1, 240/400 =
 * 0.6 and 180/300 = 0.6. Turns count modulo 4, and an empty rectangle or a photo with no width or
 * height gives all zeros.
 */
#include "Result/CropData.h"
#include "Utilities/Utility.h"

#include <QtTest>

class TestCropData : public QObject {
    Q_OBJECT

private slots:
    void rectangleText_data();
    void rectangleText();
    void turnsDrawTheShownPhoto_data();
    void turnsDrawTheShownPhoto();
};

void TestCropData::rectangleText_data() {
    QTest::addColumn<QSizeF>("imageSize");
    QTest::addColumn<QRectF>("cropRect");
    QTest::addColumn<qint32>("turns");
    QTest::addColumn<QString>("text");

    const QSizeF photo(400, 300);
    QTest::newRow("upright") << photo << QRectF(40, 30, 200, 150) << 0
                             << "(0.100000,0.100000,0.600000,0.600000)";
    // With one or three turns the rectangle is given in the turned 300x400 frame, so width and
    // height swap.
    QTest::newRow("turned once") << photo << QRectF(30, 40, 150, 200) << 1
                                 << "(0.100000,0.400000,0.600000,0.900000)";
    QTest::newRow("turned twice") << photo << QRectF(40, 30, 200, 150) << 2
                                  << "(0.400000,0.400000,0.900000,0.900000)";
    QTest::newRow("turned three times")
        << photo << QRectF(30, 40, 150, 200) << 3 << "(0.400000,0.100000,0.900000,0.600000)";
    QTest::newRow("a turn of 5 counts as upright")
        << photo << QRectF(40, 30, 200, 150) << 5 << "(0.100000,0.100000,0.600000,0.600000)";
    QTest::newRow("whole photo") << photo << QRectF(0, 0, 400, 300) << 0
                                 << "(0.000000,0.000000,1.000000,1.000000)";
    QTest::newRow("never shown") << photo << QRectF() << 0
                                 << "(0.000000,0.000000,0.000000,0.000000)";
    QTest::newRow("photo without a size")
        << QSizeF(0, 0) << QRectF(40, 30, 200, 150) << 1 << "(0.000000,0.000000,0.000000,0.000000)";
    QTest::newRow("photo without a height") << QSizeF(400, 0) << QRectF(40, 30, 200, 150) << 0
                                            << "(0.000000,0.000000,0.000000,0.000000)";
}

void TestCropData::rectangleText() {
    QFETCH(QSizeF, imageSize);
    QFETCH(QRectF, cropRect);
    QFETCH(qint32, turns);
    QFETCH(QString, text);

    CropData data;
    data.setImageSize(imageSize);
    data.setCropRect(cropRect);
    data.setRotationAngle(turns);
    QCOMPARE(data.description(), text);
}

void TestCropData::turnsDrawTheShownPhoto_data() {
    QTest::addColumn<qint32>("turns");
    QTest::addColumn<QSize>("shownSize");
    // Where the photo's red top-left corner lands once turned clockwise that often.
    QTest::addColumn<QPoint>("redCorner");

    QTest::newRow("upright") << 0 << QSize(4, 2) << QPoint(0, 0);
    QTest::newRow("once") << 1 << QSize(2, 4) << QPoint(1, 0);
    QTest::newRow("twice") << 2 << QSize(4, 2) << QPoint(3, 1);
    QTest::newRow("three times") << 3 << QSize(2, 4) << QPoint(0, 3);
    QTest::newRow("four times is upright") << 4 << QSize(4, 2) << QPoint(0, 0);
}

void TestCropData::turnsDrawTheShownPhoto() {
    QFETCH(qint32, turns);
    QFETCH(QSize, shownSize);
    QFETCH(QPoint, redCorner);

    // A 4x2 blue image with a single red pixel at (0, 0), so the red pixel's new place shows which
    // way and how often it was turned.
    QImage pixels(4, 2, QImage::Format_ARGB32);
    pixels.fill(Qt::blue);
    pixels.setPixelColor(0, 0, Qt::red);
    const QImage shown =
        Utility::rotatedImage(platform::Image(pixels), CropData::drawingOrientation(turns))
            .pixels();
    // Odd turns swap width and height to 2x4; even turns keep 4x2.
    QCOMPARE(shown.size(), shownSize);
    QCOMPARE(shown.pixelColor(redCorner), QColor(Qt::red));
}

QTEST_GUILESS_MAIN(TestCropData)
#include "tst_cropdata.moc"
