#pragma once

#include <QImage>
#include <QRect>
#include <QString>

namespace kelvoservice {

// Draws a caption in DejaVu Sans on a dark band along the bottom of an image. A caption too
// wide for the band is drawn smaller, down to a floor, then cut short with an ellipsis.
class CaptionPainter {
public:
    // The band the caption is drawn in (the bottom 14 % of the image).
    static QRect band(const QSize &size);
    // The pixel size the caption's font takes in that band (after shrinking); 0 without a
    // QGuiApplication.
    static int fontPixelSize(const QString &caption, const QSize &size);
    // The text that is drawn: line breaks as spaces, elided to the band's width; empty
    // without a QGuiApplication.
    static QString fittedText(const QString &caption, const QSize &size);

    // Draws the caption; an empty or blank caption leaves the image untouched. Fonts need a
    // QGuiApplication: without one nothing is drawn and `error` says so.
    static bool draw(QImage &image, const QString &caption, QString *error = nullptr);
};

} // namespace kelvoservice
