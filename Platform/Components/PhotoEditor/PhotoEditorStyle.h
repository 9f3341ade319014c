#pragma once

#include <QColor>
#include <QFont>

namespace platform {

// The photo editor's look: a dark frame around the photo, light line icons, one accent.
class PhotoEditorStyle {
public:
    static QColor background() { return {18, 18, 20}; }
    static QColor bar() { return {28, 28, 32}; }
    static QColor control() { return {44, 44, 50}; }
    static QColor text() { return {236, 236, 240}; }
    static QColor dimText() { return {150, 150, 160}; }
    static QColor accent() { return {47, 140, 255}; }
    // A font of the interface at a pixel size.
    static QFont font(int pixelSize, bool bold = false);
};

} // namespace platform
