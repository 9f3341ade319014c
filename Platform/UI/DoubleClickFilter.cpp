#include "DoubleClickFilter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QWindow>

#include <algorithm>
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
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick &&
        type != QEvent::MouseButtonRelease && type != QEvent::MouseMove && type != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    // Found by address only: Qt also hands such events to objects half taken apart (a web
    // page's items as it hides), which must not be touched.
    const QWindowList windows = QGuiApplication::topLevelWindows();
    if (event->spontaneous() &&
        std::find(windows.cbegin(), windows.cend(), watched) != windows.cend()) {
        // A window has each press and key from the desktop once, before any widget or gesture.
        if (type == QEvent::MouseButtonDblClick) {
            m_secondPress = true;
            m_acted = m_acted || m_actedBefore;
            m_swallowing = m_acted;
            // Kept from the window, so no widget ever takes it for a press.
            return m_swallowing;
        }
        if (type == QEvent::MouseButtonPress || type == QEvent::KeyPress) {
            m_actedBefore = type == QEvent::MouseButtonPress && m_acted;
            m_acted = false;
            m_secondPress = false;
            m_swallowing = false;
        }
        return false;
    }
    switch (type) {
    case QEvent::MouseButtonDblClick: {
        if (m_swallowing)
            return true;
        // On a button the release that follows does nothing either, as it is not down then.
        const QWidgetList widgets = QApplication::allWidgets();
        const auto widget = std::find(widgets.cbegin(), widgets.cend(), watched);
        return widget != widgets.cend() && qobject_cast<QAbstractButton *>(*widget);
    }
    case QEvent::MouseMove:
        return m_swallowing;
    case QEvent::MouseButtonRelease:
        return std::exchange(m_swallowing, false);
    default:
        return false;
    }
}

} // namespace platform
