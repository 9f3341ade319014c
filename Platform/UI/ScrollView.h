#pragma once

#include <QColor>
#include <QList>
#include <QMarginsF>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <QWidget>

class QVariantAnimation;

namespace platform {

class ScrollViewDelegate;

// A view onto content larger than itself. Subviews live in contentView(), placed in content
// coordinates; the content offset is the content point shown at the view's top left corner.
// The user moves the content by dragging (with the left button) or with the wheel; it never
// goes past its edges, and a paging view comes to rest on whole pages (the view's size).
// A drag along an axis this view cannot scroll goes to the nearest enclosing scroll view that
// can, so a vertical list inside a horizontal pager passes sideways drags to the pager.
// No scroll indicators are drawn. Content at negative coordinates is not shown. Animated
// moves land at once while Animation's instant switch is on. Main thread only.
class ScrollView : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QPointF contentOffset READ contentOffset WRITE setContentOffset)

public:
    // How much of its speed a released drag keeps per millisecond.
    static constexpr double decelerationRateNormal = 0.998;
    static constexpr double decelerationRateFast = 0.99;
    static constexpr double scrollAnimationSeconds = 0.3;

    explicit ScrollView(QWidget *parent = nullptr);
    ~ScrollView() override;

    // Not owned: it outlives the view or is cleared first.
    ScrollViewDelegate *delegate() const { return m_delegate; }
    void setDelegate(ScrollViewDelegate *delegate) { m_delegate = delegate; }

    // The parent of the scrolled subviews; its origin is the content's origin.
    QWidget *contentView() const { return m_contentView; }
    // Puts `view` into the content; its geometry is read in content coordinates.
    void addSubview(QWidget *view);

    QSizeF contentSize() const { return m_contentSize; }
    void setContentSize(const QSizeF &size);
    // Room around the content that the user can scroll to: with a top inset, the content's
    // top rests at offset -top.
    QMarginsF contentInset() const { return m_contentInset; }
    void setContentInset(const QMarginsF &inset);

    QPointF contentOffset() const { return m_contentOffset; }
    // Code may set any offset; the user is held inside the edges, and an offset inside them
    // stays inside through a resize. Stops a running move.
    void setContentOffset(const QPointF &offset, bool animated = false);
    // The visible part of the content: the offset and the view's size.
    QRectF bounds() const { return {m_contentOffset, QSizeF(size())}; }
    // The offsets the user can reach, from the insets and the content size.
    QPointF minimumContentOffset() const;
    QPointF maximumContentOffset() const;
    // Scrolls the least needed to show `rect` (content coordinates), within the edges.
    void scrollRectToVisible(const QRectF &rect, bool animated);

    bool isPagingEnabled() const { return m_pagingEnabled; }
    void setPagingEnabled(bool enabled) { m_pagingEnabled = enabled; }
    // Off, drags and the wheel leave the content alone and go to an enclosing scroll view.
    bool isScrollEnabled() const { return m_scrollEnabled; }
    void setScrollEnabled(bool enabled);
    // Kept between 0.9 and 0.999.
    double decelerationRate() const { return m_decelerationRate; }
    void setDecelerationRate(double rate);

    // A press is down on the view (it may still become a tap or a drag).
    bool isTracking() const { return m_touch != Touch::None; }
    bool isDragging() const { return m_dragging; }
    bool isDecelerating() const { return m_decelerating; }

    QColor backgroundColor() const { return m_backgroundColor; }
    // An invalid colour leaves the view unpainted.
    void setBackgroundColor(const QColor &color);

protected:
    // The offset brought inside the edges the user can reach.
    QPointF clampedOffset(const QPointF &offset) const;
    // The offset, the size or the insets changed; runs before the delegate hears of it.
    virtual void layoutSubviews();
    // The part of the view that its window can show may have changed: an enclosing scroll
    // view moved or resized its content.
    virtual void windowAreaChanged();
    // A press that may become a tap, at a content point.
    virtual void touchBegan(const QPointF &contentPoint);
    // That press became a drag or was taken away.
    virtual void touchCancelled();
    // It ended as a tap.
    virtual void tapped(const QPointF &contentPoint);

    void hideEvent(QHideEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    enum class Touch { None, Pressed, Dragging, Forwarded, Moved };
    enum class Run { None, Animation, Deceleration };
    struct Sample {
        qint64 time;
        QPointF position;
    };

    QPointF maximumContentOffsetFor(const QSizeF &viewSize) const;
    bool canScrollHorizontally() const;
    bool canScrollVertically() const;
    // The nearest enclosing scroll view that scrolls along that axis.
    ScrollView *ancestorScrolling(bool horizontally) const;

    void beginDrag(const QPointF &anchor, qint64 time);
    void dragTo(const QPointF &position, qint64 time);
    void endDrag(const QPointF &position, qint64 time);
    // Ends the drag as if released at `velocity`: a pager snaps, other views decelerate.
    void releaseDrag(const QPointF &velocity);
    // Points per millisecond, in offset terms, over the last moments of the drag.
    QPointF releaseVelocity(qint64 releaseTime) const;
    QPointF pageTarget(const QPointF &velocity) const;
    QPointF decelerationTarget(const QPointF &velocity, int *milliseconds) const;
    // The page nearest to where the content is going.
    QPointF restingPage() const;

    void startRun(Run run, const QPointF &target, int milliseconds);
    void finishRun();
    // Stops a running move where it is; a stopped deceleration still tells its end.
    void stopRun();
    void endTouch();
    // Ends an open touch as if the finger left where it was.
    void cancelTouch();
    void applyContentOffset(const QPointF &offset);
    void updateContentGeometry();
    void tellNestedWindowAreaChanged();

    ScrollViewDelegate *m_delegate = nullptr;
    QWidget *m_contentView;
    QSizeF m_contentSize;
    QMarginsF m_contentInset;
    QPointF m_contentOffset;
    bool m_pagingEnabled = false;
    bool m_scrollEnabled = true;
    double m_decelerationRate = decelerationRateNormal;
    QColor m_backgroundColor;

    Touch m_touch = Touch::None;
    QPointF m_pressPosition;
    qint64 m_pressTime = 0;
    // The press stopped a moving content, or is the second of a double click: it is no tap.
    bool m_pressIsNoTap = false;
    QPointer<ScrollView> m_forwardedTo;

    bool m_dragging = false;
    QPointF m_dragAnchor;
    QPointF m_dragStartOffset;
    QList<Sample> m_samples;

    bool m_decelerating = false;
    Run m_run = Run::None;
    QVariantAnimation *m_runAnimation;

    QPointF m_wheelPending;
    qint64 m_lastWheelTime = 0;
};

} // namespace platform
