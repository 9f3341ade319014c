/*
 * Checks an EffectRequest and produces a RenderedEffect of frames with their delays. render
 * validates the size, photo count, effect name or caricature type, and each used photo's crop and
 * decoding before any pixel work. It then builds a PhotoCrop for each photo and hands them to the
 * collage or caricature path. The collage path lays the photos out twice, plain and with the
 * effect, builds one frame or blends between the two (or sweeps a glint) over kAnimationFrames
 * frames, and adds frame and caption to each. The caricature path cuts the first photo, can crop
 * it to the face region, and warps it at full strength or as a morph from 0 to 1.
 */
#include "EffectRenderer.h"

#include "CaptionPainter.h"
#include "CaricatureWarp.h"
#include "ImageEffects.h"
#include "ImageKernels.h"
#include "MontageLayout.h"
#include "PhotoCrop.h"

#include <QPainter>

#include <cmath>
#include <numbers>

namespace kelvoservice {

namespace {

// Delays in milliseconds: an ordinary animation frame, and the collage animation's final frame.
constexpr int kFrameDelayMs = 120;
constexpr int kHoldDelayMs = 800;

// Lets each check set the message and return in one statement; `error` may be null.
std::optional<RenderedEffect> failed(QString *error, const QString &message) {
    if (error)
        *error = message;
    return std::nullopt;
}

// Keeping both versions lets the animation blend between them without running the effect again.
struct Prepared {
    QImage base;     // the photos as they are, laid out
    QImage effected; // the same with the effect
};

// Cuts, turns and lays out the photos, once plain and once with the effect.
std::optional<Prepared> layOut(const EffectRequest &request, const QList<PhotoCrop> &crops,
                               int side, QString *error) {
    const int count = int(request.photos.size());
    // A single photo gets no montage: it is scaled to `side` on its longer side and keeps its own
    // aspect ratio, with no gutter.
    if (count == 1) {
        QImage cut = crops[0].apply(request.photos[0].image, side, error);
        if (cut.isNull())
            return std::nullopt;
        QImage base = ImageKernels::scaledToLongerSide(cut, side);
        // The effect runs on the scaled photo, so effects whose sizes depend on the shorter side
        // follow the result size.
        QImage effected = ImageEffects::apply(request.effect, base, request.tint, error);
        return Prepared{base, effected};
    }
    // Two or more photos share a canvas whose size and cells come from MontageLayout for that
    // count.
    const QSize canvas = MontageLayout::canvasSize(count, side);
    const QList<QRect> cells = MontageLayout::cells(count, canvas);
    Prepared prepared{QImage(canvas, QImage::Format_RGB32), QImage(canvas, QImage::Format_RGB32)};
    // With no frame colour the gutter is white; with one, the gutter matches the frame drawn
    // later.
    const QColor gutter = request.frameColor.isValid() ? request.frameColor : QColor(Qt::white);
    prepared.base.fill(gutter);
    prepared.effected.fill(gutter);
    QPainter plain(&prepared.base);
    QPainter styled(&prepared.effected);
    for (int i = 0; i < count; ++i) {
        // crops lines up with photos, since render builds one crop per photo for a collage.
        const QImage cut = crops[i].apply(request.photos[i].image, side, error);
        if (cut.isNull())
            return std::nullopt;
        // The effect runs per cell, so its block sizes, grain and blur radii scale with the cell,
        // not the whole canvas.
        const QImage cell = ImageKernels::coverScaled(cut, cells[i].size());
        plain.drawImage(cells[i].topLeft(), cell);
        styled.drawImage(cells[i].topLeft(),
                         ImageEffects::apply(request.effect, cell, request.tint, error));
    }
    return prepared;
}

// Frame and caption, the same on every frame.
bool finish(QImage &image, const EffectRequest &request, QString *error) {
    // The frame goes on before the caption, so the caption is drawn over the framed image.
    if (request.frameColor.isValid())
        image = ImageEffects::withFrame(image, request.frameColor);
    return CaptionPainter::draw(image, request.caption, error);
}

std::optional<RenderedEffect> renderCollage(const EffectRequest &request,
                                            const QList<PhotoCrop> &crops, int side,
                                            QString *error) {
    const std::optional<Prepared> prepared = layOut(request, crops, side, error);
    if (!prepared)
        return std::nullopt;
    QList<QImage> frames;
    QList<int> delays;
    // A still result is one frame with delay 0.
    if (!request.animated) {
        frames.append(prepared->effected);
        delays.append(0);
    } else {
        const int n = EffectRenderer::kAnimationFrames;
        for (int i = 0; i < n; ++i) {
            if (request.effect.isEmpty()) {
                // Nothing to pulse: a light sweeps across, gone again by the last frame.
                frames.append(ImageEffects::glint(prepared->base, -0.1 + 1.2 * (i + 1) / n));
            } else {
                // The effect pulses: weakest mid-way, full on the last frame.
                const double dip = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * (i + 1) / n);
                frames.append(
                    ImageKernels::blended(prepared->base, prepared->effected, 1.0 - 0.65 * dip));
            }
            // The final frame is held longer before the loop repeats.
            delays.append(i == n - 1 ? kHoldDelayMs : kFrameDelayMs);
        }
    }
    // Frame and caption are added after blending, so they stay steady while the picture pulses.
    for (QImage &frame : frames) {
        if (!finish(frame, request, error))
            return std::nullopt;
    }
    return RenderedEffect(frames, delays);
}

std::optional<RenderedEffect> renderCaricature(const EffectRequest &request, const PhotoCrop &crop,
                                               int side, QString *error) {
    // The face crop takes part of the photo, so keep more pixels for it.
    QImage photo =
        crop.apply(request.photos[0].image, request.cropPortrait ? side * 2 : side, error);
    if (photo.isNull())
        return std::nullopt;
    if (request.cropPortrait)
        photo = CaricatureWarp::portraitCrop(photo);
    // Scaling happens after the face crop, so both paths end with `side` as the longer side.
    photo = ImageKernels::scaledToLongerSide(photo, side);

    // The cartoon look is blended in by the same amount as the warp, so a morph reaches the full
    // cartoon only on its last frame.
    auto frameAt = [&](double amount) {
        QImage frame = CaricatureWarp::apply(photo, request.caricatureType, amount);
        if (request.cartoon)
            frame = ImageKernels::blended(frame, ImageEffects::cartoon(frame), amount);
        return frame;
    };
    // A still caricature is one frame at full strength with delay 0; every other method here takes
    // the animated path.
    if (request.method == EffectRequest::Method::Caricature)
        return RenderedEffect({frameAt(1.0)}, {0});

    QList<QImage> frames;
    QList<int> delays;
    const int n = EffectRenderer::kAnimationFrames;
    for (int i = 0; i < n; ++i) {
        // amount is i / (n - 1): with n = 8 it runs 0, 1/7, ..., 1. The first frame is held 500
        // ms, the last 1200 ms, and the rest use kFrameDelayMs.
        frames.append(frameAt(double(i) / (n - 1)));
        delays.append(i == 0 ? 500 : (i == n - 1 ? 1200 : kFrameDelayMs));
    }
    return RenderedEffect(frames, delays);
}

} // namespace

std::optional<RenderedEffect> EffectRenderer::render(const EffectRequest &request, QString *error) {
    // A resultSize of 0 or less takes kDefaultSize; any other value must lie within
    // kMinSize..kMaxSize.
    const int side = request.resultSize > 0 ? request.resultSize : kDefaultSize;
    if (side < kMinSize || side > kMaxSize) {
        return failed(error, QStringLiteral("result size %1 is outside %2..%3 pixels")
                                 .arg(side)
                                 .arg(kMinSize)
                                 .arg(kMaxSize));
    }
    const int count = int(request.photos.size());
    if (count == 0)
        return failed(error, QStringLiteral("the task has no photos"));

    const bool collage = request.method == EffectRequest::Method::Collage;
    // Only a collage limits the photo count; a caricature ignores photos after the first.
    if (collage && count > MontageLayout::kMaxPhotos) {
        return failed(error, QStringLiteral("%1 photos are more than a montage takes (%2)")
                                 .arg(count)
                                 .arg(MontageLayout::kMaxPhotos));
    }
    // isKnown also accepts an empty name, which means no effect.
    if (collage && !ImageEffects::isKnown(request.effect))
        return failed(error, QStringLiteral("unknown effect \"%1\"").arg(request.effect));
    if (!collage && !CaricatureWarp::isValidType(request.caricatureType)) {
        return failed(error, QStringLiteral("caricature type %1 is outside 0..%2")
                                 .arg(request.caricatureType)
                                 .arg(CaricatureWarp::kTypeCount - 1));
    }

    // Check every photo before any work; a caricature reads only the first.
    const int used = collage ? count : 1;
    QList<PhotoCrop> crops;
    for (int i = 0; i < used; ++i) {
        const EffectPhoto &photo = request.photos[i];
        QString reason;
        // The crop and rotation are checked before the image, so a photo wrong in both reports its
        // crop. Photo numbers in messages start at 1.
        const std::optional<PhotoCrop> crop =
            PhotoCrop::fromTask(photo.cropRect, photo.rotation, &reason, photo.coverRatios);
        if (!crop)
            return failed(error, QStringLiteral("photo %1: %2").arg(i + 1).arg(reason));
        if (photo.image.isNull())
            return failed(error, QStringLiteral("photo %1: the photo is empty or could not be "
                                                "decoded")
                                     .arg(i + 1));
        crops.append(*crop);
    }
    // crops is never empty here, since count is at least 1 and at least one photo is used.
    return collage ? renderCollage(request, crops, side, error)
                   : renderCaricature(request, crops[0], side, error);
}

} // namespace kelvoservice
