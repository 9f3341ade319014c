#include "Result/CropFrameView.h"

#include <QPainter>
#include <QPainterPath>
#include <QPen>

CropFrameView::CropFrameView(QWidget *parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void CropFrameView::setAspect(double aspect) {
    m_aspect = aspect;
    const double V = width();
    const double U = height();
    if (aspect <= 0.0 || V <= 4.0 || U <= 4.0) {
        setCropFrame(QRectF());
        return;
    }
    // The outline lies 2 points inside the frame, so the choice leaves that margin out.
    if (aspect > (V - 2) / (U - 2)) {
        const double h = V / aspect - 4;
        setCropFrame(QRectF(2, (U - h) * 0.5, V - 4, h));
    } else {
        const double w = U * aspect - 4;
        setCropFrame(QRectF((V - w) * 0.5, 2, w, U - 4));
    }
}

void CropFrameView::setCropFrame(const QRectF &frame) {
    if (frame == m_cropFrame)
        return;
    m_cropFrame = frame;
    update();
}

void CropFrameView::setLineColor(const QColor &color) {
    m_lineColor = color;
    update();
}

void CropFrameView::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    setAspect(m_aspect);
}

void CropFrameView::paintEvent(QPaintEvent *) {
    if (!m_lineColor.isValid())
        m_lineColor = Qt::white;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Only what lies outside the frame is painted: the photo shows through it undimmed, and
    // of the outline only its outer half stays.
    QPainterPath outside;
    outside.addRect(QRectF(rect()));
    QPainterPath inside;
    inside.addRect(m_cropFrame);
    painter.setClipPath(outside.subtracted(inside));
    painter.fillRect(rect(), QColor::fromRgbF(0.3f, 0.3f, 0.3f, 0.3f));
    if (m_cropFrame.isEmpty())
        return;
    QPen pen(m_lineColor, 4);
    pen.setDashPattern({10.0 / 4, 10.0 / 4});
    pen.setDashOffset(0);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(m_cropFrame);
}
