/*
 * Tests OperationQueue and Operation on worker threads: queue width, order on a narrow queue,
 * cancelling before and during a body, what destroying a queue waits for, and adding from many
 * threads. Bodies block on a QSemaphore gate, so a test can hold a known number running and
 * measure them with Concurrency. The test then releases the gate and waits for the queue to drain.
 * The Operation subclasses here decide how their operation ends: UntilCancelled spins until
 * cancelled and then calls completeOperation, NeverFinishes returns without calling it, and Throws
 * throws from main.
 */
#include "Platform/Core/BlockOperation.h"
#include "Platform/Core/OperationQueue.h"
#include "TestHome.h"

#include <QMutex>
#include <QSemaphore>
#include <QTest>
#include <QThread>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

using platform::BlockOperation;
using platform::Operation;
using platform::OperationQueue;

namespace {

// Counts how many bodies run at once and keeps the highest count seen.
struct Concurrency {
    // Bodies running right now.
    std::atomic<int> running{0};
    // Highest value running has reached.
    std::atomic<int> highest{0};
    // Total bodies that have entered.
    std::atomic<int> ran{0};

    void enter() {
        const int now = ++running;
        int seen = highest.load();
        // compare_exchange_weak reloads seen when it fails, so the loop ends once highest is at
        // least now. If two threads reach 2 and 3 at the same time, highest ends at 3.
        while (now > seen && !highest.compare_exchange_weak(seen, now)) {
        }
        ++ran;
    }
    void leave() { --running; }
};

// A body that runs until its operation is cancelled, the way a long step checks its flag.
class UntilCancelled : public Operation {
public:
    // The counters are held by reference, so they must outlive every body that uses them.
    UntilCancelled(std::atomic<int> &started, std::atomic<int> &returned)
        : m_started(started), m_returned(returned) {}

protected:
    void main() override {
        ++m_started;
        // Polls the cancel flag once a millisecond.
        while (!isCancelled())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // Still busy a moment after the cancel: a queue that did not wait would be gone.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ++m_returned;
        // completeOperation is what marks the operation finished; NeverFinishes shows what happens
        // without it.
        completeOperation();
    }

private:
    std::atomic<int> &m_started;
    std::atomic<int> &m_returned;
};

// Returns without finishing its operation, as a step does after an error inside its body.
class NeverFinishes : public Operation {
public:
    explicit NeverFinishes(std::atomic<bool> &returned) : m_returned(returned) {}

protected:
    // Records that the body ran, but never calls completeOperation.
    void main() override { m_returned = true; }

private:
    std::atomic<bool> &m_returned;
};

class Throws : public Operation {
protected:
    // bodyThatThrowsStillFinishes expects a critical message that includes this text.
    void main() override { throw std::runtime_error("broken body"); }
};

// Runs the event loop while polling, for up to 10000 ms, and returns whether the condition became
// true.
bool waitFor(const std::function<bool()> &condition) {
    return QTest::qWaitFor(condition, 10000);
}

} // namespace

class OperationQueueTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void widthIsRespected_data();
    void widthIsRespected();
    void defaultWidth();
    void widenedQueueStartsWaitingOperations();
    void operationsFinishInOrderOnANarrowQueue();
    void cancelBeforeRunning_data();
    void cancelBeforeRunning();
    void cancelWhileRunning();
    void destroyedQueueWaitsForRunningBodies();
    void unfinishedOperationHoldsItsPlace();
    void bodyThatThrowsStillFinishes();
    void operationIsAddedOnce();
    void operationOutlivesItsOwners();
    void addingFromManyThreads();

private:
    std::unique_ptr<TestHome> m_home;
};

void OperationQueueTest::init() {
    m_home = std::make_unique<TestHome>();
}

void OperationQueueTest::cleanup() {
    m_home.reset();
}

void OperationQueueTest::widthIsRespected_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("operations");
    QTest::newRow("one at a time") << 1 << 6;
    QTest::newRow("three") << 3 << 10;
    QTest::newRow("fifteen, as the preview loads") << 15 << 40;
}

// With more operations than width, exactly width bodies enter and block. operationCount counts
// waiting and running operations alike, so it equals operations while they are blocked.
void OperationQueueTest::widthIsRespected() {
    QFETCH(int, width);
    QFETCH(int, operations);

    Concurrency concurrency;
    QSemaphore gate;
    OperationQueue queue(width);
    QCOMPARE(queue.maxConcurrentOperationCount(), width);
    for (int i = 0; i < operations; ++i) {
        queue.addOperationWithBlock([&] {
            concurrency.enter();
            gate.acquire();
            concurrency.leave();
        });
    }
    // The first `width` bodies hold their places until the gate opens.
    QVERIFY(waitFor([&] { return concurrency.running.load() == width; }));
    QCOMPARE(queue.operationCount(), operations);

    // One permit per operation lets every body pass acquire, including the ones not yet started.
    gate.release(operations);
    queue.waitUntilAllOperationsAreFinished();
    QCOMPARE(concurrency.ran.load(), operations);
    // highest equal to width shows the limit was reached and never exceeded.
    QCOMPARE(concurrency.highest.load(), width);
    QCOMPARE(queue.operationCount(), 0);
}

void OperationQueueTest::defaultWidth() {
    OperationQueue queue;
    QCOMPARE(queue.maxConcurrentOperationCount(),
             OperationQueue::DefaultMaxConcurrentOperationCount);

    // The default runs as many at once as the machine has threads, and at least one.
    const int expected = std::max(1, QThread::idealThreadCount());
    Concurrency concurrency;
    QSemaphore gate;
    // Two more than the expected width, so some operations must wait, and a wider default would
    // show up in running.
    for (int i = 0; i < expected + 2; ++i) {
        queue.addOperationWithBlock([&] {
            concurrency.enter();
            gate.acquire();
            concurrency.leave();
        });
    }
    QVERIFY(waitFor([&] { return concurrency.running.load() == expected; }));
    gate.release(expected + 2);
    queue.waitUntilAllOperationsAreFinished();
    QCOMPARE(concurrency.highest.load(), expected);
}

// Raising the width of a live queue starts operations that are already waiting, without any new
// add.
void OperationQueueTest::widenedQueueStartsWaitingOperations() {
    Concurrency concurrency;
    QSemaphore gate;
    OperationQueue queue(1);
    for (int i = 0; i < 3; ++i) {
        queue.addOperationWithBlock([&] {
            concurrency.enter();
            gate.acquire();
            concurrency.leave();
        });
    }
    QVERIFY(waitFor([&] { return concurrency.running.load() == 1; }));
    queue.setMaxConcurrentOperationCount(3);
    QVERIFY(waitFor([&] { return concurrency.running.load() == 3; }));
    gate.release(3);
    queue.waitUntilAllOperationsAreFinished();
}

// On a width-1 queue, bodies and completion blocks both run in the order the operations were
// added. The mutex guards the lists because both run on worker threads.
void OperationQueueTest::operationsFinishInOrderOnANarrowQueue() {
    QMutex mutex;
    QList<int> bodies;
    QList<int> completions;
    OperationQueue queue(1);
    for (int i = 0; i < 20; ++i) {
        auto operation = std::make_shared<BlockOperation>([&, i] {
            QMutexLocker lock(&mutex);
            bodies.append(i);
        });
        operation->setCompletionBlock([&, i] {
            QMutexLocker lock(&mutex);
            completions.append(i);
        });
        // addOperation returns true when the queue accepts the operation.
        QVERIFY(queue.addOperation(operation));
    }
    queue.waitUntilAllOperationsAreFinished();

    QList<int> expected;
    for (int i = 0; i < 20; ++i)
        expected.append(i);
    QCOMPARE(bodies, expected);
    QCOMPARE(completions, expected);
}

void OperationQueueTest::cancelBeforeRunning_data() {
    QTest::addColumn<bool>("cancelAll");
    QTest::newRow("the operation itself") << false;
    QTest::newRow("the whole queue") << true;
}

// Cancelling an operation that is still waiting, either directly or through cancelAllOperations,
// must skip its body. It must still finish the operation and call its completion block exactly
// once.
void OperationQueueTest::cancelBeforeRunning() {
    QFETCH(bool, cancelAll);

    QSemaphore gate;
    std::atomic<bool> firstEntered{false};
    std::atomic<bool> firstRan{false};
    std::atomic<bool> waitingRan{false};
    std::atomic<int> waitingCompletions{0};
    OperationQueue queue(1);
    queue.addOperationWithBlock([&] {
        firstEntered = true;
        gate.acquire();
        firstRan = true;
    });
    auto waiting = std::make_shared<BlockOperation>([&] { waitingRan = true; });
    waiting->setCompletionBlock([&] { ++waitingCompletions; });
    QVERIFY(queue.addOperation(waiting));
    // The first body holds the only slot, so waiting has not started when it is cancelled.
    QVERIFY(waitFor([&] { return firstEntered.load(); }));

    if (cancelAll)
        queue.cancelAllOperations();
    else
        waiting->cancel();
    gate.release();
    queue.waitUntilAllOperationsAreFinished();

    // The running body was past its check, so it ends normally either way.
    QVERIFY(firstRan);
    QVERIFY(waiting->isCancelled());
    QVERIFY(waiting->isFinished());
    QVERIFY(!waiting->isExecuting());
    QVERIFY(!waitingRan);
    QCOMPARE(waitingCompletions.load(), 1);
}

// cancelAllOperations stops neither body by force: each one sees isCancelled, sleeps, and calls
// completeOperation. waitUntilAllOperationsAreFinished returns only after both have returned.
void OperationQueueTest::cancelWhileRunning() {
    std::atomic<int> started{0};
    std::atomic<int> returned{0};
    OperationQueue queue(2);
    auto first = std::make_shared<UntilCancelled>(started, returned);
    auto second = std::make_shared<UntilCancelled>(started, returned);
    queue.addOperation(first);
    queue.addOperation(second);
    QVERIFY(waitFor([&] { return started.load() == 2; }));
    QVERIFY(first->isExecuting());
    QVERIFY(!first->isFinished());

    queue.cancelAllOperations();
    queue.waitUntilAllOperationsAreFinished();
    QCOMPARE(returned.load(), 2);
    QVERIFY(first->isFinished());
    QVERIFY(!first->isExecuting());
    QVERIFY(second->isCancelled());
}

void OperationQueueTest::destroyedQueueWaitsForRunningBodies() {
    // The counters die right after the queue: a body still running would write to them
    // after they are gone, which the sanitizer build reports.
    auto started = std::make_unique<std::atomic<int>>(0);
    auto returned = std::make_unique<std::atomic<int>>(0);
    std::atomic<bool> queuedRan{false};
    // Width 3, so the three UntilCancelled bodies run while queued waits behind them.
    auto queue = std::make_unique<OperationQueue>(3);
    for (int i = 0; i < 3; ++i)
        queue->addOperation(std::make_shared<UntilCancelled>(*started, *returned));
    auto queued = std::make_shared<BlockOperation>([&] { queuedRan = true; });
    queue->addOperation(queued);
    QVERIFY(waitFor([&] { return started->load() == 3; }));

    // Destroying the queue cancels its operations and waits for the running bodies. All three have
    // returned when reset ends, and queued is cancelled without running.
    queue.reset();
    QCOMPARE(returned->load(), 3);
    QVERIFY(!queuedRan);
    QVERIFY(queued->isCancelled());
    QVERIFY(!queued->isExecuting());
    // The counters are freed only after the queue is gone.
    returned.reset();
    started.reset();
}

// An operation whose main returns without calling completeOperation stays executing and keeps the
// only slot of a width-1 queue.
void OperationQueueTest::unfinishedOperationHoldsItsPlace() {
    std::atomic<bool> returned{false};
    std::atomic<bool> nextRan{false};
    {
        OperationQueue queue(1);
        auto stuck = std::make_shared<NeverFinishes>(returned);
        queue.addOperation(stuck);
        queue.addOperationWithBlock([&] { nextRan = true; });
        QVERIFY(waitFor([&] { return returned.load(); }));
        // Its body is over, but it never said so: the next one keeps waiting.
        QVERIFY(stuck->isExecuting());
        QVERIFY(!stuck->isFinished());
        // The stuck operation and the one behind it are both still counted.
        QCOMPARE(queue.operationCount(), 2);
    }
    // Destroying the queue did not wait for the unfinished operation to finish.
    QVERIFY(!nextRan);
}

// An exception thrown from main is logged, the operation still finishes, and the queue moves on to
// the next operation.
void OperationQueueTest::bodyThatThrowsStillFinishes() {
    std::atomic<bool> nextRan{false};
    OperationQueue queue(1);
    // Registered before the operation is added, because the message is logged from a worker once
    // the body runs.
    QTest::ignoreMessage(QtCriticalMsg, "Operation: the body ended with an exception: broken body");
    auto throwing = std::make_shared<Throws>();
    queue.addOperation(throwing);
    queue.addOperationWithBlock([&] { nextRan = true; });
    queue.waitUntilAllOperationsAreFinished();
    QVERIFY(throwing->isFinished());
    QVERIFY(nextRan);
}

// An operation joins a queue once. Adding it again, to the same queue or another one, fails with a
// warning and leaves both counts unchanged. An operation already started by hand, and nullptr, are
// refused as well.
void OperationQueueTest::operationIsAddedOnce() {
    OperationQueue queue(1);
    OperationQueue other(1);
    QSemaphore gate;
    // The body holds its slot until the gate opens, so the operation is still in the queue during
    // the repeated adds.
    auto operation = std::make_shared<BlockOperation>([&] { gate.acquire(); });
    QVERIFY(queue.addOperation(operation));
    QTest::ignoreMessage(QtWarningMsg,
                         "OperationQueue: an operation can be added once, before it starts");
    QVERIFY(!queue.addOperation(operation));
    QTest::ignoreMessage(QtWarningMsg,
                         "OperationQueue: an operation can be added once, before it starts");
    QVERIFY(!other.addOperation(operation));
    QCOMPARE(queue.operationCount(), 1);
    QCOMPARE(other.operationCount(), 0);
    gate.release();
    queue.waitUntilAllOperationsAreFinished();

    auto startedByHand = std::make_shared<BlockOperation>([] {});
    startedByHand->start();
    // join waits for the run started by hand, so the operation has already run when it is offered
    // to the queue.
    startedByHand->join();
    QTest::ignoreMessage(QtWarningMsg,
                         "OperationQueue: an operation can be added once, before it starts");
    QVERIFY(!queue.addOperation(startedByHand));
    QVERIFY(!queue.addOperation(nullptr));
}

void OperationQueueTest::operationOutlivesItsOwners() {
    // Started by hand and dropped by its owner while the body runs: the body keeps its
    // operation alive, and the operation ends on its own thread without waiting for itself.
    QSemaphore gate;
    std::atomic<bool> finished{false};
    // Watches the operation without keeping it alive.
    std::weak_ptr<Operation> watch;
    {
        auto operation = std::make_shared<BlockOperation>([&] { gate.acquire(); });
        operation->setCompletionBlock([&] { finished = true; });
        watch = operation;
        operation->start();
        QVERIFY(operation->isExecuting());
    }
    // Still alive, because the running body holds a reference to its operation.
    QVERIFY(!watch.expired());
    gate.release();
    // Expires once the body and completion block are done, after the gate opens.
    QVERIFY(waitFor([&] { return watch.expired(); }));
    QVERIFY(finished);
}

// Four std::thread adders each add 50 blocks to a width-3 queue, calling operationCount on every
// tenth add while the queue runs. All 200 blocks must run, and never more than 3 at once.
void OperationQueueTest::addingFromManyThreads() {
    constexpr int threads = 4;
    constexpr int perThread = 50;
    std::atomic<int> ran{0};
    Concurrency concurrency;
    OperationQueue queue(3);
    std::vector<std::thread> adders;
    for (int t = 0; t < threads; ++t) {
        adders.emplace_back([&] {
            for (int i = 0; i < perThread; ++i) {
                queue.addOperationWithBlock([&] {
                    concurrency.enter();
                    ++ran;
                    concurrency.leave();
                });
                if (i % 10 == 0)
                    queue.operationCount();
            }
        });
    }
    // The adders are joined first, so every operation has been added before
    // waitUntilAllOperationsAreFinished is called.
    for (std::thread &adder : adders)
        adder.join();
    queue.waitUntilAllOperationsAreFinished();
    QCOMPARE(ran.load(), threads * perThread);
    QVERIFY(concurrency.highest.load() <= 3);
    QCOMPARE(queue.operationCount(), 0);
}

// Builds a main that uses QCoreApplication, with no GUI application object.
QTEST_GUILESS_MAIN(OperationQueueTest)
#include "tst_operationqueue.moc"
