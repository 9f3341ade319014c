#pragma once

#include "PhotoEditTool.h"

namespace platform {

// "orientation": quarter turns clockwise ("turns", 0 to 3) after flips
// ("flipHorizontal", "flipVertical"); the panel turns and flips the image as shown.
class OrientationTool : public PhotoEditTool {
public:
    QString key() const override;
    QString title() const override;
    void drawIcon(QPainter &painter, const QRectF &box) const override;
    bool drawOption(QPainter &painter, const QString &control, const QString &option,
                    const QRectF &box) const override;
    QList<PhotoEditControl> controls() const override;
    QVariantMap defaults() const override;
    QVariantMap act(const QVariantMap &parameters, const QString &action) const override;
    bool changesImage(const QVariantMap &parameters) const override;
    bool apply(QImage &image, const QVariantMap &parameters) const override;
};

} // namespace platform
