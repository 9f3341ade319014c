#pragma once

#include "ScrollView.h"

#include <QEvent>
#include <QPointer>
#include <QRectF>

class QTouchEvent;
class QVariantAnimation;

namespace platform {

// A scroll view that also zooms one of its subviews, the zooming view. At zoom scale z the
// zooming view keeps its top left corner and is z times its size at scale 1; the content size
// then reaches to its far corner, until the owner sets another. The user zooms with the wheel
// while Ctrl is held (about the cursor) or by pinching with two fingers (about the point
// between them, which the content follows); one finger drags as the mouse does. Zoom scales
// stay between the smallest and the largest; a largest below the smallest counts as the
// smallest. Main thread only.
class ZoomScrollView : public ScrollView {
    Q_OBJECT
    Q_PROPERTY(double zoomScale READ zoomScale WRITE setZoomScale)

public:
    static constexpr double zoomAnimationSeconds = 0.3;

    explicit ZoomScrollView(QWidget *parent = nullptr);
    ~ZoomScrollView() override;

    // Becomes a subview; not owned beyond that. Null stops zooming.
    QWidget *zoomingView() const { return m_zoomingView; }
    void setZoomingView(QWidget *view);
    // The zooming view's frame in content coordinates, as shown at the current zoom; setting
    // it sets the size it has at this zoom.
    QRectF zoomingViewFrame() const;
    void setZoomingViewFrame(const QRectF &frame);

    double zoomScale() const { return m_zoomScale; }
    // Kept within the scales; the content offset stays where it is. Code changes tell the
    // delegate scrollViewDidZoom only; the end of a user's zoom also tells it
    // scrollViewDidEndZooming. Animated changes land at once while Animation's instant switch
    // is on.
    void setZoomScale(double scale, bool animated = false);
    // Zooms so that `rect`, in the zooming view's coordinates at scale 1, fills the view as far
    // as the scales allow, its centre brought to the view's centre as far as the edges allow.
    void zoomToRect(const QRectF &rect, bool animated = false);
    double minimumZoomScale() const { return m_minimumZoomScale; }
    void setMinimumZoomScale(double scale);
    double maximumZoomScale() const { return m_maximumZoomScale; }
    void setMaximumZoomScale(double scale);

    // The user is pinching or turning the wheel with Ctrl held.
    bool isZooming() const { return m_zooming; }

protected:
    bool event(QEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    double boundedScale(double scale) const;
    void applyZoomScale(double scale);
    // Zooms so that `contentPoint` of the zooming view at scale 1 lies under `viewPoint`.
    void zoomKeeping(double scale, const QPointF &unzoomedPoint, const QPointF &viewPoint);
    // The same, leaving running zooms alone.
    void applyZoomKeeping(double scale, const QPointF &unzoomedPoint, const QPointF &viewPoint);
    QPointF unzoomedPointUnder(const QPointF &viewPoint) const;
    void beginZooming();
    void endZooming();
    void touchEvent(QTouchEvent *event);
    // One finger: the same as the mouse's left button.
    void sendMouse(QEvent::Type type, const QPointF &position, quint64 timestamp);

    QPointer<QWidget> m_zoomingView;
    // The zooming view's frame at scale 1.
    QRectF m_unzoomedFrame;
    double m_zoomScale = 1.0;
    double m_minimumZoomScale = 1.0;
    double m_maximumZoomScale = 1.0;
    bool m_zooming = false;
    QVariantAnimation *m_zoomAnimation;
    // zoomToRect's run, from 0 to 1.
    QVariantAnimation *m_rectAnimation;
    double m_rectStartScale = 1.0;
    double m_rectTargetScale = 1.0;
    QPointF m_rectAnchor;
    QPointF m_rectFrom;
    QPointF m_rectTo;

    // The pinch under way.
    bool m_pinching = false;
    bool m_fingerDown = false;
    QPointF m_fingerPosition;
    double m_pinchStartDistance = 0.0;
    double m_pinchStartScale = 1.0;
    QPointF m_pinchAnchor;
};

} // namespace platform
