/*
 * Builds the interface font, DejaVu Sans, at a pixel size and optionally bold.
 */
#include "PhotoEditorStyle.h"

namespace platform {

QFont PhotoEditorStyle::font(int pixelSize, bool bold) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

} // namespace platform
