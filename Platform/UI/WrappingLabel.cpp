/*
 * Paints plain text with its own QTextLayout instead of QLabel's drawing, so the size hints and
 * painting share one line-breaking rule. layOut breaks at word boundaries or anywhere and stacks
 * the lines, and heightForWidth, sizeHint and paintEvent each lay the text out afresh from text().
 */
#include "WrappingLabel.h"

#include <QPainter>
#include <QTextLayout>

#include <cmath>

namespace platform {

namespace {

// No text is as narrow as nothing: a label keeps room for a few characters.
constexpr int kMinimumCharacters = 4;

QString laidOutText(const QString &text) {
    QString lines = text;
    // Each newline becomes a line separator, which the layout takes as the start of a new line.
    lines.replace(QLatin1Char('\n'), QChar::LineSeparator);
    return lines;
}

} // namespace

WrappingLabel::WrappingLabel(const QString &text, QWidget *parent) : QLabel(text, parent) {
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    QSizePolicy policy = sizePolicy();
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

qreal WrappingLabel::layOut(QTextLayout &layout, qreal width) const {
    QTextOption option(alignment());
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.setFont(font());
    layout.beginLayout();
    qreal height = 0;
    // Every line gets the whole width and sits right under the one before; the loop ends when the
    // text runs out, so empty text gives height 0.
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, height));
        height += line.height();
    }
    layout.endLayout();
    return height;
}

int WrappingLabel::heightForWidth(int width) const {
    const QMargins margins = contentsMargins();
    QTextLayout layout(laidOutText(text()));
    // A width at or below the side margins still lays out at one pixel, so the width stays
    // positive.
    const int textWidth = std::max(1, width - margins.left() - margins.right());
    return int(std::ceil(layOut(layout, textWidth))) + margins.top() + margins.bottom();
}

QSize WrappingLabel::sizeHint() const {
    const QMargins margins = contentsMargins();
    QTextLayout layout(laidOutText(text()));
    // At an unlimited width lines break only at newlines, so maximumWidth is the longest line's
    // natural width.
    layOut(layout, QWIDGETSIZE_MAX);
    const int width = int(std::ceil(layout.maximumWidth())) + margins.left() + margins.right();
    return QSize(width, heightForWidth(width));
}

QSize WrappingLabel::minimumSizeHint() const {
    const QMargins margins = contentsMargins();
    const int width =
        fontMetrics().averageCharWidth() * kMinimumCharacters + margins.left() + margins.right();
    return QSize(width, fontMetrics().height() + margins.top() + margins.bottom());
}

void WrappingLabel::paintEvent(QPaintEvent *) {
    const QRect area = contentsRect();
    QTextLayout layout(laidOutText(text()));
    const qreal height = layOut(layout, area.width());
    qreal top = area.top();
    // Horizontal alignment is already in the text option; only vertical alignment moves the block.
    // For example, text 30 high, vertically centred in an area 50 high, starts 10 below the top.
    if (alignment() & Qt::AlignVCenter)
        top += (area.height() - height) / 2;
    else if (alignment() & Qt::AlignBottom)
        top += area.height() - height;
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    layout.draw(&painter, QPointF(area.left(), top));
}

} // namespace platform
