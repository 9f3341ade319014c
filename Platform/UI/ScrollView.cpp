/*
 * Scrolls a single content widget by placing it at minus the content offset; the offset changes
 * through mouse drags handled as touches, wheel turns and calls from code. A press becomes a touch
 * that is either a tap, reported to `tapped` in content coordinates, or, once it moves past the
 * drag distance, a drag of this view or of the nearest ancestor ScrollView able to scroll along
 * that axis. On release the drag's recent speed picks either a page or a decelerated resting
 * point, reached by one QVariantAnimation "run" that animated `setContentOffset` also uses. The
 * delegate hears of scrolling, drag starts and ends, and run ends; since a callback may delete the
 * view, many steps re-check a QPointer to it.
 */
#include "ScrollView.h"

#include "Animation.h"
#include "ScrollViewDelegate.h"

#include <QApplication>
#include <QLineF>
#include <QMouseEvent>
#include <QPalette>
#include <QVariantAnimation>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// Only the last moments of a drag give its speed at the release.
constexpr qint64 velocityWindowMs = 100;
// Points per millisecond: faster releases flick a pager on by a page; slower ones than the
// resting speed do not decelerate at all.
constexpr qreal flickSpeed = 0.3;
constexpr qreal restingSpeed = 0.05;
// Bounds on a deceleration run's length, in milliseconds.
constexpr int longestDecelerationMs = 3000;
constexpr int shortestDecelerationMs = 150;
// Wheel turns further apart than this start a new gesture.
constexpr qint64 wheelGestureGapMs = 300;

qreal wheelStep() {
    // One wheel notch in points: with three lines per notch, 60.
    return QApplication::wheelScrollLines() * 20.0;
}

bool samePoint(const QPointF &a, const QPointF &b) {
    // Offsets within half a point count as equal, so sub-point differences start no run.
    return std::abs(a.x() - b.x()) < 0.5 && std::abs(a.y() - b.y()) < 0.5;
}

// A page position along one axis for a drag released at `offset` with `velocity`, at most one
// page away from where the drag began.
qreal pageAlong(qreal offset, qreal velocity, qreal start, qreal page, qreal low, qreal high) {
    // A zero or negative page size leaves the offset where it is.
    if (page <= 0)
        return offset;
    const qreal startPage = std::round(start / page);
    // Worked example: with a 400-point page, a drag from 0 released at 150 at 0.5 points/ms goes
    // to floor(0.375)+1 = 1, offset 400; at 0.1 points/ms it rounds to page 0.
    qreal target = std::round(offset / page);
    if (velocity > flickSpeed)
        target = std::floor(offset / page) + 1;
    else if (velocity < -flickSpeed)
        target = std::ceil(offset / page) - 1;
    // At most one page from the page where the drag began, then inside the edges.
    target = std::clamp(target, startPage - 1, startPage + 1);
    return std::clamp(target * page, low, high);
}

} // namespace

ScrollView::ScrollView(QWidget *parent)
    : QWidget(parent), m_contentView(new QWidget(this)),
      m_runAnimation(new QVariantAnimation(this)) {
    m_contentView->setObjectName(QStringLiteral("contentView"));
    // Values arriving when no run is current are not applied.
    connect(m_runAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        if (m_run != Run::None)
            applyContentOffset(value.toPointF());
    });
    // `stop()` does not emit `finished`, so only a run that reaches its end gets here; `stopRun`
    // reports a stopped run itself.
    connect(m_runAnimation, &QVariantAnimation::finished, this, &ScrollView::finishRun);
    updateContentGeometry();
}

ScrollView::~ScrollView() {
    // Clearing the run first keeps the stop from applying values or calling the delegate during
    // destruction.
    m_run = Run::None;
    m_runAnimation->stop();
}

void ScrollView::addSubview(QWidget *view) {
    if (!view)
        return;
    // The subview's frame is kept as content coordinates; `setParent` hides a widget, hence the
    // `show`.
    const QRect frame = view->geometry();
    view->setParent(m_contentView);
    view->setGeometry(frame);
    view->show();
}

void ScrollView::setContentSize(const QSizeF &size) {
    // Negative sizes become zero.
    m_contentSize = size.expandedTo(QSizeF(0, 0));
    updateContentGeometry();
}

void ScrollView::setContentInset(const QMarginsF &inset) {
    m_contentInset = inset;
    // The offset is not changed; only `layoutSubviews` runs.
    layoutSubviews();
}

void ScrollView::setContentOffset(const QPointF &offset, bool animated) {
    if (animated && !samePoint(offset, m_contentOffset) && !Animation::isInstant()) {
        // The delegate hears of the end from `finishRun` when the animation completes.
        startRun(Run::Animation, offset, qRound(scrollAnimationSeconds * 1000));
        return;
    }
    const QPointer<ScrollView> alive(this);
    // Stopping a deceleration calls the delegate, which may delete this view.
    stopRun();
    if (!alive)
        return;
    const bool moves = offset != m_contentOffset;
    applyContentOffset(offset);
    // A move asked to animate but done at once still reports the end of a scrolling animation, so
    // callers see the same callback either way.
    if (alive && animated && moves && m_delegate)
        m_delegate->scrollViewDidEndScrollingAnimation(this);
}

QPointF ScrollView::minimumContentOffset() const {
    // Example: a top inset of 20 lets the offset reach y = -20.
    return {-m_contentInset.left(), -m_contentInset.top()};
}

QPointF ScrollView::maximumContentOffset() const {
    return maximumContentOffsetFor(size());
}

// Example: content 1000 high, no bottom inset, view 400 high gives a maximum y of 600; content
// shorter than the view gives the minimum, so that axis cannot scroll.
QPointF ScrollView::maximumContentOffsetFor(const QSizeF &viewSize) const {
    const QPointF minimum = minimumContentOffset();
    return {
        std::max(minimum.x(), m_contentSize.width() + m_contentInset.right() - viewSize.width()),
        std::max(minimum.y(),
                 m_contentSize.height() + m_contentInset.bottom() - viewSize.height())};
}

void ScrollView::scrollRectToVisible(const QRectF &rect, bool animated) {
    QPointF target = m_contentOffset;
    // A rect wider than the view is aligned to its left edge; one past the right edge is brought
    // in until its right edge meets the view's.
    if (rect.left() < target.x() || rect.width() > width())
        target.setX(rect.left());
    else if (rect.right() > target.x() + width())
        target.setX(rect.right() - width());
    if (rect.top() < target.y() || rect.height() > height())
        target.setY(rect.top());
    else if (rect.bottom() > target.y() + height())
        target.setY(rect.bottom() - height());
    setContentOffset(clampedOffset(target), animated);
}

void ScrollView::setScrollEnabled(bool enabled) {
    m_scrollEnabled = enabled;
}

void ScrollView::setDecelerationRate(double rate) {
    // Outside this range a release either stops dead or never stops.
    m_decelerationRate = std::clamp(rate, 0.9, 0.999);
}

void ScrollView::setBackgroundColor(const QColor &color) {
    m_backgroundColor = color;
    // An invalid colour turns background filling off, so nothing is painted behind the content.
    if (color.isValid()) {
        QPalette colours = palette();
        colours.setColor(QPalette::Window, color);
        setPalette(colours);
    }
    setAutoFillBackground(color.isValid());
}

// Called after each offset change, resize and inset change; it does nothing here.
void ScrollView::layoutSubviews() {}

// Called on scroll views nested in the content when the visible part of them changes; it does
// nothing here.
void ScrollView::windowAreaChanged() {}

// Called with content coordinates on a press that may become a tap; it does nothing here.
void ScrollView::touchBegan(const QPointF &) {}

// Called when such a press turns into a move or is cancelled; it does nothing here.
void ScrollView::touchCancelled() {}

// Called with content coordinates when a press is released without moving; it does nothing here.
void ScrollView::tapped(const QPointF &) {}

void ScrollView::hideEvent(QHideEvent *event) {
    QWidget::hideEvent(event);
    // A hidden view gets no release, so its touch ends here.
    cancelTouch();
}

void ScrollView::cancelTouch() {
    if (m_touch == Touch::None)
        return;
    const Touch touch = m_touch;
    const QPointer<ScrollView> outer = m_forwardedTo;
    // The state is cleared before the callbacks run, so a callback that presses again starts from
    // no touch.
    endTouch();
    if (touch == Touch::Pressed)
        touchCancelled();
    else if (touch == Touch::Dragging)
        releaseDrag({});
    else if (touch == Touch::Forwarded && outer)
        outer->releaseDrag({});
}

void ScrollView::mousePressEvent(QMouseEvent *event) {
    // Other buttons are ignored so they reach the parent.
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    event->accept();
    const QPointer<ScrollView> alive(this);
    // A touch still open lost its release (its widget went away under it): it ends here.
    cancelTouch();
    // Qt hands the second press of a double click over as a double click: it may still drag,
    // but the first press made the one tap that a double click is.
    m_pressIsNoTap = m_run != Run::None || event->type() == QEvent::MouseButtonDblClick;
    // A press during a run stops it and counts as no tap: it catches the moving content.
    stopRun();
    if (!alive)
        return;
    m_touch = Touch::Pressed;
    m_pressPosition = event->globalPosition();
    // Event timestamps are in milliseconds, the unit of all the speed constants.
    m_pressTime = qint64(event->timestamp());
    if (!m_pressIsNoTap)
        touchBegan(mapFromGlobal(m_pressPosition) + m_contentOffset);
}

void ScrollView::mouseMoveEvent(QMouseEvent *event) {
    if (m_touch == Touch::None) {
        event->ignore();
        return;
    }
    event->accept();
    const QPointF position = event->globalPosition();
    const qint64 time = qint64(event->timestamp());
    switch (m_touch) {
    case Touch::Pressed: {
        const QPointF moved = position - m_pressPosition;
        // Below the platform's drag distance the touch stays a press and may still tap.
        if (moved.manhattanLength() < QApplication::startDragDistance())
            return;
        // The larger component picks the axis; a tie counts as vertical.
        const bool horizontal = std::abs(moved.x()) > std::abs(moved.y());
        touchCancelled();
        ScrollView *dragged = (horizontal ? canScrollHorizontally() : canScrollVertically())
                                  ? this
                                  : ancestorScrolling(horizontal);
        if (!dragged) {
            // Neither this view nor an ancestor scrolls along that axis: the rest of the touch is
            // ignored and no tap follows.
            m_touch = Touch::Moved;
            return;
        }
        m_touch = dragged == this ? Touch::Dragging : Touch::Forwarded;
        // Positions are global, so the outer view can take the same anchor and moves in its own
        // coordinates.
        m_forwardedTo = dragged == this ? nullptr : dragged;
        // The content follows the finger from where it went down.
        dragged->beginDrag(m_pressPosition, m_pressTime);
        dragged->dragTo(position, time);
        return;
    }
    case Touch::Dragging:
        dragTo(position, time);
        return;
    case Touch::Forwarded:
        if (ScrollView *outer = m_forwardedTo)
            outer->dragTo(position, time);
        return;
    case Touch::None:
    case Touch::Moved:
        return;
    }
}

void ScrollView::mouseReleaseEvent(QMouseEvent *event) {
    if (m_touch == Touch::None || event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    event->accept();
    const Touch touch = m_touch;
    const QPointer<ScrollView> outer = m_forwardedTo;
    endTouch();
    const QPointF position = event->globalPosition();
    const qint64 time = qint64(event->timestamp());
    // Only a press that never moved past the drag distance and was not a catch or double click
    // taps; a Moved touch does nothing.
    if (touch == Touch::Pressed && !m_pressIsNoTap)
        tapped(mapFromGlobal(position) + m_contentOffset);
    else if (touch == Touch::Dragging)
        endDrag(position, time);
    else if (touch == Touch::Forwarded && outer)
        outer->endDrag(position, time);
}

void ScrollView::resizeEvent(QResizeEvent *event) {
    // An offset the user could reach before stays reachable; one that code set past the edges,
    // such as a page whose content comes later, is left alone.
    const QPointF minimum = minimumContentOffset();
    // The old size gives the old maximum. Example: a 1000-high content in a 400-high view could
    // reach y 600, so an offset of 600 counts as reachable while 700 does not.
    const QPointF maximum = maximumContentOffsetFor(event->oldSize());
    // The first resize has an invalid old size, so no offset is clamped by it.
    const bool reachable = event->oldSize().isValid() && m_contentOffset.x() >= minimum.x() &&
                           m_contentOffset.x() <= maximum.x() &&
                           m_contentOffset.y() >= minimum.y() && m_contentOffset.y() <= maximum.y();
    QWidget::resizeEvent(event);
    updateContentGeometry();
    // A larger view shows more of what its content holds, though the content stayed.
    tellNestedWindowAreaChanged();
    layoutSubviews();
    // Grown past the content's end, the view would hold its start out of reach before its top
    // or left edge: the offset comes back inside the new edges. A drag keeps itself inside.
    if (const QPointF inside = clampedOffset(m_contentOffset);
        reachable && !m_dragging && inside != m_contentOffset)
        setContentOffset(inside);
}

void ScrollView::wheelEvent(QWheelEvent *event) {
    const bool horizontal = canScrollHorizontally();
    const bool vertical = canScrollVertically();
    // Trackpad pixel deltas are used as they are; wheel angles come in eighths of a degree, 120
    // per notch, so one notch moves one `wheelStep`.
    QPointF delta = !event->pixelDelta().isNull()
                        ? QPointF(event->pixelDelta())
                        : QPointF(event->angleDelta()) / 120.0 * wheelStep();
    // A plain wheel turns a view that only scrolls sideways.
    if (horizontal && !vertical && delta.x() == 0)
        delta = QPointF(delta.y(), 0);
    if (!horizontal)
        delta.setX(0);
    if (!vertical)
        delta.setY(0);
    // Ignored events reach the parent, so an outer scroll view takes a turn this view cannot use;
    // turns during a touch are ignored too.
    if (delta.isNull() || m_touch != Touch::None) {
        event->ignore();
        return;
    }
    event->accept();
    if (!m_pagingEnabled) {
        // Turning the wheel away from the user gives a positive delta and so lowers the offset,
        // moving towards the content's start.
        setContentOffset(clampedOffset(m_contentOffset - delta));
        return;
    }
    // A notch's worth of turning moves one page.
    const qint64 time = qint64(event->timestamp());
    // Turns more than 300 ms apart drop what was gathered before.
    if (time - m_lastWheelTime > wheelGestureGapMs)
        m_wheelPending = {};
    m_lastWheelTime = time;
    m_wheelPending += delta;
    // During a run this starts from the run's end page, so quick notches move on page after page.
    QPointF target = restingPage();
    bool turns = false;
    if (std::abs(m_wheelPending.x()) >= wheelStep()) {
        // A positive delta goes back one page; what is left past the step is dropped.
        target.rx() += m_wheelPending.x() > 0 ? -width() : width();
        m_wheelPending.setX(0);
        turns = true;
    }
    if (std::abs(m_wheelPending.y()) >= wheelStep()) {
        target.ry() += m_wheelPending.y() > 0 ? -height() : height();
        m_wheelPending.setY(0);
        turns = true;
    }
    if (turns)
        setContentOffset(clampedOffset(target), true);
}

bool ScrollView::canScrollHorizontally() const {
    return m_scrollEnabled && maximumContentOffset().x() > minimumContentOffset().x();
}

bool ScrollView::canScrollVertically() const {
    return m_scrollEnabled && maximumContentOffset().y() > minimumContentOffset().y();
}

QPointF ScrollView::clampedOffset(const QPointF &offset) const {
    const QPointF minimum = minimumContentOffset();
    const QPointF maximum = maximumContentOffset();
    return {std::clamp(offset.x(), minimum.x(), maximum.x()),
            std::clamp(offset.y(), minimum.y(), maximum.y())};
}

ScrollView *ScrollView::ancestorScrolling(bool horizontally) const {
    // The nearest ancestor that can scroll that way wins; other widgets, and scroll views that
    // cannot, are skipped.
    for (QWidget *widget = parentWidget(); widget; widget = widget->parentWidget()) {
        auto *outer = qobject_cast<ScrollView *>(widget);
        if (outer && (horizontally ? outer->canScrollHorizontally() : outer->canScrollVertically()))
            return outer;
    }
    return nullptr;
}

void ScrollView::beginDrag(const QPointF &anchor, qint64 time) {
    // Stopping first records the start offset where a caught run halted.
    stopRun();
    m_dragging = true;
    m_dragAnchor = anchor;
    m_dragStartOffset = m_contentOffset;
    // The first sample is the press, at the press time.
    m_samples = {{time, anchor}};
    if (m_delegate)
        m_delegate->scrollViewWillBeginDragging(this);
}

void ScrollView::dragTo(const QPointF &position, qint64 time) {
    if (!m_dragging)
        return;
    m_samples.append({time, position});
    // At least two samples stay; older ones go once the second is outside the window, so the first
    // may be just older than it.
    while (m_samples.size() > 2 && m_samples.at(1).time < time - velocityWindowMs)
        m_samples.removeFirst();
    // Example: anchor y 300, finger now at 250 and start offset 0 give 50; moving the finger up
    // raises the offset, and it never goes past the edges.
    const QPointF wanted = clampedOffset(m_dragStartOffset - (position - m_dragAnchor));
    // An axis the view does not scroll keeps whatever offset code gave it.
    applyContentOffset({canScrollHorizontally() ? wanted.x() : m_contentOffset.x(),
                        canScrollVertically() ? wanted.y() : m_contentOffset.y()});
}

void ScrollView::endDrag(const QPointF &position, qint64 time) {
    if (!m_dragging)
        return;
    const QPointer<ScrollView> alive(this);
    // The release point becomes the last sample before the speed is measured.
    dragTo(position, time);
    if (alive)
        releaseDrag(releaseVelocity(time));
}

void ScrollView::releaseDrag(const QPointF &velocity) {
    if (!m_dragging)
        return;
    m_dragging = false;
    m_samples.clear();
    // Paging runs take the scroll animation's length; `decelerationTarget` sets its own.
    int milliseconds = qRound(scrollAnimationSeconds * 1000);
    const QPointF target =
        m_pagingEnabled ? pageTarget(velocity) : decelerationTarget(velocity, &milliseconds);
    // A drag already at its target decelerates not at all.
    const bool willDecelerate = !samePoint(target, m_contentOffset);
    const QPointer<ScrollView> alive(this);
    if (m_delegate)
        m_delegate->scrollViewDidEndDragging(this, willDecelerate);
    if (alive && willDecelerate)
        startRun(Run::Deceleration, target, milliseconds);
}

QPointF ScrollView::releaseVelocity(qint64 releaseTime) const {
    // Worked example: samples at 900 ms, y 400 and 1000 ms, y 300, released at 1000 give (400 -
    // 300) / 100 = 1 point/ms of offset growth.
    QList<Sample> recent;
    for (const Sample &sample : m_samples) {
        if (sample.time >= releaseTime - velocityWindowMs)
            recent.append(sample);
    }
    // A finger held still through the last 100 ms leaves one sample or none, so the speed is zero.
    if (recent.size() < 2)
        return {};
    const qint64 elapsed = recent.last().time - recent.first().time;
    if (elapsed <= 0)
        return {};
    // The finger moves one way, the offset the other.
    return (recent.first().position - recent.last().position) / qreal(elapsed);
}

QPointF ScrollView::pageTarget(const QPointF &velocity) const {
    const QPointF minimum = minimumContentOffset();
    const QPointF maximum = maximumContentOffset();
    // An axis that cannot scroll keeps its offset.
    QPointF target = m_contentOffset;
    if (canScrollHorizontally())
        target.setX(pageAlong(m_contentOffset.x(), velocity.x(), m_dragStartOffset.x(), width(),
                              minimum.x(), maximum.x()));
    if (canScrollVertically())
        target.setY(pageAlong(m_contentOffset.y(), velocity.y(), m_dragStartOffset.y(), height(),
                              minimum.y(), maximum.y()));
    return target;
}

QPointF ScrollView::decelerationTarget(const QPointF &velocity, int *milliseconds) const {
    // The faster axis decides whether the release moves at all.
    const qreal speed = std::max(std::abs(velocity.x()), std::abs(velocity.y()));
    if (speed < restingSpeed)
        return m_contentOffset;
    // The distance a speed decaying by the rate every millisecond covers before it stops.
    const QPointF projected =
        m_contentOffset + velocity * (m_decelerationRate / (1 - m_decelerationRate));
    const QPointF clamped = clampedOffset(projected);
    const QPointF target(canScrollHorizontally() ? clamped.x() : m_contentOffset.x(),
                         canScrollVertically() ? clamped.y() : m_contentOffset.y());
    const qreal full = QLineF(m_contentOffset, projected).length();
    const qreal travelled = QLineF(m_contentOffset, target).length();
    // The milliseconds for speed*r^n to fall to the resting speed, so n = ln(resting/speed)/ln(r);
    // 1 point/ms at 0.99 gives about 298.
    const qreal duration = std::log(restingSpeed / speed) / std::log(m_decelerationRate);
    // Stopped early by an edge, the content gets there sooner.
    *milliseconds = std::clamp(int(duration * (full > 0 ? travelled / full : 0)),
                               shortestDecelerationMs, longestDecelerationMs);
    return target;
}

QPointF ScrollView::restingPage() const {
    // During a run, the page it is heading for counts, not the one it is passing.
    const QPointF from =
        m_run == Run::None ? m_contentOffset : m_runAnimation->endValue().toPointF();
    QPointF page = from;
    // Example: a 400 wide view at x 590 rounds to 1.475, then 1, so its page is at 400.
    if (width() > 0)
        page.setX(std::round(from.x() / width()) * width());
    if (height() > 0)
        page.setY(std::round(from.y() / height()) * height());
    return page;
}

void ScrollView::startRun(Run run, const QPointF &target, int milliseconds) {
    const QPointer<ScrollView> alive(this);
    // Stopping the current run first ends a deceleration, with its delegate call, before a new one
    // begins.
    stopRun();
    if (!alive)
        return;
    if (run == Run::Deceleration) {
        // Set before the delegate call, so the delegate already sees the view as decelerating.
        m_decelerating = true;
        if (m_delegate)
            m_delegate->scrollViewWillBeginDecelerating(this);
        if (!alive)
            return;
    }
    m_run = run;
    if (Animation::isInstant() || milliseconds <= 0) {
        applyContentOffset(target);
        // A callback may have started another run meanwhile; only this run is finished.
        if (alive && m_run == run)
            finishRun();
        return;
    }
    m_runAnimation->setStartValue(m_contentOffset);
    m_runAnimation->setEndValue(target);
    m_runAnimation->setDuration(milliseconds);
    // Decelerations slow down towards their end; code-driven moves ease in and out.
    m_runAnimation->setEasingCurve(run == Run::Deceleration ? QEasingCurve::OutCubic
                                                            : QEasingCurve::InOutQuad);
    m_runAnimation->start();
}

void ScrollView::finishRun() {
    const Run run = m_run;
    // Cleared before the delegate runs, so it may start a new run.
    m_run = Run::None;
    if (run == Run::Deceleration) {
        m_decelerating = false;
        if (m_delegate)
            m_delegate->scrollViewDidEndDecelerating(this);
    } else if (run == Run::Animation && m_delegate) {
        m_delegate->scrollViewDidEndScrollingAnimation(this);
    }
}

void ScrollView::stopRun() {
    if (m_run == Run::None)
        return;
    const Run run = m_run;
    // A stopped deceleration is reported here; a stopped code animation gets no end callback.
    m_run = Run::None;
    m_runAnimation->stop();
    if (run == Run::Deceleration) {
        m_decelerating = false;
        if (m_delegate)
            m_delegate->scrollViewDidEndDecelerating(this);
    }
}

void ScrollView::endTouch() {
    m_touch = Touch::None;
    m_forwardedTo = nullptr;
}

void ScrollView::applyContentOffset(const QPointF &offset) {
    // An unchanged offset neither lays out nor tells the delegate.
    if (offset == m_contentOffset)
        return;
    m_contentOffset = offset;
    updateContentGeometry();
    const QPointer<ScrollView> alive(this);
    layoutSubviews();
    if (alive && m_delegate)
        m_delegate->scrollViewDidScroll(this);
}

void ScrollView::updateContentGeometry() {
    // The content widget reaches at least to the view's far edges, so that subviews beyond
    // the content size still show.
    const qreal contentWidth = std::max(m_contentSize.width(), m_contentOffset.x() + width());
    const qreal contentHeight = std::max(m_contentSize.height(), m_contentOffset.y() + height());
    const QRect geometry(qRound(-m_contentOffset.x()), qRound(-m_contentOffset.y()),
                         std::max(0, int(std::ceil(contentWidth))),
                         std::max(0, int(std::ceil(contentHeight))));
    // An unchanged geometry does not tell nested views.
    if (geometry == m_contentView->geometry())
        return;
    m_contentView->setGeometry(geometry);
    tellNestedWindowAreaChanged();
}

void ScrollView::tellNestedWindowAreaChanged() {
    // Scroll views in the content now show another part of themselves in the window.
    QList<QPointer<ScrollView>> nested;
    // `findChildren` is recursive, so every scroll view nested at any depth is told; they are held
    // in QPointers because a callback may delete others.
    for (ScrollView *view : m_contentView->findChildren<ScrollView *>())
        nested.append(view);
    for (const QPointer<ScrollView> &view : std::as_const(nested)) {
        if (ScrollView *alive = view.data())
            alive->windowAreaChanged();
    }
}

} // namespace platform
