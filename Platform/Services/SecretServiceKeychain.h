#pragma once

#include "KeychainBackend.h"

#include <QString>

#include <chrono>

namespace platform {

// The user's keychain: the Secret Service on the D-Bus session bus (gnome-keyring, KWallet),
// reached through qtkeychain. Each call waits for the service's answer up to a deadline; a
// missing, locked or silent service (one showing a password prompt nobody sees) is a failure
// answered to the caller; nothing is ever kept in a file instead.
class SecretServiceKeychain : public KeychainBackend {
public:
    // The service setting that bounds each call's wait, in seconds.
    static const QString deadlineSettingKey;
    static constexpr std::chrono::milliseconds defaultDeadline{3000};

    // Waits for each answer as long as the service setting says, else defaultDeadline.
    SecretServiceKeychain();
    explicit SecretServiceKeychain(std::chrono::milliseconds deadline);

    KeychainResult read(const QString &service, const QString &account) override;
    KeychainResult write(const QString &service, const QString &account,
                         const QByteArray &data) override;
    KeychainResult remove(const QString &service, const QString &account) override;

    // Whether a call of this process is still unanswered past its deadline. Until its answer
    // comes, every call fails at once.
    static bool awaitsLateAnswer();

private:
    enum class Operation { Read, Write, Remove };

    KeychainResult run(Operation operation, const QString &service, const QString &account,
                       const QByteArray &data);

    std::chrono::milliseconds m_deadline;
};

} // namespace platform
