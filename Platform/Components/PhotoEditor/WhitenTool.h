#pragma once

#include "BrushTool.h"

namespace platform {

// "whiten": teeth and eyes under the strokes lose most of their tint and lighten.
class WhitenTool : public BrushTool {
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
