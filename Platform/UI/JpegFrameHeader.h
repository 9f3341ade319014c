#pragma once

#include <QByteArray>
#include <QList>
#include <QSize>

class QIODevice;

namespace platform {

// What a JPEG's headers declare before its first scan: the frame's size, each component's
// sampling, and whether the decoder must keep the coefficients of the whole image before it
// puts out a row (a progressive frame, or a first scan without every component), which it does
// at the size the header declares, whatever the scans hold.
class JpegFrameHeader {
public:
    // Reads from the open device's current position, which it then goes back to, up to the
    // first scan's header. Of a sequential device only the start is looked at: a JPEG there is
    // never valid.
    static JpegFrameHeader read(QIODevice &device);

    // The data starts with a JPEG's start-of-image marker.
    bool isJpeg() const { return m_isJpeg; }
    // A frame header and the first scan's header were read, with values a decoder accepts.
    bool isValid() const { return m_valid; }
    QSize size() const { return m_size; }
    bool buffersWholeImage() const { return m_buffersWholeImage; }
    // The bytes of the whole image's coefficients: 64 of 16 bits for every 8x8 block of each
    // component, the rows and columns of blocks rounded up to whole units of its sampling.
    qint64 wholeImageBytes() const;

private:
    void readMarkers(QIODevice &device);
    bool readFrame(const QByteArray &body);

    bool m_isJpeg = false;
    bool m_valid = false;
    bool m_buffersWholeImage = false;
    QSize m_size;
    // Horizontal and vertical sampling factors, one per component.
    QList<QSize> m_sampling;
};

} // namespace platform
