#include "EscapeShortcut.h"

#include "PresentationContainer.h"

#include <QWidget>

namespace platform {

EscapeShortcut::EscapeShortcut(QWidget *view, std::function<void()> action)
    : QShortcut(QKeySequence(Qt::Key_Escape), view), m_action(std::move(action)) {
    setContext(Qt::WindowShortcut);
    // Repeats would close the screens below one after another.
    setAutoRepeat(false);
    // A screen presented over another leaves the one below on show: both hold the key, and Qt
    // hands an ambiguous key to one of them in turn. Whichever hears it, the uncovered one acts.
    connect(this, &QShortcut::activated, this, &EscapeShortcut::dispatch);
    connect(this, &QShortcut::activatedAmbiguously, this, &EscapeShortcut::dispatch);
}

bool EscapeShortcut::isUncovered() const {
    const auto *view = qobject_cast<const QWidget *>(parent());
    if (!view->isVisible())
        return false;
    const QWidget *window = view->window();
    if (view == window)
        return true;
    const QWidget *layer = view;
    while (layer->parentWidget() != window)
        layer = layer->parentWidget();
    const QObjectList &layers = window->children();
    for (qsizetype index = layers.indexOf(layer) + 1; index < layers.size(); ++index) {
        const auto *above = qobject_cast<const PresentationContainer *>(layers.at(index));
        if (above && above->isVisible())
            return false;
    }
    return true;
}

void EscapeShortcut::dispatch() {
    const QList<EscapeShortcut *> shortcuts =
        qobject_cast<QWidget *>(parent())->window()->findChildren<EscapeShortcut *>();
    for (EscapeShortcut *shortcut : shortcuts) {
        if (shortcut->isEnabled() && shortcut->isUncovered()) {
            QMetaObject::invokeMethod(
                shortcut, [action = shortcut->m_action] { action(); }, Qt::QueuedConnection);
            return;
        }
    }
}

} // namespace platform
