#include "MainQueue.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>

#include <atomic>

namespace platform {

namespace {

// Work still queued when the application goes is dropped while Qt runs. Left to the
// application's own clean-up, it would be destroyed under the lock of the event queue, and
// anything it holds (a screen, say) that has events of its own waiting would wait for that
// lock for ever.
void dropPendingWork() {
    if (QCoreApplication *app = QCoreApplication::instance())
        QCoreApplication::removePostedEvents(app, QEvent::MetaCall);
}

QCoreApplication *application() {
    QCoreApplication *app = QCoreApplication::instance();
    if (!app) {
        qWarning("MainQueue: there is no application object, so no main thread");
        return nullptr;
    }
    static std::atomic<QCoreApplication *> cleanedUp = nullptr;
    if (cleanedUp.exchange(app) != app)
        qAddPostRoutine(dropPendingWork);
    return app;
}

} // namespace

bool MainQueue::isMainThread() {
    const QCoreApplication *app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

void MainQueue::async(std::function<void()> work) {
    if (QCoreApplication *app = application())
        QMetaObject::invokeMethod(app, std::move(work), Qt::QueuedConnection);
}

void MainQueue::sync(const std::function<void()> &work) {
    if (isMainThread()) {
        work();
        return;
    }
    if (QCoreApplication *app = application())
        QMetaObject::invokeMethod(app, work, Qt::BlockingQueuedConnection);
}

void MainQueue::after(int milliseconds, std::function<void()> work) {
    QCoreApplication *app = application();
    if (!app)
        return;
    if (isMainThread()) {
        QTimer::singleShot(milliseconds, app, std::move(work));
        return;
    }
    // A timer belongs to the thread that starts it, so start it on the main thread.
    QMetaObject::invokeMethod(
        app,
        [milliseconds, app, work = std::move(work)] {
            QTimer::singleShot(milliseconds, app, work);
        },
        Qt::QueuedConnection);
}

} // namespace platform
