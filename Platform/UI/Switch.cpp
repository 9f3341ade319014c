/*
 * Draws a two-state toggle from its checked state alone and reports user clicks. The constructor
 * makes it a fixed-size checkable button whose clicks become valueChanged. paintEvent draws the
 * track, the knob and, when the switch is disabled, a pale veil.
 */
#include "Switch.h"

#include <QPainter>
#include <QPainterPath>

namespace platform {

namespace {

const QColor kOnColor(76, 217, 100);
const QColor kOffColor(229, 229, 234);

} // namespace

Switch::Switch(QWidget *parent) : QAbstractButton(parent) {
    setCheckable(true);
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(width, height);
    setCursor(Qt::PointingHandCursor);
    // clicked carries the checked state after the toggle, so valueChanged(bool) receives the new
    // value; setChecked from code does not emit clicked.
    connect(this, &QAbstractButton::clicked, this, &Switch::valueChanged);
}

QSize Switch::sizeHint() const {
    return {width, height};
}

void Switch::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset keeps the 1-pixel outline inside the widget: 51x31 gives a 50x30 track
    // with radius 15.
    const QRectF track = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const double radius = track.height() / 2;
    painter.setPen(isOn() ? QPen(kOnColor, 1) : QPen(kOffColor.darker(110), 1));
    painter.setBrush(isOn() ? kOnColor : kOffColor);
    painter.drawRoundedRect(track, radius, radius);
    // For a 30-high track the knob is 27 across, leaving 1.5 on each side.
    const double knob = track.height() - 3;
    const double x = isOn() ? track.right() - knob - 1.5 : track.left() + 1.5;
    painter.setPen(QPen(QColor(0, 0, 0, 40), 1));
    painter.setBrush(Qt::white);
    painter.drawEllipse(QRectF(x, track.top() + 1.5, knob, knob));
    // A translucent white rounded rect over the whole track fades the drawing while disabled.
    if (!isEnabled()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(255, 255, 255, 120));
        painter.drawRoundedRect(track, radius, radius);
    }
}

} // namespace platform
