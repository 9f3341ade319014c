#pragma once

#include <QColor>
#include <QRectF>
#include <QWidget>

// The overlay of the crop view: everything outside the crop frame dimmed, and the frame's
// dashed outline. It takes no touches; its owner keeps it the crop view's size.
class CropFrameView : public QWidget {
    Q_OBJECT

public:
    explicit CropFrameView(QWidget *parent = nullptr);

    double aspect() const { return m_aspect; }
    // Stores the aspect (width / height) and places the outline for the overlay's size.
    void setAspect(double aspect);
    QRectF cropFrame() const { return m_cropFrame; }
    // Repaints only when the outline moved.
    void setCropFrame(const QRectF &frame);
    // White until set.
    QColor lineColor() const { return m_lineColor; }
    void setLineColor(const QColor &color);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    double m_aspect = 0.0;
    QColor m_lineColor;
    QRectF m_cropFrame;
};
