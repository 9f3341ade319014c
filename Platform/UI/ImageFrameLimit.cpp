#include "ImageFrameLimit.h"

#include <QImageReader>

namespace platform {

bool ImageFrameLimit::allows(const QSize &frame, QString *error) {
    if (!frame.isValid() || qint64(frame.width()) * frame.height() <= maxPixels)
        return true;
    if (error)
        *error = QStringLiteral("the image declares %1x%2 pixels, more than any camera takes "
                                "(at most %3)")
                     .arg(frame.width())
                     .arg(frame.height())
                     .arg(maxPixels);
    return false;
}

bool ImageFrameLimit::allows(QImageReader &reader, QString *error) {
    return allows(reader.size(), error);
}

} // namespace platform
