/*
 * Recognises taps by filtering every mouse event in the application while never consuming one. A
 * press on the view or a non-button child starts tracking; a move beyond allowableMovement fails
 * the sequence. A release counts a tap and either completes the count or starts the timer for the
 * next one. A completed sequence goes through tapped, which emits recognized at once or, while
 * waiting on another gesture, holds the tap until that one's failed or recognized signal decides
 * it.
 */
#include "TapGesture.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QMouseEvent>

namespace platform {

namespace {

bool isOnButton(QWidget *widget, const QWidget *view) {
    // The walk stops at the view, so the view itself is never tested as a button.
    for (QWidget *at = widget; at && at != view; at = at->parentWidget()) {
        if (qobject_cast<QAbstractButton *>(at))
            return true;
    }
    return false;
}

} // namespace

TapGesture::TapGesture(QWidget *view, int numberOfTaps)
    : QObject(view), m_view(view), m_numberOfTaps(std::max(1, numberOfTaps)) {
    m_nextTap.setSingleShot(true);
    m_nextTap.setInterval(doubleTapIntervalMs);
    connect(&m_nextTap, &QTimer::timeout, this, &TapGesture::fail);
    // Presses go to the widget under the mouse, which may be any child of the view.
    QCoreApplication::instance()->installEventFilter(this);
}

TapGesture::~TapGesture() {
    // The application object may already be gone when the gesture is destroyed.
    if (QCoreApplication *application = QCoreApplication::instance())
        application->removeEventFilter(this);
}

QPointF TapGesture::location(const QWidget *widget) const {
    const QWidget *in = widget ? widget : m_view.data();
    // m_location is global; it is mapped to the widget, or returned as is when there is none.
    return in ? in->mapFromGlobal(m_location) : m_location;
}

void TapGesture::requireToFail(TapGesture *other) {
    // Links to the previous gesture are cut and any tap it held pending is dropped.
    if (m_waitFor)
        disconnect(m_waitFor, nullptr, this, nullptr);
    m_waitFor = other;
    m_pending = false;
    if (!other)
        return;
    connect(other, &TapGesture::recognized, this, &TapGesture::otherRecognized);
    connect(other, &TapGesture::failed, this, &TapGesture::otherFailed);
}

void TapGesture::reset() {
    m_tracking = false;
    m_taps = 0;
    m_nextTap.stop();
}

void TapGesture::fail() {
    // failed is emitted only for a sequence that had begun, so a timeout with no taps stays
    // silent.
    const bool started = m_taps > 0 || m_tracking;
    reset();
    if (started)
        emit failed();
}

void TapGesture::tapped(const QPointF &global) {
    reset();
    if (m_waitFor) {
        // A later tap of the other's sequence keeps the first one waiting.
        if (!m_pending) {
            m_pending = true;
            m_location = global;
        }
        return;
    }
    m_location = global;
    emit recognized();
}

void TapGesture::otherRecognized() {
    m_pending = false;
    // If a press is under way, its release must not count here.
    if (m_tracking)
        m_swallow = true;
}

void TapGesture::otherFailed() {
    // Only a pending tap is reported once the other gesture fails.
    if (!m_pending)
        return;
    m_pending = false;
    emit recognized();
}

bool TapGesture::eventFilter(QObject *watched, QEvent *event) {
    // Widgets get the second press of a double click as a double click.
    const QEvent::Type type =
        event->type() == QEvent::MouseButtonDblClick ? QEvent::MouseButtonPress : event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove &&
        type != QEvent::MouseButtonRelease)
        return false;
    QWidget *view = m_view;
    if (!view)
        return false;
    const auto *mouse = static_cast<QMouseEvent *>(event);
    const QPointF global = mouse->globalPosition();
    const auto far = [&global](const QPointF &from) {
        // Distance is Manhattan: 6 right and 5 down is 11, which is beyond 10 and so too far.
        return (global - from).manhattanLength() > allowableMovement;
    };
    if (type == QEvent::MouseButtonPress) {
        // The filter sees a press once for each widget it travels through.
        auto *widget = qobject_cast<QWidget *>(watched);
        // The m_tracking check keeps only the first sight of a press, which the filter sees once
        // per widget it travels through.
        if (m_tracking || mouse->button() != Qt::LeftButton || !widget || !view->isVisible() ||
            (widget != view && !view->isAncestorOf(widget)) || isOnButton(widget, view))
            return false;
        // For example, a second press 350 ms after the last release, or 12 away from the first
        // press, fails the old sequence. fail zeroes m_taps, so this press starts a new one from
        // here.
        if (m_taps > 0 &&
            (qint64(mouse->timestamp()) - m_lastRelease > doubleTapIntervalMs || far(m_start)))
            fail();
        m_nextTap.stop();
        if (m_taps == 0)
            m_start = global;
        m_tracking = true;
        m_swallow = false;
        return false;
    }
    // Moves and releases with no tracked press are ignored.
    if (!m_tracking)
        return false;
    if (type == QEvent::MouseMove) {
        if (far(m_start))
            fail();
        return false;
    }
    // A release of another button leaves the left press tracked.
    if (mouse->button() != Qt::LeftButton)
        return false;
    m_tracking = false;
    if (m_swallow) {
        m_swallow = false;
        reset();
        return false;
    }
    if (far(m_start)) {
        fail();
        return false;
    }
    // The release time uses the event's clock, the same clock the next press is compared on.
    m_lastRelease = qint64(mouse->timestamp());
    if (++m_taps >= m_numberOfTaps)
        tapped(global);
    else
        m_nextTap.start();
    // Events always continue to their widgets.
    return false;
}

} // namespace platform
