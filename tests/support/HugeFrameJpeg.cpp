#include "HugeFrameJpeg.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageWriter>

namespace {

// Writes the big-endian 16-bit value at `at`.
void putWord(QByteArray &data, qsizetype at, int value) {
    data[at] = char((value >> 8) & 0xff);
    data[at + 1] = char(value & 0xff);
}

} // namespace

QByteArray HugeFrameJpeg::bytes() {
    QImage picture(16, 16, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(90);
    writer.setProgressiveScanWrite(true);
    if (!writer.write(picture))
        return {};
    // Walks the segments to the progressive frame header (SOF2): its length, precision, then
    // the height and the width.
    qsizetype at = 2;
    while (at + 9 < data.size() && uchar(data[at]) == 0xff) {
        const uchar marker = uchar(data[at + 1]);
        if (marker == 0xc2) {
            putWord(data, at + 5, height);
            putWord(data, at + 7, width);
            return data;
        }
        at += 2 + ((uchar(data[at + 2]) << 8) | uchar(data[at + 3]));
    }
    return {};
}

bool HugeFrameJpeg::write(const QString &path) {
    const QByteArray data = bytes();
    QFile file(path);
    return !data.isEmpty() && file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}
