/*
 * Walks a JPEG's markers from start-of-image to the first start-of-scan, then rewinds the device.
 * On the way it takes the frame header's size and per-component sampling and the first scan's
 * component count. From these, buffersWholeImage tells whether the decoder must hold every
 * coefficient, and wholeImageBytes how many bytes that takes. Any malformed or out-of-range value
 * stops the walk and leaves the header invalid, and ImageFrameLimit then refuses the image.
 */
#include "JpegFrameHeader.h"

#include "JpegMarker.h"

#include <QIODevice>

#include <algorithm>

namespace platform {

namespace {

constexpr uchar kHuffmanTables = 0xC4;
constexpr uchar kExtension = 0xC8;
constexpr uchar kArithmeticConditioning = 0xCC;
// What the decoder accepts: components in a frame and in a scan, a sampling factor.
constexpr int kMaxComponents = 10;
constexpr int kMaxScanComponents = 4;
constexpr int kMaxSamplingFactor = 4;
constexpr qint64 kBlockSide = 8;
// 64 coefficients of 2 bytes each: 128 bytes a block.
constexpr qint64 kBlockBytes = 64 * 2;

bool isFrameMarker(uchar marker) {
    // Every marker from C0 to CF except the three named ones starts a frame.
    return marker >= 0xC0 && marker <= 0xCF && marker != kHuffmanTables && marker != kExtension &&
           marker != kArithmeticConditioning;
}

// Baseline and extended sequential frames, Huffman or arithmetic coded: decoded a row of blocks
// at a time when their first scan holds every component.
bool isSequential(uchar marker) {
    return marker == 0xC0 || marker == 0xC1 || marker == 0xC9;
}

// TEM and the restart markers carry no length.
bool isStandalone(uchar marker) {
    return marker == 0x01 || JpegMarker::isRestart(marker);
}

// As the decoder finds a marker: other bytes before its prefix and repeated prefixes (fill) are
// passed over.
bool nextMarker(QIODevice &device, uchar &marker) {
    char byte = 0;
    for (;;) {
        do {
            if (!device.getChar(&byte))
                return false;
        } while (uchar(byte) != JpegMarker::prefix);
        do {
            if (!device.getChar(&byte))
                return false;
        } while (uchar(byte) == JpegMarker::prefix);
        // A prefix followed by zero is a stuffed byte in the data, not a marker, so the search
        // goes on.
        if (byte != 0) {
            marker = uchar(byte);
            return true;
        }
    }
}

int wordAt(const QByteArray &data, qsizetype at) {
    return (uchar(data[at]) << 8) | uchar(data[at + 1]);
}

// A segment's length word, which counts itself.
qint64 readLength(QIODevice &device) {
    const QByteArray word = device.read(2);
    // The word counts its own two bytes, so 0x0010 gives a body of 14. A word of 0 or 1 gives a
    // negative length, which the callers take as failure.
    return word.size() == 2 ? wordAt(word, 0) - 2 : -1;
}

bool readBody(QIODevice &device, QByteArray &body) {
    const qint64 length = readLength(device);
    if (length < 0)
        return false;
    body = device.read(length);
    return body.size() == length;
}

bool skipBody(QIODevice &device) {
    const qint64 length = readLength(device);
    // skip() returns how many bytes it passed; fewer than asked means the data ended inside the
    // segment.
    return length >= 0 && device.skip(length) == length;
}

qint64 dividedUp(qint64 value, qint64 divisor) {
    return (value + divisor - 1) / divisor;
}

} // namespace

JpegFrameHeader JpegFrameHeader::read(QIODevice &device) {
    JpegFrameHeader header;
    // A sequential device cannot seek back after the walk, so only its first two bytes are peeked;
    // m_valid stays false, so ImageFrameLimit refuses any JPEG read this way.
    if (device.isSequential()) {
        header.m_isJpeg = device.peek(2) == QByteArrayLiteral("\xFF\xD8");
        return header;
    }
    const qint64 start = device.pos();
    header.readMarkers(device);
    device.seek(start);
    return header;
}

qint64 JpegFrameHeader::wholeImageBytes() const {
    int widest = 1;
    int tallest = 1;
    for (const QSize &factors : m_sampling) {
        widest = std::max(widest, factors.width());
        tallest = std::max(tallest, factors.height());
    }
    qint64 bytes = 0;
    for (const QSize &factors : m_sampling) {
        // The frame size, scaled by this component's factor over the largest, gives its blocks,
        // which are rounded up to a multiple of its factor. Example: 4000x3000 in 4:2:0 (Y 2x2,
        // chroma 1x1) gives Y 500x376 blocks and each chroma 250x188, for 36,096,000 bytes, about
        // 34 MiB.
        const qint64 columns =
            dividedUp(dividedUp(qint64(m_size.width()) * factors.width(), widest * kBlockSide),
                      factors.width()) *
            factors.width();
        const qint64 rows =
            dividedUp(dividedUp(qint64(m_size.height()) * factors.height(), tallest * kBlockSide),
                      factors.height()) *
            factors.height();
        bytes += columns * rows * kBlockBytes;
    }
    return bytes;
}

void JpegFrameHeader::readMarkers(QIODevice &device) {
    if (device.read(2) != QByteArrayLiteral("\xFF\xD8"))
        return;
    m_isJpeg = true;
    uchar frame = 0;
    uchar marker = 0;
    QByteArray body;
    while (nextMarker(device, marker)) {
        if (marker == JpegMarker::startOfScan) {
            // A scan before any frame header, or an empty scan header, leaves the result invalid.
            if (frame == 0 || !readBody(device, body) || body.isEmpty())
                return;
            const int components = uchar(body[0]);
            // A scan header holds its count byte, two bytes per component and three more bytes, so
            // n components need 4 + 2n.
            if (components < 1 || components > kMaxScanComponents ||
                components > m_sampling.size() || body.size() != 4 + 2 * components)
                return;
            // Only a sequential frame whose first scan holds every frame component is decoded row
            // by row; anything else is held whole.
            m_buffersWholeImage = !isSequential(frame) || components < m_sampling.size();
            m_valid = true;
            return;
        }
        if (isFrameMarker(marker)) {
            // A second frame header before the scan stops the walk and leaves the result invalid.
            if (frame != 0 || !readBody(device, body) || !readFrame(body))
                return;
            frame = marker;
        } else if (marker == JpegMarker::startOfImage || marker == JpegMarker::endOfImage) {
            // Start- or end-of-image before any scan stops the walk and leaves the result invalid.
            return;
        } else if (!isStandalone(marker) && !skipBody(device)) {
            return;
        }
    }
}

// Precision, height, width, then an identifier, the sampling factors and a table per component.
bool JpegFrameHeader::readFrame(const QByteArray &body) {
    if (body.size() < 6)
        return false;
    const int height = wordAt(body, 1);
    const int width = wordAt(body, 3);
    const int components = uchar(body[5]);
    // Zero sizes, counts beyond kMaxComponents and bodies whose length disagrees with the count
    // are all refused.
    if (width == 0 || height == 0 || components < 1 || components > kMaxComponents ||
        body.size() != 6 + 3 * components)
        return false;
    for (int i = 0; i < components; ++i) {
        const uchar factors = uchar(body[6 + 3 * i + 1]);
        // The high nibble is the horizontal factor and the low nibble the vertical, so 0x22 is
        // 2x2.
        const QSize sampling(factors >> 4, factors & 0x0F);
        if (sampling.width() < 1 || sampling.width() > kMaxSamplingFactor ||
            sampling.height() < 1 || sampling.height() > kMaxSamplingFactor)
            return false;
        m_sampling.append(sampling);
    }
    m_size = QSize(width, height);
    return true;
}

} // namespace platform
