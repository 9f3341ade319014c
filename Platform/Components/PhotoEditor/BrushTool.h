#pragma once

#include "PhotoEditTool.h"

namespace platform {

class BrushMask;
class BrushStroke;

// A tool that works where the finger painted: "brush" (1 to 100) sets how wide the next
// stroke is, "strokes" holds the strokes made (see BrushStroke).
class BrushTool : public PhotoEditTool {
public:
    Gesture gesture() const override { return Gesture::Brush; }
    QList<PhotoEditControl> controls() const override;
    QVariantMap defaults() const override;
    bool changesImage(const QVariantMap &parameters) const override;
    bool apply(QImage &image, const QVariantMap &parameters) const override;

protected:
    bool check(const QVariantMap &parameters, QString *error) const override;
    // Changes the pixels by the mask's coverage; the mask is empty when the strokes miss the
    // image. False when memory runs out.
    virtual bool applyMasked(QImage &image, const BrushMask &mask,
                             const QList<BrushStroke> &strokes) const = 0;
};

} // namespace platform
