/*
 * Reads one image through QImageReader, applying its orientation, checking the frame limit before
 * decoding, and asking the reader to scale down when the declared size is too large.
 */
#include "PhotoFile.h"

#include "Platform/UI/ImageFrameLimit.h"

#include <QImageReader>

#include <algorithm>

QImage PhotoFile::read(const QString &path, int maxLongerSide, QString *error) {
    QImageReader reader(path);
    reader.setAutoTransform(true);
    if (!platform::ImageFrameLimit::allows(reader, error))
        return {};
    const QSize size = reader.size();
    // A 4000x3000 image with a limit of 1000 decodes at 1000x750. A 5000x2 image would scale to
    // 1000x0, and expandedTo makes that 1000x1.
    if (maxLongerSide > 0 && std::max(size.width(), size.height()) > maxLongerSide)
        reader.setScaledSize(
            size.scaled(maxLongerSide, maxLongerSide, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    QImage image = reader.read();
    if (image.isNull() && error)
        *error = reader.errorString();
    return image;
}
