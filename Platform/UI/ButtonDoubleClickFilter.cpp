#include "ButtonDoubleClickFilter.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QEvent>
#include <QPointer>

namespace platform {

void ButtonDoubleClickFilter::install() {
    static QPointer<ButtonDoubleClickFilter> installed;
    QCoreApplication *application = QCoreApplication::instance();
    if (installed || !application)
        return;
    installed = new ButtonDoubleClickFilter(application);
    application->installEventFilter(installed);
}

bool ButtonDoubleClickFilter::eventFilter(QObject *watched, QEvent *event) {
    // The button is not down then, so the release that follows does nothing either.
    if (event->type() == QEvent::MouseButtonDblClick && qobject_cast<QAbstractButton *>(watched))
        return true;
    return QObject::eventFilter(watched, event);
}

} // namespace platform
