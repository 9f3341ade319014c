#pragma once

#include <QColor>
#include <QIcon>

namespace platform {

// The editor's button icons, drawn as line art at the screen's pixel density.
class PhotoEditorIcons {
public:
    static QIcon apply(const QColor &colour);
    static QIcon discard(const QColor &colour);
    static QIcon undo(const QColor &colour);
};

} // namespace platform
