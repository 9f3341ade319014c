// The photo editor's full-size render against the same edits written straight in
// QImage/QPainter code, on the same 12 MP photo in the same run:
//   kelvo-photoeditor-bench [--runs N]
// An editor is opened on a 4032x3024 camera-like photo and every tool is applied once, as a
// user applies them on the screen-sized copy; the render is asked for as the callers ask
// (PhotoEditorController::renderFullSize, timed from the request to its completion on the
// worker thread). The direct version does each step by hand on a copy of the photo: loops
// and lookup tables for the tone and colour steps, painted masks for the brushes,
// QImage::transformed and copy for the turn and the crop. It shares only what Qt has no call
// for: the blur (ImageBlur) and the sticker's artwork (StickerArt). Both results are
// compared, to show that the same work was done. Medians of the runs; the ratio comes last.

#include "CameraJpeg.h"
#include "Median.h"
#include "RunCount.h"

#include "Platform/Components/PhotoEditor/BrushStroke.h"
#include "Platform/Components/PhotoEditor/ImageBlur.h"
#include "Platform/Components/PhotoEditor/PhotoEditorController.h"
#include "Platform/Components/PhotoEditor/StickerArt.h"
#include "Platform/UI/Image.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QSemaphore>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <vector>

using platform::BrushStroke;
using platform::Image;
using platform::PhotoEditorController;

namespace {

// The size of the synthetic test photo, which the tool values and the direct version read as
// fractions of.
const QSize photoSize(4032, 3024);
// Shared by the draw tool's stroke and the direct version's painted line, so both draw the same
// colour.
const QColor drawColour(0xe53935);
const QColor textColour(0xffc107);

// Wraps one stroke as the single-item list that a brush tool takes as its "strokes" value. Points
// are fractions of the width and height, and the radius is a fraction of the shorter side, as
// paintMask reads them.
QVariant strokes(const QList<QPointF> &points, qreal radius, const QColor &colour = {}) {
    return QVariantList{BrushStroke(points, radius, colour).toVariant()};
}

// Every tool once, in an order a user might take them.
const QList<QPair<QString, QVariantMap>> &edits() {
    // Built once and read twice: main applies it to the editor and prints its size. renderDirectly
    // hard-codes the same values in the same order, so any change here must be made there too.
    static const QList<QPair<QString, QVariantMap>> list = {
        {"enhance", {{"strength", 80}}},
        {"lighting", {{"brightness", 15}, {"contrast", 20}, {"highlights", -30}, {"shadows", 30}}},
        {"color", {{"saturation", 25}, {"warmth", 20}}},
        {"sharpness", {{"amount", 50}}},
        {"focus", {{"x", 0.5}, {"y", 0.55}, {"size", 45}, {"blur", 60}}},
        {"redeye", {{"strokes", strokes({{0.40, 0.40}, {0.46, 0.40}}, 0.02)}}},
        {"whiten", {{"strokes", strokes({{0.40, 0.55}, {0.48, 0.55}}, 0.02)}}},
        {"blemish", {{"strokes", strokes({{0.3, 0.3}}, 0.02)}}},
        {"splash", {{"strokes", strokes({{0.2, 0.7}, {0.8, 0.7}}, 0.08)}}},
        {"stickers", {{"sticker", "star"}, {"x", 0.2}, {"y", 0.2}, {"size", 25}, {"rotation", 15}}},
        {"text",
         {{"text", "Kelvo 2024"}, {"colour", textColour}, {"size", 10}, {"x", 0.5}, {"y", 0.85}}},
        {"draw", {{"strokes", strokes({{0.1, 0.1}, {0.3, 0.2}, {0.5, 0.1}}, 0.01, drawColour)}}},
        {"meme", {{"top", "one does not"}, {"bottom", "simply edit"}}},
        {"orientation", {{"turns", 1}}},
        {"crop", {{"left", 0.05}, {"top", 0.05}, {"width", 0.9}, {"height", 0.9}}},
    };
    return list;
}

// Keeps a computed channel in the 0–255 range of one byte.
int clamp(int value) {
    return std::clamp(value, 0, 255);
}

// Weights 77, 150 and 29 sum to 256, so the shift by 8 gives a grey level from 0 to 255. Pure
// white (255,255,255) gives 255.
int luminance(int r, int g, int b) {
    return (r * 77 + g * 150 + b * 29) >> 8;
}

// Moves each colour channel of `from` toward `to` by weight/255, rounded, and keeps the alpha of
// `from`. Example: channel 100 toward 200 at weight 128 gives 100 + (12800+127)/255 = 150.
QRgb mix(QRgb from, QRgb to, int weight) {
    auto channel = [weight](int a, int b) { return a + (((b - a) * weight + 127) / 255); };
    return qRgba(channel(qRed(from), qRed(to)), channel(qGreen(from), qGreen(to)),
                 channel(qBlue(from), qBlue(to)), qAlpha(from));
}

// Reads each scan line as QRgb, so the image must be in a 32-bit format; renderDirectly converts
// to RGB32 first. f gets the pixel by reference along with its x and y.
template <typename F> void eachPixel(QImage &image, F f) {
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            f(line[x], x, y);
    }
}

// Maps red, green and blue through one 256-entry table and leaves alpha as it is.
void applyTable(QImage &image, const std::array<uchar, 256> &table) {
    eachPixel(image, [&table](QRgb &p, int, int) {
        p = qRgba(table[qRed(p)], table[qGreen(p)], table[qBlue(p)], qAlpha(p));
    });
}

// A stroke's coverage, painted as a mask over the stroke's bounds.
struct Mask {
    // Alpha8 coverage from 0 to 255, covering only the stroke's bounds.
    QImage coverage;
    // Where the coverage's top-left pixel lies in the photo.
    QPoint origin;
    // Coverage at photo coordinates, and 0 anywhere outside the mask's bounds. This lets
    // whole-image passes such as splash ask about any pixel.
    int at(int x, int y) const {
        const QPoint p = QPoint(x, y) - origin;
        return QRect(QPoint(), coverage.size()).contains(p) ? coverage.constScanLine(p.y())[p.x()]
                                                            : 0;
    }
};

// Paints the stroke with antialiasing into a mask that covers only its bounds, so the per-pixel
// passes skip the rest of the photo.
Mask paintMask(const QList<QPointF> &points, qreal radius, const QSize &size) {
    // Radius in pixels, taken from the shorter side. At 4032x3024, 0.02 gives 60.48.
    const qreal r = radius * std::min(size.width(), size.height());
    QPainterPath path;
    for (const QPointF &point : points) {
        const QPointF at(point.x() * size.width(), point.y() * size.height());
        // The first point starts the path and every later point extends it as a line.
        path.elementCount() ? path.lineTo(at) : path.moveTo(at);
    }
    // The path's box is grown by the radius plus one pixel for the antialiased edge, then clipped
    // to the image. Clipping is what lets overMask index image rows without leaving the photo.
    const QRect bounds = path.boundingRect()
                             .adjusted(-r - 1, -r - 1, r + 1, r + 1)
                             .toAlignedRect()
                             .intersected(QRect(QPoint(), size));
    Mask mask{QImage(bounds.size(), QImage::Format_Alpha8), bounds.topLeft()};
    mask.coverage.fill(0);
    QPainter painter(&mask.coverage);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(-bounds.topLeft());
    // A path of one point has no length to stroke, so a single point becomes a filled disc of
    // radius r.
    if (points.size() == 1) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::black);
        painter.drawEllipse(path.elementAt(0), r, r);
    } else {
        // A pen 2r wide with round caps and joins covers every pixel within r of the polyline, the
        // same reach as the single-point disc.
        painter.setPen(QPen(Qt::black, 2 * r, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPath(path);
    }
    return mask;
}

// Text is laid out at 200 px without hinting, so the outline scales smoothly to any caption
// height.
QFont captionFont() {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(200);
    font.setBold(true);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

// A caption's outline, `height` high, centred on `centre`; its width at that height.
QPainterPath caption(const QString &text, qreal height, const QPointF &centre) {
    // The scale that makes ascent plus descent equal to `height`. A 336 px meme line is drawn at
    // 336/(ascent+descent) of the 200 px font.
    const QFontMetricsF metrics(captionFont());
    const qreal scale = height / (metrics.ascent() + metrics.descent());
    QPainterPath path;
    path.addText(0, metrics.ascent(), captionFont(), text);
    QTransform place;
    // Centres on the advance width, not the ink bounds, and puts the top of the line box at
    // centre.y − height/2.
    place.translate(centre.x() - metrics.horizontalAdvance(text) * scale / 2,
                    centre.y() - height / 2);
    place.scale(scale, scale);
    return place.map(path);
}

// Uses the same scale as caption(), so the meme loop can shrink a line before building its
// outline.
qreal captionWidth(const QString &text, qreal height) {
    const QFontMetricsF metrics(captionFont());
    return metrics.horizontalAdvance(text) * height / (metrics.ascent() + metrics.descent());
}

// The same edits, by hand.
QImage renderDirectly(const QImage &photo) {
    // RGB32 drops alpha, gives eachPixel its 32-bit layout and matches the format that main
    // converts the editor's result to for comparison.
    QImage image = photo.convertToFormat(QImage::Format_RGB32);
    const double shorter = std::min(image.width(), image.height());

    // Enhance, strength 80: one stretch of the levels over all channels.
    std::array<qint64, 256> histogram{};
    // Samples a grid of about 250,000 pixels. For 4032x3024, step = int(√48.77) = 6, which gives
    // 672×504 pixels and 1,016,064 channel samples.
    const int step = std::max(1, int(std::sqrt(double(image.width()) * image.height() / 250000)));
    qint64 samples = 0;
    for (int y = step / 2; y < image.height(); y += step) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = step / 2; x < image.width(); x += step) {
            ++histogram[qRed(line[x])], ++histogram[qGreen(line[x])], ++histogram[qBlue(line[x])];
            samples += 3;
        }
    }
    // Half a percent of the samples, 5080 in the example above, may lie outside [low, high] on
    // each end.
    const auto clipped = qint64(samples * 0.005);
    int low = 0, high = 255;
    // Both loops stop at the first level where the running count from that end exceeds `clipped`.
    for (qint64 seen = histogram[0]; low < 255 && seen <= clipped; seen += histogram[++low]) {
    }
    for (qint64 seen = histogram[255]; high > 0 && seen <= clipped; seen += histogram[--high]) {
    }
    std::array<uchar, 256> table{};
    // Applies 80% of the full stretch. With low 10 and high 245, level 20 stretches to 10 and is
    // kept at 20 + (10−20)·80/100 = 12.
    for (int level = 0; level < 256; ++level)
        table[level] =
            uchar(level + (clamp((level - low) * 255 / (high - low)) - level) * 80 / 100);
    applyTable(image, table);

    // Lighting: one tone curve.
    for (int level = 0; level < 256; ++level) {
        // A gamma of 2^−0.15 ≈ 0.90 lifts the mid-tones, so 128/255 becomes about 0.537.
        double v = std::pow(level / 255.0, std::pow(2.0, -0.15));
        // Raises values near black and lowers values near white, each by up to 0.105.
        v += 0.35 * (0.3 * (1 - v) * (1 - v) - 0.3 * v * v);
        // Stretches contrast by 1.2 around the middle. Level 128 ends at lround(0.535·255) = 137.
        v = 0.5 + (v - 0.5) * 1.2;
        table[level] = uchar(clamp(int(std::lround(v * 255))));
    }
    applyTable(image, table);

    // Colour: saturation 25, warmth 20.
    const int saturation = 256 + 25 * 256 / 100;
    // saturation is 320/256, so each channel's distance from grey grows by 1.25. The +6, +1 and −6
    // offsets then push the colour toward red and away from blue.
    eachPixel(image, [saturation](QRgb &p, int, int) {
        const int r = qRed(p), g = qGreen(p), b = qBlue(p);
        const int grey = luminance(r, g, b);
        p = qRgb(clamp(grey + ((r - grey) * saturation >> 8) + 6),
                 clamp(grey + ((g - grey) * saturation >> 8) + 1),
                 clamp(grey + ((b - grey) * saturation >> 8) - 6));
    });

    // Sharpness 50: an unsharp mask.
    {
        // The blur radius scales with the photo, 3.63 px at a shorter side of 3024, and never
        // drops below 1.
        const QImage soft = platform::ImageBlur::blurred(image, std::max(1.0, 0.0012 * shorter));
        // 50·307/100 = 153, so each channel moves by about 0.6 of its difference from the blurred
        // copy.
        const int weight = 50 * 307 / 100;
        eachPixel(image, [&](QRgb &p, int x, int y) {
            const QRgb s = reinterpret_cast<const QRgb *>(soft.constScanLine(y))[x];
            auto channel = [weight](int v, int b) { return clamp(v + ((v - b) * weight >> 8)); };
            p = qRgb(channel(qRed(p), qRed(s)), channel(qGreen(p), qGreen(s)),
                     channel(qBlue(p), qBlue(s)));
        });
    }

    // Focus: sharp within a circle, blurred beyond it.
    {
        // Blurs by 45.36 px at a shorter side of 3024. Pixels inside `inner` keep their value,
        // pixels beyond `outer` take the blurred copy, and the ring between them blends.
        const QImage soft = platform::ImageBlur::blurred(image, 0.6 * 0.025 * shorter);
        const double cx = 0.5 * image.width(), cy = 0.55 * image.height();
        // At 3024 this gives a sharp radius of 408.24 px and a blend out to 612.36 px.
        const double inner = 0.45 * 0.6 * shorter / 2, outer = inner * 1.5;
        eachPixel(image, [&](QRgb &p, int x, int y) {
            const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
            const double squared = dx * dx + dy * dy;
            if (squared <= inner * inner)
                return;
            const QRgb s = reinterpret_cast<const QRgb *>(soft.constScanLine(y))[x];
            if (squared >= outer * outer) {
                p = s;
                return;
            }
            // t runs from 0 to 1 across the ring, and t²(3−2t) eases the blend at both of its
            // edges.
            const double t = (std::sqrt(squared) - inner) / (outer - inner);
            p = mix(p, s, int(t * t * (3 - 2 * t) * 255));
        });
    }

    // Redeye, whiten, blemish: inside their strokes' masks.
    auto overMask = [&image](const Mask &mask, auto f) {
        // Walks only the mask's rectangle and skips zero coverage. It relies on paintMask having
        // clipped the rectangle to the image.
        for (int y = 0; y < mask.coverage.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(image.scanLine(y + mask.origin.y()));
            const uchar *weights = mask.coverage.constScanLine(y);
            for (int x = 0; x < mask.coverage.width(); ++x) {
                if (weights[x])
                    f(line[x + mask.origin.x()], weights[x], x + mask.origin.x(),
                      y + mask.origin.y());
            }
        }
    };
    overMask(paintMask({{0.40, 0.40}, {0.46, 0.40}}, 0.02, image.size()),
             [](QRgb &p, int weight, int, int) {
                 const int r = qRed(p), g = qGreen(p), b = qBlue(p);
                 // Only clearly red pixels change: red at least 50 and at least 1.4 times the
                 // larger of green and blue. Red then becomes the mean of green and blue.
                 if (r >= 50 && r * 10 >= std::max(g, b) * 14)
                     p = mix(p, qRgb((g + b) / 2, g, b), weight);
             });
    overMask(paintMask({{0.40, 0.55}, {0.48, 0.55}}, 0.02, image.size()),
             [](QRgb &p, int weight, int, int) {
                 const int grey = luminance(qRed(p), qGreen(p), qBlue(p));
                 auto white = [grey](int v) {
                     // Keeps a quarter of each channel's colour around its grey, then lifts 30% of
                     // the way to white. Grey 100 with a channel of 140 gives 110 + 145·3/10 =
                     // 153.
                     const int kept = grey + (v - grey) / 4;
                     return kept + (255 - kept) * 3 / 10;
                 };
                 p = mix(p, qRgb(white(qRed(p)), white(qGreen(p)), white(qBlue(p))), weight);
             });
    {
        const Mask mask = paintMask({{0.3, 0.3}}, 0.02, image.size());
        const double radius = 0.02 * shorter * 1.5;
        // The copy reaches three blur radii past the mask (margin 273 px for a radius of 90.72
        // px). Pixels under the mask are then blurred from their real surroundings and not from
        // the edge of the copy.
        const int margin = int(std::ceil(radius * 3));
        const QRect area = QRect(mask.origin, mask.coverage.size())
                               .adjusted(-margin, -margin, margin, margin)
                               .intersected(image.rect());
        const QImage patch = platform::ImageBlur::blurred(image.copy(area), radius);
        overMask(mask, [&](QRgb &p, int weight, int x, int y) {
            // patch starts at area's top-left, so photo coordinates are shifted into the patch's
            // own coordinates.
            p = mix(p, patch.pixel(x - area.x(), y - area.y()), weight);
        });
    }

    // Splash: grey but for the painted band.
    {
        const Mask mask = paintMask({{0.2, 0.7}, {0.8, 0.7}}, 0.08, image.size());
        eachPixel(image, [&mask](QRgb &p, int x, int y) {
            const int grey = luminance(qRed(p), qGreen(p), qBlue(p));
            const QRgb flat = qRgb(grey, grey, grey);
            const int weight = mask.at(x, y);
            // Outside the band every pixel turns grey. Inside it, coverage 255 brings back nearly
            // the original colour, and the band's soft edges blend between the two.
            p = weight ? mix(flat, p, weight) : flat;
        });
    }

    // Sticker, caption, drawing and meme captions, painted.
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        // The sticker's side is a quarter of the shorter side, drawn around the origin and then
        // moved to 20% of width and height and turned by 15°.
        const double side = 0.25 * shorter;
        painter.save();
        painter.translate(0.2 * image.width(), 0.2 * image.height());
        painter.rotate(15);
        platform::StickerArt::draw(painter, QStringLiteral("star"),
                                   QRectF(-side / 2, -side / 2, side, side));
        painter.restore();

        // The caption is 10% of the shorter side high and centred at 85% of the height.
        const double height = 0.1 * shorter;
        const QPainterPath words = caption(QStringLiteral("Kelvo 2024"), height,
                                           QPointF(0.5 * image.width(), 0.85 * image.height()));
        // A white rim: the caption's colour is not light enough for a black one.
        painter.setPen(QPen(QColor(255, 255, 255, 200), height * 0.1, Qt::SolidLine, Qt::RoundCap,
                            Qt::RoundJoin));
        painter.drawPath(words);
        painter.fillPath(words, textColour);

        QPainterPath line(QPointF(0.1 * image.width(), 0.1 * image.height()));
        line.lineTo(0.3 * image.width(), 0.2 * image.height());
        line.lineTo(0.5 * image.width(), 0.1 * image.height());
        painter.setBrush(Qt::NoBrush);
        painter.setPen(
            QPen(drawColour, 2 * 0.01 * shorter, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPath(line);

        for (const auto &[text, top] : {std::pair{QStringLiteral("ONE DOES NOT"), true},
                                        {QStringLiteral("SIMPLY EDIT"), false}}) {
            // A meme line starts at a ninth of the height (336 px at 3024) and shrinks in
            // proportion when wider than 92% of the width.
            double h = image.height() / 9.0;
            if (const qreal width = captionWidth(text, h); width > 0.92 * image.width())
                h *= 0.92 * image.width() / width;
            // Each line's centre sits half its height plus 3% of the photo's height in from the
            // top or bottom edge.
            const double edge = 0.03 * image.height() + h / 2;
            const QPainterPath meme =
                caption(text, h, QPointF(image.width() / 2.0, top ? edge : image.height() - edge));
            painter.setPen(QPen(Qt::black, h * 0.125, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            painter.drawPath(meme);
            painter.fillPath(meme, Qt::white);
        }
    }

    // A quarter turn, then the crop.
    image = image.transformed(QTransform().rotate(90));
    // The crop fractions apply to the turned image. A 4032x3024 photo turns to 3024x4032, and the
    // crop keeps about 2722x3629 from the middle.
    return image.copy(QRectF(0.05 * image.width(), 0.05 * image.height(), 0.9 * image.width(),
                             0.9 * image.height())
                          .toRect());
}

// The mean absolute difference per colour channel, in levels of 255. Mismatched sizes return 255,
// the largest possible value.
double meanDifference(const QImage &a, const QImage &b) {
    if (a.size() != b.size())
        return 255;
    double sum = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto *p = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const auto *q = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x)
            sum += std::abs(qRed(p[x]) - qRed(q[x])) + std::abs(qGreen(p[x]) - qGreen(q[x])) +
                   std::abs(qBlue(p[x]) - qBlue(q[x]));
    }
    return sum / (3.0 * a.width() * a.height());
}

} // namespace

int main(int argc, char *argv[]) {
    QApplication application(argc, argv);
    const std::optional<int> runs =
        RunCount::fromArguments(application.arguments(), 5, "kelvo-photoeditor-bench");
    if (!runs)
        return 2;

    // The same synthetic photo feeds the editor, every render request and the direct version.
    const QImage photo = CameraJpeg::scene(photoSize, 12);
    QString error;
    const auto editor = PhotoEditorController::create(Image(photo), &error);
    if (!editor) {
        std::fprintf(stderr, "no editor: %s\n", qPrintable(error));
        return 1;
    }
    // All tools are applied once before any timing, so the timed runs measure only the full-size
    // render.
    for (const auto &[tool, values] : edits()) {
        if (!editor->applyTool(tool, values, &error)) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(tool), qPrintable(error));
            return 1;
        }
    }

    // Blocks the main thread on the semaphore until the completion callback has stored the pixels.
    // The callback's captures by reference therefore stay valid.
    auto render = [&editor, &photo](QImage *result) {
        QSemaphore finished;
        QString failure;
        editor->renderFullSize(Image(photo), [&](const Image &image, const QString &message) {
            *result = image.pixels();
            failure = message;
            finished.release();
        });
        finished.acquire();
        if (!failure.isEmpty())
            std::fprintf(stderr, "render failed: %s\n", qPrintable(failure));
        return failure.isEmpty();
    };

    // One unmeasured run of each, whose results are compared.
    QImage ours;
    // The first render of each kind is untimed. Its results give the printed difference, which
    // shows whether the two paths did the same work.
    if (!render(&ours))
        return 1;
    const QImage direct = renderDirectly(photo);
    const double difference = meanDifference(ours.convertToFormat(QImage::Format_RGB32), direct);

    std::vector<double> editorMs;
    std::vector<double> directMs;
    QElapsedTimer timer;
    // Each run times one editor render and then one direct render, so any slowdown during the
    // bench falls on both lists.
    for (int run = 0; run < *runs; ++run) {
        QImage result;
        timer.start();
        if (!render(&result))
            return 1;
        // The editor's time includes waiting for its worker thread, measured from the request to
        // the completion callback.
        editorMs.push_back(timer.nsecsElapsed() / 1e6);
        timer.start();
        result = renderDirectly(photo);
        directMs.push_back(timer.nsecsElapsed() / 1e6);
    }

    std::printf("photo %dx%d, %lld steps (every tool once), result %dx%d\n", photoSize.width(),
                photoSize.height(), qlonglong(edits().size()), ours.width(), ours.height());
    std::printf("mean difference between the two results: %.2f levels of 255\n", difference);
    std::printf("median of %d runs, wall: editor render %.0f ms, direct QImage/QPainter %.0f ms\n",
                *runs, Median::of(editorMs), Median::of(directMs));
    // The ratio divides the editor's median by the direct version's median.
    std::printf("\nratio (target <= 1.20)\nphoto editor render / direct   %5.2f\n",
                Median::of(editorMs) / Median::of(directMs));
    return 0;
}
