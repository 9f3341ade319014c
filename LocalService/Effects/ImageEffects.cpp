#include "ImageEffects.h"

#include "ImageKernels.h"

#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>

namespace kelvoservice {

namespace {

using Kernels = ImageKernels;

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

int posterized(int value, int levels) {
    const int step = (value * (levels - 1) + 127) / 255;
    return step * 255 / (levels - 1);
}

QImage mono(const QImage &image) {
    return mapPixels(image, [](QRgb p) {
        const int v = Kernels::luma(p);
        return qRgb(v, v, v);
    });
}

QImage sepia(const QImage &image) {
    return mapPixels(image, [](QRgb p) {
        const int r = qRed(p), g = qGreen(p), b = qBlue(p);
        return qRgb(Kernels::clampByte((393 * r + 769 * g + 189 * b) / 1000),
                    Kernels::clampByte((349 * r + 686 * g + 168 * b) / 1000),
                    Kernels::clampByte((272 * r + 534 * g + 131 * b) / 1000));
    });
}

QImage warm(const QImage &image) {
    return mapPixels(image, [](QRgb p) {
        return qRgb(Kernels::clampByte(qRed(p) * 108 / 100 + 12),
                    Kernels::clampByte(qGreen(p) * 102 / 100 + 4),
                    Kernels::clampByte(qBlue(p) * 85 / 100));
    });
}

QImage cool(const QImage &image) {
    return mapPixels(image, [](QRgb p) {
        return qRgb(Kernels::clampByte(qRed(p) * 87 / 100), Kernels::clampByte(qGreen(p) + 2),
                    Kernels::clampByte(qBlue(p) * 108 / 100 + 14));
    });
}

QImage posterize(const QImage &image) {
    return mapPixels(image, [](QRgb p) {
        return qRgb(posterized(qRed(p), 4), posterized(qGreen(p), 4), posterized(qBlue(p), 4));
    });
}

QImage vignette(const QImage &image) {
    const QImage source = Kernels::toRgb32(image);
    const int w = source.width();
    const int h = source.height();
    QImage result(source.size(), QImage::Format_RGB32);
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
            // 0 in the centre, 1 in the corners; darkening grows with its square.
            const double d = (columns[std::size_t(x)] + dy * dy) * 0.5;
            const int factor = int((1.0 - 0.8 * d * d) * 256.0);
            out[x] = qRgb((qRed(in[x]) * factor) >> 8, (qGreen(in[x]) * factor) >> 8,
                          (qBlue(in[x]) * factor) >> 8);
        }
    }
    return result;
}

QImage sketch(const QImage &image) {
    const Kernels::Plane grey = Kernels::luminance(image);
    Kernels::Plane inverted = grey;
    for (quint8 &v : inverted.values)
        v = quint8(255 - v);
    const Kernels::Plane soft = Kernels::blurred(inverted, std::max(3, shorterSide(image) / 120));
    const Kernels::Plane lines = Kernels::edges(Kernels::blurred(grey, 1));
    QImage result(image.size(), QImage::Format_RGB32);
    for (int y = 0; y < grey.height; ++y) {
        const quint8 *g = grey.row(y);
        const quint8 *s = soft.row(y);
        const quint8 *e = lines.row(y);
        auto *out = reinterpret_cast<QRgb *>(result.scanLine(y));
        for (int x = 0; x < grey.width; ++x) {
            // Colour dodge of the grey by its blurred negative leaves pencil-like strokes.
            const int dodge = s[x] >= 255 ? 255 : std::min(255, g[x] * 255 / (255 - s[x]));
            const int stroke = std::min(255, e[x] * 2);
            const int v = dodge * (255 - stroke * 6 / 10) / 255;
            out[x] = qRgb(v, v, Kernels::clampByte(v - 6));
        }
    }
    return result;
}

QImage oil(const QImage &image) {
    const int radius = std::max(2, shorterSide(image) / 200);
    const QImage smooth = Kernels::blurred(Kernels::blurred(image, radius), radius);
    return mapPixels(smooth, [](QRgb p) {
        return qRgb(posterized(qRed(p), 6), posterized(qGreen(p), 6), posterized(qBlue(p), 6));
    });
}

QImage popart(const QImage &image) {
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

QImage neon(const QImage &image) {
    const QImage source = Kernels::toRgb32(image);
    const Kernels::Plane lines = Kernels::edges(Kernels::blurred(Kernels::luminance(source), 1));
    QImage glow(source.size(), QImage::Format_RGB32);
    for (int y = 0; y < source.height(); ++y) {
        const auto *in = reinterpret_cast<const QRgb *>(source.constScanLine(y));
        const quint8 *e = lines.row(y);
        auto *out = reinterpret_cast<QRgb *>(glow.scanLine(y));
        for (int x = 0; x < source.width(); ++x) {
            // The pixel's hue at full brightness, lit by the edge strength.
            const int r = qRed(in[x]), g = qGreen(in[x]), b = qBlue(in[x]);
            const int peak = std::max({r, g, b, 1});
            const int strength = std::min(255, e[x] * 3);
            auto lit = [&](int c) { return (c * 255 / peak * 2 / 3 + 85) * strength / 255; };
            out[x] = qRgb(lit(r), lit(g), lit(b));
        }
    }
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

QImage mosaic(const QImage &image) {
    const QImage source = Kernels::toRgb32(image);
    const int block = std::max(4, shorterSide(source) / 40);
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
            for (int y = top; y < bottom; ++y)
                std::fill_n(reinterpret_cast<QRgb *>(result.scanLine(y)) + left, right - left,
                            average);
        }
    }
    return result;
}

QImage halftone(const QImage &image) {
    const QImage source = Kernels::toRgb32(image);
    const int cell = std::max(4, shorterSide(source) / 90);
    const int w = source.width();
    const int h = source.height();
    const int cols = (w + cell - 1) / cell;
    const int rows = (h + cell - 1) / cell;
    // Per cell: the ink (the cell's colour, darkened) and the dot's squared radius.
    std::vector<QRgb> inks(std::size_t(cols) * std::size_t(rows));
    std::vector<double> radii(inks.size());
    const QImage averages =
        source.scaled(cols, rows, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    for (int cy = 0; cy < rows; ++cy) {
        const auto *avg = reinterpret_cast<const QRgb *>(averages.constScanLine(cy));
        for (int cx = 0; cx < cols; ++cx) {
            const QRgb p = avg[cx];
            const std::size_t k = std::size_t(cy) * std::size_t(cols) + std::size_t(cx);
            inks[k] = qRgb(qRed(p) * 7 / 10, qGreen(p) * 7 / 10, qBlue(p) * 7 / 10);
            // A black cell is covered completely (radius reaches the corners).
            const double r = cell * 0.72 * std::sqrt(1.0 - Kernels::luma(p) / 255.0);
            radii[k] = r * r;
        }
    }
    const QRgb paper = qRgb(250, 248, 240);
    QImage result(source.size(), QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        const int cy = y / cell;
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

struct NamedEffect {
    const char *name;
    QImage (*apply)(const QImage &);
};

constexpr std::array<NamedEffect, 12> kEffects{{
    {"mono", mono},
    {"sepia", sepia},
    {"sketch", sketch},
    {"oil", oil},
    {"popart", popart},
    {"posterize", posterize},
    {"vignette", vignette},
    {"neon", neon},
    {"mosaic", mosaic},
    {"warm", warm},
    {"cool", cool},
    {"halftone", halftone},
}};

} // namespace

QStringList ImageEffects::names() {
    QStringList list;
    for (const NamedEffect &effect : kEffects)
        list.append(QString::fromLatin1(effect.name));
    return list;
}

bool ImageEffects::isKnown(const QString &name) {
    return name.isEmpty() || names().contains(name);
}

QImage ImageEffects::apply(const QString &name, const QImage &image, QString *error) {
    if (image.isNull()) {
        if (error)
            *error = QStringLiteral("no image to apply the effect to");
        return {};
    }
    if (name.isEmpty())
        return Kernels::toRgb32(image);
    for (const NamedEffect &effect : kEffects) {
        if (name == QLatin1String(effect.name))
            return effect.apply(image);
    }
    if (error)
        *error = QStringLiteral("unknown effect \"%1\"").arg(name);
    return {};
}

int ImageEffects::frameWidth(const QSize &size) {
    return std::max(1, int(std::lround(std::min(size.width(), size.height()) * 0.06)));
}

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
    const double span = w + h * 0.5;
    for (int y = 0; y < h; ++y) {
        const auto *in = reinterpret_cast<const QRgb *>(source.constScanLine(y));
        auto *out = reinterpret_cast<QRgb *>(result.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const double distance = std::abs((x + y * 0.5) / span - position) / 0.08;
            if (distance >= 1.0) {
                out[x] = in[x];
                continue;
            }
            const int lift = int(90.0 * (1.0 - distance) * (1.0 - distance));
            out[x] = qRgb(Kernels::clampByte(qRed(in[x]) + lift),
                          Kernels::clampByte(qGreen(in[x]) + lift),
                          Kernels::clampByte(qBlue(in[x]) + lift));
        }
    }
    return result;
}

} // namespace kelvoservice
