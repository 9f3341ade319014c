/*
 * Scales one subview about its fixed top-left corner, storing its frame at scale 1 and deriving
 * the shown frame and the content size from the current scale. setZoomScale and zoomToRect stop
 * both animations, then either set the scale at once or run an animation. Wheel and pinch input
 * call zoomKeeping, which holds a point of the content under a point of the view. Every scale
 * change goes through applyZoomScale, which resizes the view and content and tells the delegate.
 * Touch events end here: two fingers pinch, and one finger is replayed as left-button mouse
 * events.
 */
#include "ZoomScrollView.h"

#include "Animation.h"
#include "ScrollViewDelegate.h"

#include <QCoreApplication>
#include <QLineF>
#include <QMouseEvent>
#include <QTouchEvent>
#include <QVariantAnimation>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// One notch of the wheel with Ctrl held zooms by this much.
constexpr double wheelZoomStep = 1.1;

} // namespace

ZoomScrollView::ZoomScrollView(QWidget *parent)
    : ScrollView(parent), m_zoomAnimation(new QVariantAnimation(this)),
      m_rectAnimation(new QVariantAnimation(this)) {
    setAttribute(Qt::WA_AcceptTouchEvents);
    m_zoomAnimation->setDuration(int(zoomAnimationSeconds * 1000));
    m_zoomAnimation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_zoomAnimation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { applyZoomScale(value.toDouble()); });
    m_rectAnimation->setDuration(int(zoomAnimationSeconds * 1000));
    m_rectAnimation->setEasingCurve(QEasingCurve::OutCubic);
    m_rectAnimation->setStartValue(0.0);
    m_rectAnimation->setEndValue(1.0);
    // t runs from 0 to 1 and moves the scale and the anchor's view position together in straight
    // lines, so the anchor glides to the centre as it grows.
    connect(m_rectAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        const double t = value.toDouble();
        applyZoomKeeping(m_rectStartScale + (m_rectTargetScale - m_rectStartScale) * t,
                         m_rectAnchor, m_rectFrom + (m_rectTo - m_rectFrom) * t);
    });
}

ZoomScrollView::~ZoomScrollView() {
    m_zoomAnimation->stop();
    m_rectAnimation->stop();
}

void ZoomScrollView::setZoomingView(QWidget *view) {
    m_zoomingView = view;
    if (!view)
        return;
    addSubview(view);
    // The view's current geometry counts as shown at the current scale, so its size is divided
    // back to scale 1. A 200×100 view set at scale 2 is 100×50 at scale 1.
    m_unzoomedFrame = QRectF(view->geometry());
    m_unzoomedFrame.setSize(m_unzoomedFrame.size() / m_zoomScale);
}

QRectF ZoomScrollView::zoomingViewFrame() const {
    return {m_unzoomedFrame.topLeft(), m_unzoomedFrame.size() * m_zoomScale};
}

void ZoomScrollView::setZoomingViewFrame(const QRectF &frame) {
    m_unzoomedFrame = QRectF(frame.topLeft(), frame.size() / m_zoomScale);
    if (m_zoomingView)
        m_zoomingView->setGeometry(zoomingViewFrame().toRect());
}

void ZoomScrollView::setMinimumZoomScale(double scale) {
    if (std::isfinite(scale) && scale > 0)
        m_minimumZoomScale = scale;
}

void ZoomScrollView::setMaximumZoomScale(double scale) {
    if (std::isfinite(scale) && scale > 0)
        m_maximumZoomScale = scale;
}

double ZoomScrollView::boundedScale(double scale) const {
    // With a minimum of 2 and a maximum of 1, largest is 2, so every finite scale becomes 2. A NaN
    // or infinite scale keeps the current one.
    const double largest = std::max(m_minimumZoomScale, m_maximumZoomScale);
    if (!std::isfinite(scale))
        return m_zoomScale;
    return std::clamp(scale, m_minimumZoomScale, largest);
}

void ZoomScrollView::setZoomScale(double scale, bool animated) {
    m_zoomAnimation->stop();
    m_rectAnimation->stop();
    const double target = boundedScale(scale);
    if (!animated || Animation::isInstant()) {
        applyZoomScale(target);
        return;
    }
    m_zoomAnimation->setStartValue(m_zoomScale);
    m_zoomAnimation->setEndValue(target);
    m_zoomAnimation->start();
}

void ZoomScrollView::applyZoomScale(double scale) {
    // An equal scale returns early, so the delegate hears nothing when a bounded zoom lands where
    // it already was.
    if (scale == m_zoomScale)
        return;
    m_zoomScale = scale;
    const QRectF frame = zoomingViewFrame();
    if (m_zoomingView)
        m_zoomingView->setGeometry(frame.toRect());
    // The content reaches from the origin to the zoomed view's far corner. A view at (10, 20) that
    // is 100×50 at scale 1 gives content of 210×120 at scale 2.
    setContentSize(QSizeF(frame.right(), frame.bottom()));
    if (ScrollViewDelegate *listener = delegate())
        listener->scrollViewDidZoom(this);
}

QPointF ZoomScrollView::unzoomedPointUnder(const QPointF &viewPoint) const {
    // This is the inverse of applyZoomKeeping's mapping: the offset plus the view point gives
    // content coordinates, then the frame's corner is removed and the scale divided out.
    return (contentOffset() + viewPoint - m_unzoomedFrame.topLeft()) / m_zoomScale;
}

void ZoomScrollView::zoomToRect(const QRectF &rect, bool animated) {
    if (!m_zoomingView || rect.isEmpty() || !rect.isValid())
        return;
    // A 100×50 rect in a 400×300 view gives min(4, 6) = 4, so the rect fills the width with height
    // to spare, before the scales bound it.
    const double target = boundedScale(std::min(width() / rect.width(), height() / rect.height()));
    const QPointF anchor = rect.center();
    const QPointF centre(width() / 2.0, height() / 2.0);
    if (!animated || Animation::isInstant()) {
        zoomKeeping(target, anchor, centre);
        return;
    }
    m_zoomAnimation->stop();
    m_rectAnimation->stop();
    m_rectStartScale = m_zoomScale;
    m_rectTargetScale = target;
    m_rectAnchor = anchor;
    // Where the anchor shows now: it travels from there to the centre as the scale changes.
    m_rectFrom = m_unzoomedFrame.topLeft() + anchor * m_zoomScale - contentOffset();
    m_rectTo = centre;
    m_rectAnimation->start();
}

void ZoomScrollView::zoomKeeping(double scale, const QPointF &unzoomedPoint,
                                 const QPointF &viewPoint) {
    m_zoomAnimation->stop();
    m_rectAnimation->stop();
    applyZoomKeeping(scale, unzoomedPoint, viewPoint);
}

void ZoomScrollView::applyZoomKeeping(double scale, const QPointF &unzoomedPoint,
                                      const QPointF &viewPoint) {
    applyZoomScale(boundedScale(scale));
    // The offset puts the scaled point under viewPoint and then goes through clampedOffset, so
    // near an edge the point may end short of viewPoint.
    setContentOffset(
        clampedOffset(m_unzoomedFrame.topLeft() + unzoomedPoint * m_zoomScale - viewPoint));
}

void ZoomScrollView::beginZooming() {
    if (m_zooming)
        return;
    // This guard means the delegate hears one begin and one end per gesture, however many updates
    // arrive.
    m_zooming = true;
    if (ScrollViewDelegate *listener = delegate())
        listener->scrollViewWillBeginZooming(this, m_zoomingView);
}

void ZoomScrollView::endZooming() {
    if (!m_zooming)
        return;
    m_zooming = false;
    if (ScrollViewDelegate *listener = delegate())
        listener->scrollViewDidEndZooming(this, m_zoomingView, m_zoomScale);
}

void ZoomScrollView::wheelEvent(QWheelEvent *event) {
    if (!(event->modifiers() & Qt::ControlModifier) || !m_zoomingView) {
        ScrollView::wheelEvent(event);
        return;
    }
    // A standard wheel notch reports 120. One notch up multiplies the scale by 1.1, and two
    // notches down divide it by 1.21; fine-grained wheels give fractional notches.
    const double notches = event->angleDelta().y() / 120.0;
    if (notches == 0) {
        event->ignore();
        return;
    }
    event->accept();
    const QPointF cursor = event->position();
    beginZooming();
    zoomKeeping(m_zoomScale * std::pow(wheelZoomStep, notches), unzoomedPointUnder(cursor), cursor);
    endZooming();
}

bool ZoomScrollView::event(QEvent *event) {
    switch (event->type()) {
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
        touchEvent(static_cast<QTouchEvent *>(event));
        return true;
    default:
        return ScrollView::event(event);
    }
}

void ZoomScrollView::sendMouse(QEvent::Type type, const QPointF &position, quint64 timestamp) {
    // A release carries no held buttons and the other events carry the left one, as a real mouse
    // reports.
    const Qt::MouseButtons buttons =
        type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent mouse(type, position, mapToGlobal(position), Qt::LeftButton, buttons,
                      Qt::NoModifier);
    mouse.setTimestamp(timestamp);
    // Sent, not handed to the handlers, so that the application's filters (tap gestures) see
    // the finger as they see the mouse.
    QCoreApplication::sendEvent(this, &mouse);
}

void ZoomScrollView::touchEvent(QTouchEvent *event) {
    event->accept();
    QList<QPointF> down;
    for (const QEventPoint &point : event->points()) {
        if (point.state() != QEventPoint::Released)
            down.append(point.position());
    }
    if (event->type() == QEvent::TouchCancel)
        down.clear();
    const quint64 time = event->timestamp();

    if (down.size() >= 2 && m_zoomingView) {
        const QPointF middle = (down[0] + down[1]) / 2;
        const double distance = QLineF(down[0], down[1]).length();
        if (!m_pinching) {
            // The finger that was dragging lets go where it is; the pinch takes over.
            if (m_fingerDown)
                sendMouse(QEvent::MouseButtonRelease, m_fingerPosition, time);
            m_fingerDown = false;
            m_pinching = true;
            // Kept at 1 or more so the later ratio never divides by zero. The anchor is the point
            // at scale 1 under the fingers' midpoint, and it then follows that midpoint.
            m_pinchStartDistance = std::max(1.0, distance);
            m_pinchStartScale = m_zoomScale;
            m_pinchAnchor = unzoomedPointUnder(middle);
            beginZooming();
            return;
        }
        // The scale follows the spread: fingers 100 apart at the start and 150 apart now, at a
        // start scale of 2, give 3.
        zoomKeeping(m_pinchStartScale * distance / m_pinchStartDistance, m_pinchAnchor, middle);
        return;
    }
    if (m_pinching) {
        // The pinch ends when a finger lifts; the other starts no drag.
        if (down.isEmpty())
            m_pinching = false;
        endZooming();
        return;
    }
    if (down.size() == 1) {
        m_fingerPosition = down.first();
        // The first single-finger event presses and later ones move.
        sendMouse(m_fingerDown ? QEvent::MouseMove : QEvent::MouseButtonPress, m_fingerPosition,
                  time);
        m_fingerDown = true;
    } else if (m_fingerDown) {
        m_fingerDown = false;
        sendMouse(QEvent::MouseButtonRelease, m_fingerPosition, time);
    }
}

} // namespace platform
