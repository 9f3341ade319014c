#pragma once

#include <QString>
#include <QStringList>

namespace platform {

class PhotoEditTool;

// Every tool of the photo editor, by key. The tools live as long as the process.
class PhotoEditTools {
public:
    // All keys, in the order an editor offers them when no tool order was set.
    static QStringList keys();
    // Null for a key that names no tool.
    static const PhotoEditTool *find(const QString &key);
};

} // namespace platform
