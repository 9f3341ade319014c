#pragma once

#include <QPoint>
#include <QPointer>
#include <QWidget>

#include <functional>

// A user's pointer on a shown window: presses, moves and releases go to the window, which
// hands them to the widget under the pointer (and later to the one that took the press), as
// the desktop would. Points are in the coordinates the widget had when the finger went down,
// so a drag keeps its course while the content moves under it. Each step is `stepMs` later
// on the events' clock; nothing actually waits.
class Finger {
public:
    explicit Finger(QWidget *widget);

    void press(QPoint point);
    void moveTo(QPoint point, int stepMs = 1);
    void release(int stepMs = 1);

    void tap(QPoint point);
    // The desktop's right click at a point: a press and a release of the secondary button.
    void rightClick(QPoint point);
    // Taps the middle of the part of `inside`, a widget inside this one, that shows in this
    // one: a tile half scrolled out of its page is tapped where it can be seen.
    void tapShownPart(const QWidget *inside);
    // Two taps at one point in quick succession. Separate tap() calls never make one: each
    // release moves the events' clock past the double-click time.
    void doubleTap(QPoint point);
    // A double tap by a hand slower than the application: once the first tap is done,
    // `between` runs (waits for what that tap started), and the second press and release
    // follow at the same place in the window, 100 ms after the first on the events' clock.
    void slowDoubleTap(QPoint point, const std::function<void()> &between);
    // From `from` to `to` in equal steps, then lifted where it stopped.
    void drag(QPoint from, QPoint to, int steps = 10, int stepMs = 1);
    // Turns the wheel over `point` by `angleDelta` (120 is one notch; positive turns up or
    // left). The event goes to the widget under the point and up through its parents until
    // one takes it; answers whether one did.
    bool wheel(QPoint point, QPoint angleDelta);

private:
    QPoint inWindow(QPoint point) const;

    QPointer<QWidget> m_widget;
    QPoint m_origin;
    QPoint m_at;
};
