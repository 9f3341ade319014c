#pragma once

#include "PhotoEditTool.h"

namespace platform {

// "sharpness": an unsharp mask for an "amount" above 0, a soft blur below 0.
class SharpnessTool : public PhotoEditTool {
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
