/*
 * Declares the free-hand drawing tool: a brush gesture whose strokes keep the colour and size set
 * when each was drawn.
 */
#pragma once

#include "PhotoEditTool.h"

namespace platform {

// "draw": free-hand strokes, each in its own colour and width.
class DrawTool : public PhotoEditTool {
public:
    QString key() const override;
    QString title() const override;
    QString hint() const override;
    void drawIcon(QPainter &painter, const QRectF &box) const override;
    QList<PhotoEditControl> controls() const override;
    QVariantMap defaults() const override;
    Gesture gesture() const override { return Gesture::Brush; }
    bool changesImage(const QVariantMap &parameters) const override;
    bool apply(QImage &image, const QVariantMap &parameters) const override;

protected:
    // Also refuses strokes that parse but carry no valid colour.
    bool check(const QVariantMap &parameters, QString *error) const override;
};

} // namespace platform
