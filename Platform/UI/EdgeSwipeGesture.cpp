#include "EdgeSwipeGesture.h"

#include <QCoreApplication>
#include <QMouseEvent>

namespace platform {

EdgeSwipeGesture::EdgeSwipeGesture(QObject *parent) : QObject(parent) {}

EdgeSwipeGesture::~EdgeSwipeGesture() {
    detach();
}

void EdgeSwipeGesture::attach(QWidget *view) {
    detach();
    if (!view)
        return;
    m_view = view;
    // Presses go to the widget under the mouse, which may be any child of the view.
    QCoreApplication::instance()->installEventFilter(this);
}

void EdgeSwipeGesture::detach() {
    if (QCoreApplication *application = QCoreApplication::instance())
        application->removeEventFilter(this);
    m_view = nullptr;
    m_tracking = false;
}

bool EdgeSwipeGesture::eventFilter(QObject *watched, QEvent *event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease)
        return false;
    QWidget *view = m_view;
    const auto *mouse = static_cast<QMouseEvent *>(event);
    if (!view || mouse->button() != Qt::LeftButton)
        return false;
    const QPoint global = mouse->globalPosition().toPoint();
    if (type == QEvent::MouseButtonPress) {
        // The filter sees a press once for each widget it travels through.
        auto *widget = qobject_cast<QWidget *>(watched);
        if (m_tracking || !widget || !view->isVisible() ||
            (widget != view && !view->isAncestorOf(widget)))
            return false;
        const QPoint local = view->mapFromGlobal(global);
        if (view->rect().contains(local) && local.x() < edgeWidth) {
            m_tracking = true;
            m_start = global;
        }
        return false;
    }
    if (!m_tracking)
        return false;
    m_tracking = false;
    // Reported after the release has been delivered: what it leads to may move the view.
    if (global.x() - m_start.x() >= view->width() / 3)
        QMetaObject::invokeMethod(this, &EdgeSwipeGesture::recognized, Qt::QueuedConnection);
    return false;
}

} // namespace platform
