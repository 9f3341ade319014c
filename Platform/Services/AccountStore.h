#pragma once

#include "Account.h"

#include <QList>
#include <QMutex>
#include <QString>

#include <functional>

namespace platform {

// The accounts of outside services the user set up. The service settings name them (for
// Twitter the list of user names under "twitterAccounts"); each account's token lives in
// the keychain under the service "kelvo.twitter" and the user name, never in the settings.
// Safe to use from any thread.
class AccountStore {
public:
    // The codes a refused access comes with.
    enum Error {
        ErrorAccountTypeInvalid = 4,
        // No account of the type is set up.
        ErrorAccountNotFound = 6,
        // Accounts are set up but none of their tokens can be read.
        ErrorCredentialNotFound = 11,
    };
    // granted, else errorCode (an Error) and a description for the log.
    using AccessHandler =
        std::function<void(bool granted, int errorCode, const QString &errorDescription)>;

    static const QString twitterAccountType;
    static const QString twitterAccountsSettingKey;
    static const QString twitterKeychainService;

    AccountStore() = default;
    AccountStore(const AccountStore &) = delete;
    AccountStore &operator=(const AccountStore &) = delete;

    // Reads the accounts of the type and their tokens on a worker thread, and answers there.
    void requestAccessToAccountsWithType(const QString &accountType, AccessHandler handler);
    // The accounts read by the last granted access to the type, in the settings' order.
    QList<Account> accountsWithAccountType(const QString &accountType) const;

private:
    void readAccounts(const QString &accountType, const AccessHandler &handler);

    mutable QMutex m_mutex;
    QList<Account> m_accounts;
};

} // namespace platform
