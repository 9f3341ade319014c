#include "EscapeShortcut.h"

#include <QWidget>

namespace platform {

EscapeShortcut::EscapeShortcut(QWidget *view, std::function<void()> action)
    : QShortcut(QKeySequence(Qt::Key_Escape), view) {
    setContext(Qt::WindowShortcut);
    // Repeats would close the screens below one after another.
    setAutoRepeat(false);
    connect(this, &QShortcut::activated, this, std::move(action), Qt::QueuedConnection);
}

} // namespace platform
