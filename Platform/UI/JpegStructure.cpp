/*
 * Scans a whole JPEG stream, entropy-coded data included. It tells whether the data is a JPEG and
 * whether it reaches end-of-image after at least one scan. It also copies out each APP1 segment
 * before the first scan, with its marker and length. ChunkReader feeds the walk in 256 KiB pieces:
 * nextMarker expects a marker right after each segment, while nextMarkerAfterScan searches through
 * scan data. withSegments splices saved segments into another JPEG right after its start, behind a
 * leading JFIF segment.
 */
#include "JpegStructure.h"

#include "JpegMarker.h"

#include <QFile>
#include <QIODevice>

#include <cstring>

namespace platform {

namespace {

constexpr uchar kApp0 = 0xE0;
constexpr uchar kApp1 = 0xE1;

// Reads a device in large pieces; photos run to tens of megabytes.
class ChunkReader {
public:
    explicit ChunkReader(QIODevice &device) : m_device(device) {}

    bool readByte(uchar &byte) {
        // The end of a chunk triggers a refill; a failed or empty read makes every reader call
        // return false.
        if (m_pos == m_chunk.size() && !refill())
            return false;
        byte = static_cast<uchar>(m_chunk[m_pos++]);
        return true;
    }

    // Appends `count` bytes to `out`, or drops them when `out` is null.
    bool readBytes(qint64 count, QByteArray *out) {
        while (count > 0) {
            if (m_pos == m_chunk.size() && !refill())
                return false;
            const qint64 take = std::min<qint64>(count, m_chunk.size() - m_pos);
            if (out)
                out->append(m_chunk.constData() + m_pos, take);
            m_pos += take;
            count -= take;
        }
        return true;
    }

    // Moves past the next marker prefix byte.
    bool skipPastPrefix() {
        for (;;) {
            if (m_pos == m_chunk.size() && !refill())
                return false;
            const char *start = m_chunk.constData() + m_pos;
            const void *found = std::memchr(start, JpegMarker::prefix, m_chunk.size() - m_pos);
            if (found) {
                // The position moves one past the prefix found, so the next byte read is the one
                // after it.
                m_pos += static_cast<const char *>(found) - start + 1;
                return true;
            }
            // With no prefix in this chunk, all of it is passed and the next one is loaded.
            m_pos = m_chunk.size();
        }
    }

private:
    bool refill() {
        m_chunk.resize(kChunkSize);
        const qint64 got = m_device.read(m_chunk.data(), kChunkSize);
        // A read error (-1) leaves an empty chunk and is handled like the end of the data.
        m_chunk.resize(got > 0 ? got : 0);
        m_pos = 0;
        return got > 0;
    }

    static constexpr qint64 kChunkSize = 256 * 1024;
    QIODevice &m_device;
    QByteArray m_chunk;
    qint64 m_pos = 0;
};

// The marker after the entropy-coded data of a scan: stuffed zero bytes, restart markers
// and fill bytes belong to the data.
bool nextMarkerAfterScan(ChunkReader &reader, uchar &marker) {
    for (;;) {
        if (!reader.skipPastPrefix())
            return false;
        uchar byte = JpegMarker::prefix;
        while (byte == JpegMarker::prefix) {
            if (!reader.readByte(byte))
                return false;
        }
        // A zero after the prefix is a stuffed data byte, and a restart marker sits inside the
        // scan data; both keep the search going.
        if (byte != 0x00 && !JpegMarker::isRestart(byte)) {
            marker = byte;
            return true;
        }
    }
}

bool nextMarker(ChunkReader &reader, uchar &marker) {
    uchar byte = 0;
    // Outside scan data the next byte must be a prefix; anything else stops the walk and leaves
    // m_complete false.
    if (!reader.readByte(byte) || byte != JpegMarker::prefix)
        return false;
    while (byte == JpegMarker::prefix) {
        if (!reader.readByte(byte))
            return false;
    }
    marker = byte;
    return true;
}

} // namespace

JpegStructure JpegStructure::read(QIODevice &device) {
    JpegStructure result;
    ChunkReader reader(device);
    uchar byte = 0;
    if (!reader.readByte(byte) || byte != JpegMarker::prefix || !reader.readByte(byte) ||
        byte != JpegMarker::startOfImage)
        return result;
    result.m_isJpeg = true;

    bool scanned = false;
    uchar marker = 0;
    if (!nextMarker(reader, marker))
        return result;
    for (;;) {
        if (marker == JpegMarker::endOfImage) {
            // End-of-image counts as complete only after a scan, not when it comes straight after
            // the headers.
            result.m_complete = scanned;
            return result;
        }
        // Restart markers and 0x01 carry no length word.
        if (!JpegMarker::isRestart(marker) && marker != 0x01) {
            uchar high = 0;
            uchar low = 0;
            if (!reader.readByte(high) || !reader.readByte(low))
                return result;
            const int length = (high << 8) | low;
            // A length below 2 cannot cover its own two bytes, so the walk stops here.
            if (length < 2)
                return result;
            // APP1 segments after the first scan are skipped like any other segment.
            if (marker == kApp1 && !scanned) {
                QByteArray segment;
                // Kept whole, with prefix, marker and length, so that withSegments can insert it
                // as it is.
                segment.append(char(JpegMarker::prefix)).append(char(marker));
                segment.append(char(high)).append(char(low));
                if (!reader.readBytes(length - 2, &segment))
                    return result;
                result.m_app1Segments.append(segment);
            } else if (!reader.readBytes(length - 2, nullptr)) {
                return result;
            }
        }
        // The scan header was skipped above; the coded data follows, and nextMarkerAfterScan
        // searches through it.
        if (marker == JpegMarker::startOfScan) {
            scanned = true;
            if (!nextMarkerAfterScan(reader, marker))
                return result;
        } else if (!nextMarker(reader, marker)) {
            return result;
        }
    }
}

JpegStructure JpegStructure::readFile(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return read(file);
}

QByteArray JpegStructure::withSegments(const QByteArray &jpeg, const QList<QByteArray> &segments) {
    if (jpeg.size() < 2 || uchar(jpeg[0]) != JpegMarker::prefix ||
        uchar(jpeg[1]) != JpegMarker::startOfImage)
        return jpeg;
    qsizetype at = 2;
    // A leading JFIF APP0 stays first after start-of-image, so the insertion point moves past it:
    // for an APP0 of length 16, at = 2 + 2 + 16 = 20.
    if (jpeg.size() >= at + 9 && uchar(jpeg[at]) == JpegMarker::prefix &&
        uchar(jpeg[at + 1]) == kApp0 && jpeg.mid(at + 4, 5) == QByteArrayLiteral("JFIF\0")) {
        at += 2 + ((uchar(jpeg[at + 2]) << 8) | uchar(jpeg[at + 3]));
    }
    // A declared length past the end of the data leaves the input unchanged.
    if (at > jpeg.size())
        return jpeg;
    QByteArray result;
    qsizetype total = jpeg.size();
    for (const QByteArray &segment : segments)
        total += segment.size();
    result.reserve(total);
    // Any APP1 segments already in jpeg stay where they were, after the inserted ones.
    result.append(jpeg.constData(), at);
    for (const QByteArray &segment : segments)
        result.append(segment);
    result.append(jpeg.constData() + at, jpeg.size() - at);
    return result;
}

} // namespace platform
