#pragma once

#include <QLineEdit>

namespace platform {

// A one-line text entry with a placeholder, borderless on its cell. Every change the user
// makes to the text (typing, deleting, pasting, undoing) emits editingChanged(); text set from
// code does not. Return emits shouldReturn(), whose receiver decides whether the keyboard goes.
// Main thread.
class TextField : public QLineEdit {
    Q_OBJECT

public:
    explicit TextField(QWidget *parent = nullptr);

    // Gives up the keyboard: the field stops editing.
    void resignFirstResponder();
    bool isFirstResponder() const { return hasFocus(); }

signals:
    void editingChanged();
    void shouldReturn();
};

} // namespace platform
