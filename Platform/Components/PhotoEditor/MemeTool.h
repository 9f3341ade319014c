#pragma once

#include "PhotoEditTool.h"

namespace platform {

// "meme": a top and a bottom caption in capitals, white with a black outline, each as large
// as fits the width up to a ninth of the height.
class MemeTool : public PhotoEditTool {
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
