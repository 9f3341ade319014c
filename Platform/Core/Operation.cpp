#include "Operation.h"

#include <QCoreApplication>
#include <QEvent>
#include <QtGlobal>

#include <exception>

namespace platform {

Operation::Operation() = default;

Operation::~Operation() {
    // The last owner may be the body's own thread, which cannot wait for itself.
    if (m_thread.joinable()) {
        if (m_thread.get_id() == std::this_thread::get_id())
            m_thread.detach();
        else
            m_thread.join();
    }
}

void Operation::start() {
    if (m_started.exchange(true))
        return;
    if (isCancelled()) {
        m_bodyEnded = true;
        completeOperation();
        return;
    }
    m_executing = true;
    // Keeps the operation alive until its body has returned, whoever drops it meanwhile.
    std::shared_ptr<Operation> self = weak_from_this().lock();
    std::lock_guard lock(m_threadMutex);
    m_thread = std::thread([this, self = std::move(self)]() mutable {
        runBody();
        self.reset();
    });
}

void Operation::runBody() {
    try {
        main();
    } catch (const std::exception &error) {
        qCritical("Operation: the body ended with an exception: %s", error.what());
        completeOperation();
    } catch (...) {
        qCritical("Operation: the body ended with an exception");
        completeOperation();
    }
    // Objects the body left for deferred deletion (network replies, for one) go with the
    // thread, as a QThread would do when it ends.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_bodyEnded = true;
}

void Operation::cancel() {
    m_cancelled = true;
}

void Operation::setCompletionBlock(std::function<void()> block) {
    std::lock_guard lock(m_handlerMutex);
    m_completionBlock = std::move(block);
}

bool Operation::attachFinishHandler(std::function<void(Operation *)> handler) {
    std::lock_guard lock(m_handlerMutex);
    if (m_finishHandler || isStarted())
        return false;
    m_finishHandler = std::move(handler);
    return true;
}

void Operation::join() {
    std::lock_guard lock(m_threadMutex);
    if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id())
        m_thread.join();
}

void Operation::completeOperation() {
    m_executing = false;
    if (m_finished.exchange(true))
        return;
    std::function<void()> completion;
    std::function<void(Operation *)> finishHandler;
    {
        std::lock_guard lock(m_handlerMutex);
        completion = std::move(m_completionBlock);
        finishHandler = std::move(m_finishHandler);
    }
    if (completion)
        completion();
    if (finishHandler)
        finishHandler(this);
}

} // namespace platform
