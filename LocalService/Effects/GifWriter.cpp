/*
 * Encodes frames into an in-memory looping GIF with giflib and can write the result to a file.
 * encode validates frames and delays, converts every frame to RGB32, and builds one ColorQuantizer
 * over all of them. Every frame is therefore written against the same global 256-entry colour map.
 * It writes the screen descriptor and the NETSCAPE loop block. Then, for each frame, it writes a
 * graphics control extension and a full-canvas image whose pixels are palette indices from
 * quantizer.indexOf. giflib sends its output through appendBytes into a QByteArray, which write
 * hands to AtomicFileWriter.
 */
#include "GifWriter.h"

#include "ColorQuantizer.h"
#include "ImageKernels.h"
#include "Platform/Core/AtomicFileWriter.h"

#include <gif_lib.h>

#include <algorithm>
#include <vector>

namespace kelvoservice {

namespace {

// giflib's output callback: UserData is the QByteArray given to EGifOpen, and returning `length`
// reports every byte as written.
int appendBytes(GifFileType *gif, const GifByteType *bytes, int length) {
    static_cast<QByteArray *>(gif->UserData)->append(reinterpret_cast<const char *>(bytes), length);
    return length;
}

// Falls back to the numeric code when giflib has no text for it.
QString gifError(int code) {
    const char *text = GifErrorString(code);
    return QStringLiteral("GIF encoding failed: %1")
        .arg(text ? QString::fromLatin1(text) : QString::number(code));
}

bool fail(QString *error, const QString &message) {
    if (error)
        *error = message;
    return false;
}

bool checkFrames(const QList<QImage> &frames, const QList<int> &delaysMs, QString *error) {
    if (frames.isEmpty())
        return fail(error, QStringLiteral("an animation needs at least one frame"));
    if (delaysMs.size() != frames.size())
        return fail(
            error,
            QStringLiteral("%1 frames but %2 delays").arg(frames.size()).arg(delaysMs.size()));
    const QSize size = frames.first().size();
    for (const QImage &frame : frames) {
        if (frame.isNull())
            return fail(error, QStringLiteral("an animation frame is empty"));
        if (frame.size() != size)
            return fail(error, QStringLiteral("animation frames differ in size"));
    }
    // GIF stores the canvas width and height in 16 bits each.
    if (size.width() > 65535 || size.height() > 65535)
        return fail(error, QStringLiteral("frames of %1x%2 are larger than GIF allows")
                               .arg(size.width())
                               .arg(size.height()));
    return true;
}

} // namespace

QByteArray GifWriter::encode(const QList<QImage> &frames, const QList<int> &delaysMs,
                             QString *error) {
    if (!checkFrames(frames, delaysMs, error))
        return {};
    QList<QImage> images;
    for (const QImage &frame : frames)
        images.append(ImageKernels::toRgb32(frame));
    // One palette for all frames at once, so a colour maps to the same index in every frame.
    const ColorQuantizer quantizer(images);

    // The map always has 256 entries, matching the 8 bits declared in the screen descriptor; slots
    // the palette does not fill stay black.
    std::vector<GifColorType> colours(256, GifColorType{0, 0, 0});
    for (int i = 0; i < int(quantizer.palette().size()); ++i) {
        const QRgb p = quantizer.palette()[i];
        colours[std::size_t(i)] =
            GifColorType{GifByteType(qRed(p)), GifByteType(qGreen(p)), GifByteType(qBlue(p))};
    }

    QByteArray data;
    int code = 0;
    GifFileType *gif = EGifOpen(&data, appendBytes, &code);
    if (!gif) {
        fail(error, gifError(code));
        return {};
    }
    ColorMapObject *map = GifMakeMapObject(256, colours.data());
    const int width = images.first().width();
    const int height = images.first().height();
    // Each later step is skipped once one has failed, so the first failure decides the error code.
    bool ok = map != nullptr;
    // true selects GIF89a, which the loop block and the per-frame delays need.
    EGifSetGifVersion(gif, true);
    // 8 bits of colour resolution, background index 0, and the global colour map.
    ok = ok && EGifPutScreenDesc(gif, width, height, 8, 0, map) == GIF_OK;
    GifFreeMapObject(map);

    // NETSCAPE2.0 application block: loop count 0 means forever.
    static const char kNetscape[] = "NETSCAPE2.0";
    // Sub-block id 1 followed by the loop count as a 16-bit little-endian value.
    const unsigned char loop[3] = {1, 0, 0};
    ok = ok && EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_OK;
    // The application identifier and authentication code are exactly 11 bytes, without the
    // string's terminating zero.
    ok = ok && EGifPutExtensionBlock(gif, 11, kNetscape) == GIF_OK;
    ok = ok && EGifPutExtensionBlock(gif, 3, loop) == GIF_OK;
    ok = ok && EGifPutExtensionTrailer(gif) == GIF_OK;

    std::vector<GifPixelType> line(std::size_t(width), 0);
    for (int i = 0; ok && i < int(images.size()); ++i) {
        GraphicsControlBlock control{};
        // Each frame covers the whole canvas, so whatever stays from the previous frame is painted
        // over.
        control.DisposalMode = DISPOSE_DO_NOT;
        control.UserInputFlag = false;
        // Milliseconds rounded to hundredths: 120 ms gives 12, 125 ms gives 13 and 800 ms gives
        // 80; the clamp keeps the value within 16 bits.
        control.DelayTime = std::clamp((delaysMs[i] + 5) / 10, 0, 65535);
        control.TransparentColor = NO_TRANSPARENT_COLOR;
        GifByteType extension[4];
        EGifGCBToExtension(&control, extension);
        ok = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, extension) == GIF_OK &&
             EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr) == GIF_OK;
        const QImage &image = images[i];
        for (int y = 0; ok && y < height; ++y) {
            const auto *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
            for (int x = 0; x < width; ++x)
                line[std::size_t(x)] = quantizer.indexOf(row[x]);
            ok = EGifPutLine(gif, line.data(), width) == GIF_OK;
        }
    }
    // The error is read before EGifCloseFile, which releases gif.
    if (!ok)
        code = gif->Error;
    int closeCode = 0;
    // The file is closed even after a failure. A close error replaces the code only when nothing
    // failed earlier.
    if (EGifCloseFile(gif, &closeCode) != GIF_OK && ok) {
        ok = false;
        code = closeCode;
    }
    if (!ok) {
        fail(error, gifError(code));
        return {};
    }
    return data;
}

bool GifWriter::write(const QString &path, const QList<QImage> &frames, const QList<int> &delaysMs,
                      QString *error) {
    const QByteArray data = encode(frames, delaysMs, error);
    // Empty data means encode failed and has already set `error`.
    if (data.isEmpty())
        return false;
    return platform::AtomicFileWriter::writeFile(path, data, error);
}

} // namespace kelvoservice
