#pragma once

#include <QImage>
#include <QString>

// Reads a photo the way it is shown (its EXIF orientation applied), decoded at a reduced
// size when it is larger than needed: a full decode of a very large photo would be slow and
// is refused by the image reader's allocation limit.
class PhotoFile {
public:
    // A null image with *error when the file cannot be read, is not an image, or declares
    // what no camera makes or not its size (platform::ImageFrameLimit). The longer side is at
    // most maxLongerSide (0 or less: as large as the file).
    static QImage read(const QString &path, int maxLongerSide, QString *error = nullptr);
};
