/*
 * Runs operations on their own threads, at most the queue's width at a time. addOperation attaches
 * a finish handler and queues the operation; startReadyOperations moves queued operations to
 * running and starts them outside the lock; when one finishes, operationFinished removes it and
 * starts the next. Finish handlers reach the shared State only through a weak pointer, so one
 * firing after the queue is gone does nothing. The destructor cancels everything, waits out any
 * thread still starting operations, and joins every body started here.
 */
#include "OperationQueue.h"

#include "BlockOperation.h"

#include <QThread>
#include <QtGlobal>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <vector>

namespace platform {

struct OperationQueue::State {
    // Guards every field below; changed wakes the destructor and waitUntilAllOperationsAreFinished
    // when running or starting changes.
    mutable std::mutex mutex;
    std::condition_variable changed;
    int width = DefaultMaxConcurrentOperationCount;
    std::deque<std::shared_ptr<Operation>> queued;
    std::vector<std::shared_ptr<Operation>> running;
    // Every operation started here whose body may still run; waited for at the end.
    std::vector<std::shared_ptr<Operation>> started;
    bool closing = false;
    // Operations are started outside the lock by one thread at a time, which goes round
    // again when another thread asked meanwhile (so a row of cancelled ones never recurses).
    bool starting = false;
    bool startAgain = false;
    // Lets the destructor tell whether it runs inside the starting loop itself, where waiting for
    // that loop to end would never return.
    std::thread::id startingThread;

    // The sentinel width follows the machine's ideal thread count, never less than 1.
    int effectiveWidth() const {
        if (width == DefaultMaxConcurrentOperationCount)
            return std::max(1, QThread::idealThreadCount());
        return width;
    }
    // Moves out the operations whose bodies have returned; the caller drops them outside
    // the lock, since an operation's destructor may do anything.
    std::vector<std::shared_ptr<Operation>> takeEndedBodies() {
        std::vector<std::shared_ptr<Operation>> ended;
        // The still-running operations stay at the front in starting order; the ended ones move to
        // the tail and out.
        const auto end = std::stable_partition(
            started.begin(), started.end(),
            [](const std::shared_ptr<Operation> &operation) { return !operation->hasBodyEnded(); });
        std::move(end, started.end(), std::back_inserter(ended));
        started.erase(end, started.end());
        return ended;
    }
};

OperationQueue::OperationQueue(int maxConcurrentOperationCount)
    : m_state(std::make_shared<State>()) {
    setMaxConcurrentOperationCount(maxConcurrentOperationCount);
}

OperationQueue::~OperationQueue() {
    std::unique_lock lock(m_state->mutex);
    m_state->closing = true;
    // Moving out and then clearing leaves queued surely empty; closing keeps startReadyOperations
    // from starting anything further.
    const std::deque<std::shared_ptr<Operation>> dropped = std::move(m_state->queued);
    m_state->queued.clear();
    for (const std::shared_ptr<Operation> &operation : dropped)
        operation->cancel();
    for (const std::shared_ptr<Operation> &operation : m_state->running)
        operation->cancel();
    // A thread that is starting operations right now may still give one of them a body.
    const std::thread::id self = std::this_thread::get_id();
    m_state->changed.wait(lock,
                          [&] { return !m_state->starting || m_state->startingThread == self; });
    // Copied so the joins run unlocked: a body finishing meanwhile calls operationFinished, which
    // takes this mutex.
    const std::vector<std::shared_ptr<Operation>> started = m_state->started;
    lock.unlock();
    for (const std::shared_ptr<Operation> &operation : started)
        operation->join();
}

int OperationQueue::maxConcurrentOperationCount() const {
    std::lock_guard lock(m_state->mutex);
    return m_state->width;
}

void OperationQueue::setMaxConcurrentOperationCount(int count) {
    {
        std::lock_guard lock(m_state->mutex);
        // Example: 0 or -3 becomes 1; only the default sentinel keeps its own value.
        m_state->width = count == DefaultMaxConcurrentOperationCount ? count : std::max(1, count);
    }
    startReadyOperations(m_state);
}

bool OperationQueue::addOperation(const std::shared_ptr<Operation> &operation) {
    if (!operation)
        return false;
    std::weak_ptr<State> weakState = m_state;
    // The handler holds the state weakly, so a queued operation does not keep its queue's state
    // alive.
    const bool attached = operation->attachFinishHandler([weakState](Operation *finished) {
        if (const std::shared_ptr<State> state = weakState.lock())
            operationFinished(state, finished);
    });
    if (!attached) {
        qWarning("OperationQueue: an operation can be added once, before it starts");
        return false;
    }
    std::vector<std::shared_ptr<Operation>> ended;
    {
        std::lock_guard lock(m_state->mutex);
        m_state->queued.push_back(operation);
        // These are released when ended goes out of scope at the function's end, after the lock.
        ended = m_state->takeEndedBodies();
    }
    startReadyOperations(m_state);
    return true;
}

void OperationQueue::addOperationWithBlock(std::function<void()> block) {
    addOperation(std::make_shared<BlockOperation>(std::move(block)));
}

void OperationQueue::cancelAllOperations() {
    {
        std::lock_guard lock(m_state->mutex);
        // Cancelled queued operations pass the width test in startReadyOperations, so each starts
        // at once and finishes inside start().
        for (const std::shared_ptr<Operation> &operation : m_state->queued)
            operation->cancel();
        for (const std::shared_ptr<Operation> &operation : m_state->running)
            operation->cancel();
    }
    startReadyOperations(m_state);
}

int OperationQueue::operationCount() const {
    std::lock_guard lock(m_state->mutex);
    return int(m_state->queued.size() + m_state->running.size());
}

bool OperationQueue::waitUntilAllOperationsAreFinished(QDeadlineTimer deadline) {
    std::unique_lock lock(m_state->mutex);
    const auto finished = [&] {
        // Operations taken off queued but not yet started still count as pending through starting.
        return m_state->queued.empty() && m_state->running.empty() && !m_state->starting;
    };
    if (deadline.isForever()) {
        m_state->changed.wait(lock, finished);
        return true;
    }
    return m_state->changed.wait_until(lock, deadline.deadline<std::chrono::steady_clock>(),
                                       finished);
}

void OperationQueue::startReadyOperations(const std::shared_ptr<State> &state) {
    std::unique_lock lock(state->mutex);
    // A nested call, from another thread or from this one through a cancelled operation finishing
    // inside start(), only asks for another round, which the loop below picks up.
    if (state->starting) {
        state->startAgain = true;
        return;
    }
    state->starting = true;
    state->startingThread = std::this_thread::get_id();
    std::vector<std::shared_ptr<Operation>> ready;
    do {
        state->startAgain = false;
        // Example: width 2, two running, a cancelled operation at the front: it is taken anyway,
        // since its start() finishes it at once without a thread.
        while (!state->closing && !state->queued.empty() &&
               (state->queued.front()->isCancelled() ||
                int(state->running.size()) < state->effectiveWidth())) {
            std::shared_ptr<Operation> operation = std::move(state->queued.front());
            state->queued.pop_front();
            state->running.push_back(operation);
            state->started.push_back(operation);
            ready.push_back(std::move(operation));
        }
        // Unlocked because start() of a cancelled operation runs its finish handler, which takes
        // this mutex again.
        lock.unlock();
        // A cancelled one finishes inside start(), which asks for another round.
        for (const std::shared_ptr<Operation> &operation : ready)
            operation->start();
        ready.clear();
        lock.lock();
    } while (state->startAgain);
    state->starting = false;
    state->startingThread = {};
    state->changed.notify_all();
}

void OperationQueue::operationFinished(const std::shared_ptr<State> &state, Operation *operation) {
    std::vector<std::shared_ptr<Operation>> dropped;
    {
        std::lock_guard lock(state->mutex);
        // Also an operation started by hand while it waited here.
        const auto isThisOne = [operation](const std::shared_ptr<Operation> &candidate) {
            return candidate.get() == operation;
        };
        const auto running = std::find_if(state->running.begin(), state->running.end(), isThisOne);
        if (running != state->running.end()) {
            // Moved into dropped so the last reference may go after the lock is released.
            dropped.push_back(std::move(*running));
            state->running.erase(running);
        }
        const auto queued = std::find_if(state->queued.begin(), state->queued.end(), isThisOne);
        if (queued != state->queued.end()) {
            dropped.push_back(std::move(*queued));
            state->queued.erase(queued);
        }
        std::vector<std::shared_ptr<Operation>> ended = state->takeEndedBodies();
        std::move(ended.begin(), ended.end(), std::back_inserter(dropped));
    }
    state->changed.notify_all();
    // The freed slot may let a queued operation start.
    startReadyOperations(state);
}

} // namespace platform
