#pragma once

#include <QByteArray>
#include <QMutex>

#include <optional>

// The command the next pull is answered with, set through "/push/pull-answer"; a pull takes it
// once. Safe to use from any thread.
class PullAnswers {
public:
    void set(const QByteArray &command);
    std::optional<QByteArray> take();

private:
    QMutex m_mutex;
    std::optional<QByteArray> m_next;
};
