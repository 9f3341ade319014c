#pragma once

#include <QShortcut>

#include <functional>

class QWidget;

namespace platform {

// Escape on a view, as on any desktop dialog: pressed wherever its window's focus is while the
// view shows, it runs the action on the next turn of the main loop (the action may take the
// view away, and this with it). A key held down acts once. An alert over the view takes the key
// first, and so does a screen presented over it: only the uncovered view's action runs. Belongs
// to the view; main thread.
class EscapeShortcut : public QShortcut {
    Q_OBJECT

public:
    EscapeShortcut(QWidget *view, std::function<void()> action);

private:
    bool isUncovered() const;
    void dispatch();

    std::function<void()> m_action;
};

} // namespace platform
