#pragma once

#include "PhotoEditTool.h"

#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QWidget>

namespace platform {

// The photo as the editor shows it, fitted into the view, and what a finger does on it for
// the open tool: moves a point, paints a stroke or moves and sizes a crop frame. It reports
// positions as fractions of the image and draws the open tool's outline or frame.
class PhotoEditCanvas : public QWidget {
    Q_OBJECT

public:
    explicit PhotoEditCanvas(QWidget *parent = nullptr);

    void setImage(const QImage &image);

    void setGesture(PhotoEditTool::Gesture gesture);
    // The outline about a point tool's point, reaching a fraction of the shorter side.
    void setOutline(PhotoEditTool::Outline outline, const QPointF &centre = {}, qreal reach = 0);
    // The radius of the brush ring shown under the finger, as a fraction of the shorter side.
    void setBrushRadius(qreal radius) { m_brushRadius = radius; }
    // The crop frame in fractions of the image, and the width/height it keeps (0: any).
    void setFrame(const QRectF &frame, qreal ratio);
    QRectF frame() const { return m_frame; }

    // Where the image is drawn, in the view's coordinates.
    QRectF imageRect() const;
    // A point of the view for a point of the image given in fractions, and back.
    QPointF viewPoint(const QPointF &fraction) const;
    QPointF fractionAt(const QPointF &viewPoint) const;

signals:
    void pointMoved(const QPointF &fraction);
    void strokeBegan(const QPointF &fraction);
    void strokeMoved(const QPointF &fraction);
    void frameChanged(const QRectF &frame);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    enum class Grip { None, Move, TopLeft, TopRight, BottomLeft, BottomRight };

    QRectF frameInView() const;
    void dragFrame(const QPointF &point);
    void paintFrame(QPainter &painter);
    void paintOutline(QPainter &painter);

    QImage m_image;
    PhotoEditTool::Gesture m_gesture = PhotoEditTool::Gesture::None;
    PhotoEditTool::Outline m_outline = PhotoEditTool::Outline::None;
    QPointF m_outlineCentre;
    qreal m_outlineReach = 0;
    qreal m_brushRadius = 0;
    QRectF m_frame{0, 0, 1, 1};
    qreal m_ratio = 0;

    bool m_pressed = false;
    QPointF m_finger;
    Grip m_grip = Grip::None;
    QPointF m_pressPoint;
    QRectF m_pressFrame;
};

} // namespace platform
