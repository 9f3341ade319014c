/*
 * Builds camera-style JPEG test photos and checks how they come out when shown. scene() paints a
 * seeded, grainy upright picture with corner marks. encode() stores it through sensorPixels() in
 * an orientation's pixel order and splices in exifSegment(). paddedTo() grows a file to an exact
 * size, and isUpright() checks a decoded result.
 */
#include "CameraJpeg.h"

#include <QBuffer>
#include <QFile>
#include <QImageWriter>
#include <QPainter>
#include <QRandomGenerator>
#include <QTransform>

#include <algorithm>
#include <cstdlib>

namespace {

void appendBigEndian(QByteArray &out, quint32 value, int bytes) {
    for (int shift = (bytes - 1) * 8; shift >= 0; shift -= 8)
        out.append(char((value >> shift) & 0xff));
}

QByteArray segment(uchar marker, const QByteArray &payload) {
    QByteArray out;
    out.append(char(0xff)).append(char(marker));
    // A JPEG segment length counts its own two length bytes but not the marker, hence the payload
    // size plus 2.
    appendBigEndian(out, quint32(payload.size() + 2), 2);
    return out + payload;
}

} // namespace

QImage CameraJpeg::scene(const QSize &size, int grain, quint32 seed) {
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient light(0, 0, 0, size.height());
    light.setColorAt(0, QColor(110, 160, 215));
    light.setColorAt(0.55, QColor(205, 220, 230));
    light.setColorAt(0.56, QColor(120, 150, 80));
    light.setColorAt(1, QColor(70, 100, 50));
    painter.fillRect(image.rect(), light);
    const int w = size.width() / 5;
    const int h = size.height() / 5;
    // The bottom-left corner is left unmarked, so no mirror or rotation of the scene puts all
    // three marks back where isUpright() looks.
    painter.fillRect(0, 0, w, h, QColor::fromRgb(topLeftMark));
    painter.fillRect(size.width() - w, 0, w, h, QColor::fromRgb(topRightMark));
    painter.fillRect(size.width() - w, size.height() - h, w, h, QColor::fromRgb(bottomRightMark));
    painter.end();

    QRandomGenerator random(seed);
    for (int y = 0; y < size.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            // Each pixel gets one offset in [-grain, grain], shared by all three channels, from a
            // generator seeded with `seed`; grain 12 draws from the 25 values -12 to 12.
            const int noise = grain > 0 ? int(random.bounded(2 * grain + 1)) - grain : 0;
            const QRgb pixel = line[x];
            line[x] = qRgb(std::clamp(qRed(pixel) + noise, 0, 255),
                           std::clamp(qGreen(pixel) + noise, 0, 255),
                           std::clamp(qBlue(pixel) + noise, 0, 255));
        }
    }
    return image;
}

QImage CameraJpeg::sensorPixels(const QImage &upright, int exifOrientation) {
    // Undo what the orientation does when the picture is shown.
    const QImage clockwise = upright.transformed(QTransform().rotate(90));
    // Each case applies the inverse of the display transform; e.g. orientation 6 is shown turned a
    // quarter clockwise, so the stored pixels are the upright picture turned a quarter
    // counter-clockwise.
    switch (exifOrientation) {
    case 2:
        return upright.mirrored(true, false);
    case 3:
        return upright.transformed(QTransform().rotate(180));
    case 4:
        return upright.mirrored(false, true);
    case 5: // transposed
        return clockwise.mirrored(true, false);
    case 6: // shown a quarter turn clockwise
        return upright.transformed(QTransform().rotate(-90));
    case 7: // transposed across the other diagonal
        return clockwise.mirrored(false, true);
    case 8: // shown a quarter turn counter-clockwise
        return clockwise;
    default:
        return upright;
    }
}

QByteArray CameraJpeg::exifSegment(int exifOrientation) {
    const QByteArray make("KelvoCam", 9); // with its terminating zero
    QByteArray tiff("MM");
    appendBigEndian(tiff, 42, 2);
    appendBigEndian(tiff, 8, 4);      // IFD0 right after the header
    appendBigEndian(tiff, 2, 2);      // two entries, by tag
    appendBigEndian(tiff, 0x010f, 2); // Make
    appendBigEndian(tiff, 2, 2);      // ASCII
    appendBigEndian(tiff, quint32(make.size()), 4);
    // Offset 38 is the 8-byte header, the 2-byte entry count, two 12-byte entries and the 4-byte
    // next-IFD link. The 9-byte Make text is too long for the entry's 4-byte value field, so it is
    // placed there.
    appendBigEndian(tiff, 8 + 2 + 2 * 12 + 4, 4); // its text after the IFD
    appendBigEndian(tiff, 0x0112, 2);             // Orientation
    appendBigEndian(tiff, 3, 2);                  // SHORT
    appendBigEndian(tiff, 1, 4);
    appendBigEndian(tiff, quint32(exifOrientation), 2);
    appendBigEndian(tiff, 0, 2);
    appendBigEndian(tiff, 0, 4); // no IFD1
    tiff.append(make);
    return segment(0xe1, QByteArray("Exif\0\0", 6) + tiff);
}

QByteArray CameraJpeg::encode(const QImage &upright, int exifOrientation, int quality,
                              bool progressive) {
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(quality);
    writer.setProgressiveScanWrite(progressive);
    if (!writer.write(sensorPixels(upright, exifOrientation)))
        return {};
    if (exifOrientation == 0)
        return data;
    return data.left(2) + exifSegment(exifOrientation) + data.mid(2);
}

QByteArray CameraJpeg::paddedTo(const QByteArray &jpeg, qint64 size) {
    qint64 missing = size - jpeg.size();
    // A comment segment takes at least 4 bytes, so a shortfall of 1 to 3 cannot be filled; a
    // shortfall of 0 returns the JPEG unchanged.
    if (missing < 0 || (missing > 0 && missing < 4))
        return {};
    QByteArray padding;
    while (missing > 0) {
        // Each comment segment takes 4 bytes besides its text; never leave 1 to 3 over.
        qint64 text = std::min<qint64>(missing - 4, 65533);
        // E.g. with 65540 bytes missing, the first pass would take 65533 bytes of text and leave
        // 3. It drops to 65529 instead, a 65533-byte segment, and the second pass writes a 7-byte
        // segment holding 3 bytes of text.
        if (missing - 4 - text > 0 && missing - 4 - text < 4)
            text -= 4;
        padding += segment(0xfe, QByteArray(text, 'k'));
        missing -= text + 4;
    }
    return jpeg.left(2) + padding + jpeg.mid(2);
}

bool CameraJpeg::write(const QString &path, const QByteArray &data) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

bool CameraJpeg::near(QRgb colour, QRgb expected, int tolerance) {
    return std::abs(qRed(colour) - qRed(expected)) <= tolerance &&
           std::abs(qGreen(colour) - qGreen(expected)) <= tolerance &&
           std::abs(qBlue(colour) - qBlue(expected)) <= tolerance;
}

bool CameraJpeg::isUpright(const QImage &shown) {
    const int w = shown.width();
    const int h = shown.height();
    // Each sample sits a tenth in from the edges, inside the fifth-sized mark; for 500 by 400
    // pixels it reads (50,40), (449,40) and (449,359).
    return !shown.isNull() && near(shown.pixel(w / 10, h / 10), topLeftMark) &&
           near(shown.pixel(w - 1 - w / 10, h / 10), topRightMark) &&
           near(shown.pixel(w - 1 - w / 10, h - 1 - h / 10), bottomRightMark);
}
