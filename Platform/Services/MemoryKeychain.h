#pragma once

#include "KeychainBackend.h"

#include <QHash>
#include <QMutex>
#include <QPair>

namespace platform {

// A keychain held in memory, for tests. While locked every call fails, as a real keychain
// does while the device is locked.
class MemoryKeychain : public KeychainBackend {
public:
    MemoryKeychain() = default;

    KeychainResult read(const QString &service, const QString &account) override;
    KeychainResult write(const QString &service, const QString &account,
                         const QByteArray &data) override;
    KeychainResult remove(const QString &service, const QString &account) override;

    void setLocked(bool locked);
    qsizetype count() const;

private:
    using Name = QPair<QString, QString>;

    mutable QMutex m_mutex;
    QHash<Name, QByteArray> m_items;
    bool m_locked = false;
};

} // namespace platform
