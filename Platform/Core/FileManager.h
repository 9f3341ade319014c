#pragma once

#include <QString>

namespace platform {

// File moves that never overwrite and never leave a half-written file behind.
class FileManager {
public:
    enum class MoveResult { Moved, DestinationExists, Failed };

    // Moves a file to `destination`, which must not exist yet. On one file system this is
    // a single rename; across file systems the file is copied beside the destination and
    // renamed there, and the source is removed only once the destination is whole. On any
    // failure the source stays where it was.
    static MoveResult moveItem(const QString &source, const QString &destination,
                               QString *error = nullptr);
};

} // namespace platform
