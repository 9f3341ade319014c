#pragma once

#include <QByteArray>
#include <QList>
#include <QSize>
#include <QString>

// JPEG files of a few hundred bytes whose frame header declares any size: their scans hold next
// to nothing (every block flat, the rest cut short), but a decoder sizes its work by the header.
// The photo no camera makes declares 16973x65184 pixels: decoded, even at a small scale, it
// takes gigabytes and seconds.
class HugeFrameJpeg {
public:
    static constexpr int width = 16973;
    static constexpr int height = 65184;
    // The most pixels a photo may have, 2^28.
    static constexpr QSize pixelLimit{16384, 16384};

    enum class Coding {
        // One scan with every component: decoded a row of blocks at a time.
        Baseline,
        // Sequential, one scan per component: the decoder keeps every block until the last.
        BaselineScanPerComponent,
        // The first (DC) scan of each component.
        Progressive,
        // The same, coded arithmetically: a header to measure, not a picture to decode.
        ArithmeticProgressive,
    };
    // Each component's horizontal and vertical sampling factor.
    using Sampling = QList<QSize>;
    static inline const Sampling ycc420{QSize(2, 2), QSize(1, 1), QSize(1, 1)};
    static inline const Sampling ycc422{QSize(2, 1), QSize(1, 1), QSize(1, 1)};
    static inline const Sampling ycc444{QSize(1, 1), QSize(1, 1), QSize(1, 1)};
    static inline const Sampling cmyk{QSize(1, 1), QSize(1, 1), QSize(1, 1), QSize(1, 1)};

    static QByteArray bytes(const QSize &frame, Coding coding, const Sampling &sampling);
    // The photo no camera makes, progressive YCbCr 4:2:0.
    static QByteArray bytes();

    // A frame at the pixel limit that a decoder keeps whole, and the MiB its coefficients take.
    struct KeptWhole {
        const char *name;
        QByteArray bytes;
        int mebibytes;
    };
    // Progressive CMYK, 4:4:4 and 4:2:0, and baseline 4:4:4 with a scan per colour.
    static QList<KeptWhole> keptWholeAtThePixelLimit();
    static bool write(const QString &path);
};
