#pragma once

#include <QDeadlineTimer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <thread>

// The identifier the maker's applications share through the keychain: read, or stored as the
// device identifier when there is none, on a thread of its own, since the keychain may take a
// while to answer. Texts handed over before it is known are held, never the thread that hands
// them, and go to the sender once it is, in their order. Safe to use from any thread.
class SharedIdentifier {
public:
    // Gets texts with the identifier; called under the hand-off's lock, so texts go out in the
    // order they were handed over. It must not call back into this object.
    using Sender = std::function<void(const QStringList &texts, const QString &unifiedId)>;
    using Waiter = std::function<void(const QString &unifiedId)>;

    SharedIdentifier(const QString &deviceId, Sender sender);
    // Waits for the keychain's work unless finish() stopped waiting for it.
    ~SharedIdentifier();
    SharedIdentifier(const SharedIdentifier &) = delete;
    SharedIdentifier &operator=(const SharedIdentifier &) = delete;

    // Nothing until the keychain has answered.
    std::optional<QString> value() const;
    // Sends the text at once when the identifier is known, else holds it.
    void send(const QString &text);
    // Runs the waiter with the identifier: at once when it is known, else on the keychain's
    // thread once it is. Under the hand-off's lock, as the sender.
    void whenKnown(Waiter waiter);
    // Waits for the identifier until the deadline; past it, the texts still held are dropped
    // and false is answered.
    bool waitUntilKnown(QDeadlineTimer deadline);
    // Nothing more is sent or answered. The keychain's work is waited for until the deadline;
    // past it, it ends by itself, and what it finds is dropped.
    void finish(QDeadlineTimer deadline);

private:
    struct State;

    std::shared_ptr<State> m_state;
    std::thread m_worker;
};
