/*
 * Draws a title button as its centred text alone, in the widget's font and the palette's button
 * text colour, and keeps it out of keyboard focus.
 */
#include "TitleButton.h"

#include <QPainter>

TitleButton::TitleButton(const QString &text, QWidget *parent) : QAbstractButton(parent) {
    setText(text);
    setFocusPolicy(Qt::NoFocus);
}

void TitleButton::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::ButtonText));
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignCenter, text());
}
