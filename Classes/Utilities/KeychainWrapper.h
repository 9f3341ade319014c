#pragma once

#include <QByteArray>
#include <QLatin1String>
#include <QString>
#include <QVariantMap>

#include <optional>

// Short texts kept in the user's keychain as generic-password items of the service
// "tarnwell", one per identifier. Failures are quiet: a look-up answers nothing, a write
// answers false.
class KeychainWrapper {
public:
    static constexpr QLatin1String Service{"tarnwell"};
    // The device identifier shared by the maker's applications, and its description.
    static constexpr QLatin1String UnifiedIdIdentifier{"tarnwell_unified_id"};
    static constexpr QLatin1String UnifiedDescriptionIdentifier{"tarnwell_unified_description"};
    static constexpr QLatin1String DefaultUnifiedDescription{"Kelvo PRO"};

    KeychainWrapper() = delete;

    // The query that names the item: its class, service, and the identifier's UTF-8 bytes
    // as both generic attribute and account.
    static QVariantMap setupSearchDirectoryForIdentifier(const QString &identifier);
    static std::optional<QByteArray>
    searchKeychainCopyMatchingIdentifier(const QString &identifier);
    // The item's data as UTF-8 text; nothing when there is no item or it is not UTF-8.
    static std::optional<QString> keychainStringFromMatchingIdentifier(const QString &identifier);
    // Adds the item, or replaces its data when it already exists.
    static bool createKeychainValue(const QString &value, const QString &identifier);
    // Replaces the data of an existing item; false when there is none.
    static bool updateKeychainValue(const QString &value, const QString &identifier);
};
