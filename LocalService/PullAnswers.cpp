#include "PullAnswers.h"

#include <QMutexLocker>

void PullAnswers::set(const QByteArray &command) {
    QMutexLocker locker(&m_mutex);
    m_next = command;
}

// Copies and clears under one lock, so each command goes to a single pull.
std::optional<QByteArray> PullAnswers::take() {
    QMutexLocker locker(&m_mutex);
    std::optional<QByteArray> next = m_next;
    m_next.reset();
    return next;
}
