#pragma once

#include <QPushButton>
#include <QRect>

// A button that shows its image after its title: the title takes the place the image would
// have in a standard button, and the image follows the title's end by imageGap points
// (imageGapPad on the tablet).
class RightImageButton : public QPushButton {
    Q_OBJECT

public:
    static constexpr int imageGap = 10;
    static constexpr int imageGapPad = 14;

    explicit RightImageButton(QWidget *parent = nullptr);

    // Where the title and the image go inside `contentRect`.
    QRect titleRectForContentRect(const QRect &contentRect) const;
    QRect imageRectForContentRect(const QRect &contentRect) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // The standard layout: the image, then the title, centred together.
    QRect standardImageRect(const QRect &contentRect) const;
    QRect standardTitleRect(const QRect &contentRect) const;
    QSize imageSize() const;
    QSize titleSize() const;
    static int gap();
};
