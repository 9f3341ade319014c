/*
 * Detects a left press held close to where it started on the view or any widget inside it. An
 * application-wide event filter starts a single-shot timer on the press, stops it on a large move,
 * and clears the tracking on release. When the timer fires while the press is still tracked and
 * the view is visible, fire sets m_began and emits recognized. The filter returns false on every
 * path, so the press and its moves still reach the widgets under them.
 */
#include "LongPressGesture.h"

#include <QCoreApplication>
#include <QMouseEvent>

namespace platform {

LongPressGesture::LongPressGesture(QWidget *view) : QObject(view), m_view(view) {
    m_timer.setSingleShot(true);
    m_timer.setInterval(minimumPressDurationMs);
    connect(&m_timer, &QTimer::timeout, this, &LongPressGesture::fire);
    // Presses go to the widget under the mouse, which may be any child of the view.
    QCoreApplication::instance()->installEventFilter(this);
}

LongPressGesture::~LongPressGesture() {
    if (QCoreApplication *application = QCoreApplication::instance())
        application->removeEventFilter(this);
}

void LongPressGesture::fire() {
    const QWidget *view = m_view;
    // The view is held in a QPointer, so a destroyed view reads as null here and the timeout
    // reports nothing.
    if (!m_tracking || !view || !view->isVisible())
        return;
    m_began = true;
    emit recognized();
}

bool LongPressGesture::eventFilter(QObject *watched, QEvent *event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove &&
        type != QEvent::MouseButtonRelease)
        return false;
    QWidget *view = m_view;
    if (!view)
        return false;
    const auto *mouse = static_cast<QMouseEvent *>(event);
    const QPoint global = mouse->globalPosition().toPoint();
    if (type == QEvent::MouseButtonPress) {
        // The filter sees a press once for each widget it travels through.
        auto *widget = qobject_cast<QWidget *>(watched);
        // While a press is tracked, m_tracking makes the filter ignore its later deliveries to
        // parent widgets, so m_start stays the point of the first delivery.
        if (m_tracking || mouse->button() != Qt::LeftButton || !widget || !view->isVisible() ||
            (widget != view && !view->isAncestorOf(widget)))
            return false;
        m_tracking = true;
        m_began = false;
        m_start = global;
        m_timer.start();
        return false;
    }
    if (!m_tracking)
        return false;
    if (type == QEvent::MouseMove) {
        // Distance is the Manhattan length: a drift of (6, 5) is 11, which is over 10 and cancels.
        // The press stays tracked, so the release still resets the state.
        if ((global - m_start).manhattanLength() > allowableMovement)
            m_timer.stop();
        return false;
    }
    // Releasing another button leaves the left press tracked.
    if (mouse->button() == Qt::LeftButton) {
        m_tracking = false;
        m_timer.stop();
    }
    return false;
}

} // namespace platform
