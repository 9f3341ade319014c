#pragma once

#include "Operation.h"

#include <QDeadlineTimer>

#include <functional>
#include <memory>

namespace platform {

// Runs operations in the order added, at most maxConcurrentOperationCount at once, each on
// its own thread; a queued operation starts as soon as a running one finishes. Safe to use
// from any thread. Destroying the queue cancels its operations, drops those not started and
// waits for the bodies that run to return, so no body outlives the queue's owner.
class OperationQueue {
public:
    // The width of a queue that was given none: the machine's thread count.
    static constexpr int DefaultMaxConcurrentOperationCount = -1;

    explicit OperationQueue(int maxConcurrentOperationCount = DefaultMaxConcurrentOperationCount);
    ~OperationQueue();
    OperationQueue(const OperationQueue &) = delete;
    OperationQueue &operator=(const OperationQueue &) = delete;

    int maxConcurrentOperationCount() const;
    // Values below 1 (other than the default) count as 1.
    void setMaxConcurrentOperationCount(int count);

    // False (with a warning) for an operation that was already started or queued.
    bool addOperation(const std::shared_ptr<Operation> &operation);
    void addOperationWithBlock(std::function<void()> block);

    // Cancels every operation queued or running; cancelled queued ones finish without
    // running their bodies.
    void cancelAllOperations();
    // Operations queued or running that have not finished.
    int operationCount() const;
    // Blocks until every operation added has finished, or the deadline has passed (false).
    // Never call it from one of the queue's own operations, or for a body that leaves its
    // operation unfinished.
    bool waitUntilAllOperationsAreFinished(
        QDeadlineTimer deadline = QDeadlineTimer(QDeadlineTimer::Forever));

private:
    struct State;

    static void startReadyOperations(const std::shared_ptr<State> &state);
    static void operationFinished(const std::shared_ptr<State> &state, Operation *operation);

    std::shared_ptr<State> m_state;
};

} // namespace platform
