#pragma once

#include <QAbstractButton>

namespace platform {

// The navigation bar's back button: a chevron pointing left, drawn in the button's text
// colour, then the title of the screen it goes back to, if any. It is at least
// minimumSide points wide and high, so a finger finds it easily.
class BackButton : public QAbstractButton {
    Q_OBJECT

public:
    static constexpr int minimumSide = 44;
    // The chevron: its box and the width of its strokes, in points.
    static constexpr qreal chevronWidth = 12.5;
    static constexpr qreal chevronHeight = 21;
    static constexpr qreal chevronStroke = 3;
    // From the button's left edge to the chevron, and from the chevron to the title.
    static constexpr int leadingInset = 8;
    static constexpr int titleGap = 6;

    explicit BackButton(const QString &title, QWidget *parent = nullptr);

    // Where the chevron is drawn, in the button's coordinates.
    QRectF chevronRect() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace platform
