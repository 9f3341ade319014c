#pragma once

#include <QSize>
#include <QString>

class QImageReader;

namespace platform {

// The one size check in front of every decode of an image that comes from outside (a picked
// photo, a download, an upload): the frame its header declares must be one a camera makes.
// Decoders size their work by that header, whatever the file holds: a progressive JPEG of a
// kilobyte that declares 16973x65184 makes libjpeg keep the coefficients of the whole frame,
// gigabytes, even for a small scaled read, which the reader's allocation limit (it looks only
// at the image it hands out) lets through.
class ImageFrameLimit {
public:
    // 2^28, some 268 megapixels: above every photo a camera makes (the largest phone sensors
    // take 200 megapixels, in-camera multi-shot modes about 190).
    static constexpr qint64 maxPixels = qint64(1) << 28;

    // Whether a frame of that size may be decoded; false, with *error naming it, when not. A
    // size the header does not tell is left to the decoder, which fails on what it cannot read.
    static bool allows(const QSize &frame, QString *error = nullptr);
    // The same for the frame the reader's header declares, read without decoding; the reader
    // can go on to decode.
    static bool allows(QImageReader &reader, QString *error = nullptr);
};

} // namespace platform
