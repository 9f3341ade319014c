#pragma once

#include "PhotoEditTool.h"

namespace platform {

// "focus": blurs the photo outside a sharp area that the finger moves: a circle ("radial")
// or a level band ("linear") around "x", "y", as large as "size" says, blurred by "blur".
class FocusTool : public PhotoEditTool {
public:
    QString key() const override;
    QString title() const override;
    QString hint() const override;
    void drawIcon(QPainter &painter, const QRectF &box) const override;
    QList<PhotoEditControl> controls() const override;
    QVariantMap defaults() const override;
    Gesture gesture() const override { return Gesture::Point; }
    Outline outline(const QVariantMap &parameters, qreal *reach) const override;
    bool changesImage(const QVariantMap &parameters) const override;
    bool apply(QImage &image, const QVariantMap &parameters) const override;

protected:
    bool check(const QVariantMap &parameters, QString *error) const override;
};

} // namespace platform
