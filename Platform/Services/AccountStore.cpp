/*
 * Grants access to accounts of a type by reading their user names from the service settings and
 * each name's token from the keychain on a pool thread. A granted access replaces the cached
 * accounts of that type, and the handler is called on that pool thread either way. Twitter is the
 * only type kept. accountsWithAccountType reads the cache under the same mutex, so it answers
 * nothing for a type until access to it has been granted.
 */
#include "AccountStore.h"

#include "Keychain.h"
#include "Platform/Core/ServiceSettings.h"

#include <QThreadPool>
#include <QVariantList>

namespace platform {

namespace {

// A token goes into a request header: visible ASCII only, so it cannot end the header.
bool isTokenText(const QByteArray &token) {
    // An empty token is refused.
    if (token.isEmpty())
        return false;
    for (const char c : token) {
        // Spaces, control characters such as CR and LF, and bytes from 0x80 up (negative as signed
        // char) all fail this range.
        if (c < 0x21 || c > 0x7e)
            return false;
    }
    return true;
}

} // namespace

const QString AccountStore::twitterAccountType = QStringLiteral("twitter");
const QString AccountStore::twitterAccountsSettingKey = QStringLiteral("twitterAccounts");
const QString AccountStore::twitterKeychainService = QStringLiteral("kelvo.twitter");

void AccountStore::requestAccessToAccountsWithType(const QString &accountType,
                                                   AccessHandler handler) {
    // The keychain may block for a while: never on the caller's thread.
    QThreadPool::globalInstance()->start(
        [this, accountType, handler = std::move(handler)] { readAccounts(accountType, handler); });
}

QList<Account> AccountStore::accountsWithAccountType(const QString &accountType) const {
    QMutexLocker locker(&m_mutex);
    QList<Account> accounts;
    for (const Account &account : m_accounts) {
        if (account.accountType == accountType)
            accounts.append(account);
    }
    return accounts;
}

void AccountStore::readAccounts(const QString &accountType, const AccessHandler &handler) {
    if (accountType != twitterAccountType) {
        handler(false, ErrorAccountTypeInvalid,
                QStringLiteral("accounts of type \"%1\" are not kept").arg(accountType.left(32)));
        return;
    }
    QStringList names;
    for (const QVariant &entry :
         ServiceSettings::shared().value(twitterAccountsSettingKey).toList()) {
        const QString name = entry.toString().trimmed();
        // Blank and repeated names are dropped and the first occurrence keeps its place; ["a", " a
        // ", ""] gives ["a"].
        if (!name.isEmpty() && !names.contains(name))
            names.append(name);
    }
    if (names.isEmpty()) {
        handler(false, ErrorAccountNotFound, QStringLiteral("no Twitter account is set up"));
        return;
    }

    QList<Account> accounts;
    QString lastError;
    for (const QString &name : std::as_const(names)) {
        const KeychainResult result =
            Keychain::shared().copyMatching({{Keychain::ClassKey, Keychain::ClassGenericPassword},
                                             {Keychain::ServiceKey, twitterKeychainService},
                                             {Keychain::AccountKey, name}});
        // An account whose token cannot be read or is not token text is skipped while the others
        // are still granted; only the last failure's text is kept for the message.
        if (result.isSuccess() && isTokenText(result.data()))
            accounts.append(Account{accountType, name, result.data()});
        else
            lastError = result.isSuccess() ? QStringLiteral("the stored token is not token text")
                                           : result.errorText();
    }
    if (accounts.isEmpty()) {
        handler(false, ErrorCredentialNotFound,
                QStringLiteral("no Twitter account's token can be read: %1").arg(lastError));
        return;
    }
    {
        QMutexLocker locker(&m_mutex);
        // The old accounts of this type are swapped for the new ones under one lock, so a reader
        // sees either the old set or the new one.
        m_accounts.removeIf(
            [&](const Account &account) { return account.accountType == accountType; });
        m_accounts.append(accounts);
    }
    // The handler runs after the lock is released.
    handler(true, 0, QString());
}

} // namespace platform
