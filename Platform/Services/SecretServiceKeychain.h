#pragma once

#include "KeychainBackend.h"

namespace platform {

// The user's keychain: the Secret Service on the D-Bus session bus (gnome-keyring, KWallet),
// reached through qtkeychain. Each call waits for the service's answer. A missing or locked
// service is a failure answered to the caller; nothing is ever kept in a file instead.
class SecretServiceKeychain : public KeychainBackend {
public:
    SecretServiceKeychain() = default;

    KeychainResult read(const QString &service, const QString &account) override;
    KeychainResult write(const QString &service, const QString &account,
                         const QByteArray &data) override;
    KeychainResult remove(const QString &service, const QString &account) override;

private:
    enum class Operation { Read, Write, Remove };

    KeychainResult run(Operation operation, const QString &service, const QString &account,
                       const QByteArray &data);
};

} // namespace platform
