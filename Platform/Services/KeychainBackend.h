#pragma once

#include "KeychainResult.h"

#include <QByteArray>
#include <QString>

namespace platform {

// A store of generic-password items, each named by its service and account. Every call is
// synchronous and safe from any thread. A read answers the item's data or ItemNotFound;
// a write adds the item or replaces its data; removing an item that is not there succeeds.
class KeychainBackend {
public:
    virtual ~KeychainBackend();

    virtual KeychainResult read(const QString &service, const QString &account) = 0;
    virtual KeychainResult write(const QString &service, const QString &account,
                                 const QByteArray &data) = 0;
    virtual KeychainResult remove(const QString &service, const QString &account) = 0;

protected:
    KeychainBackend() = default;
    KeychainBackend(const KeychainBackend &) = delete;
    KeychainBackend &operator=(const KeychainBackend &) = delete;
};

} // namespace platform
