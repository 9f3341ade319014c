/*
 * Paints a flat push button by clipping to a rounded rectangle, stretching one of two solid-colour
 * pixmaps over it, and then drawing the style's label on top. The constructor builds both pixmaps
 * once, at the widget's device pixel ratio at that moment, and paintEvent picks the lighter one
 * while isDown() holds.
 */
#include "SelectImageButton.h"

#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionButton>
#include <QStylePainter>

namespace {

QPixmap filledImage(const QColor &color, qreal scale) {
    // At a ratio of 2 this is qRound(6 * 2) = 12 pixels per side; the ratio set below makes the
    // pixmap measure 6 points again.
    const int side = qRound(SelectImageButton::backgroundSide * scale);
    QPixmap image(side, side);
    image.fill(color);
    image.setDevicePixelRatio(scale);
    return image;
}

} // namespace

const QColor SelectImageButton::normalColor(1, 151, 224);
const QColor SelectImageButton::highlightedColor(63, 175, 229);

SelectImageButton::SelectImageButton(QWidget *parent) : QPushButton(parent) {
    setFlat(true);
    m_normalBackground = backgroundImage(false);
    m_highlightedBackground = backgroundImage(true);
}

QPixmap SelectImageButton::backgroundImage(bool highlighted) const {
    return filledImage(highlighted ? highlightedColor : normalColor, devicePixelRatioF());
}

void SelectImageButton::paintEvent(QPaintEvent *) {
    QStylePainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath corners;
    corners.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    painter.setClipPath(corners);
    // A solid image: stretched whole, its caps stay as they are.
    painter.drawPixmap(rect(), isDown() ? m_highlightedBackground : m_normalBackground);
    QStyleOptionButton option;
    initStyleOption(&option);
    painter.drawControl(QStyle::CE_PushButtonLabel, option);
}
