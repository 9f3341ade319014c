// The intake of one photo done by libjpeg-turbo in one program, the yardstick of the intake
// bench:
//   kelvo-jpeg-intake IN OUT SIDE QUALITY ORIENTATION
// decodes IN in the DCT domain at the smallest M/8 that keeps the longer side at SIDE or
// more, resizes it (bilinear) to a longer side of exactly SIDE, turns it upright for the
// EXIF orientation given (1, 3, 6 or 8) and writes it to OUT at QUALITY. Plain C runtime and
// libjpeg, so that its cost is the work's.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

// After <cstdio>: the header uses FILE and size_t without including them.
#include <jpeglib.h>

namespace {

struct Pixels {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb;
};

bool decodeScaled(const char *path, int side, Pixels *out) {
    FILE *file = std::fopen(path, "rb");
    if (!file)
        return false;
    jpeg_decompress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, file);
    jpeg_read_header(&info, TRUE);
    const int longer = std::max<int>(info.image_width, info.image_height);
    info.scale_num = std::clamp(static_cast<int>(std::ceil(8.0 * side / longer)), 1, 8);
    info.scale_denom = 8;
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    out->width = static_cast<int>(info.output_width);
    out->height = static_cast<int>(info.output_height);
    out->rgb.resize(size_t(out->width) * out->height * 3);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = out->rgb.data() + size_t(info.output_scanline) * out->width * 3;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    std::fclose(file);
    return true;
}

// Where each result column (or row) samples the source: the two neighbours and the weight of
// the second in 1/256.
struct Tap {
    int first;
    int second;
    int weight;
};

std::vector<Tap> taps(int source, int target) {
    std::vector<Tap> result(static_cast<size_t>(target));
    const double step = double(source) / target;
    for (int index = 0; index < target; ++index) {
        const double at = std::max(0.0, (index + 0.5) * step - 0.5);
        const int first = std::min(int(at), source - 1);
        result[size_t(index)] = {first, std::min(first + 1, source - 1),
                                 int(std::lround((at - first) * 256))};
    }
    return result;
}

// Bilinear resize to a longer side of `side` (fixed point, tables per axis), each resized
// pixel stored straight at its upright place for the EXIF orientation.
Pixels resizeUpright(const Pixels &in, int side, int orientation) {
    const bool sideways = orientation == 6 || orientation == 8;
    const double factor = double(side) / std::max(in.width, in.height);
    const int width = std::max(1, int(std::lround(in.width * factor)));
    const int height = std::max(1, int(std::lround(in.height * factor)));
    Pixels out;
    out.width = sideways ? height : width;
    out.height = sideways ? width : height;
    out.rgb.resize(size_t(out.width) * out.height * 3);
    const std::vector<Tap> columns = taps(in.width, width);
    const std::vector<Tap> rows = taps(in.height, height);
    for (int v = 0; v < height; ++v) {
        const Tap &row = rows[size_t(v)];
        const unsigned char *top = &in.rgb[size_t(row.first) * in.width * 3];
        const unsigned char *bottom = &in.rgb[size_t(row.second) * in.width * 3];
        for (int u = 0; u < width; ++u) {
            const Tap &column = columns[size_t(u)];
            // The upright place of stored pixel (u, v).
            int x = u, y = v;
            if (orientation == 6) {
                x = height - 1 - v;
                y = u;
            } else if (orientation == 8) {
                x = v;
                y = width - 1 - u;
            } else if (orientation == 3) {
                x = width - 1 - u;
                y = height - 1 - v;
            }
            unsigned char *target = &out.rgb[(size_t(y) * out.width + x) * 3];
            for (int c = 0; c < 3; ++c) {
                const int a = top[column.first * 3 + c] * (256 - column.weight) +
                              top[column.second * 3 + c] * column.weight;
                const int b = bottom[column.first * 3 + c] * (256 - column.weight) +
                              bottom[column.second * 3 + c] * column.weight;
                target[c] = static_cast<unsigned char>(
                    (a * (256 - row.weight) + b * row.weight + (1 << 15)) >> 16);
            }
        }
    }
    return out;
}

bool encode(const Pixels &image, const char *path, int quality) {
    FILE *file = std::fopen(path, "wb");
    if (!file)
        return false;
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, file);
    info.image_width = JDIMENSION(image.width);
    info.image_height = JDIMENSION(image.height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<unsigned char *>(image.rgb.data()) +
                       size_t(info.next_scanline) * image.width * 3;
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return std::fclose(file) == 0;
}

} // namespace

int main(int argc, char *argv[]) {
    if (argc != 6) {
        std::fprintf(stderr, "usage: kelvo-jpeg-intake IN OUT SIDE QUALITY ORIENTATION\n");
        return 2;
    }
    const int side = std::atoi(argv[3]);
    Pixels decoded;
    if (side <= 0 || !decodeScaled(argv[1], side, &decoded))
        return 1;
    const Pixels upright = resizeUpright(decoded, side, std::atoi(argv[5]));
    return encode(upright, argv[2], std::atoi(argv[4])) ? 0 : 1;
}
