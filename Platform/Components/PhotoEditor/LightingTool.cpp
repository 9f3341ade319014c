/*
 * Builds one 256-entry tone curve from the four slider values and maps the red, green and blue of
 * every pixel through it, leaving alpha as it was. The other members describe the tool to the
 * panel: its key and title, a sun icon, four sliders from -100 to 100 that default to zero, and
 * whether any slider is off zero. apply reads each slider as a fraction, so 50 becomes 0.5.
 */
#include "LightingTool.h"

#include "Pixels.h"

#include <QPainter>

#include <array>
#include <cmath>

namespace platform {

namespace {

const QString brightnessKey = QStringLiteral("brightness");
const QString contrastKey = QStringLiteral("contrast");
const QString highlightsKey = QStringLiteral("highlights");
const QString shadowsKey = QStringLiteral("shadows");

// How far highlights and shadows at 100 move the tones they weigh most.
constexpr double toneReach = 0.35;

} // namespace

QString LightingTool::key() const {
    return QStringLiteral("lighting");
}

QString LightingTool::title() const {
    return QStringLiteral("Lighting");
}

void LightingTool::drawIcon(QPainter &painter, const QRectF &box) const {
    beginIcon(painter, box);
    // A sun: a disc of radius 4.5 about (12, 12) and eight rays, one every 45 degrees, running
    // from 7.5 to 10.5 out from the centre.
    painter.drawEllipse(QPointF(12, 12), 4.5, 4.5);
    for (int i = 0; i < 8; ++i) {
        const double angle = i * M_PI / 4;
        painter.drawLine(QPointF(12 + 7.5 * std::cos(angle), 12 + 7.5 * std::sin(angle)),
                         QPointF(12 + 10.5 * std::cos(angle), 12 + 10.5 * std::sin(angle)));
    }
}

QList<PhotoEditControl> LightingTool::controls() const {
    return {PhotoEditControl::slider(brightnessKey, QStringLiteral("Brightness"), -100, 100),
            PhotoEditControl::slider(contrastKey, QStringLiteral("Contrast"), -100, 100),
            PhotoEditControl::slider(highlightsKey, QStringLiteral("Highlights"), -100, 100),
            PhotoEditControl::slider(shadowsKey, QStringLiteral("Shadows"), -100, 100)};
}

QVariantMap LightingTool::defaults() const {
    return {{brightnessKey, 0}, {contrastKey, 0}, {highlightsKey, 0}, {shadowsKey, 0}};
}

bool LightingTool::changesImage(const QVariantMap &parameters) const {
    // A missing key reads as 0. With all four at zero the curve is the identity, so skipping apply
    // then loses nothing.
    for (const QString &key : {brightnessKey, contrastKey, highlightsKey, shadowsKey}) {
        if (parameters.value(key).toInt() != 0)
            return true;
    }
    return false;
}

bool LightingTool::apply(QImage &image, const QVariantMap &parameters) const {
    const double brightness = parameters.value(brightnessKey).toInt() / 100.0;
    const double contrast = parameters.value(contrastKey).toInt() / 100.0;
    const double highlights = parameters.value(highlightsKey).toInt() / 100.0;
    const double shadows = parameters.value(shadowsKey).toInt() / 100.0;
    // One curve for every channel: brightness as a gamma (it never clips), then shadows and
    // highlights weighted toward their ends of the range, then contrast about the middle.
    std::array<uchar, 256> curve{};
    // Black and white stay fixed while the middle moves. For mid grey 128 (0.502), brightness 100
    // gives gamma 0.5 and lifts it to 0.709, level 181; brightness -100 gives gamma 2 and lowers
    // it to 0.252, level 64.
    const double gamma = std::pow(2.0, -brightness);
    for (int level = 0; level < 256; ++level) {
        double v = std::pow(level / 255.0, gamma);
        // The shadow weight (1 - v)² is full at black and nothing at white, and the highlight
        // weight v² is the reverse. Shadows at 100 lift black to 0.35, level 89, but lift mid grey
        // by only 0.35 × 0.25.
        v += toneReach * (shadows * (1 - v) * (1 - v) + highlights * v * v);
        // Contrast 100 doubles the slope about 0.5, so 0.25 goes to 0 and 0.75 to 1. Negative
        // values are scaled by 0.7, so at -100 the slope is still 0.3 and 0.25 goes to 0.425
        // rather than to flat grey.
        v = 0.5 + (v - 0.5) * (contrast >= 0 ? 1 + contrast : 1 + 0.7 * contrast);
        // Only the shadows, highlights and contrast steps can push v below 0 or above 1.
        curve[size_t(level)] = uchar(Pixels::clamp(int(std::lround(v * 255))));
    }
    Pixels::forEach(image, image.rect(), [&curve](QRgb &pixel, int, int) {
        pixel = qRgba(curve[size_t(qRed(pixel))], curve[size_t(qGreen(pixel))],
                      curve[size_t(qBlue(pixel))], qAlpha(pixel));
    });
    // Nothing here can fail, so apply always reports success.
    return true;
}

} // namespace platform
