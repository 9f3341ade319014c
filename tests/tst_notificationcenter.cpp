/*
 * Tests NotificationCenter and MainQueue with Qt Test. Most tests build their own center and
 * register handlers against a QObject receiver, with an optional name filter and an optional
 * sender filter. A post made on the main thread calls the matching handlers before it returns, so
 * counts can be checked straight after it. The tests check filtering, what a notification carries,
 * receivers that are destroyed or removed during a post, and observers added during a post. The
 * worker-thread test uses the shared default center and removes its observer when it ends; the
 * MainQueue tests check that async, sync and after run their work on the main thread, whichever
 * thread calls them.
 */
#include "Platform/Core/MainQueue.h"
#include "Platform/Core/NotificationCenter.h"
#include "TestHome.h"

#include <QThread>
#include <QtTest>

#include <atomic>
#include <memory>

using platform::MainQueue;
using platform::Notification;
using platform::NotificationCenter;

namespace {

// Runs `work` on a thread of its own and waits for it.
void onWorkerThread(const std::function<void()> &work) {
    // The unique_ptr destroys the thread only after wait has returned true.
    std::unique_ptr<QThread> thread(QThread::create(work));
    thread->start();
    // Pumps the main event loop while waiting, so work the worker sends to the main thread can
    // run. A plain blocking wait would leave a worker that calls MainQueue::sync waiting forever.
    while (!thread->wait(10))
        QCoreApplication::processEvents();
}

} // namespace

class NotificationCenterTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void matching_data();
    void matching();
    void notificationCarriesNameObjectAndUserInfo();
    void destroyedReceiverIsForgotten();
    void removeObserver();
    void handlerRemovesAnotherObserver();
    void handlerDestroysAnotherReceiver();
    void handlerAddsAnObserver();
    void postFromWorkerIsDeliveredOnMainThread();
    void mainQueueAsync();
    void mainQueueAsyncFromWorker();
    void mainQueueSync();
    void mainQueueAfter();

private:
    // Recreated for each test function by init and dropped by cleanup, so nothing it holds carries
    // over from one test to the next.
    std::unique_ptr<TestHome> m_home;
};

void NotificationCenterTest::init() {
    m_home = std::make_unique<TestHome>();
}

void NotificationCenterTest::cleanup() {
    m_home.reset();
}

// Each row pairs an observer's name and sender filter with a posted name and sender. An empty
// observed name matches every name, and an observed sender of 0 matches any sender. An observer
// that wants a sender gets nothing from a post with no sender. Names compare case-sensitively.
void NotificationCenterTest::matching_data() {
    QTest::addColumn<QString>("observedName");
    QTest::addColumn<int>("observedObject"); // 0: any, 1: first sender, 2: second sender
    QTest::addColumn<QString>("postedName");
    QTest::addColumn<int>("postedObject");
    QTest::addColumn<bool>("delivered");

    QTest::newRow("name, any sender") << "A" << 0 << "A" << 1 << true;
    QTest::newRow("name, no sender") << "A" << 0 << "A" << 0 << true;
    QTest::newRow("other name") << "A" << 0 << "B" << 1 << false;
    QTest::newRow("name and sender") << "A" << 1 << "A" << 1 << true;
    QTest::newRow("other sender") << "A" << 1 << "A" << 2 << false;
    QTest::newRow("sender wanted, none posted") << "A" << 1 << "A" << 0 << false;
    QTest::newRow("every name") << "" << 0 << "B" << 2 << true;
    QTest::newRow("every name of one sender") << "" << 2 << "B" << 2 << true;
    QTest::newRow("every name, other sender") << "" << 2 << "B" << 1 << false;
    QTest::newRow("name differs in case") << "a" << 0 << "A" << 0 << false;
}

void NotificationCenterTest::matching() {
    QFETCH(QString, observedName);
    QFETCH(int, observedObject);
    QFETCH(QString, postedName);
    QFETCH(int, postedObject);
    QFETCH(bool, delivered);
    // Distinct addresses stand for senders, and index 0 maps to nullptr. In row "other sender",
    // the observer watches &senders[1], the post sends &senders[2], and 0 calls are expected.
    const int senders[3] = {0, 1, 2};
    auto sender = [&](int which) -> const void * { return which ? &senders[which] : nullptr; };

    NotificationCenter center;
    QObject receiver;
    int calls = 0;
    center.addObserver(&receiver, observedName, sender(observedObject),
                       [&](const Notification &) { ++calls; });
    center.post(postedName, sender(postedObject));
    // Delivery happens during post on this thread, so the count is final once post returns.
    QCOMPARE(calls, delivered ? 1 : 0);
}

void NotificationCenterTest::notificationCarriesNameObjectAndUserInfo() {
    NotificationCenter center;
    QObject receiver;
    const int sender = 0;
    // Starts default-constructed; the handler copies the delivered notification into it.
    Notification received;
    center.addObserver(&receiver, "kFlowImagesUpdateNotification", nullptr,
                       [&](const Notification &n) { received = n; });
    // userInfo is the optional third argument to post. The QVariantMap comparison below checks
    // that the map reaches the handler unchanged.
    center.post("kFlowImagesUpdateNotification", &sender, {{"count", 3}, {"name", "x"}});
    QCOMPARE(received.name, QString("kFlowImagesUpdateNotification"));
    QCOMPARE(received.object, static_cast<const void *>(&sender));
    QCOMPARE(received.userInfo, (QVariantMap{{"count", 3}, {"name", "x"}}));
}

void NotificationCenterTest::destroyedReceiverIsForgotten() {
    NotificationCenter center;
    int calls = 0;
    auto receiver = std::make_unique<QObject>();
    center.addObserver(receiver.get(), "A", nullptr, [&](const Notification &) { ++calls; });
    // The receiver is destroyed without any removeObserver call; the center must drop its
    // observation on its own.
    receiver.reset();
    // A new object may take the old one's address: it must not inherit the observation.
    QObject successor;
    center.post("A");
    QCOMPARE(calls, 0);
}

void NotificationCenterTest::removeObserver() {
    NotificationCenter center;
    QObject receiver;
    QObject other;
    QStringList seen;
    // Each call returns a handler tagged with who, so seen records the receiver and the name in
    // delivery order.
    auto record = [&](const QString &who) {
        return [&seen, who](const Notification &n) { seen.append(who + ":" + n.name); };
    };
    center.addObserver(&receiver, "A", nullptr, record("r"));
    center.addObserver(&receiver, "B", nullptr, record("r"));
    center.addObserver(&other, "A", nullptr, record("o"));

    // Removes only the receiver's "A" observation. The receiver's "B" observation and other's "A"
    // observation stay.
    center.removeObserver(&receiver, "A");
    center.post("A");
    center.post("B");
    // Entries follow post order: "A" is posted before "B".
    QCOMPARE(seen, (QStringList{"o:A", "r:B"}));

    seen.clear();
    // With no name given, every remaining observation of the receiver is removed.
    center.removeObserver(&receiver);
    center.post("A");
    center.post("B");
    QCOMPARE(seen, QStringList{"o:A"});
}

void NotificationCenterTest::handlerRemovesAnotherObserver() {
    NotificationCenter center;
    QObject first;
    QObject second;
    int secondCalls = 0;
    // first is registered before second and removes second from inside its handler. The test
    // expects second not to be called by this same post, so handlers run in registration order and
    // a removal takes effect at once.
    center.addObserver(&first, "A", nullptr,
                       [&](const Notification &) { center.removeObserver(&second); });
    center.addObserver(&second, "A", nullptr, [&](const Notification &) { ++secondCalls; });
    center.post("A");
    QCOMPARE(secondCalls, 0);
}

void NotificationCenterTest::handlerDestroysAnotherReceiver() {
    NotificationCenter center;
    QObject first;
    auto second = std::make_unique<QObject>();
    bool secondGone = false;
    bool calledAfterDestruction = false;
    // The destroyed signal fires while second is being deleted, which records the moment it is
    // gone.
    connect(second.get(), &QObject::destroyed, this, [&] { secondGone = true; });
    center.addObserver(&first, "A", nullptr, [&](const Notification &) { second.reset(); });
    // A handler that captured its receiver would touch freed memory if called now.
    center.addObserver(second.get(), "A", nullptr,
                       [&](const Notification &) { calledAfterDestruction = secondGone; });
    center.post("A");
    QVERIFY(secondGone);
    QVERIFY(!calledAfterDestruction);
}

void NotificationCenterTest::handlerAddsAnObserver() {
    NotificationCenter center;
    QObject first;
    QObject late;
    int lateCalls = 0;
    bool added = false;
    // added keeps the handler from adding late a second time on the next post.
    center.addObserver(&first, "A", nullptr, [&](const Notification &) {
        if (added)
            return;
        added = true;
        center.addObserver(&late, "A", nullptr, [&](const Notification &) { ++lateCalls; });
    });
    center.post("A");
    // An observer added during a post is not called by that post, only by the next one.
    QCOMPARE(lateCalls, 0);
    center.post("A");
    QCOMPARE(lateCalls, 1);
}

void NotificationCenterTest::postFromWorkerIsDeliveredOnMainThread() {
    // The shared default center, so the observer is removed at the end to keep it out of later
    // tests.
    NotificationCenter &center = NotificationCenter::defaultCenter();
    QObject receiver;
    QList<QThread *> deliveredOn;
    QVariantMap userInfo;
    center.addObserver(&receiver, "kTWReachabilityChangedNotification", nullptr,
                       [&](const Notification &n) {
                           deliveredOn.append(QThread::currentThread());
                           userInfo = n.userInfo;
                       });
    // Starts true, so the check below passes only if the worker writes false.
    std::atomic<bool> deliveredBeforeReturn = true;
    std::unique_ptr<QThread> worker(QThread::create([&] {
        center.post("kTWReachabilityChangedNotification", nullptr, {{"status", 2}});
        // Read on the worker while the main thread is blocked in wait. Delivery needs the main
        // event loop, so the list is still empty here.
        deliveredBeforeReturn = !deliveredOn.isEmpty();
    }));
    worker->start();
    // The main thread is blocked here, so delivery cannot have happened yet.
    QVERIFY(worker->wait());
    QVERIFY(!deliveredBeforeReturn);
    QVERIFY(deliveredOn.isEmpty());
    // QTRY_COMPARE spins the event loop, which lets the queued delivery run.
    QTRY_COMPARE(deliveredOn.size(), 1);
    QCOMPARE(deliveredOn.first(), QThread::currentThread());
    QCOMPARE(userInfo, (QVariantMap{{"status", 2}}));
    center.removeObserver(&receiver);
}

void NotificationCenterTest::mainQueueAsync() {
    // async defers even when called on the main thread. "caller" is appended before either block
    // runs, and the blocks run in the order they were submitted.
    QVERIFY(MainQueue::isMainThread());
    QStringList order;
    MainQueue::async([&] { order.append("first"); });
    MainQueue::async([&] { order.append("second"); });
    order.append("caller");
    QTRY_COMPARE(order, (QStringList{"caller", "first", "second"}));
}

void NotificationCenterTest::mainQueueAsyncFromWorker() {
    QThread *ranOn = nullptr;
    bool workerWasMain = true;
    onWorkerThread([&] {
        workerWasMain = MainQueue::isMainThread();
        MainQueue::async([&] { ranOn = QThread::currentThread(); });
    });
    QVERIFY(!workerWasMain);
    QTRY_VERIFY(ranOn);
    QCOMPARE(ranOn, QThread::currentThread());
}

void NotificationCenterTest::mainQueueSync() {
    bool ranAtOnce = false;
    // On the main thread, sync runs the block before it returns.
    MainQueue::sync([&] { ranAtOnce = true; });
    QVERIFY(ranAtOnce);

    QThread *ranOn = nullptr;
    bool seenAfterReturn = false;
    // From a worker, sync returns only after the main thread, pumped by onWorkerThread, has run
    // the block, so ranOn is already set.
    onWorkerThread([&] {
        MainQueue::sync([&] { ranOn = QThread::currentThread(); });
        seenAfterReturn = ranOn != nullptr;
    });
    QVERIFY(seenAfterReturn);
    QCOMPARE(ranOn, QThread::currentThread());
}

void NotificationCenterTest::mainQueueAfter() {
    QList<QThread *> ranOn;
    // The delayed block has not run when after returns. A zero delay from a worker also lands on
    // the main thread. Both blocks must arrive, and their order is not checked.
    MainQueue::after(20, [&] { ranOn.append(QThread::currentThread()); });
    QVERIFY(ranOn.isEmpty());
    onWorkerThread([&] { MainQueue::after(0, [&] { ranOn.append(QThread::currentThread()); }); });
    QTRY_COMPARE(ranOn.size(), 2);
    QCOMPARE(ranOn.at(0), QThread::currentThread());
    QCOMPARE(ranOn.at(1), QThread::currentThread());
}

// Builds a main that uses QCoreApplication, with no GUI application object.
QTEST_GUILESS_MAIN(NotificationCenterTest)
#include "tst_notificationcenter.moc"
