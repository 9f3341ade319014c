#pragma once

#include <QImage>
#include <QSize>

// A landscape drawn as a camera might have taken it (sky, sun, mountains, a lake, trees,
// fine grain), at any size: something worth editing for screen tests and screenshots.
class PhotoScene {
public:
    static QImage landscape(const QSize &size);
};
