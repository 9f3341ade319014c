#pragma once

#include <QtGlobal>

class QImageReader;
class QString;

namespace platform {

// The one check in front of every decode of an image that comes from outside (a picked photo, a
// download, an upload): what its header declares must be something a camera makes. Decoders
// size their work by that header, whatever the file holds: a progressive JPEG of a few hundred
// bytes that declares 16384x16384 pixels in CMYK makes libjpeg keep the coefficients of the
// whole frame, 2 GiB, even for a small scaled read, which the reader's allocation limit (it
// looks only at the image it hands out) lets through.
class ImageFrameLimit {
public:
    // 2^28, some 268 megapixels: above every photo a camera makes (the largest phone sensors
    // take 200 megapixels, in-camera multi-shot modes about 190).
    static constexpr qint64 maxPixels = qint64(1) << 28;
    // For the coefficients a JPEG decode keeps for the whole image (progressive, or components
    // in separate scans), 2 bytes a sample: a 200-megapixel phone photo in the 4:2:0 sampling
    // cameras write needs 572 MiB, and fits whatever its ratio, as do 150 megapixels in 4:2:2
    // and 110 in 4:4:4. At the pixel limit, 4:2:0 needs 768 MiB and CMYK 2 GiB.
    static constexpr qint64 maxWholeImageBytes = qint64(640) << 20;

    // Whether the reader's image may be decoded: its header tells its size, of at most
    // maxPixels, and a JPEG that is decoded whole needs at most maxWholeImageBytes. The image
    // handed out is bounded by the reader's allocation limit (Qt's default 128 MiB, which
    // nothing raises). False, with *error saying why, when not. Asked before the reader reads
    // anything: the JPEG headers are read where its device stands, which it goes back to.
    static bool allows(QImageReader &reader, QString *error = nullptr);
};

} // namespace platform
