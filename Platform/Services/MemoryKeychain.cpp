/*
 * Keeps keychain items in a hash keyed by the (service, account) pair. One mutex serialises every
 * call, and the locked flag is checked under it before any item is touched.
 */
#include "MemoryKeychain.h"

#include <QMutexLocker>

namespace platform {

namespace {

KeychainResult lockedResult() {
    return KeychainResult::failure(KeychainResult::Status::Failed,
                                   QStringLiteral("The keychain is locked"));
}

} // namespace

KeychainResult MemoryKeychain::read(const QString &service, const QString &account) {
    QMutexLocker lock(&m_mutex);
    // The lock check comes first, so a locked keychain answers Failed even for an item that does
    // not exist, never ItemNotFound.
    if (m_locked)
        return lockedResult();
    const auto found = m_items.constFind(Name(service, account));
    if (found == m_items.constEnd())
        return KeychainResult::failure(KeychainResult::Status::ItemNotFound,
                                       QStringLiteral("No such item"));
    return KeychainResult::success(*found);
}

KeychainResult MemoryKeychain::write(const QString &service, const QString &account,
                                     const QByteArray &data) {
    QMutexLocker lock(&m_mutex);
    if (m_locked)
        return lockedResult();
    // insert replaces the data of an existing pair, so the last write wins.
    m_items.insert(Name(service, account), data);
    return KeychainResult::success();
}

KeychainResult MemoryKeychain::remove(const QString &service, const QString &account) {
    QMutexLocker lock(&m_mutex);
    if (m_locked)
        return lockedResult();
    // Removing a pair that is not there still succeeds.
    m_items.remove(Name(service, account));
    return KeychainResult::success();
}

void MemoryKeychain::setLocked(bool locked) {
    QMutexLocker lock(&m_mutex);
    // Items are kept while locked, so unlocking makes them readable again.
    m_locked = locked;
}

qsizetype MemoryKeychain::count() const {
    QMutexLocker lock(&m_mutex);
    return m_items.size();
}

} // namespace platform
