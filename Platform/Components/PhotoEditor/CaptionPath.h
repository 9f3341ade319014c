#pragma once

#include <QPainterPath>
#include <QPointF>
#include <QString>

namespace platform {

// Captions as outlines: the text is laid out once at a fixed size and scaled, so it keeps
// its proportions at every image size (hinting at each size would not) and the full-size
// render letters exactly what the preview showed. The face is DejaVu Sans Bold.
class CaptionPath {
public:
    // One line of text, `height` pixels from ascent to descent, centred on `centre`. Empty for
    // empty text.
    static QPainterPath centred(const QString &text, qreal height, const QPointF &centre);
    // The same line's width at that height.
    static qreal width(const QString &text, qreal height);

private:
    static QPainterPath laidOut(const QString &text);
};

} // namespace platform
