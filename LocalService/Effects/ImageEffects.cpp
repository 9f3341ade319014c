/*
 * Implements the collage effects as twenty functions of (image, tint), listed in kEffects with
 * their names and whether they use the tint. names, isKnown, takesTint and apply all look effects
 * up in that table, so an entry added there is reachable everywhere. Most effects convert the
 * input to RGB32 and work pixel by pixel, through mapPixels or their own scanline loops. Many
 * build on ImageKernels luminance planes, blurs and edge maps. Random grain comes from fixed
 * seeds, so the same photo gives the same result on every run. Frame, cartoon and glint are
 * separate public helpers for the renderer.
 */
#include "ImageEffects.h"

#include "ImageKernels.h"

#include <QRandomGenerator>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace kelvoservice {

namespace {

using Kernels = ImageKernels;

// The output is always RGB32 and the same size as the input; `fn` sees each source pixel once,
// with no neighbours.
template <typename Fn> QImage mapPixels(const QImage &image, Fn fn) {
    const QImage source = Kernels::toRgb32(image);
    QImage result(source.size(), QImage::Format_RGB32);
    for (int y = 0; y < source.height(); ++y) {
        const auto *in = reinterpret_cast<const QRgb *>(source.constScanLine(y));
        auto *out = reinterpret_cast<QRgb *>(result.scanLine(y));
        for (int x = 0; x < source.width(); ++x)
            out[x] = fn(in[x]);
    }
    return result;
}

int shorterSide(const QImage &image) {
    return std::min(image.width(), image.height());
}

// Rounds to the nearest of `levels` evenly spaced values, and needs at least two levels. With 4
// levels the values are 0, 85, 170 and 255; value 100 gives step (300 + 127) / 255 = 1, so 85.
int posterized(int value, int levels) {
    const int step = (value * (levels - 1) + 127) / 255;
    return step * 255 / (levels - 1);
}

// Grey level v printed in `tint`: black stays black, white stays white, and the middle grey
// takes the tint itself. A mid-grey tint leaves the grey as it is.
QRgb toned(int v, QRgb tint) {
    // With tint channel 200: v = 64 gives 200 * 64 / 128 = 100, v = 0 gives 0 and v = 255 gives
    // 255. A tint channel of 128 returns v unchanged on both halves.
    auto channel = [v](int c) { return v < 128 ? c * v / 128 : c + (255 - c) * (v - 128) / 127; };
    return qRgb(channel(qRed(tint)), channel(qGreen(tint)), channel(qBlue(tint)));
}

// `amount` (0..255) of `top` laid over `base`.
QRgb mixed(QRgb base, QRgb top, int amount) {
    // amount 0 keeps `base`, 255 gives `top`, and values in between are a linear mix in integer
    // steps.
    auto channel = [amount](int b, int t) { return b + (t - b) * amount / 255; };
    return qRgb(channel(qRed(base), qRed(top)), channel(qGreen(base), qGreen(top)),
                channel(qBlue(base), qBlue(top)));
}

QRgb rgbOr(const QColor &tint, QRgb fallback) {
    return tint.isValid() ? tint.rgb() : fallback;
}

// Grain that is the same on every run, so a template always gives the same picture.
std::vector<int> grain(std::size_t count, int strength, quint32 seed) {
    // A fixed seed gives the same sequence each time; each value lies in -strength..strength.
    QRandomGenerator random(seed);
    std::vector<int> noise(count);
    for (int &n : noise)
        n = random.bounded(2 * strength + 1) - strength;
    return noise;
}

// Where the picture is lit: 0 below `from`, rising steeply above it.
Kernels::Plane highlights(const QImage &image, int from, int gain) {
    // With from 170 and gain 3, luma 200 becomes 90 and anything from 255 upward clamps to 255.
    Kernels::Plane plane = Kernels::luminance(image);
    for (quint8 &v : plane.values)
        v = quint8(Kernels::clampByte((int(v) - from) * gain));
    return plane;
}

QImage mono(const QImage &image, const QColor &tint) {
    // The default mid-grey ink makes `toned` return the grey unchanged, so no tint gives plain
    // black and white. The contrast step maps luma 200 to 128 + 72 * 5 / 4 = 218.
    const QRgb ink = rgbOr(tint, qRgb(128, 128, 128));
    return mapPixels(image, [ink](QRgb p) {
        // A little more contrast than the plain grey, as a print has.
        return toned(Kernels::clampByte(128 + (Kernels::luma(p) - 128) * 5 / 4), ink);
    });
}

QImage sepia(const QImage &image, const QColor &) {
    return mapPixels(image, [](QRgb p) {
        const int r = qRed(p), g = qGreen(p), b = qBlue(p);
        // A fixed matrix divided by 1000; the tint is ignored. The red row sums to 1.351, so white
        // clamps to 255.
        return qRgb(Kernels::clampByte((393 * r + 769 * g + 189 * b) / 1000),
                    Kernels::clampByte((349 * r + 686 * g + 168 * b) / 1000),
                    Kernels::clampByte((272 * r + 534 * g + 131 * b) / 1000));
    });
}

// The colours pulled towards the tint: channels where the tint is strong gain, the others
// lose, as a colour grade does.
QImage graded(const QImage &image, QRgb tint) {
    // A table per channel, built once: the slope runs from 0.72 for a tint channel of 0 to 1.28
    // for 255, plus an offset of about plus or minus 15. With a tint channel of 255, value 200
    // becomes about 271 and clamps to 255.
    std::array<std::array<quint8, 256>, 3> curves{};
    const int tints[3] = {qRed(tint), qGreen(tint), qBlue(tint)};
    for (std::size_t c = 0; c < 3; ++c) {
        for (int v = 0; v < 256; ++v)
            curves[c][std::size_t(v)] = quint8(
                Kernels::clampByte(v * (0.72 + 0.56 * tints[c] / 255.0) + (tints[c] - 128) * 0.12));
    }
    return mapPixels(image, [&curves](QRgb p) {
        return qRgb(curves[0][std::size_t(qRed(p))], curves[1][std::size_t(qGreen(p))],
                    curves[2][std::size_t(qBlue(p))]);
    });
}

QImage warm(const QImage &image, const QColor &tint) {
    return graded(image, rgbOr(tint, qRgb(255, 170, 70)));
}

// Fresh and airy: the shadows lifted, then graded towards the tint.
QImage cool(const QImage &image, const QColor &tint) {
    const QImage airy = mapPixels(image, [](QRgb p) {
        // Maps 0..255 onto 80..255, since 255 * 69 / 100 = 175.
        auto lifted = [](int c) { return 80 + c * 69 / 100; };
        return qRgb(lifted(qRed(p)), lifted(qGreen(p)), lifted(qBlue(p)));
    });
    return graded(airy, rgbOr(tint, qRgb(70, 150, 255)));
}

QImage posterize(const QImage &image, const QColor &) {
    return mapPixels(image, [](QRgb p) {
        return qRgb(posterized(qRed(p), 4), posterized(qGreen(p), 4), posterized(qBlue(p), 4));
    });
}

QImage vignette(const QImage &image, const QColor &tint) {
    const QImage source = Kernels::toRgb32(image);
    const QRgb edge = rgbOr(tint, qRgb(0, 0, 0));
    const int w = source.width();
    const int h = source.height();
    QImage result(source.size(), QImage::Format_RGB32);
    // dx depends only on x, so its square is computed once per column.
    std::vector<double> columns(static_cast<std::size_t>(w));
    for (int x = 0; x < w; ++x) {
        const double dx = (x + 0.5) / w * 2.0 - 1.0;
        columns[std::size_t(x)] = dx * dx;
    }
    for (int y = 0; y < h; ++y) {
        const double dy = (y + 0.5) / h * 2.0 - 1.0;
        const auto *in = reinterpret_cast<const QRgb *>(source.constScanLine(y));
        auto *out = reinterpret_cast<QRgb *>(result.scanLine(y));
        for (int x = 0; x < w; ++x) {
            // 0 in the centre, 1 in the corners; the edge colour grows steadily outwards.
            const double d = (columns[std::size_t(x)] + dy * dy) * 0.5;
            // At the middle of a side d = 0.5, giving about 1.15 * 0.379 = 0.44, so roughly 111 of
            // 255 of the edge colour; toward the corners the product passes 1 and the edge colour
            // covers completely.
            const int amount = int(std::min(1.0, 1.15 * std::pow(d, 1.4)) * 255.0);
            out[x] = mixed(in[x], edge, amount);
        }
    }
    return result;
}

// Colour dodge of the grey by its blurred negative, darkened along the edges and shaded where
// the photo is dark: pencil-like strokes, 0 (dark) to 255 (paper).
Kernels::Plane pencilStrokes(const QImage &image) {
    // Returns a plane the size of the image, where 0 is dark and 255 is paper.
    const Kernels::Plane grey = Kernels::luminance(image);
    Kernels::Plane inverted = grey;
    for (quint8 &v : inverted.values)
        v = quint8(255 - v);
    // The blur radius grows with the image, at least 3, so the strokes keep their width at any
    // size.
    const Kernels::Plane soft = Kernels::blurred(inverted, std::max(3, shorterSide(image) / 120));
    const Kernels::Plane lines = Kernels::edges(Kernels::blurred(grey, 1));
    Kernels::Plane strokes = grey;
    for (std::size_t i = 0; i < grey.values.size(); ++i) {
        const int g = grey.values[i];
        const int s = soft.values[i];
        // In flat areas the blurred negative is about 255 - g, so the dodge reaches 255 (paper). s
        // of 255 or more is caught first to avoid dividing by zero.
        const int dodge = s >= 255 ? 255 : std::min(255, g * 255 / (255 - s));
        const int stroke = std::min(255, lines.values[i] * 2);
        // Shaded as a pencil drawing is: dark parts of the photo stay grey, not paper white.
        const int shade = 110 + g * 145 / 255;
        // Strong edges take away up to 60 percent. Example: g = 100 and s = 155 give dodge 255, no
        // stroke and shade 110 + 100 * 145 / 255 = 166, so the value is 166.
        strokes.values[i] = quint8(dodge * (255 - stroke * 6 / 10) / 255 * shade / 255);
    }
    return strokes;
}

QImage sketch(const QImage &image, const QColor &tint) {
    // Stroke value 0 gives the pencil colour and 255 the paper; the tint replaces the pencil.
    const QRgb pencil = rgbOr(tint, qRgb(34, 34, 40));
    const QRgb paper = qRgb(255, 253, 246);
    const Kernels::Plane strokes = pencilStrokes(image);
    QImage result(image.size(), QImage::Format_RGB32);
    for (int y = 0; y < strokes.height; ++y) {
        const quint8 *v = strokes.row(y);
        auto *out = reinterpret_cast<QRgb *>(result.scanLine(y));
        for (int x = 0; x < strokes.width; ++x)
            out[x] = mixed(pencil, paper, v[x]);
    }
    return result;
}

// Coloured pencils: the strokes drawn in the photo's own colours, a little livelier, with
// hatching where the drawing is dark.
QImage pencils(const QImage &image, const QColor &) {
    const QImage source = Kernels::toRgb32(image);
    const Kernels::Plane strokes = pencilStrokes(source);
    // The hatching period grows with the image, at least 4 pixels.
    const int spacing = std::max(4, shorterSide(source) / 70);
    QImage result(source.size(), QImage::Format_RGB32);
    for (int y = 0; y < source.height(); ++y) {
        const auto *in = reinterpret_cast<const QRgb *>(source.constScanLine(y));
        const quint8 *v = strokes.row(y);
        auto *out = reinterpret_cast<QRgb *>(result.scanLine(y));
        for (int x = 0; x < source.width(); ++x) {
            const int l = Kernels::luma(in[x]);
            // Pushes each channel 1.6 times as far from the pixel's luma, which makes the colour
            // livelier.
            auto vivid = [l](int c) { return Kernels::clampByte(l + (c - l) * 8 / 5); };
            const QRgb colour = qRgb(vivid(qRed(in[x])), vivid(qGreen(in[x])), vivid(qBlue(in[x])));
            // Pencil pressure: the darker the stroke, the more colour; hatched in the shadows.
            int pressure = 255 - v[x];
            // On half of each diagonal band the pressure drops to 3/5. Example: pressure 100 gives
            // 70 + 150 = 220 off the band and 70 + 90 = 160 on it. Full pressure reaches 255 on
            // both, and no pixel gets less than 70 of colour.
            if ((x + y) % spacing < spacing / 2)
                pressure = pressure * 3 / 5;
            pressure = std::min(255, 70 + pressure * 3 / 2);
            out[x] = mixed(qRgb(255, 254, 250), colour, pressure);
        }
    }
    return result;
}

// Oil paint: each pixel takes the mean colour of the calmest of the four squares around it
// (Kuwahara), which flattens areas while edges stay sharp; livelier colours, brush streaks
// and a canvas weave on top.
QImage oil(const QImage &image, const QColor &) {
    const QImage source = Kernels::toRgb32(image);
    const int w = source.width();
    const int h = source.height();
    // Each quadrant is an (r + 1) x (r + 1) square that includes the centre pixel; r is at least 2
    // and grows with the image.
    const int r = std::max(2, shorterSide(source) / 45);
    // Brush strokes: slanted streaks, each a little lighter or darker than the paint.
    const int brush = std::max(2, shorterSide(source) / 70);
    // One grain value per cell of a streak grid: rows `brush` high and columns 5 * brush wide. The
    // two extra columns cover the slant offset.
    const int columns = w / (brush * 5) + 2;
    const std::vector<int> streaks =
        grain(std::size_t(h / brush + 1) * std::size_t(columns), 16, 2024);
    QImage result(source.size(), QImage::Format_RGB32);
    // Summed-area tables of the channels and of the squared grey level, made for one band of
    // rows at a time so the sums stay within 32 bits and the tables small on large photos.
    constexpr int kBand = 128;
    const std::size_t stride = std::size_t(w) + 1;
    std::vector<std::array<qint32, 4>> sums;
    std::vector<double> squares;
    for (int bandTop = 0; bandTop < h; bandTop += kBand) {
        const int bandBottom = std::min(h, bandTop + kBand);
        const int first = std::max(0, bandTop - r);
        const int last = std::min(h, bandBottom + r);
        // Row 0 and column 0 stay zero, so a table entry holds the sum of all pixels above and to
        // the left of it, including the pixel itself.
        sums.assign(stride * std::size_t(last - first + 1), {0, 0, 0, 0});
        squares.assign(sums.size(), 0.0);
        for (int y = first; y < last; ++y) {
            const auto *in = reinterpret_cast<const QRgb *>(source.constScanLine(y));
            std::array<qint32, 4> row{0, 0, 0, 0};
            double rowSquares = 0.0;
            const std::size_t line = std::size_t(y - first + 1) * stride;
            for (int x = 0; x < w; ++x) {
                const int l = Kernels::luma(in[x]);
                row[0] += qRed(in[x]);
                row[1] += qGreen(in[x]);
                row[2] += qBlue(in[x]);
                row[3] += l;
                rowSquares += double(l) * l;
                const std::size_t at = line + std::size_t(x) + 1;
                for (std::size_t c = 0; c < 4; ++c)
                    sums[at][c] = sums[at - stride][c] + row[c];
                squares[at] = squares[at - stride] + rowSquares;
            }
        }
        for (int y = bandTop; y < bandBottom; ++y) {
            auto *out = reinterpret_cast<QRgb *>(result.scanLine(y));
            const int row = y / brush;
            for (int x = 0; x < w; ++x) {
                double best = -1.0;
                std::array<double, 3> colour{};
                for (int q = 0; q < 4; ++q) {
                    // Even q takes the left square (x - r..x) and odd q the right one (x..x + r);
                    // q below 2 takes the upper square and the others the lower one. Each is
                    // clipped to the image and to the band's rows.
                    const int x0 = std::max(0, q % 2 == 0 ? x - r : x);
                    const int x1 = std::min(w, (q % 2 == 0 ? x : x + r) + 1);
                    const int y0 = std::max(first, q < 2 ? y - r : y);
                    const int y1 = std::min(last, (q < 2 ? y : y + r) + 1);
                    const std::size_t top = std::size_t(y0 - first) * stride;
                    const std::size_t bottom = std::size_t(y1 - first) * stride;
                    const std::size_t a = top + std::size_t(x0);
                    const std::size_t b = top + std::size_t(x1);
                    const std::size_t c = bottom + std::size_t(x0);
                    const std::size_t d = bottom + std::size_t(x1);
                    // The rectangle sum is d - b - c + a, and the variance of grey is the mean of
                    // the squares minus the square of the mean.
                    const double n = double(x1 - x0) * (y1 - y0);
                    auto total = [&](std::size_t k) {
                        return double(sums[d][k] - sums[b][k] - sums[c][k] + sums[a][k]);
                    };
                    const double mean = total(3) / n;
                    const double variance =
                        (squares[d] - squares[b] - squares[c] + squares[a]) / n - mean * mean;
                    // The lowest grey variance wins; on a tie the earlier quadrant keeps it.
                    if (best < 0.0 || variance < best) {
                        best = variance;
                        colour = {total(0) / n, total(1) / n, total(2) / n};
                    }
                }
                const double l = 0.299 * colour[0] + 0.587 * colour[1] + 0.114 * colour[2];
                // A checkerboard of 2 x 2 pixel squares, each plus or minus 5: the canvas weave.
                const int weave = ((x / 2) % 2) == ((y / 2) % 2) ? 5 : -5;
                // The column is offset by half a brush per streak row, so the streaks slant; the
                // modulo wraps the index around the grid.
                const int stroke =
                    streaks[std::size_t(row) * std::size_t(columns) +
                            std::size_t((x + row * brush / 2) / (brush * 5) % columns)];
                auto paint = [&](double v) {
                    return Kernels::clampByte(l + (v - l) * 1.35 + weave + stroke);
                };
                out[x] = qRgb(paint(colour[0]), paint(colour[1]), paint(colour[2]));
            }
        }
    }
    return result;
}

// Each quarter of the result shows the whole photo, scaled to fit that quarter, in its own set of
// inks.
QImage popart(const QImage &image, const QColor &) {
    // Four tiles, each the photo in three flat inks: dark, middle, light.
    static const std::array<std::array<QRgb, 3>, 4> inks{{
        {qRgb(20, 20, 90), qRgb(240, 40, 140), qRgb(255, 230, 0)},
        {qRgb(120, 0, 30), qRgb(255, 140, 0), qRgb(0, 220, 230)},
        {qRgb(70, 0, 110), qRgb(120, 230, 40), qRgb(255, 170, 200)},
        {qRgb(10, 10, 10), qRgb(0, 120, 255), qRgb(255, 200, 60)},
    }};
    const QImage source = Kernels::toRgb32(image);
    QImage result(source.size(), QImage::Format_RGB32);
    const int halfW = source.width() / 2;
    const int halfH = source.height() / 2;
    // The max(1, ...) keeps the tiles non-empty for images only one pixel wide or high;
    // intersecting with the image and skipping empty tiles keeps every write inside the result.
    const std::array<QRect, 4> tiles{
        QRect(0, 0, std::max(1, halfW), std::max(1, halfH)),
        QRect(halfW, 0, source.width() - halfW, std::max(1, halfH)),
        QRect(0, halfH, std::max(1, halfW), source.height() - halfH),
        QRect(halfW, halfH, source.width() - halfW, source.height() - halfH),
    };
    for (std::size_t t = 0; t < tiles.size(); ++t) {
        const QRect tile = tiles[t].intersected(result.rect());
        if (tile.isEmpty())
            continue;
        const Kernels::Plane grey =
            Kernels::blurred(Kernels::luminance(source.scaled(tile.size(), Qt::IgnoreAspectRatio,
                                                              Qt::SmoothTransformation)),
                             1);
        // Thresholds at the tile's own thirds so dark and light photos both use every ink.
        std::array<int, 256> histogram{};
        for (quint8 v : grey.values)
            ++histogram[v];
        const std::size_t total = grey.values.size();
        int low = 0, high = 255;
        std::size_t seen = 0;
        for (int v = 0; v < 256; ++v) {
            seen += std::size_t(histogram[std::size_t(v)]);
            // low becomes the highest grey level with at most a third of the pixels at or below
            // it, and high the same for two thirds. If level 0 alone holds more than a third, low
            // stays 0.
            if (seen * 3 <= total)
                low = v;
            if (seen * 3 <= total * 2)
                high = v;
        }
        for (int y = 0; y < tile.height(); ++y) {
            const quint8 *g = grey.row(y);
            auto *out = reinterpret_cast<QRgb *>(result.scanLine(tile.top() + y)) + tile.left();
            for (int x = 0; x < tile.width(); ++x)
                out[x] = inks[t][g[x] <= low ? 0 : (g[x] <= high ? 1 : 2)];
        }
    }
    return result;
}

QImage neon(const QImage &image, const QColor &tint) {
    const QImage source = Kernels::toRgb32(image);
    // With no tint, each line glows in the pixel's own hue.
    const bool ownHue = !tint.isValid();
    const Kernels::Plane lines = Kernels::edges(Kernels::blurred(Kernels::luminance(source), 1));
    QImage glow(source.size(), QImage::Format_RGB32);
    for (int y = 0; y < source.height(); ++y) {
        const auto *in = reinterpret_cast<const QRgb *>(source.constScanLine(y));
        const quint8 *e = lines.row(y);
        auto *out = reinterpret_cast<QRgb *>(glow.scanLine(y));
        for (int x = 0; x < source.width(); ++x) {
            // The pixel's hue (or the tint) at full brightness, lit by the edge strength.
            const QRgb hue = ownHue ? in[x] : tint.rgb();
            const int r = qRed(hue), g = qGreen(hue), b = qBlue(hue);
            // Dividing by the brightest channel raises the hue to full brightness; the floor of 1
            // avoids dividing by zero on black.
            const int peak = std::max({r, g, b, 1});
            const int strength = std::min(255, e[x] * 3);
            // Each channel becomes 85..255 (a channel equal to the peak gives 170 + 85 = 255),
            // scaled by the edge strength, which is three times the edge value up to 255.
            auto lit = [&](int c) { return (c * 255 / peak * 2 / 3 + 85) * strength / 255; };
            out[x] = qRgb(lit(r), lit(g), lit(b));
        }
    }
    // A blurred copy of the lines, added at double strength over the sharp lines, makes the halo;
    // the sum clamps per channel.
    const QImage halo = Kernels::blurred(glow, std::max(2, shorterSide(source) / 100));
    QImage result(source.size(), QImage::Format_RGB32);
    for (int y = 0; y < source.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(glow.constScanLine(y));
        const auto *soft = reinterpret_cast<const QRgb *>(halo.constScanLine(y));
        auto *out = reinterpret_cast<QRgb *>(result.scanLine(y));
        for (int x = 0; x < source.width(); ++x) {
            out[x] = qRgb(Kernels::clampByte(qRed(line[x]) + qRed(soft[x]) * 2),
                          Kernels::clampByte(qGreen(line[x]) + qGreen(soft[x]) * 2),
                          Kernels::clampByte(qBlue(line[x]) + qBlue(soft[x]) * 2));
        }
    }
    return result;
}

QImage mosaic(const QImage &image, const QColor &tint) {
    const QImage source = Kernels::toRgb32(image);
    // Blocks are at least 4 pixels and grow with the image; blocks at the right and bottom edges
    // are cut short. Each takes the mean of its own pixels.
    const int block = std::max(4, shorterSide(source) / 40);
    // With a tint, the tiles are set in grout of that colour.
    const int grout = tint.isValid() ? std::max(1, block / 5) : 0;
    QImage result(source.size(), QImage::Format_RGB32);
    const int w = source.width();
    for (int top = 0; top < source.height(); top += block) {
        const int bottom = std::min(top + block, source.height());
        for (int left = 0; left < w; left += block) {
            const int right = std::min(left + block, w);
            long r = 0, g = 0, b = 0;
            for (int y = top; y < bottom; ++y) {
                const auto *in = reinterpret_cast<const QRgb *>(source.constScanLine(y));
                for (int x = left; x < right; ++x) {
                    r += qRed(in[x]);
                    g += qGreen(in[x]);
                    b += qBlue(in[x]);
                }
            }
            const long n = long(bottom - top) * (right - left);
            const QRgb average = qRgb(int(r / n), int(g / n), int(b / n));
            for (int y = top; y < bottom; ++y) {
                auto *out = reinterpret_cast<QRgb *>(result.scanLine(y)) + left;
                // The first `grout` rows of each tile are all grout; below them only the first
                // `grout` columns are.
                if (y - top < grout) {
                    std::fill_n(out, right - left, tint.rgb());
                    continue;
                }
                std::fill_n(out, right - left, average);
                std::fill_n(out, std::min(grout, right - left), tint.rgb());
            }
        }
    }
    return result;
}

QImage halftone(const QImage &image, const QColor &tint) {
    const QImage source = Kernels::toRgb32(image);
    const int cell = std::max(4, shorterSide(source) / 90);
    const int w = source.width();
    const int h = source.height();
    const int cols = (w + cell - 1) / cell;
    const int rows = (h + cell - 1) / cell;
    // Per cell: the ink (the cell's colour, darkened) and the dot's squared radius.
    std::vector<QRgb> inks(std::size_t(cols) * std::size_t(rows));
    std::vector<double> radii(inks.size());
    // Each pixel of this small image stands for one cell's averaged colour.
    const QImage averages =
        source.scaled(cols, rows, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    for (int cy = 0; cy < rows; ++cy) {
        const auto *avg = reinterpret_cast<const QRgb *>(averages.constScanLine(cy));
        for (int cx = 0; cx < cols; ++cx) {
            const QRgb p = avg[cx];
            const std::size_t k = std::size_t(cy) * std::size_t(cols) + std::size_t(cx);
            inks[k] = tint.isValid()
                          ? tint.rgb()
                          : qRgb(qRed(p) * 7 / 10, qGreen(p) * 7 / 10, qBlue(p) * 7 / 10);
            // A black cell is covered completely (radius reaches the corners).
            const double r = cell * 0.72 * std::sqrt(1.0 - Kernels::luma(p) / 255.0);
            radii[k] = r * r;
        }
    }
    const QRgb paper = qRgb(250, 248, 240);
    QImage result(source.size(), QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        const int cy = y / cell;
        // The distance from the cell's centre, measured at pixel centres.
        const double dy = (y % cell) + 0.5 - cell * 0.5;
        auto *out = reinterpret_cast<QRgb *>(result.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const std::size_t k = std::size_t(cy) * std::size_t(cols) + std::size_t(x / cell);
            const double dx = (x % cell) + 0.5 - cell * 0.5;
            out[x] = dx * dx + dy * dy <= radii[k] ? inks[k] : paper;
        }
    }
    return result;
}

// Day for night: dark and cold in the tint's colour, the bright parts glowing like a moon.
QImage night(const QImage &image, const QColor &tint) {
    const QImage source = Kernels::toRgb32(image);
    const QRgb moon = rgbOr(tint, qRgb(150, 180, 255));
    const Kernels::Plane halo =
        Kernels::blurred(highlights(source, 170, 3), std::max(2, shorterSide(source) / 25));
    std::array<double, 256> dark{};
    // A table over luma: a 1.6 curve scaled to at most 0.75, so mid-tones sink and nothing reaches
    // full brightness.
    for (std::size_t v = 0; v < dark.size(); ++v)
        dark[v] = std::pow(double(v) / 255.0, 1.6) * 0.75;
    QImage result(source.size(), QImage::Format_RGB32);
    for (int y = 0; y < source.height(); ++y) {
        const auto *in = reinterpret_cast<const QRgb *>(source.constScanLine(y));
        const quint8 *glow = halo.row(y);
        auto *out = reinterpret_cast<QRgb *>(result.scanLine(y));
        for (int x = 0; x < source.width(); ++x) {
            const double d = dark[std::size_t(Kernels::luma(in[x]))];
            const double lit = glow[x] / 255.0;
            auto channel = [&](int t, int c) {
                // The scene tone in the moon colour, a tenth of the original channel, and the
                // glow. Example: a white pixel with no glow and moon red 150 gives 150 * 0.75 +
                // 25.5, about 138.
                return Kernels::clampByte(t * d + c * 0.1 + (t * 0.7 + 80) * lit);
            };
            out[x] = qRgb(channel(qRed(moon), qRed(in[x])), channel(qGreen(moon), qGreen(in[x])),
                          channel(qBlue(moon), qBlue(in[x])));
        }
    }
    return result;
}

// The lights of the picture bloom in the tint's colour over a dimmed scene.
QImage glow(const QImage &image, const QColor &tint) {
    const QImage source = Kernels::toRgb32(image);
    const QRgb light = rgbOr(tint, qRgb(255, 190, 110));
    // Lit parts start at luma 120; a wide blur and a near blur make a broad bloom and a tighter
    // core.
    const Kernels::Plane lit = highlights(source, 120, 3);
    const Kernels::Plane wide = Kernels::blurred(lit, std::max(3, shorterSide(source) / 16));
    const Kernels::Plane near = Kernels::blurred(lit, std::max(1, shorterSide(source) / 80));
    QImage result(source.size(), QImage::Format_RGB32);
    for (int y = 0; y < source.height(); ++y) {
        const auto *in = reinterpret_cast<const QRgb *>(source.constScanLine(y));
        const quint8 *far = wide.row(y);
        const quint8 *close = near.row(y);
        auto *out = reinterpret_cast<QRgb *>(result.scanLine(y));
        for (int x = 0; x < source.width(); ++x) {
            // amount runs up to 2.0, so a strong bloom can push a channel to clamp even over the
            // dimmed scene.
            const double amount = std::min(2.0, far[x] / 255.0 * 2.2 + close[x] / 255.0);
            // The scene is dimmed to 55 percent before the light is added.
            auto channel = [&](int c, int t) { return Kernels::clampByte(c * 0.55 + t * amount); };
            out[x] = qRgb(channel(qRed(in[x]), qRed(light)), channel(qGreen(in[x]), qGreen(light)),
                          channel(qBlue(in[x]), qBlue(light)));
        }
    }
    return result;
}

// An old film print: faded blacks and whites, warm, grainy, and light leaking in from the
// left edge in the tint's colour.
QImage film(const QImage &image, const QColor &tint) {
    const QImage source = Kernels::toRgb32(image);
    const QRgb leak = rgbOr(tint, qRgb(255, 120, 40));
    const int w = source.width();
    const int h = source.height();
    // One grain value per pixel, plus or minus 12, from a fixed seed.
    const std::vector<int> noise = grain(std::size_t(w) * std::size_t(h), 12, 1977);
    QImage result(source.size(), QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        const auto *in = reinterpret_cast<const QRgb *>(source.constScanLine(y));
        auto *out = reinterpret_cast<QRgb *>(result.scanLine(y));
        const int *n = noise.data() + std::size_t(y) * std::size_t(w);
        for (int x = 0; x < w; ++x) {
            auto faded = [&](int c, int shift) {
                // Each channel is compressed from 0..255 to 34..about 218, so blacks and whites
                // fade; the shifts warm red and cool blue.
                return Kernels::clampByte(34 + c * 0.72 + shift + n[x]);
            };
            const QRgb print =
                qRgb(faded(qRed(in[x]), 10), faded(qGreen(in[x]), 2), faded(qBlue(in[x]), -12));
            // The leak is strongest at the left edge and gone by 45 percent of the width, squared
            // for a soft falloff, and stronger at the top (0.9) than at the bottom (0.55). At the
            // top-left pixel amount is about 0.9 * 255 = 229.
            const double fall = std::max(0.0, 1.0 - (x + 0.5) / (w * 0.45));
            const int amount = int(fall * fall * (0.55 + 0.35 * (1.0 - double(y) / h)) * 255.0);
            // Screen: the leak only ever brightens.
            auto screen = [amount](int c, int t) {
                // t * amount / 255 is the leak's strength in this channel; with full strength of
                // 255 the channel becomes 255 whatever it was.
                return 255 - (255 - c) * (255 - t * amount / 255) / 255;
            };
            out[x] = qRgb(screen(qRed(print), qRed(leak)), screen(qGreen(print), qGreen(leak)),
                          screen(qBlue(print), qBlue(leak)));
        }
    }
    return result;
}

// Lines of the picture (0..255) from its grey level's edges, `gain` times as strong.
Kernels::Plane outlines(const QImage &image, int blur, int gain) {
    Kernels::Plane lines = Kernels::edges(Kernels::blurred(Kernels::luminance(image), blur));
    // The product is capped at 255, so strong edges saturate.
    for (quint8 &v : lines.values)
        v = quint8(std::min(255, v * gain));
    return lines;
}

// White lines on blueprint paper (the tint) with a faint drawing grid.
QImage blueprint(const QImage &image, const QColor &tint) {
    const QRgb paper = rgbOr(tint, qRgb(24, 74, 150));
    const QRgb chalkWhite = qRgb(232, 242, 255);
    const Kernels::Plane lines = outlines(image, 1, 3);
    // Grid lines fall every `step` pixels, at least 8. At 60 of 255 they show only where no
    // stronger line is drawn.
    const int step = std::max(8, shorterSide(image) / 16);
    QImage result(image.size(), QImage::Format_RGB32);
    for (int y = 0; y < lines.height; ++y) {
        const quint8 *l = lines.row(y);
        auto *out = reinterpret_cast<QRgb *>(result.scanLine(y));
        for (int x = 0; x < lines.width; ++x) {
            const int grid = (x % step == 0 || y % step == 0) ? 60 : 0;
            out[x] = mixed(paper, chalkWhite, std::max(int(l[x]), grid));
        }
    }
    return result;
}

// Chalk on a board (the tint): broken white lines, the bright parts rubbed in lightly.
QImage chalk(const QImage &image, const QColor &tint) {
    const QImage source = Kernels::toRgb32(image);
    const QRgb board = rgbOr(tint, qRgb(38, 60, 48));
    const QRgb white = qRgb(236, 236, 226);
    const Kernels::Plane lines = outlines(source, 1, 3);
    const Kernels::Plane grey = Kernels::luminance(source);
    const std::vector<int> noise = grain(grey.values.size(), 50, 4242);
    QImage result(source.size(), QImage::Format_RGB32);
    for (int y = 0; y < grey.height; ++y) {
        const quint8 *l = lines.row(y);
        const quint8 *g = grey.row(y);
        const int *n = noise.data() + std::size_t(y) * std::size_t(grey.width);
        auto *out = reinterpret_cast<QRgb *>(result.scanLine(y));
        for (int x = 0; x < grey.width; ++x) {
            // Grey above 150 is rubbed in at 1.5 times, up to 157. The grain then scales each
            // amount by 155..255 out of 255, which breaks the lines.
            const int rubbed = std::max(0, int(g[x]) - 150) * 3 / 2;
            const int amount = std::max(int(l[x]), rubbed) * (205 + n[x]) / 255;
            out[x] = mixed(board, white, std::clamp(amount, 0, 255));
        }
    }
    return result;
}

// Charcoal on paper (the tint): heavy smudged shadows and dark strokes on a rough sheet.
QImage charcoal(const QImage &image, const QColor &tint) {
    const QImage source = Kernels::toRgb32(image);
    const QRgb paper = rgbOr(tint, qRgb(236, 230, 216));
    const QRgb coal = qRgb(22, 20, 22);
    Kernels::Plane darkness = Kernels::luminance(source);
    for (quint8 &v : darkness.values)
        v = quint8(255 - v);
    const Kernels::Plane smudge =
        Kernels::blurred(darkness, std::max(2, shorterSide(source) / 110));
    const Kernels::Plane lines = outlines(source, 1, 3);
    const std::vector<int> tooth = grain(darkness.values.size(), 40, 1234);
    QImage result(source.size(), QImage::Format_RGB32);
    for (int y = 0; y < darkness.height; ++y) {
        const quint8 *s = smudge.row(y);
        const quint8 *l = lines.row(y);
        const int *t = tooth.data() + std::size_t(y) * std::size_t(darkness.width);
        auto *out = reinterpret_cast<QRgb *>(result.scanLine(y));
        for (int x = 0; x < darkness.width; ++x) {
            // The smudged darkness below 40 leaves the paper clean; above it, it rises 1.6 times
            // as fast. The paper's grain scales it by 175..255 out of 255, while outlines come
            // through at full strength.
            const int shade = Kernels::clampByte((int(s[x]) - 40) * 8 / 5);
            const int amount = std::max(shade * (215 + t[x]) / 255, int(l[x]));
            out[x] = mixed(paper, coal, std::clamp(amount, 0, 255));
        }
    }
    return result;
}

// Ink drawing: solid outlines, the deepest shadows filled and the dark ones hatched, in the
// tint on white paper.
QImage ink(const QImage &image, const QColor &tint) {
    const QImage source = Kernels::toRgb32(image);
    const QRgb pen = rgbOr(tint, qRgb(16, 16, 24));
    const QRgb paper = qRgb(252, 250, 245);
    const Kernels::Plane lines = Kernels::edges(
        Kernels::blurred(Kernels::luminance(source), std::max(1, shorterSide(source) / 300)));
    const Kernels::Plane grey = Kernels::blurred(Kernels::luminance(source), 1);
    const int spacing = std::max(4, shorterSide(source) / 60);
    QImage result(source.size(), QImage::Format_RGB32);
    for (int y = 0; y < grey.height; ++y) {
        const quint8 *e = lines.row(y);
        const quint8 *g = grey.row(y);
        auto *out = reinterpret_cast<QRgb *>(result.scanLine(y));
        for (int x = 0; x < grey.width; ++x) {
            int amount = Kernels::clampByte((int(e[x]) - 20) * 6);
            if (g[x] < 55)
                amount = 255;
            else if (g[x] < 110 && (x + y) % spacing < 2)
                amount = 255;
            out[x] = mixed(paper, pen, amount);
        }
    }
    return result;
}

// One table entry: the public name, the function, and what takesTint reports for the name. Entries
// marked false ignore the tint they receive.
struct NamedEffect {
    const char *name;
    QImage (*apply)(const QImage &, const QColor &);
    bool takesTint;
};

// names() returns the effects in this order.
constexpr std::array<NamedEffect, 20> kEffects{{
    {"mono", mono, true},         {"sepia", sepia, false},
    {"sketch", sketch, true},     {"oil", oil, false},
    {"popart", popart, false},    {"posterize", posterize, false},
    {"vignette", vignette, true}, {"neon", neon, true},
    {"mosaic", mosaic, true},     {"warm", warm, true},
    {"cool", cool, true},         {"halftone", halftone, true},
    {"night", night, true},       {"glow", glow, true},
    {"film", film, true},         {"blueprint", blueprint, true},
    {"chalk", chalk, true},       {"charcoal", charcoal, true},
    {"ink", ink, true},           {"pencils", pencils, false},
}};

} // namespace

QStringList ImageEffects::names() {
    QStringList list;
    for (const NamedEffect &effect : kEffects)
        list.append(QString::fromLatin1(effect.name));
    return list;
}

bool ImageEffects::isKnown(const QString &name) {
    // An empty name counts as known and means no effect. The name list is built anew on every
    // call.
    return name.isEmpty() || names().contains(name);
}

// Empty and unknown names report false.
bool ImageEffects::takesTint(const QString &name) {
    for (const NamedEffect &effect : kEffects) {
        if (name == QLatin1String(effect.name))
            return effect.takesTint;
    }
    return false;
}

QImage ImageEffects::apply(const QString &name, const QImage &image, const QColor &tint,
                           QString *error) {
    if (image.isNull()) {
        if (error)
            *error = QStringLiteral("no image to apply the effect to");
        return {};
    }
    // With no effect the result is still converted, so every result is RGB32 whichever path it
    // takes.
    if (name.isEmpty())
        return Kernels::toRgb32(image);
    for (const NamedEffect &effect : kEffects) {
        if (name == QLatin1String(effect.name))
            return effect.apply(image, tint);
    }
    // An unknown name gives a null image and sets `error`.
    if (error)
        *error = QStringLiteral("unknown effect \"%1\"").arg(name);
    return {};
}

int ImageEffects::frameWidth(const QSize &size) {
    // 6 percent of the shorter side, rounded, and at least 1: a 1600 x 1200 image gets 72 pixels.
    return std::max(1, int(std::lround(std::min(size.width(), size.height()) * 0.06)));
}

// The border is painted over the image's own edge pixels, so the size does not change. A null
// image or an invalid colour returns the image converted and unframed.
QImage ImageEffects::withFrame(const QImage &image, const QColor &color) {
    QImage result = Kernels::toRgb32(image);
    if (result.isNull() || !color.isValid())
        return result;
    const int border = frameWidth(result.size());
    const QRgb rgb = color.rgb();
    const int w = result.width();
    for (int y = 0; y < result.height(); ++y) {
        auto *out = reinterpret_cast<QRgb *>(result.scanLine(y));
        if (y < border || y >= result.height() - border) {
            std::fill_n(out, w, rgb);
        } else {
            // The min keeps both side fills within the row when the border is wider than the
            // image.
            std::fill_n(out, std::min(border, w), rgb);
            std::fill_n(out + std::max(0, w - border), std::min(border, w), rgb);
        }
    }
    return result;
}

QImage ImageEffects::cartoon(const QImage &image) {
    const QImage source = Kernels::toRgb32(image);
    if (source.isNull())
        return {};
    // The blur radius grows with the image, at least 1; blurring twice smooths the colours before
    // edges are found.
    const int radius = std::max(1, shorterSide(source) / 300);
    const QImage smooth = Kernels::blurred(Kernels::blurred(source, radius), radius);
    const Kernels::Plane lines = Kernels::edges(Kernels::blurred(Kernels::luminance(smooth), 1));
    QImage result(source.size(), QImage::Format_RGB32);
    for (int y = 0; y < source.height(); ++y) {
        const auto *in = reinterpret_cast<const QRgb *>(smooth.constScanLine(y));
        const quint8 *e = lines.row(y);
        auto *out = reinterpret_cast<QRgb *>(result.scanLine(y));
        for (int x = 0; x < source.width(); ++x) {
            // Strong edges fade to black outlines over the flat colour areas.
            const int ink = std::clamp((e[x] - 12) * 256 / 24, 0, 256);
            const int keep = 256 - ink;
            // The colour is posterized to five levels (0, 63, 127, 191, 255) and darkened by the
            // ink; the shift by 8 divides by 256.
            out[x] = qRgb((posterized(qRed(in[x]), 5) * keep) >> 8,
                          (posterized(qGreen(in[x]), 5) * keep) >> 8,
                          (posterized(qBlue(in[x]), 5) * keep) >> 8);
        }
    }
    return result;
}

QImage ImageEffects::glint(const QImage &image, double position) {
    const QImage source = Kernels::toRgb32(image);
    const int w = source.width();
    const int h = source.height();
    QImage result(source.size(), QImage::Format_RGB32);
    // (x + 0.5 y) / span runs from 0 at the top-left corner to just under 1 at the bottom-right,
    // so the band lies along a slanted diagonal and `position` picks where it sits.
    const double span = w + h * 0.5;
    for (int y = 0; y < h; ++y) {
        const auto *in = reinterpret_cast<const QRgb *>(source.constScanLine(y));
        auto *out = reinterpret_cast<QRgb *>(result.scanLine(y));
        for (int x = 0; x < w; ++x) {
            // The band reaches 0.08 of that scale on each side of `position`; pixels outside it
            // are copied unchanged.
            const double distance = std::abs((x + y * 0.5) / span - position) / 0.08;
            if (distance >= 1.0) {
                out[x] = in[x];
                continue;
            }
            // The lift falls off quadratically from 90 at the band's centre. Example: at 0.04 from
            // `position`, distance is 0.5 and the lift is 22.
            const int lift = int(90.0 * (1.0 - distance) * (1.0 - distance));
            out[x] = qRgb(Kernels::clampByte(qRed(in[x]) + lift),
                          Kernels::clampByte(qGreen(in[x]) + lift),
                          Kernels::clampByte(qBlue(in[x]) + lift));
        }
    }
    return result;
}

} // namespace kelvoservice
