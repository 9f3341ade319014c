#pragma once

#include <QAbstractButton>

namespace platform {

// An on/off switch: a rounded track with a round knob, green and knob at the right when on.
// A tap flips it and emits valueChanged(); setOn() from code changes the look only, as the
// platform's switches do. Main thread.
class Switch : public QAbstractButton {
    Q_OBJECT

public:
    static constexpr int width = 51;
    static constexpr int height = 31;

    explicit Switch(QWidget *parent = nullptr);

    bool isOn() const { return isChecked(); }
    void setOn(bool on) { setChecked(on); }

    QSize sizeHint() const override;

signals:
    // The user flipped it.
    void valueChanged(bool on);

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace platform
