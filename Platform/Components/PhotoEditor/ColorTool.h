#pragma once

#include "PhotoEditTool.h"

namespace platform {

// "color": saturation (-100 grey to 100 twice as vivid) and warmth (-100 cool to 100 warm).
class ColorTool : public PhotoEditTool {
public:
    QString key() const override;
    QString title() const override;
    void drawIcon(QPainter &painter, const QRectF &box) const override;
    QList<PhotoEditControl> controls() const override;
    QVariantMap defaults() const override;
    bool changesImage(const QVariantMap &parameters) const override;
    bool apply(QImage &image, const QVariantMap &parameters) const override;
};

} // namespace platform
