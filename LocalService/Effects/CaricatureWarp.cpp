/*
 * Turns a photo into a caricature by inverse warping. Each type is a list of elliptical warps
 * placed relative to an assumed face, plus an optional colour tint. apply maps every output
 * pixel's centre back through the warps, samples the photo bilinearly at that point and tints the
 * result. amount scales the warp weights and the tint together. No face is detected: the face is
 * assumed to be centred across and a little above the middle. Type 0 mixes three types chosen from
 * the photo's own pixels.
 */
#include "CaricatureWarp.h"

#include "ImageKernels.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace kelvoservice {

namespace {

// One local warp, mapping a point of the result back to where it is read in the photo.
// Inside the ellipse (centre, rx, ry) its weight falls smoothly from 1 in the centre to 0.
struct Warp {
    enum Kind { Scale, Shift, Curve };
    Kind kind;
    double cx, cy, rx, ry;
    // Scale: magnification across and down (negative shrinks); Shift: displacement in
    // pixels; Curve: lift of the corners in pixels and the half width they sit at.
    double a, b;
};

// Per-channel multipliers and additive offsets in 0–255 units; the defaults leave colours
// unchanged.
struct Tint {
    double r = 1.0, g = 1.0, b = 1.0;
    double addR = 0.0, addG = 0.0, addB = 0.0;
};

struct Caricature {
    std::vector<Warp> warps;
    Tint tint;
};

// Where a face is taken to be: centred across, a little above the middle.
struct Face {
    // s is the image's shorter side; all offsets and radii are fractions of it.
    double cx, cy, s;
    double x(double dx) const { return cx + dx * s; }
    double y(double dy) const { return cy + dy * s; }
};

// A 1000×800 image puts the face centre at (500, 360) with s 800.
Face faceIn(const QSize &size) {
    return {size.width() * 0.5, size.height() * 0.45,
            double(std::min(size.width(), size.height()))};
}

// The position and radii are scaled by the face size; kx and ky stay plain factors.
Warp scale(const Face &f, double dx, double dy, double rx, double ry, double kx, double ky) {
    return {Warp::Scale, f.x(dx), f.y(dy), rx * f.s, ry * f.s, kx, ky};
}

// A circle of radius r; the displacement is scaled by the face size, like the offsets.
Warp shift(const Face &f, double dx, double dy, double r, double vx, double vy) {
    return {Warp::Shift, f.x(dx), f.y(dy), r * f.s, r * f.s, vx * f.s, vy * f.s};
}

// The mouth's corners raised (positive lift) or lowered.
Warp mouthCurve(const Face &f, double lift, double halfWidth = 0.13) {
    // The ellipse is twice the half width across and 0.12 high, centred 0.19 below the face
    // centre. a holds the lift and b the half width in pixels, which sourceOf divides by.
    return {Warp::Curve, f.x(0.0),   f.y(0.19),      halfWidth * 2.0 * f.s,
            0.12 * f.s,  lift * f.s, halfWidth * f.s};
}

// Eyes sit 0.15 of the face size to either side of the centre and 0.08 above it.
constexpr double kEyeX = 0.15;
constexpr double kEyeY = -0.08;

// Each eye's ellipse is 0.8 times as tall as it is wide.
void addEyes(std::vector<Warp> &w, const Face &f, double r, double kx, double ky) {
    w.push_back(scale(f, -kEyeX, kEyeY, r, r * 0.8, kx, ky));
    w.push_back(scale(f, kEyeX, kEyeY, r, r * 0.8, kx, ky));
}

// An unknown type, 0 included, yields no warps and the neutral tint.
Caricature caricatureOf(int type, const Face &f) {
    Caricature c;
    std::vector<Warp> &w = c.warps;
    switch (type) {
    case 1: // Smile
        w.push_back(mouthCurve(f, 0.085, 0.15));
        addEyes(w, f, 0.12, 0.0, -0.35);
        break;
    case 2: // Sad
        w.push_back(mouthCurve(f, -0.08, 0.15));
        w.push_back(shift(f, -kEyeX - 0.06, kEyeY - 0.04, 0.1, 0.0, 0.05));
        w.push_back(shift(f, kEyeX + 0.06, kEyeY - 0.04, 0.1, 0.0, 0.05));
        w.push_back(scale(f, 0.0, 0.28, 0.3, 0.25, 0.0, 0.3));
        break;
    case 3: // Oops
        w.push_back(scale(f, 0.0, 0.19, 0.2, 0.16, 0.3, 0.75));
        addEyes(w, f, 0.13, 0.6, 0.6);
        break;
    case 4: // Squint Eyed
        // A strongly negative vertical factor squashes both eyes toward their centre line.
        addEyes(w, f, 0.12, 0.0, -0.8);
        w.push_back(shift(f, -kEyeX, kEyeY, 0.13, 0.06, 0.0));
        w.push_back(shift(f, kEyeX, kEyeY, 0.13, -0.06, 0.0));
        break;
    case 5: // Troll
        w.push_back(scale(f, 0.0, 0.19, 0.36, 0.18, 0.85, 0.45));
        w.push_back(mouthCurve(f, 0.14, 0.2));
        w.push_back(scale(f, 0.0, 0.04, 0.16, 0.16, 0.85, 0.85));
        addEyes(w, f, 0.12, -0.45, -0.45);
        break;
    case 6: // Wink
        w.push_back(scale(f, -kEyeX, kEyeY, 0.12, 0.1, 0.1, -1.2));
        w.push_back(mouthCurve(f, 0.07));
        break;
    case 7: // Flirt
        w.push_back(scale(f, kEyeX, kEyeY, 0.12, 0.1, 0.0, -1.0));
        w.push_back(scale(f, -kEyeX, kEyeY, 0.12, 0.1, 0.4, 0.4));
        w.push_back(shift(f, -kEyeX, kEyeY - 0.07, 0.1, 0.0, -0.05));
        w.push_back(mouthCurve(f, 0.06));
        break;
    case 8: // Offended
        w.push_back(scale(f, 0.0, 0.19, 0.2, 0.14, -0.8, 0.1));
        w.push_back(mouthCurve(f, -0.07));
        w.push_back(shift(f, -kEyeX, kEyeY - 0.07, 0.1, 0.0, 0.05));
        w.push_back(shift(f, kEyeX, kEyeY - 0.07, 0.1, 0.0, 0.05));
        break;
    case 9: // Alien
        addEyes(w, f, 0.15, 0.7, 0.7);
        w.push_back(scale(f, 0.0, 0.28, 0.35, 0.25, -0.5, 0.0));
        w.push_back(scale(f, 0.0, -0.25, 0.35, 0.35, 0.25, 0.25));
        c.tint = {0.78, 1.12, 0.78, 0.0, 20.0, 0.0};
        break;
    case 10: // Martian
        w.push_back(scale(f, 0.0, -0.25, 0.4, 0.4, 0.25, 0.6));
        w.push_back(scale(f, 0.0, 0.19, 0.16, 0.12, -0.4, -0.4));
        addEyes(w, f, 0.12, 0.3, 0.3);
        c.tint = {1.15, 0.82, 0.72, 20.0, 0.0, 0.0};
        break;
    case 11: // Bulb Head
        w.push_back(scale(f, 0.0, -0.22, 0.45, 0.4, 0.7, 0.7));
        break;
    case 12: // Tough Guy
        w.push_back(scale(f, 0.0, 0.22, 0.45, 0.3, 0.6, 0.05));
        addEyes(w, f, 0.12, 0.05, -0.6);
        w.push_back(shift(f, 0.0, kEyeY - 0.07, 0.22, 0.0, 0.025));
        break;
    case 13: // Grotesque
        w.push_back(scale(f, 0.0, 0.04, 0.14, 0.14, 0.65, 0.65));
        w.push_back(scale(f, 0.0, 0.19, 0.2, 0.2, 0.4, 0.4));
        addEyes(w, f, 0.12, -0.35, -0.35);
        w.push_back(shift(f, 0.0, 0.28, 0.3, 0.0, 0.05));
        break;
    case 14: // Fat-Cheeked
        w.push_back(scale(f, -0.19, 0.12, 0.2, 0.2, 0.5, 0.5));
        w.push_back(scale(f, 0.19, 0.12, 0.2, 0.2, 0.5, 0.5));
        w.push_back(scale(f, 0.0, 0.15, 0.45, 0.3, 0.35, 0.0));
        // The puffed cheeks pull the mouth's corners down; lift them back.
        w.push_back(mouthCurve(f, 0.035, 0.16));
        break;
    default:
        break;
    }
    return c;
}

// Three distinct types out of 1..14, picked by a digest of a coarse sample of the photo.
std::array<int, 3> randomMix(const QImage &photo) {
    // A 16×16 grid of evenly spaced pixels, from the first to the last row and column, feeds a
    // SHA-1 digest. The first four digest bytes, read big-endian, seed the generator that shuffles
    // 1 to 14. The photo must already be RGB32, because its rows are read as QRgb.
    QCryptographicHash digest(QCryptographicHash::Sha1);
    const int steps = 16;
    for (int j = 0; j < steps; ++j) {
        const auto *row = reinterpret_cast<const QRgb *>(
            photo.constScanLine(j * (photo.height() - 1) / (steps - 1)));
        for (int i = 0; i < steps; ++i) {
            const QRgb p = row[i * (photo.width() - 1) / (steps - 1)];
            // Only red, green and blue are hashed, so the unused alpha byte of RGB32 cannot change
            // the mix.
            const char bytes[3] = {char(qRed(p)), char(qGreen(p)), char(qBlue(p))};
            digest.addData(QByteArrayView(bytes, 3));
        }
    }
    const QByteArray sum = digest.result();
    quint32 seed = 0;
    for (int i = 0; i < 4; ++i)
        seed = (seed << 8) | quint8(sum[i]);
    QRandomGenerator generator(seed);
    std::array<int, 14> types{};
    for (int i = 0; i < 14; ++i)
        types[std::size_t(i)] = i + 1;
    std::shuffle(types.begin(), types.end(), generator);
    return {types[0], types[1], types[2]};
}

Caricature combined(const QImage &photo, int type, const Face &face) {
    if (type != 0)
        return caricatureOf(type, face);
    // Each of the mixed types at a reduced strength so the sum stays a face.
    constexpr double kShare = 0.6;
    Caricature mix;
    for (int part : randomMix(photo)) {
        Caricature c = caricatureOf(part, face);
        for (Warp w : c.warps) {
            w.a *= kShare;
            w.b = w.kind == Warp::Curve ? w.b : w.b * kShare;
            mix.warps.push_back(w);
        }
        // Multipliers combine by multiplying their reduced deviations from 1. Alien's green 1.12
        // and Martian's 0.82 become 1.072 × 0.892 ≈ 0.956.
        mix.tint.r *= 1.0 + (c.tint.r - 1.0) * kShare;
        mix.tint.g *= 1.0 + (c.tint.g - 1.0) * kShare;
        mix.tint.b *= 1.0 + (c.tint.b - 1.0) * kShare;
        mix.tint.addR += c.tint.addR * kShare;
        mix.tint.addG += c.tint.addG * kShare;
        mix.tint.addB += c.tint.addB * kShare;
    }
    return mix;
}

// Where the result's point (x, y) is read in the photo, every warp at `amount` of its strength.
void sourceOf(const std::vector<Warp> &warps, double amount, double &x, double &y) {
    // Warps apply in list order, each to the point the previous one produced, so their order
    // matters where ellipses overlap. The weight falls as (1 − u)²: at half the radius, u is 0.25
    // and the weight is 0.5625 × amount.
    for (const Warp &w : warps) {
        const double nx = (x - w.cx) / w.rx;
        const double ny = (y - w.cy) / w.ry;
        const double u = nx * nx + ny * ny;
        // Points on or outside the ellipse are left alone, which keeps each warp local.
        if (u >= 1.0)
            continue;
        const double weight = (1.0 - u) * (1.0 - u) * amount;
        switch (w.kind) {
        case Warp::Scale:
            // The source point moves toward the centre for a positive factor, which magnifies the
            // area; a negative factor pushes it outward and shrinks the area.
            x = w.cx + (x - w.cx) * (1.0 - w.a * weight);
            y = w.cy + (y - w.cy) * (1.0 - w.b * weight);
            break;
        case Warp::Shift:
            x -= w.a * weight;
            y -= w.b * weight;
            break;
        case Warp::Curve: {
            // across is ±1 at the half width, and the offset grows with its square. The middle of
            // the mouth stays put, while the corners read from lower down and so appear raised.
            const double across = (x - w.cx) / w.b;
            y += w.a * across * across * weight;
            break;
        }
        }
    }
}

QRgb sampled(const QImage &photo, double x, double y) {
    const int w = photo.width();
    const int h = photo.height();
    // Pixel centres sit at half-integers, so a point at a pixel's centre reads exactly that pixel.
    // Clamping repeats the edge pixels for points outside the image.
    x = std::clamp(x - 0.5, 0.0, double(w - 1));
    y = std::clamp(y - 0.5, 0.0, double(h - 1));
    const int x0 = int(x);
    const int y0 = int(y);
    const int x1 = std::min(x0 + 1, w - 1);
    const int y1 = std::min(y0 + 1, h - 1);
    // Fractions are fixed-point in steps of 1/256. The two interpolation stages together multiply
    // by 65536, which the shift by 16 removes; fx 128 averages the two neighbours.
    const int fx = int((x - x0) * 256.0);
    const int fy = int((y - y0) * 256.0);
    const auto *top = reinterpret_cast<const QRgb *>(photo.constScanLine(y0));
    const auto *bottom = reinterpret_cast<const QRgb *>(photo.constScanLine(y1));
    auto channel = [&](int shift) {
        auto get = [shift](QRgb p) { return int((p >> shift) & 0xff); };
        const int upper = get(top[x0]) * (256 - fx) + get(top[x1]) * fx;
        const int lower = get(bottom[x0]) * (256 - fx) + get(bottom[x1]) * fx;
        return (upper * (256 - fy) + lower * fy) >> 16;
    };
    return qRgb(channel(16), channel(8), channel(0));
}

} // namespace

QImage CaricatureWarp::apply(const QImage &photo, int type, double amount) {
    if (!isValidType(type) || photo.isNull())
        return {};
    // The kernels below read raw QRgb rows, so the photo is converted to RGB32 first.
    const QImage source = ImageKernels::toRgb32(photo);
    amount = std::clamp(amount, 0.0, 1.0);
    // At zero strength the converted photo is returned without any warping.
    if (amount == 0.0)
        return source;
    const Face face = faceIn(source.size());
    const Caricature caricature = combined(source, type, face);
    const Tint &tint = caricature.tint;
    // Multipliers are eased toward 1 by amount and offsets are scaled by it. At 0.5, Alien's green
    // becomes ×1.06 plus 10.
    const double tr = 1.0 + (tint.r - 1.0) * amount;
    const double tg = 1.0 + (tint.g - 1.0) * amount;
    const double tb = 1.0 + (tint.b - 1.0) * amount;

    QImage result(source.size(), QImage::Format_RGB32);
    for (int y = 0; y < source.height(); ++y) {
        auto *out = reinterpret_cast<QRgb *>(result.scanLine(y));
        for (int x = 0; x < source.width(); ++x) {
            // Starting from the pixel's centre makes a pixel untouched by any warp map back onto
            // itself.
            double sx = x + 0.5;
            double sy = y + 0.5;
            sourceOf(caricature.warps, amount, sx, sy);
            const QRgb p = sampled(source, sx, sy);
            out[x] = qRgb(ImageKernels::clampByte(qRed(p) * tr + tint.addR * amount),
                          ImageKernels::clampByte(qGreen(p) * tg + tint.addG * amount),
                          ImageKernels::clampByte(qBlue(p) * tb + tint.addB * amount));
        }
    }
    return result;
}

QRect CaricatureWarp::portraitRect(const QSize &size) {
    // Takes a square of 85 % of the shorter side, centred across, with its centre near 42 % of the
    // height and clamped inside the image. A 1000×800 photo gives side 680 at (160, 0); an
    // 800×1000 photo gives side 680 at (60, 80).
    const int side = std::max(1, int(std::lround(std::min(size.width(), size.height()) * 0.85)));
    const int x = (size.width() - side) / 2;
    const int y = std::clamp(int(std::lround(size.height() * 0.42 - side * 0.5)), 0,
                             std::max(0, size.height() - side));
    return QRect(x, y, side, side);
}

QImage CaricatureWarp::portraitCrop(const QImage &photo) {
    if (photo.isNull())
        return {};
    // The crop is converted to RGB32, the format apply works in.
    return ImageKernels::toRgb32(photo.copy(portraitRect(photo.size())));
}

} // namespace kelvoservice
