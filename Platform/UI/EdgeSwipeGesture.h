#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QWidget>

namespace platform {

// The back gesture of a navigation stack: a press within edgeWidth of a view's left edge,
// dragged to the right by a third of the view's width or more, and released. The press and
// the drag still reach the widgets under them (a tap near the edge taps as before); only the
// finished swipe is reported, on a later turn of the main loop. Watches one view at a time. Main
// thread.
class EdgeSwipeGesture : public QObject {
    Q_OBJECT

public:
    static constexpr int edgeWidth = 20;

    explicit EdgeSwipeGesture(QObject *parent = nullptr);
    ~EdgeSwipeGesture() override;

    QWidget *view() const { return m_view; }
    // Watches `view` from now on, in place of any earlier one.
    void attach(QWidget *view);
    void detach();

signals:
    void recognized();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWidget> m_view;
    bool m_tracking = false;
    QPoint m_start;
};

} // namespace platform
