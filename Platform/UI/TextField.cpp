/*
 * Makes a frameless, transparent line edit and maps textEdited, which fires on user edits only, to
 * editingChanged, and Return to shouldReturn.
 */
#include "TextField.h"

namespace platform {

TextField::TextField(QWidget *parent) : QLineEdit(parent) {
    setFrame(false);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; }"));
    connect(this, &QLineEdit::textEdited, this, &TextField::editingChanged);
    connect(this, &QLineEdit::returnPressed, this, &TextField::shouldReturn);
}

void TextField::resignFirstResponder() {
    // Only a focused field clears focus.
    if (hasFocus())
        clearFocus();
}

} // namespace platform
