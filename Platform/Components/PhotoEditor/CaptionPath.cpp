/*
 * Builds caption outlines from one bold face laid out at 200 pixels, then scaled by the wanted
 * height over that layout's ascent plus descent; centred and width share those metrics, so a
 * measured width matches the drawn path.
 */
#include "CaptionPath.h"

#include <QFont>
#include <QFontMetricsF>
#include <QTransform>

namespace platform {

namespace {

constexpr int layoutPixelSize = 200;

QFont captionFont() {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(layoutPixelSize);
    font.setBold(true);
    // Outlines are scaled afterwards: hinting at the layout size would not scale.
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

} // namespace

QPainterPath CaptionPath::laidOut(const QString &text) {
    QPainterPath path;
    const QFont font = captionFont();
    path.addText(0, QFontMetricsF(font).ascent(), font, text);
    return path;
}

QPainterPath CaptionPath::centred(const QString &text, qreal height, const QPointF &centre) {
    if (text.isEmpty())
        return {};
    const QFontMetricsF metrics(captionFont());
    const qreal lineHeight = metrics.ascent() + metrics.descent();
    const qreal scale = height / lineHeight;
    const qreal advance = metrics.horizontalAdvance(text);
    QTransform place;
    // Qt applies the later scale first: the layout is resized, then moved so its left edge sits
    // half the scaled advance left of the centre and its line top, at y 0 in laidOut, half the
    // height above it.
    place.translate(centre.x() - advance * scale / 2, centre.y() - height / 2);
    place.scale(scale, scale);
    return place.map(laidOut(text));
}

qreal CaptionPath::width(const QString &text, qreal height) {
    const QFontMetricsF metrics(captionFont());
    return metrics.horizontalAdvance(text) * height / (metrics.ascent() + metrics.descent());
}

} // namespace platform
