#pragma once

#include <QColor>
#include <QPixmap>
#include <QPushButton>

// A flat button on a solid blue background that lightens while pressed, with corners rounded
// by cornerRadius points and its content clipped to them.
class SelectImageButton : public QPushButton {
    Q_OBJECT

public:
    static constexpr int cornerRadius = 2;
    static constexpr int backgroundSide = 6;
    static const QColor normalColor;
    static const QColor highlightedColor;

    explicit SelectImageButton(QWidget *parent = nullptr);

    // The background of each state, backgroundSide points square at the screen's scale.
    QPixmap backgroundImage(bool highlighted) const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPixmap m_normalBackground;
    QPixmap m_highlightedBackground;
};
