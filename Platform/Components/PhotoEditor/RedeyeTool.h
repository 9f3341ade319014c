#pragma once

#include "BrushTool.h"

namespace platform {

// "redeye": red pupils under the strokes turn dark: where red clearly outweighs green and
// blue, red falls to their mean.
class RedeyeTool : public BrushTool {
public:
    QString key() const override;
    QString title() const override;
    QString hint() const override;
    void drawIcon(QPainter &painter, const QRectF &box) const override;

protected:
    bool applyMasked(QImage &image, const BrushMask &mask,
                     const QList<BrushStroke> &strokes) const override;
};

} // namespace platform
