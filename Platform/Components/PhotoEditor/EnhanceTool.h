#pragma once

#include "PhotoEditTool.h"

namespace platform {

// "enhance": automatic levels. One curve over every channel stretches the levels so that the
// darkest and lightest half percent of them reach black and white, by "strength" percent.
class EnhanceTool : public PhotoEditTool {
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
