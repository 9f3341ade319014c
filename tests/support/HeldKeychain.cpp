/*
 * Every keychain call funnels through call(). It waits on m_released while the keychain is held,
 * then either runs the work on the in-memory items or returns a failure, and counts the call once
 * it returns. hold() and release() change the shared flags under m_mutex; release() wakes every
 * waiter.
 */
#include "HeldKeychain.h"

#include <QDeadlineTimer>
#include <QMutexLocker>

using platform::KeychainResult;

KeychainResult HeldKeychain::read(const QString &service, const QString &account) {
    return call([&] { return m_items.read(service, account); });
}

KeychainResult HeldKeychain::write(const QString &service, const QString &account,
                                   const QByteArray &data) {
    return call([&] { return m_items.write(service, account, data); });
}

KeychainResult HeldKeychain::remove(const QString &service, const QString &account) {
    return call([&] { return m_items.remove(service, account); });
}

void HeldKeychain::hold() {
    QMutexLocker locker(&m_mutex);
    m_held = true;
}

void HeldKeychain::release(bool answering) {
    QMutexLocker locker(&m_mutex);
    m_held = false;
    m_answering = answering;
    m_released.wakeAll();
}

int HeldKeychain::answered() const {
    QMutexLocker locker(&m_mutex);
    return m_answered;
}

KeychainResult HeldKeychain::call(const std::function<KeychainResult()> &work) {
    bool answering = true;
    {
        QMutexLocker locker(&m_mutex);
        // The deadline is fixed before the loop, so repeated wakeups never stretch the total wait
        // past ten seconds. When wait() times out it returns false, which ends the loop with
        // whatever m_answering holds.
        const QDeadlineTimer deadline(10000);
        while (m_held && m_released.wait(&m_mutex, deadline)) {
        }
        answering = m_answering;
    }
    // The work runs outside the lock, so hold(), release() and answered() are not blocked by it.
    const KeychainResult result =
        answering ? work()
                  : KeychainResult::failure(KeychainResult::Status::Failed,
                                            QStringLiteral("The keychain gave up"));
    QMutexLocker locker(&m_mutex);
    // The count goes up only after the result exists, so answered() includes only calls that have
    // returned.
    ++m_answered;
    return result;
}
