/*
 * Measures the time to first paint. The constructor filters every event of the application, a
 * paint inside the watched window queues one check, and the check prints the elapsed milliseconds
 * and ends the loop once ready holds.
 */
#include "FirstPaint.h"

#include <QCoreApplication>
#include <QEvent>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <cstdio>

FirstPaint::FirstPaint(QWidget *window, qint64 startNs, std::function<bool()> ready)
    : m_window(window), m_startNs(startNs), m_ready(std::move(ready)) {
    QCoreApplication::instance()->installEventFilter(this);
}

qint64 FirstPaint::monotonicNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

qint64 FirstPaint::startFromArguments(const QStringList &arguments) {
    bool ok = false;
    // Only a lone argument counts: [program, "1500"] gives 1500, while [program] or [program, "x"]
    // leave ok false and give -1.
    const qint64 startNs = arguments.size() == 2 ? arguments.at(1).toLongLong(&ok) : -1;
    return ok ? startNs : -1;
}

bool FirstPaint::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::Paint && !m_checkPending && watched->isWidgetType() &&
        static_cast<QWidget *>(watched)->window() == m_window) {
        m_checkPending = true;
        // The paints of one update run inside one dispatch; this runs once it has returned.
        QTimer::singleShot(0, this, [this] { check(); });
    }
    return QObject::eventFilter(watched, event);
}

void FirstPaint::check() {
    // Cleared first, so that a later paint can queue another check while ready is still false.
    m_checkPending = false;
    if (m_done || !m_ready())
        return;
    m_done = true;
    std::printf("%.3f\n", double(monotonicNs() - m_startNs) / 1e6);
    std::fflush(stdout);
    QCoreApplication::exit(0);
}
