#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace platform {

// A unit of work whose body runs on a thread of its own. start() runs main() there; the
// body ends the operation itself with completeOperation(). A body may also leave it
// unfinished, and then only cancelling its queue moves on. Made with std::make_shared, so
// that a running body keeps its operation alive.
class Operation : public std::enable_shared_from_this<Operation> {
public:
    Operation();
    virtual ~Operation();
    Operation(const Operation &) = delete;
    Operation &operator=(const Operation &) = delete;

    // Runs main() on a new thread and marks the operation executing; an operation cancelled
    // before it starts is only marked finished. A second start does nothing.
    void start();
    // Marks the operation cancelled; the body looks at isCancelled() and stops itself.
    void cancel();
    bool isCancelled() const { return m_cancelled.load(); }
    bool isExecuting() const { return m_executing.load(); }
    bool isFinished() const { return m_finished.load(); }

    // Runs once, on the thread that finishes the operation.
    void setCompletionBlock(std::function<void()> block);

    // Waits until the body's thread has ended. Does nothing before start() and on the
    // body's own thread.
    void join();

protected:
    // The body, on the operation's own thread.
    virtual void main() = 0;
    // Executing NO and finished YES; then the completion block and the queue are told.
    void completeOperation();

private:
    friend class OperationQueue;

    void runBody();
    bool isStarted() const { return m_started.load(); }
    // Whether the body has returned (or will never run); its thread may still be ending.
    bool hasBodyEnded() const { return m_bodyEnded.load(); }
    // Sets the handler called once when the operation finishes, after the completion block;
    // false when the operation already has one or was already started.
    bool attachFinishHandler(std::function<void(Operation *)> handler);

    std::atomic<bool> m_started{false};
    std::atomic<bool> m_cancelled{false};
    std::atomic<bool> m_executing{false};
    std::atomic<bool> m_finished{false};
    std::atomic<bool> m_bodyEnded{false};

    std::mutex m_handlerMutex;
    std::function<void()> m_completionBlock;
    std::function<void(Operation *)> m_finishHandler;

    std::mutex m_threadMutex;
    std::thread m_thread;
};

} // namespace platform
