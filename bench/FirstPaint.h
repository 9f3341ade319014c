#pragma once

#include <QObject>

#include <functional>

class QWidget;

// Start-up children: watches every paint inside one window; once a paint has ended and
// `ready` holds, prints the milliseconds since `startNs` (the monotonic clock's reading the
// parent took just before starting this process) and ends the event loop with 0.
class FirstPaint : public QObject {
public:
    static constexpr const char *usage = "the parent's start time in ns on the monotonic clock";

    FirstPaint(QWidget *window, qint64 startNs, std::function<bool()> ready);

    static qint64 monotonicNs();
    // The start time given as the only argument after the program name; -1 when missing.
    static qint64 startFromArguments(const QStringList &arguments);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void check();

    QWidget *m_window;
    qint64 m_startNs;
    std::function<bool()> m_ready;
    bool m_checkPending = false;
    bool m_done = false;
};
