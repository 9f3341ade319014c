/*
 * Resolves a shared identifier on a worker thread: the keychain's stored value, else the device
 * identifier, which it also tries to store. Texts sent earlier are held and passed to the sender
 * with the value, and whenKnown callbacks wait in the same way. This state is shared with the
 * worker, so the thread may outlive the object; finish drops the sender, held texts and waiters,
 * then joins the thread or detaches it.
 */
#include "SharedIdentifier.h"

#include "Utilities/KeychainWrapper.h"

#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QWaitCondition>

#include <optional>
#include <utility>

// Shared with the keychain's thread, which may outlive the object that started it.
struct SharedIdentifier::State {
    QMutex mutex;
    QWaitCondition changed;
    std::optional<QString> unifiedId;
    bool workDone = false;
    Sender sender;
    // Each text as it was handed over.
    QStringList held;
    QList<Waiter> waiters;

    // Callers hold the mutex.
    void publish(const QString &id) {
        unifiedId = id;
        if (sender && !held.isEmpty())
            sender(std::exchange(held, {}), id);
        for (const Waiter &waiter : std::exchange(waiters, {}))
            waiter(id);
        changed.wakeAll();
    }
};

SharedIdentifier::SharedIdentifier(const QString &deviceId, Sender sender)
    : m_state(std::make_shared<State>()) {
    m_state->sender = std::move(sender);
    m_worker = std::thread([state = m_state, deviceId] {
        QString unifiedId = deviceId;
        if (const std::optional<QString> stored =
                KeychainWrapper::keychainStringFromMatchingIdentifier(
                    KeychainWrapper::UnifiedIdIdentifier))
            unifiedId = *stored;
        else if (!KeychainWrapper::createKeychainValue(deviceId,
                                                       KeychainWrapper::UnifiedIdIdentifier))
            qWarning("The shared identifier could not be stored; the device identifier stands in");
        {
            // Published before the description entry is written, so waiters skip the second
            // keychain step.
            QMutexLocker locker(&state->mutex);
            state->publish(unifiedId);
        }
        if (!KeychainWrapper::keychainStringFromMatchingIdentifier(
                KeychainWrapper::UnifiedDescriptionIdentifier))
            KeychainWrapper::createKeychainValue(KeychainWrapper::DefaultUnifiedDescription,
                                                 KeychainWrapper::UnifiedDescriptionIdentifier);
        QMutexLocker locker(&state->mutex);
        state->workDone = true;
        state->changed.wakeAll();
    });
}

SharedIdentifier::~SharedIdentifier() {
    finish(QDeadlineTimer(QDeadlineTimer::Forever));
}

std::optional<QString> SharedIdentifier::value() const {
    QMutexLocker locker(&m_state->mutex);
    return m_state->unifiedId;
}

void SharedIdentifier::send(const QString &text) {
    QMutexLocker locker(&m_state->mutex);
    // Queued before publish; afterwards sent alone at once, or dropped without a sender.
    if (!m_state->unifiedId) {
        m_state->held.append(text);
        return;
    }
    if (m_state->sender)
        m_state->sender({text}, *m_state->unifiedId);
}

void SharedIdentifier::whenKnown(Waiter waiter) {
    QMutexLocker locker(&m_state->mutex);
    if (m_state->unifiedId)
        waiter(*m_state->unifiedId);
    else
        m_state->waiters.append(std::move(waiter));
}

bool SharedIdentifier::waitUntilKnown(QDeadlineTimer deadline) {
    QMutexLocker locker(&m_state->mutex);
    while (!m_state->unifiedId) {
        // On timeout held texts are discarded and never sent.
        if (!m_state->changed.wait(&m_state->mutex, deadline)) {
            m_state->held.clear();
            return false;
        }
    }
    return true;
}

void SharedIdentifier::finish(QDeadlineTimer deadline) {
    if (!m_worker.joinable())
        return;
    bool done = false;
    {
        QMutexLocker locker(&m_state->mutex);
        // Cleared before waiting, so a publish during the wait sends nothing.
        m_state->sender = {};
        m_state->held.clear();
        m_state->waiters.clear();
        while (!m_state->workDone && m_state->changed.wait(&m_state->mutex, deadline)) {
        }
        done = m_state->workDone;
    }
    // Joined only after the work is done; otherwise the detached thread keeps only the shared
    // state alive.
    if (done)
        m_worker.join();
    else
        m_worker.detach();
}
