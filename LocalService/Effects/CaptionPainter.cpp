/*
 * Lays a caption over the bottom band of an image. fontPixelSize starts at 55 % of the band's
 * height and shrinks one pixel at a time until the line fits 92 % of the image width or reaches 30
 * % of the band. fittedText elides whatever still does not fit. draw recomputes both from the same
 * inputs, so the text it draws matches what the other two return. Every path that measures fonts
 * first checks for a QGuiApplication.
 */
#include "CaptionPainter.h"

#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace kelvoservice {

namespace {

QFont captionFont(int pixelSize) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(std::max(1, pixelSize));
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

// simplified turns line breaks and runs of whitespace into single spaces and trims the ends, so
// the caption always fits on one line.
QString oneLine(const QString &caption) {
    return caption.simplified();
}

// Centred text keeps a 4 % margin on each side; the width is at least 1 pixel even for a very
// narrow image.
int textWidthLimit(const QSize &size) {
    return std::max(1, int(size.width() * 0.92));
}

// Font metrics abort the process without a GUI application object.
bool haveFonts() {
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr;
}

} // namespace

QRect CaptionPainter::band(const QSize &size) {
    // A 1000-pixel-high image gets a 140-pixel band starting at y 860. The clamp keeps the band at
    // least one row high and no taller than the image.
    const int height = std::clamp(int(std::lround(size.height() * 0.14)), 1, size.height());
    return QRect(0, size.height() - height, size.width(), height);
}

int CaptionPainter::fontPixelSize(const QString &caption, const QSize &size) {
    const int bandHeight = band(size).height();
    // For a 140-pixel band the font starts at 77 pixels and may shrink to 42. The floor is capped
    // at the largest size so the loop's bounds stay ordered for tiny bands.
    const int largest = std::max(1, int(bandHeight * 0.55));
    const int smallest = std::max(1, std::min(largest, int(bandHeight * 0.3)));
    const QString text = oneLine(caption);
    if (!haveFonts())
        return 0;
    int pixelSize = largest;
    while (pixelSize > smallest &&
           QFontMetrics(captionFont(pixelSize)).horizontalAdvance(text) > textWidthLimit(size))
        --pixelSize;
    return pixelSize;
}

QString CaptionPainter::fittedText(const QString &caption, const QSize &size) {
    if (!haveFonts())
        return {};
    const QFontMetrics metrics(captionFont(fontPixelSize(caption, size)));
    // Text still too wide at the smallest size is cut at the right with an ellipsis.
    return metrics.elidedText(oneLine(caption), Qt::ElideRight, textWidthLimit(size));
}

bool CaptionPainter::draw(QImage &image, const QString &caption, QString *error) {
    if (oneLine(caption).isEmpty())
        return true;
    if (image.isNull()) {
        if (error)
            *error = QStringLiteral("no image to draw the caption on");
        return false;
    }
    if (!haveFonts()) {
        if (error)
            *error = QStringLiteral("captions need a GUI application object for their fonts");
        return false;
    }
    const QRect area = band(image.size());
    const QString text = fittedText(caption, image.size());
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // The black band is partly transparent (alpha 150 of 255), so the photo still shows faintly
    // beneath the text.
    painter.fillRect(area, QColor(0, 0, 0, 150));
    painter.setFont(captionFont(fontPixelSize(caption, image.size())));
    painter.setPen(Qt::white);
    // The clip keeps glyphs that reach above the band from painting onto the photo.
    painter.setClipRect(area);
    painter.drawText(area, Qt::AlignCenter | Qt::TextSingleLine, text);
    return true;
}

} // namespace kelvoservice
