/*
 * Draws a push button with its title first and its icon after it. It works out the standard
 * centred layout of icon then title, then moves the title to where the icon began and the icon
 * past the title's end by the gap. paintEvent draws the style's bevel and places both parts with
 * these rects, and sizeHint widens the button by the gap when there is an icon.
 */
#include "RightImageButton.h"

#include "Platform/Core/Device.h"

#include <QPainter>
#include <QStyleOptionButton>
#include <QStylePainter>

RightImageButton::RightImageButton(QWidget *parent) : QPushButton(parent) {}

int RightImageButton::gap() {
    return platform::Device::isPad() ? imageGapPad : imageGap;
}

QSize RightImageButton::imageSize() const {
    // A null icon takes no room, so a button with text only lays out as a centred title.
    return icon().isNull() ? QSize(0, 0) : iconSize();
}

QSize RightImageButton::titleSize() const {
    return text().isEmpty() ? QSize(0, 0) : fontMetrics().size(Qt::TextShowMnemonic, text());
}

QRect RightImageButton::standardImageRect(const QRect &contentRect) const {
    const QSize image = imageSize();
    const int total = image.width() + titleSize().width();
    // The icon and title together are centred horizontally; each is centred vertically on its own
    // height.
    const int x = contentRect.x() + (contentRect.width() - total) / 2;
    const int y = contentRect.y() + (contentRect.height() - image.height()) / 2;
    return QRect(QPoint(x, y), image);
}

QRect RightImageButton::standardTitleRect(const QRect &contentRect) const {
    const QSize title = titleSize();
    const QRect image = standardImageRect(contentRect);
    const int y = contentRect.y() + (contentRect.height() - title.height()) / 2;
    return QRect(QPoint(image.x() + image.width(), y), title);
}

QRect RightImageButton::titleRectForContentRect(const QRect &contentRect) const {
    QRect title = standardTitleRect(contentRect);
    title.moveLeft(standardImageRect(contentRect).x());
    return title;
}

QRect RightImageButton::imageRectForContentRect(const QRect &contentRect) const {
    const QRect title = standardTitleRect(contentRect);
    QRect image = standardImageRect(contentRect);
    // Example: with content at x 0 and 100 wide, a 20-wide image and a 50-wide title, the standard
    // layout starts at 15. The title moves to 15..65, and the image goes to 35 + 50 - 20 + 10 =
    // 75.
    image.moveLeft(title.x() + title.width() - image.width() + gap());
    return image;
}

QSize RightImageButton::sizeHint() const {
    const QSize base = QPushButton::sizeHint();
    return icon().isNull() ? base : QSize(base.width() + gap(), base.height());
}

void RightImageButton::paintEvent(QPaintEvent *) {
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    painter.drawControl(QStyle::CE_PushButtonBevel, option);
    const QRect content = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
    if (!icon().isNull()) {
        // Disabled takes precedence over pressed; a pressed, enabled button draws its icon in
        // Active mode.
        const QIcon::Mode mode = !isEnabled() ? QIcon::Disabled
                                 : isDown()   ? QIcon::Active
                                              : QIcon::Normal;
        const QRect image = imageRectForContentRect(content);
        painter.drawPixmap(image, icon().pixmap(image.size(), devicePixelRatio(), mode));
    }
    if (!text().isEmpty())
        painter.drawItemText(titleRectForContentRect(content),
                             Qt::AlignCenter | Qt::TextShowMnemonic, palette(), isEnabled(), text(),
                             QPalette::ButtonText);
}
