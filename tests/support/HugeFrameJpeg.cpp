/*
 * Assembles minimal JPEG byte streams segment by segment. The order is: the start marker, one
 * quantization table of ones, a frame header with the requested size and sampling, flat Huffman
 * tables unless arithmetic-coded, then scans of eight zero bytes each, and the end marker. The
 * Coding picks the frame marker, whether one scan holds all components or each has its own, and
 * whether scans are DC-only.
 */
#include "HugeFrameJpeg.h"

#include <QFile>

namespace {

// Big-endian, as JPEG stores its words.
void appendWord(QByteArray &data, int value) {
    // Only the low 16 bits are kept, so a side above 65535 would wrap.
    data.append(char((value >> 8) & 0xff)).append(char(value & 0xff));
}

void appendSegment(QByteArray &data, uchar marker, const QByteArray &body) {
    data.append(char(0xff)).append(char(marker));
    // The length word counts its own two bytes, so the 65-byte quantization body gets a length of
    // 67.
    appendWord(data, int(body.size()) + 2);
    data.append(body);
}

// A DC table and an AC table of one code, the single bit 0, for the symbol 0: no DC change, end
// of block. Zero bits are flat blocks.
QByteArray flatHuffmanTables() {
    QByteArray body;
    for (const char tableClass : {'\x00', '\x10'}) {
        // Each table is the class and id byte, sixteen code counts per length (only length 1 has a
        // code), then the one symbol. The two tables make a 36-byte body.
        body.append(tableClass).append(char(1)).append(15, char(0));
        body.append(char(0));
    }
    return body;
}

// Every table number 0; a progressive scan carries the DC coefficients only.
QByteArray scanHeader(const QList<int> &components, bool progressive) {
    QByteArray body;
    body.append(char(components.size()));
    for (const int component : components)
        body.append(char(component + 1)).append(char(0));
    // The spectral range ends at 0 for a DC-only scan or at 63 for a full sequential one;
    // successive approximation is 0.
    body.append(char(0)).append(char(progressive ? 0 : 63)).append(char(0));
    return body;
}

uchar frameMarker(HugeFrameJpeg::Coding coding) {
    switch (coding) {
    case HugeFrameJpeg::Coding::Baseline:
    case HugeFrameJpeg::Coding::BaselineScanPerComponent:
        return 0xc0;
    case HugeFrameJpeg::Coding::Progressive:
        return 0xc2;
    case HugeFrameJpeg::Coding::ArithmeticProgressive:
        return 0xca;
    }
    return 0;
}

} // namespace

QByteArray HugeFrameJpeg::bytes(const QSize &frame, Coding coding, const Sampling &sampling) {
    QByteArray data("\xff\xd8", 2);
    // One byte for 8-bit precision and table 0, then 64 quantizer values of 1.
    appendSegment(data, 0xdb, QByteArray(1, char(0)) + QByteArray(64, char(1)));
    QByteArray header;
    header.append(char(8));
    appendWord(header, frame.height());
    appendWord(header, frame.width());
    header.append(char(sampling.size()));
    for (qsizetype i = 0; i < sampling.size(); ++i) {
        header.append(char(i + 1));
        // The horizontal factor goes in the high nibble and the vertical in the low, so 4:2:0's
        // luma (2, 2) becomes 0x22. Every component uses quantization table 0.
        header.append(char((sampling[i].width() << 4) | sampling[i].height())).append(char(0));
    }
    appendSegment(data, frameMarker(coding), header);
    if (coding != Coding::ArithmeticProgressive)
        appendSegment(data, 0xc4, flatHuffmanTables());
    QList<QList<int>> scans;
    for (int i = 0; i < sampling.size(); ++i) {
        // Baseline puts every component into the first scan. Every other coding gives each
        // component its own scan, so progressive 4:2:0 has three scans.
        if (coding == Coding::Baseline && !scans.isEmpty())
            scans.first().append(i);
        else
            scans.append(QList<int>{i});
    }
    for (const QList<int> &scan : scans) {
        appendSegment(data, 0xda,
                      scanHeader(scan, coding != Coding::Baseline &&
                                           coding != Coding::BaselineScanPerComponent));
        data.append(8, char(0));
    }
    return data.append("\xff\xd9", 2);
}

QByteArray HugeFrameJpeg::bytes() {
    return bytes(QSize(width, height), Coding::Progressive, ycc420);
}

QList<HugeFrameJpeg::KeptWhole> HugeFrameJpeg::keptWholeAtThePixelLimit() {
    return {
        {"progressive CMYK at the pixel limit", bytes(pixelLimit, Coding::Progressive, cmyk), 2048},
        {"progressive 4:4:4 at the pixel limit", bytes(pixelLimit, Coding::Progressive, ycc444),
         1536},
        {"progressive 4:2:0 at the pixel limit", bytes(pixelLimit, Coding::Progressive, ycc420),
         768},
        {"baseline, a scan per colour, at the pixel limit",
         bytes(pixelLimit, Coding::BaselineScanPerComponent, ycc444), 1536},
    };
}

bool HugeFrameJpeg::write(const QString &path) {
    const QByteArray data = bytes();
    QFile file(path);
    // Also false when the write is short.
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}
