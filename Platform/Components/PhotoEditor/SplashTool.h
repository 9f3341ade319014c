#pragma once

#include "BrushTool.h"

namespace platform {

// "splash": the photo turns grey except where the strokes painted its colour back.
class SplashTool : public BrushTool {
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
