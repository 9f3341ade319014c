#pragma once

#include "BrushTool.h"

namespace platform {

// "blemish": under the strokes the skin takes on the blurred colour of its surroundings,
// which hides spots smaller than the brush.
class BlemishTool : public BrushTool {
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
