#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

class QIODevice;

namespace platform {

// What the image decoder does not tell about a JPEG file: whether its first image is whole
// (the decoder fills a cut-off photo with grey and calls it a success) and which APP1
// segments (EXIF, XMP) it carries, which the encoder never writes back.
class JpegStructure {
public:
    // Walks the markers and the entropy-coded data without decoding; reads the device from
    // its current position in pieces.
    static JpegStructure read(QIODevice &device);
    static JpegStructure readFile(const QString &path);

    bool isJpeg() const { return m_isJpeg; }
    // The first image's data runs up to its end-of-image marker.
    bool isComplete() const { return m_complete; }
    // Whole APP1 segments before the first scan, marker and length included, in file order.
    const QList<QByteArray> &app1Segments() const { return m_app1Segments; }

    // `jpeg` with `segments` put in after its start-of-image marker and the JFIF header that
    // may follow it. `jpeg` as it is when it does not start like a JPEG.
    static QByteArray withSegments(const QByteArray &jpeg, const QList<QByteArray> &segments);

private:
    bool m_isJpeg = false;
    bool m_complete = false;
    QList<QByteArray> m_app1Segments;
};

} // namespace platform
