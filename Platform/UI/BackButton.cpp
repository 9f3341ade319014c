/*
 * Draws a back button as a stroked chevron followed by an optional title, both in the palette's
 * button text colour, and sizes it from those parts.
 */
#include "BackButton.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// Pressed, the button fades as the platform's own does.
constexpr qreal kPressedOpacity = 0.3;

} // namespace

BackButton::BackButton(const QString &title, QWidget *parent) : QAbstractButton(parent) {
    setText(title);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
}

QRectF BackButton::chevronRect() const {
    // Centred vertically: in a 44-point-high button the box starts at (44 - 21) / 2 = 11.5.
    return QRectF(leadingInset, (height() - chevronHeight) / 2, chevronWidth, chevronHeight);
}

QSize BackButton::sizeHint() const {
    // Inset, the chevron rounded up, then the same inset again: 8 + 13 + 8 = 29, raised to 44 when
    // untitled; a title 30 points wide adds 6 + 30, giving 65.
    int width = leadingInset + int(std::ceil(chevronWidth)) + leadingInset;
    if (!text().isEmpty())
        width += titleGap + fontMetrics().horizontalAdvance(text());
    return QSize(std::max(width, minimumSide), minimumSide);
}

void BackButton::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The pressed opacity applies to the chevron and the title alike.
    if (isDown())
        painter.setOpacity(kPressedOpacity);
    const QColor colour = palette().color(QPalette::ButtonText);

    // The strokes stay inside the chevron's box.
    const QRectF box = chevronRect();
    // Half a stroke in from the box, so the round caps and join stay inside it.
    const qreal inset = chevronStroke / 2;
    QPainterPath chevron;
    chevron.moveTo(box.right() - inset, box.top() + inset);
    chevron.lineTo(box.left() + inset, box.center().y());
    chevron.lineTo(box.right() - inset, box.bottom() - inset);
    painter.setPen(QPen(colour, chevronStroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(chevron);

    if (text().isEmpty())
        return;
    painter.setPen(colour);
    const QRectF titleArea(box.right() + titleGap, 0, width() - box.right() - titleGap, height());
    painter.drawText(titleArea, Qt::AlignLeft | Qt::AlignVCenter, text());
}

} // namespace platform
