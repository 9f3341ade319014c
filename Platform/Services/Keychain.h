#pragma once

#include "KeychainBackend.h"
#include "KeychainResult.h"

#include <QByteArray>
#include <QLatin1String>
#include <QMutex>
#include <QVariantMap>

#include <memory>

namespace platform {

// The keychain the application talks to. An item is named by a dictionary: its class (a
// generic password), its service and its account (text or UTF-8 bytes), and optionally its
// generic attribute, which must equal the account. Items are kept by the backend: the
// user's Secret Service unless a test hands in another. Safe to use from any thread.
class Keychain {
public:
    static constexpr QLatin1String ClassKey{"class"};
    static constexpr QLatin1String ClassGenericPassword{"genericPassword"};
    static constexpr QLatin1String ServiceKey{"service"};
    static constexpr QLatin1String AccountKey{"account"};
    static constexpr QLatin1String GenericKey{"generic"};
    // Items live in the keyring that the user's session unlocks, so they can only be read
    // while it is unlocked: the one accessibility there is.
    static constexpr QLatin1String AccessibleKey{"accessible"};
    static constexpr QLatin1String AccessibleWhenUnlocked{"whenUnlocked"};

    static Keychain &shared();

    Keychain(const Keychain &) = delete;
    Keychain &operator=(const Keychain &) = delete;

    // Null puts the Secret Service back.
    void setBackend(std::shared_ptr<KeychainBackend> backend);
    std::shared_ptr<KeychainBackend> backend();

    // The data of the one item the query names, or ItemNotFound.
    KeychainResult copyMatching(const QVariantMap &query);
    // Adds the item with the data; DuplicateItem when it already exists.
    KeychainResult add(const QVariantMap &attributes, const QByteArray &data);
    // Replaces the data of the item the query names; ItemNotFound when there is none.
    KeychainResult update(const QVariantMap &query, const QByteArray &data);

private:
    Keychain() = default;

    QMutex m_backendMutex;
    std::shared_ptr<KeychainBackend> m_backend;
    // Keeps the look-up and the write of an add or update together.
    QMutex m_writeMutex;
};

} // namespace platform
