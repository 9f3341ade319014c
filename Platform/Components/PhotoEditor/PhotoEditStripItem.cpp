/*
 * Draws one strip item in one of four styles. Its size comes from fixed constants per style, or,
 * for a chip, from the width of its caption. Selection changes only colours and outlines and asks
 * for a repaint. The optional Picture callback draws the pictured part inside a box the style
 * chooses. It runs between save and restore so its painter state does not carry over into the
 * caption.
 */
#include "PhotoEditStripItem.h"

#include "PhotoEditorStyle.h"

#include <QFontMetrics>
#include <QPainter>

namespace platform {

namespace {

constexpr int toolWidth = 62;
constexpr int toolHeight = 64;
constexpr int chipHeight = 30;
constexpr int swatchSide = 36;
constexpr int pictureSide = 58;

} // namespace

PhotoEditStripItem::PhotoEditStripItem(Style style, const QString &key, const QString &title,
                                       Picture picture, QWidget *parent)
    : QWidget(parent), m_style(style), m_key(key), m_title(title), m_picture(std::move(picture)) {
    // Taps belong to the strip, which tells a tap from a drag.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setObjectName(key);
    setAccessibleName(title);
    // Sizing to the hint gives the item its final size before the strip positions it.
    resize(sizeHint());
}

void PhotoEditStripItem::setSelected(bool selected) {
    // Returning early avoids a repaint when the state does not change.
    if (selected == m_selected)
        return;
    m_selected = selected;
    update();
}

QSize PhotoEditStripItem::sizeHint() const {
    switch (m_style) {
    case Style::Tool:
        return {toolWidth, toolHeight};
    case Style::Chip:
        // A chip's width is the caption's advance at 13px plus 28 for padding: a caption 50px wide
        // gives 78x30.
        return {QFontMetrics(PhotoEditorStyle::font(13)).horizontalAdvance(m_title) + 28,
                chipHeight};
    case Style::Swatch:
        return {swatchSide, swatchSide};
    case Style::Picture:
        return {pictureSide, pictureSide};
    }
    // Reached only for a value outside the enum.
    return {};
}

void PhotoEditStripItem::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect());
    const QColor lit = m_selected ? PhotoEditorStyle::accent() : PhotoEditorStyle::text();
    switch (m_style) {
    case Style::Tool: {
        painter.setPen(QPen(lit, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        if (m_picture) {
            painter.save();
            // A 26x26 box, centred horizontally and 9px from the top, ends at 35, leaving room for
            // the caption drawn from 40 to 58.
            m_picture(painter, QRectF(box.center().x() - 13, 9, 26, 26));
            painter.restore();
        }
        painter.setFont(PhotoEditorStyle::font(11));
        painter.setPen(m_selected ? PhotoEditorStyle::accent() : PhotoEditorStyle::dimText());
        painter.drawText(QRectF(0, 40, box.width(), 18), Qt::AlignCenter, m_title);
        break;
    }
    case Style::Chip:
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_selected ? PhotoEditorStyle::accent() : PhotoEditorStyle::control());
        // A corner radius of half the height gives the chip rounded pill ends.
        painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
        painter.setFont(PhotoEditorStyle::font(13, m_selected));
        painter.setPen(m_selected ? QColor(Qt::white) : PhotoEditorStyle::text());
        painter.drawText(box, Qt::AlignCenter, m_title);
        break;
    case Style::Swatch:
        painter.setPen(m_selected ? QPen(Qt::white, 2.5) : QPen(QColor(255, 255, 255, 60), 1));
        // The key is read as a colour name, the same names the panel turns into QColor values on a
        // tap.
        painter.setBrush(QColor(m_key));
        // The 3px inset leaves room for the 2.5px selection ring inside the widget.
        painter.drawEllipse(box.adjusted(3, 3, -3, -3));
        break;
    case Style::Picture:
        painter.setPen(m_selected ? QPen(PhotoEditorStyle::accent(), 2.5) : Qt::NoPen);
        painter.setBrush(PhotoEditorStyle::control());
        painter.drawRoundedRect(box.adjusted(1.5, 1.5, -1.5, -1.5), 10, 10);
        if (m_picture) {
            painter.save();
            // A 9px inset on the 58px tile leaves a 40x40 box for the picture.
            m_picture(painter, box.adjusted(9, 9, -9, -9));
            painter.restore();
        } else {
            // No picture: "none".
            painter.setPen(QPen(PhotoEditorStyle::dimText(), 2));
            painter.setBrush(Qt::NoBrush);
            const QRectF ring = box.adjusted(17, 17, -17, -17);
            painter.drawEllipse(ring);
            // The ends are pulled in by 3.5 on each axis so the slash stays inside the ring.
            painter.drawLine(ring.bottomLeft() + QPointF(3.5, -3.5),
                             ring.topRight() + QPointF(-3.5, 3.5));
        }
        break;
    }
}

} // namespace platform
