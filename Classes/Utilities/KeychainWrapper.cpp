/*
 * Builds one keychain query per identifier and sends it to the shared platform::Keychain to read,
 * add or replace an item's data. Reads and writes both take their query from
 * setupSearchDirectoryForIdentifier, so every call for one identifier names the same item. Values
 * go in as UTF-8 and come back only when they decode as UTF-8 without error.
 */
#include "KeychainWrapper.h"

#include "Platform/Services/Keychain.h"

#include <QStringDecoder>

using platform::Keychain;
using platform::KeychainResult;

QVariantMap KeychainWrapper::setupSearchDirectoryForIdentifier(const QString &identifier) {
    const QByteArray encodedIdentifier = identifier.toUtf8();
    return {
        {Keychain::ClassKey, QString(Keychain::ClassGenericPassword)},
        {Keychain::ServiceKey, QString(Service)},
        {Keychain::GenericKey, encodedIdentifier},
        {Keychain::AccountKey, encodedIdentifier},
    };
}

std::optional<QByteArray>
KeychainWrapper::searchKeychainCopyMatchingIdentifier(const QString &identifier) {
    const KeychainResult result =
        Keychain::shared().copyMatching(setupSearchDirectoryForIdentifier(identifier));
    if (!result.isSuccess())
        return std::nullopt;
    return result.data();
}

std::optional<QString>
KeychainWrapper::keychainStringFromMatchingIdentifier(const QString &identifier) {
    const std::optional<QByteArray> data = searchKeychainCopyMatchingIdentifier(identifier);
    if (!data)
        return std::nullopt;
    // Stateless so that a sequence cut off at the end counts as an error; a leading
    // byte-order mark is part of the stored text, not a marker to drop.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless |
                                                     QStringDecoder::Flag::ConvertInitialBom);
    // An item stored with empty data decodes to an empty text, not to nothing.
    QString text = decoder.decode(*data);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

bool KeychainWrapper::createKeychainValue(const QString &value, const QString &identifier) {
    QVariantMap attributes = setupSearchDirectoryForIdentifier(identifier);
    // The accessibility attribute is set only on add; the look-up and update queries leave it out.
    attributes.insert(Keychain::AccessibleKey, QString(Keychain::AccessibleWhenUnlocked));
    const KeychainResult result = Keychain::shared().add(attributes, value.toUtf8());
    // An item already under this identifier is not an error: its data is replaced instead, and the
    // write answers what the update answers.
    if (result.status() == KeychainResult::Status::DuplicateItem)
        return updateKeychainValue(value, identifier);
    return result.isSuccess();
}

bool KeychainWrapper::updateKeychainValue(const QString &value, const QString &identifier) {
    return Keychain::shared()
        .update(setupSearchDirectoryForIdentifier(identifier), value.toUtf8())
        .isSuccess();
}
