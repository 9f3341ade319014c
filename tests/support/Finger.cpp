/*
 * Turns pointer gestures on a widget into QTest mouse events sent to the widget's top-level
 * window, so Qt routes them to the widget under the pointer as it would real input. press,
 * rightClick and doubleTap record where the widget's top-left sits in the window (m_origin) and
 * the point in window coordinates (m_at). moveTo and release reuse that origin, so a drag has to
 * begin with press. wheel works differently: it builds a QWheelEvent itself and delivers it
 * straight to the widget under the point.
 */
#include "Finger.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QWheelEvent>
#include <QWindow>
#include <QtTest/qtestspontaneevent.h>
#include <QtTest>

Finger::Finger(QWidget *widget) : m_widget(widget) {}

void Finger::press(QPoint point) {
    QWidget *widget = m_widget;
    // If the widget has been deleted, QVERIFY marks the test failed and returns from this method,
    // so no event goes out.
    QVERIFY(widget);
    m_origin = widget->mapTo(widget->window(), QPoint(0, 0));
    m_at = inWindow(point);
    QTest::mousePress(widget->window()->windowHandle(), Qt::LeftButton, {}, m_at);
}

void Finger::moveTo(QPoint point, int stepMs) {
    QWidget *widget = m_widget;
    QVERIFY(widget);
    m_at = inWindow(point);
    QTest::mouseMove(widget->window()->windowHandle(), m_at, stepMs);
}

void Finger::release(int stepMs) {
    QWidget *widget = m_widget;
    QVERIFY(widget);
    QTest::mouseRelease(widget->window()->windowHandle(), Qt::LeftButton, {}, m_at, stepMs);
}

void Finger::tap(QPoint point) {
    press(point);
    release();
}

void Finger::rightClick(QPoint point) {
    QWidget *widget = m_widget;
    QVERIFY(widget);
    m_origin = widget->mapTo(widget->window(), QPoint(0, 0));
    m_at = inWindow(point);
    QTest::mouseClick(widget->window()->windowHandle(), Qt::RightButton, {}, m_at);
}

void Finger::tapShownPart(const QWidget *inside) {
    QWidget *widget = m_widget;
    QVERIFY(widget);
    QVERIFY(inside);
    // This is the inside widget's rectangle in this widget's coordinates, clipped to this widget.
    // With this widget at 100x100 and a 50x50 tile at (0, 80), the shown part is (0, 80, 50, 20)
    // and the tap lands at (24, 89).
    tap(QRect(inside->mapTo(widget, QPoint(0, 0)), inside->size())
            .intersected(widget->rect())
            .center());
}

void Finger::doubleTap(QPoint point) {
    QWidget *widget = m_widget;
    QVERIFY(widget);
    m_origin = widget->mapTo(widget->window(), QPoint(0, 0));
    m_at = inWindow(point);
    QTest::mouseDClick(widget->window()->windowHandle(), Qt::LeftButton, {}, m_at);
}

void Finger::slowDoubleTap(QPoint point, const std::function<void()> &between) {
    QWidget *widget = m_widget;
    QVERIFY(widget);
    // The first tap may take the widget, or its window's contents, away.
    const QPointer<QWindow> window = widget->window()->windowHandle();
    tap(point);
    between();
    // Fails the test if the first tap or between() destroyed the window. The second press goes to
    // the window at the saved m_at, so it lands in the same window place even if the widget is
    // gone.
    QVERIFY(window);
    // Each release moves the clock past the double-click time: back to 100 ms after the press.
    QTest::lastMouseTimestamp -= QTest::mouseDoubleClickInterval - 100;
    QTest::mousePress(window, Qt::LeftButton, {}, m_at);
    QTest::mouseRelease(window, Qt::LeftButton, {}, m_at);
}

void Finger::drag(QPoint from, QPoint to, int steps, int stepMs) {
    press(from);
    for (int step = 1; step <= steps; ++step)
        moveTo(from + (to - from) * step / steps, stepMs);
    release(stepMs);
}

bool Finger::wheel(QPoint point, QPoint angleDelta) {
    // The events' own clock, so that turns far apart in a test also look far apart.
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    QWidget *widget = m_widget;
    if (!widget)
        return false;
    QWidget *window = widget->window();
    const QPoint windowPoint = widget->mapTo(window, point);
    QWidget *target = window->childAt(windowPoint);
    if (!target)
        target = window;
    QWheelEvent event(target->mapFrom(window, windowPoint), window->mapToGlobal(windowPoint),
                      QPoint(), angleDelta, Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    // This is milliseconds since the first wheel turn by any Finger, because the clock is static
    // and started only once.
    event.setTimestamp(ulong(clock.elapsed()));
    // Only a spontaneous event climbs to the parents when ignored.
    QSpontaneKeyEvent::setSpontaneous(&event);
    QApplication::instance()->notify(target, &event);
    return event.isAccepted();
}

QPoint Finger::inWindow(QPoint point) const {
    return m_origin + point;
}
