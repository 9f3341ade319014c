/*
 * Builds a palette of up to maxColors colours by median cut. Every pixel of every image is counted
 * into one of 32768 bins keyed by the top 5 bits of each channel, and each bin keeps its channel
 * sums so it knows its exact mean colour. The counted bins start in one box. The box with the
 * largest count-times-range score is sorted along its widest channel and cut at its weighted
 * median, again and again, until there are enough boxes or none can be split. Each box's mean
 * becomes a palette entry, and all 32768 keys are then mapped to their nearest entry, so indexOf
 * is a single table read.
 */
#include "ColorQuantizer.h"

#include "ImageKernels.h"

#include <algorithm>
#include <array>
#include <limits>

namespace kelvoservice {

namespace {

// Three channels at 5 bits each: 32 * 32 * 32 = 32768 keys.
constexpr int kBins = 1 << 15;

// The channel sums hold full 8-bit values in 64 bits, so large images or long animations cannot
// overflow them.
struct Bin {
    quint64 count = 0;
    quint64 r = 0, g = 0, b = 0;
};

// The channel value of a bin's colour (0 red, 1 green, 2 blue), from its 5-bit index.
int channelOf(int key, int channel) {
    // Red sits in bits 10 to 14, green in 5 to 9 and blue in 0 to 4; for example key 31 << 10
    // gives red 31, green 0, blue 0.
    return (key >> (10 - 5 * channel)) & 31;
}

// A set of bin keys with a cached pixel count, widest channel and range (in 5-bit units), which
// are valid only after measure.
struct Box {
    std::vector<int> keys;
    quint64 count = 0;
    int channel = 0; // the channel with the widest range
    int range = 0;

    // Must be called again whenever keys changes. On an empty key list low stays 31 and high 0, so
    // every difference is -31 and range ends at -1.
    void measure(const std::vector<Bin> &bins) {
        count = 0;
        std::array<int, 3> low{31, 31, 31}, high{0, 0, 0};
        for (int k : keys) {
            count += bins[std::size_t(k)].count;
            for (int c = 0; c < 3; ++c) {
                low[std::size_t(c)] = std::min(low[std::size_t(c)], channelOf(k, c));
                high[std::size_t(c)] = std::max(high[std::size_t(c)], channelOf(k, c));
            }
        }
        // Starting at -1 lets a channel win even with a zero range. Ties keep the earlier channel,
        // so red wins over green and green over blue.
        range = -1;
        for (int c = 0; c < 3; ++c) {
            if (high[std::size_t(c)] - low[std::size_t(c)] > range) {
                range = high[std::size_t(c)] - low[std::size_t(c)];
                channel = c;
            }
        }
    }
};

} // namespace

// The colour count is clamped to 1..256 because m_lookup stores indices as quint8.
ColorQuantizer::ColorQuantizer(const QList<QImage> &images, int maxColors) : m_lookup(kBins, 0) {
    maxColors = std::clamp(maxColors, 1, 256);
    std::vector<Bin> bins(kBins);
    for (const QImage &image : images) {
        // Converted to RGB32 so each scanline can be read as QRgb values.
        const QImage source = ImageKernels::toRgb32(image);
        for (int y = 0; y < source.height(); ++y) {
            const auto *row = reinterpret_cast<const QRgb *>(source.constScanLine(y));
            for (int x = 0; x < source.width(); ++x) {
                Bin &bin = bins[std::size_t(key(row[x]))];
                ++bin.count;
                bin.r += quint64(qRed(row[x]));
                bin.g += quint64(qGreen(row[x]));
                bin.b += quint64(qBlue(row[x]));
            }
        }
    }

    // The first box holds every counted key in ascending order; when the images have no pixels it
    // stays empty and range is -1.
    std::vector<Box> boxes(1);
    for (int k = 0; k < kBins; ++k) {
        if (bins[std::size_t(k)].count > 0)
            boxes[0].keys.push_back(k);
    }
    boxes[0].measure(bins);
    while (int(boxes.size()) < maxColors) {
        // Split the box whose colours are both many and far apart.
        Box *widest = nullptr;
        quint64 best = 0;
        for (Box &box : boxes) {
            // The max with 0 keeps an empty box's range of -1 from wrapping around in the unsigned
            // product. Since best starts at 0, >= lets the first splittable box be picked, and
            // ties go to the later box.
            const quint64 score = box.count * quint64(std::max(box.range, 0));
            if (box.keys.size() > 1 && box.range > 0 && score >= best) {
                best = score;
                widest = &box;
            }
        }
        // Every box is a single bin or a single 5-bit colour, so the palette ends with fewer than
        // maxColors entries.
        if (!widest)
            break;
        const int channel = widest->channel;
        // std::sort is not stable, so bins with equal values on this channel may come out in any
        // order.
        std::sort(widest->keys.begin(), widest->keys.end(), [channel](int a, int b) {
            return channelOf(a, channel) < channelOf(b, channel);
        });
        // Cut at the weighted median, keeping at least one bin on each side.
        quint64 seen = 0;
        // The loop stops before the last key, so cut ends between 1 and size - 1. Example: counts
        // 1, 1, 10 (total 12) never reach half, cut becomes 2, and the heavy bin forms the upper
        // box alone.
        std::size_t cut = 1;
        for (std::size_t i = 0; i + 1 < widest->keys.size(); ++i) {
            seen += bins[std::size_t(widest->keys[i])].count;
            cut = i + 1;
            if (seen * 2 >= widest->count)
                break;
        }
        Box upper;
        upper.keys.assign(widest->keys.begin() + std::ptrdiff_t(cut), widest->keys.end());
        widest->keys.resize(cut);
        // The split box is measured before push_back, because push_back may reallocate boxes and
        // leave widest dangling.
        widest->measure(bins);
        upper.measure(bins);
        boxes.push_back(std::move(upper));
    }

    // Each entry is the pixel-weighted mean of its box's full 8-bit colours, not the centre of a
    // bin.
    for (const Box &box : boxes) {
        quint64 r = 0, g = 0, b = 0, n = 0;
        for (int k : box.keys) {
            const Bin &bin = bins[std::size_t(k)];
            r += bin.r;
            g += bin.g;
            b += bin.b;
            n += bin.count;
        }
        // A box with no pixels exists only when the images had none; it adds no entry.
        if (n > 0)
            m_palette.append(qRgb(int(r / n), int(g / n), int(b / n)));
    }
    // A black entry keeps the palette non-empty, so the zero-filled lookup always points at a real
    // entry.
    if (m_palette.isEmpty())
        m_palette.append(qRgb(0, 0, 0));

    // Every possible colour to its nearest entry; a counted bin by its own mean colour.
    for (int k = 0; k < kBins; ++k) {
        const Bin &bin = bins[std::size_t(k)];
        // A bin with no pixels uses the centre of its cell: 5-bit value 5 gives (5 << 3) | 4 = 44,
        // the middle of 40..47.
        const int r = bin.count ? int(bin.r / bin.count) : (channelOf(k, 0) << 3) | 4;
        const int g = bin.count ? int(bin.g / bin.count) : (channelOf(k, 1) << 3) | 4;
        const int b = bin.count ? int(bin.b / bin.count) : (channelOf(k, 2) << 3) | 4;
        int nearest = 0;
        int bestDistance = std::numeric_limits<int>::max();
        // Squared RGB distance; strict < gives ties to the lowest index.
        for (int i = 0; i < int(m_palette.size()); ++i) {
            const QRgb p = m_palette[i];
            const int dr = qRed(p) - r, dg = qGreen(p) - g, db = qBlue(p) - b;
            const int distance = dr * dr + dg * dg + db * db;
            if (distance < bestDistance) {
                bestDistance = distance;
                nearest = i;
            }
        }
        // Fits in quint8 because there is at most one entry per box and at most 256 boxes.
        m_lookup[std::size_t(k)] = quint8(nearest);
    }
}

} // namespace kelvoservice
