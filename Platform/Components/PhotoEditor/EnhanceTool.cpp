#include "EnhanceTool.h"

#include "Pixels.h"

#include <QPainter>

#include <array>
#include <cmath>

namespace platform {

namespace {

const QString strengthKey = QStringLiteral("strength");

// Enough samples for a steady histogram; a camera photo is read on a sparse grid.
constexpr qint64 histogramSamples = 250000;
// The share of each channel's pixels allowed to clip at either end.
constexpr double clipShare = 0.005;
// A channel spanning fewer levels than this is left alone: stretching it would only show noise.
constexpr int flatSpan = 8;

using Table = std::array<uchar, 256>;

} // namespace

QString EnhanceTool::key() const {
    return QStringLiteral("enhance");
}

QString EnhanceTool::title() const {
    return QStringLiteral("Enhance");
}

void EnhanceTool::drawIcon(QPainter &painter, const QRectF &box) const {
    beginIcon(painter, box);
    painter.drawLine(QPointF(4, 20), QPointF(15, 9));
    painter.drawLine(QPointF(14, 6), QPointF(14, 2));
    painter.drawLine(QPointF(18, 10), QPointF(22, 10));
    painter.drawLine(QPointF(17, 7), QPointF(20, 4));
    painter.drawLine(QPointF(11, 7), QPointF(9, 5));
    painter.drawLine(QPointF(17, 13), QPointF(19, 15));
}

QList<PhotoEditControl> EnhanceTool::controls() const {
    return {PhotoEditControl::slider(strengthKey, QStringLiteral("Strength"), 0, 100)};
}

QVariantMap EnhanceTool::defaults() const {
    return {{strengthKey, 100}};
}

bool EnhanceTool::changesImage(const QVariantMap &parameters) const {
    return parameters.value(strengthKey).toInt() > 0;
}

bool EnhanceTool::apply(QImage &image, const QVariantMap &parameters) const {
    const int strength = parameters.value(strengthKey).toInt();
    const qint64 pixels = qint64(image.width()) * image.height();
    const int step = std::max(1, int(std::sqrt(double(pixels) / histogramSamples)));
    // One histogram of all three channels, so that one curve stretches them alike and the
    // colours keep their balance.
    std::array<qint64, 256> histogram{};
    qint64 samples = 0;
    for (int y = step / 2; y < image.height(); y += step) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = step / 2; x < image.width(); x += step) {
            ++histogram[size_t(qRed(line[x]))];
            ++histogram[size_t(qGreen(line[x]))];
            ++histogram[size_t(qBlue(line[x]))];
            samples += 3;
        }
    }
    const auto clipped = qint64(samples * clipShare);
    int low = 0;
    for (qint64 seen = histogram[0]; low < 255 && seen <= clipped;
         seen += histogram[size_t(++low)]) {
    }
    int high = 255;
    for (qint64 seen = histogram[255]; high > 0 && seen <= clipped;
         seen += histogram[size_t(--high)]) {
    }
    if (high - low < flatSpan)
        return true;
    Table table{};
    for (int level = 0; level < 256; ++level) {
        const int stretched = Pixels::clamp((level - low) * 255 / (high - low));
        table[size_t(level)] = uchar(level + (stretched - level) * strength / 100);
    }
    Pixels::forEach(image, image.rect(), [&table](QRgb &pixel, int, int) {
        pixel = qRgba(table[size_t(qRed(pixel))], table[size_t(qGreen(pixel))],
                      table[size_t(qBlue(pixel))], qAlpha(pixel));
    });
    return true;
}

} // namespace platform
