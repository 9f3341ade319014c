#pragma once

#include <QAbstractButton>

// A page title on the home screen's strip: its text alone, centred, in the palette's button
// text colour; no frame, not even while pressed. Painted directly, since a style sheet on
// each title costs a parse and a polish while the home screen opens.
class TitleButton : public QAbstractButton {
    Q_OBJECT

public:
    explicit TitleButton(const QString &text, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
