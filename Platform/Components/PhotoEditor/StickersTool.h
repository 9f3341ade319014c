#pragma once

#include "PhotoEditTool.h"

namespace platform {

// "stickers": one of the stickers drawn by StickerArt, centred on "x", "y", "size" percent
// of the shorter side large and turned by "rotation" degrees.
class StickersTool : public PhotoEditTool {
public:
    QString key() const override;
    QString title() const override;
    QString hint() const override;
    void drawIcon(QPainter &painter, const QRectF &box) const override;
    QList<PhotoEditControl> controls() const override;
    QVariantMap defaults() const override;
    bool drawOption(QPainter &painter, const QString &control, const QString &option,
                    const QRectF &box) const override;
    Gesture gesture() const override { return Gesture::Point; }
    bool changesImage(const QVariantMap &parameters) const override;
    bool apply(QImage &image, const QVariantMap &parameters) const override;

protected:
    bool check(const QVariantMap &parameters, QString *error) const override;
};

} // namespace platform
