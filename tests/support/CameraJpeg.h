#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

// Camera-like JPEG photos for tests and benchmarks: a grainy scene stored in the sensor order
// of an EXIF orientation (1 to 8), with a hand-built APP1 EXIF segment naming it.
class CameraJpeg {
public:
    // Marks of the upright scene, each a fifth of the sides, in its corners.
    static constexpr QRgb topLeftMark = 0xffe01010;     // red
    static constexpr QRgb topRightMark = 0xff10c010;    // green
    static constexpr QRgb bottomRightMark = 0xff1010e0; // blue

    // The scene as shown: sky and ground gradients with grain of `grain` levels, and the
    // three corner marks.
    static QImage scene(const QSize &size, int grain = 12, quint32 seed = 1);
    // How a camera stores a picture that the orientation shows as `upright`.
    static QImage sensorPixels(const QImage &upright, int exifOrientation);
    // APP1 segment, marker and length included: "Exif\0\0", a big-endian TIFF header and IFD0
    // with Make "KelvoCam" and the orientation.
    static QByteArray exifSegment(int exifOrientation);
    // The stored pixels as JPEG with the EXIF segment right after the start of image;
    // orientation 0 writes no EXIF.
    static QByteArray encode(const QImage &upright, int exifOrientation, int quality,
                             bool progressive = false);
    // The JPEG padded with comment segments to exactly `size` bytes; empty when that cannot
    // be done (already larger, or 1 to 3 bytes short).
    static QByteArray paddedTo(const QByteArray &jpeg, qint64 size);
    static bool write(const QString &path, const QByteArray &data);
    // The colour is within `tolerance` of `expected` in every channel.
    static bool near(QRgb colour, QRgb expected, int tolerance = 48);
    // The upright scene's three marks sit in the shown image's corners.
    static bool isUpright(const QImage &shown);
};
