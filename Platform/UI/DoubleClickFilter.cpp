#include "DoubleClickFilter.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QEvent>
#include <QPointer>

#include <utility>

namespace platform {

namespace {

QPointer<DoubleClickFilter> g_installed;

} // namespace

void DoubleClickFilter::install() {
    QCoreApplication *application = QCoreApplication::instance();
    if (g_installed || !application)
        return;
    g_installed = new DoubleClickFilter(application);
    application->installEventFilter(g_installed);
}

void DoubleClickFilter::noteAction() {
    if (DoubleClickFilter *filter = g_installed)
        filter->m_acted = true;
}

bool DoubleClickFilter::repeatsAnAction() {
    const DoubleClickFilter *filter = g_installed;
    return filter && filter->m_secondPress && filter->m_acted;
}

bool DoubleClickFilter::eventFilter(QObject *watched, QEvent *event) {
    const QEvent::Type type = event->type();
    // The window sees each press and key once, before any widget or gesture does.
    if (watched->isWindowType()) {
        switch (type) {
        case QEvent::MouseButtonPress:
        case QEvent::KeyPress:
            m_actedBefore = type == QEvent::MouseButtonPress && m_acted;
            m_acted = false;
            m_secondPress = false;
            m_swallowing = false;
            break;
        case QEvent::MouseButtonDblClick:
            m_secondPress = true;
            m_acted = m_acted || m_actedBefore;
            m_swallowing = m_acted;
            // Kept from the window, so no widget ever takes it for a press.
            return m_swallowing;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }
    switch (type) {
    case QEvent::MouseButtonDblClick:
        // On a button the release that follows does nothing either, as it is not down then.
        return m_swallowing || qobject_cast<QAbstractButton *>(watched);
    case QEvent::MouseMove:
        return m_swallowing;
    case QEvent::MouseButtonRelease:
        return std::exchange(m_swallowing, false);
    default:
        return QObject::eventFilter(watched, event);
    }
}

} // namespace platform
