#pragma once

#include "PhotoEditTool.h"

namespace platform {

// "lighting": brightness, contrast, highlights and shadows, each from -100 to 100, as one
// tone curve over every channel.
class LightingTool : public PhotoEditTool {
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
