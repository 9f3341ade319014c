#pragma once

#include "Platform/Services/KeychainBackend.h"
#include "Platform/Services/MemoryKeychain.h"

#include <QMutex>
#include <QWaitCondition>

#include <functional>

// A keychain in memory whose calls, while it is held, wait until the test lets them go:
// answered as usual, or failed as a keychain past its deadline fails. A call held ten seconds
// goes on by itself, answered, so a test that never lets go still ends.
class HeldKeychain : public platform::KeychainBackend {
public:
    platform::KeychainResult read(const QString &service, const QString &account) override;
    platform::KeychainResult write(const QString &service, const QString &account,
                                   const QByteArray &data) override;
    platform::KeychainResult remove(const QString &service, const QString &account) override;

    void hold();
    // Lets the held calls and every later one go; when not answering, they fail.
    void release(bool answering = true);
    // The calls that have returned so far.
    int answered() const;

private:
    platform::KeychainResult call(const std::function<platform::KeychainResult()> &work);

    mutable QMutex m_mutex;
    QWaitCondition m_released;
    bool m_held = false;
    bool m_answering = true;
    int m_answered = 0;
    platform::MemoryKeychain m_items;
};
