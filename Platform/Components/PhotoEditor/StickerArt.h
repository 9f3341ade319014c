#pragma once

#include <QRectF>
#include <QString>
#include <QStringList>

class QPainter;

namespace platform {

// The editor's stickers, drawn here as vector shapes, so a sticker is as sharp on a camera
// photo as in the preview.
class StickerArt {
public:
    // In the order the stickers panel offers them.
    static QStringList names();
    static QString title(const QString &name);
    // Draws the sticker over the square `box`; false for a name that is not a sticker.
    static bool draw(QPainter &painter, const QString &name, const QRectF &box);
};

} // namespace platform
