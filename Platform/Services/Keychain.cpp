/*
 * Keeps generic passwords through a replaceable backend, which by default is a Secret Service one
 * made on first use. Each call first reduces its dictionary to a service and account pair. It
 * refuses other item classes, an empty service, a missing account, and a generic attribute that
 * differs from the account. Adding and updating each read and then write under one write lock, so
 * two threads cannot both find an item absent and both add it. The backend is fetched under a
 * separate lock.
 */
#include "Keychain.h"

#include "SecretServiceKeychain.h"

#include <QMutexLocker>

#include <optional>

namespace platform {

namespace {

struct ItemName {
    QString service;
    QString account;
};

KeychainResult invalid(const QString &why) {
    return KeychainResult::failure(KeychainResult::Status::Failed, why);
}

// The item a dictionary names, or the reason it names none.
std::optional<ItemName> itemName(const QVariantMap &query, KeychainResult *error) {
    if (query.value(Keychain::ClassKey).toString() != Keychain::ClassGenericPassword) {
        *error = invalid(QStringLiteral("Only generic-password items are kept"));
        return std::nullopt;
    }
    const QString service = query.value(Keychain::ServiceKey).toString();
    if (service.isEmpty()) {
        *error = invalid(QStringLiteral("The item names no service"));
        return std::nullopt;
    }
    // Presence, not emptiness, is checked, so an empty account is accepted and only a missing one
    // is refused.
    if (!query.contains(Keychain::AccountKey)) {
        *error = invalid(QStringLiteral("The item names no account"));
        return std::nullopt;
    }
    // Account and generic attribute are compared as bytes: account "alice" with generic "alice"
    // passes, and generic "bob" is refused.
    const QByteArray account = query.value(Keychain::AccountKey).toByteArray();
    // The store names an item by service and account alone, so a different generic
    // attribute could not be told apart.
    if (query.contains(Keychain::GenericKey) &&
        query.value(Keychain::GenericKey).toByteArray() != account) {
        *error = invalid(QStringLiteral("The generic attribute differs from the account"));
        return std::nullopt;
    }
    return ItemName{service, QString::fromUtf8(account)};
}

} // namespace

Keychain &Keychain::shared() {
    static Keychain keychain;
    return keychain;
}

// Calls already running keep their own shared pointer, so they finish on the old backend.
void Keychain::setBackend(std::shared_ptr<KeychainBackend> backend) {
    QMutexLocker lock(&m_backendMutex);
    m_backend = std::move(backend);
}

std::shared_ptr<KeychainBackend> Keychain::backend() {
    QMutexLocker lock(&m_backendMutex);
    // Created on first use, under the lock, so concurrent first calls share a single instance.
    if (!m_backend)
        m_backend = std::make_shared<SecretServiceKeychain>();
    return m_backend;
}

KeychainResult Keychain::copyMatching(const QVariantMap &query) {
    // Stays a success unless itemName fills it in with the reason the query names no item.
    KeychainResult error = KeychainResult::success();
    const std::optional<ItemName> name = itemName(query, &error);
    if (!name)
        return error;
    return backend()->read(name->service, name->account);
}

KeychainResult Keychain::add(const QVariantMap &attributes, const QByteArray &data) {
    KeychainResult error = KeychainResult::success();
    const std::optional<ItemName> name = itemName(attributes, &error);
    if (!name)
        return error;
    // Only the when-unlocked accessibility is kept; a missing key is treated the same way.
    if (attributes.contains(AccessibleKey) &&
        attributes.value(AccessibleKey).toString() != AccessibleWhenUnlocked)
        return invalid(QStringLiteral("Unsupported accessibility"));

    const std::shared_ptr<KeychainBackend> store = backend();
    QMutexLocker lock(&m_writeMutex);
    // Read and write happen under the same lock. Any outcome other than found or not found, such
    // as a backend error, is returned unchanged.
    const KeychainResult existing = store->read(name->service, name->account);
    if (existing.isSuccess())
        return KeychainResult::failure(KeychainResult::Status::DuplicateItem,
                                       QStringLiteral("The item already exists"));
    if (existing.status() != KeychainResult::Status::ItemNotFound)
        return existing;
    return store->write(name->service, name->account, data);
}

KeychainResult Keychain::update(const QVariantMap &query, const QByteArray &data) {
    KeychainResult error = KeychainResult::success();
    const std::optional<ItemName> name = itemName(query, &error);
    if (!name)
        return error;

    const std::shared_ptr<KeychainBackend> store = backend();
    QMutexLocker lock(&m_writeMutex);
    // Updating needs an existing item; a missing one returns the read's not-found result.
    const KeychainResult existing = store->read(name->service, name->account);
    if (!existing.isSuccess())
        return existing;
    return store->write(name->service, name->account, data);
}

} // namespace platform
