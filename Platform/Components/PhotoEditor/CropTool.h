#pragma once

#include "PhotoEditTool.h"

namespace platform {

// "crop": cuts the image to the frame "left", "top", "width", "height" (fractions). With a
// fixed "aspect" ("original" or "W:H") the frame has that shape exactly, in pixels, at
// every size: it is fitted about its centre.
class CropTool : public PhotoEditTool {
public:
    QString key() const override;
    QString title() const override;
    QString hint() const override;
    void drawIcon(QPainter &painter, const QRectF &box) const override;
    QList<PhotoEditControl> controls() const override;
    QVariantMap defaults() const override;
    Gesture gesture() const override { return Gesture::Frame; }
    bool previewsLive() const override { return false; }
    qreal frameRatio(const QVariantMap &parameters, const QSize &size) const override;
    QVariantMap adjusted(const QVariantMap &parameters, const QString &key,
                         const QSize &size) const override;

    // Width over height of an aspect on an image of `size`; 0 for "free".
    static qreal aspectRatio(const QString &aspect, const QSizeF &size);
    // The largest rectangle of width/height `ratio` inside `frame`, about its centre; the
    // frame itself for ratio 0.
    static QRectF fitted(const QRectF &frame, qreal ratio);

protected:
    bool check(const QVariantMap &parameters, QString *error) const override;
    bool changesImage(const QVariantMap &parameters) const override;
    bool apply(QImage &image, const QVariantMap &parameters) const override;
};

} // namespace platform
