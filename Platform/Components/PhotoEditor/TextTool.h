#pragma once

#include "PhotoEditTool.h"

namespace platform {

// "text": a typed caption in a colour, "size" percent of the shorter side high, centred on
// "x", "y", with a thin outline in black or white, whichever stands out from the colour.
class TextTool : public PhotoEditTool {
public:
    QString key() const override;
    QString title() const override;
    QString hint() const override;
    void drawIcon(QPainter &painter, const QRectF &box) const override;
    QList<PhotoEditControl> controls() const override;
    QVariantMap defaults() const override;
    Gesture gesture() const override { return Gesture::Point; }
    bool changesImage(const QVariantMap &parameters) const override;
    bool apply(QImage &image, const QVariantMap &parameters) const override;

protected:
    bool check(const QVariantMap &parameters, QString *error) const override;
};

} // namespace platform
