#include "Platform/Core/MainQueue.h"

#include <QCoreApplication>
#include <QEvent>
#include <QProcess>
#include <QtTest>

#include <memory>
#include <thread>

namespace {

// Set for the copy of this program that leaves work queued as it ends.
constexpr char childVariable[] = "KELVO_MAINQUEUE_EXIT_CHILD";

} // namespace

class MainQueueTest : public QObject {
    Q_OBJECT

private slots:
    void workRunsOnTheMainThreadInOrder();
    void programEndsWithWorkStillQueued();
    void leaveWorkQueuedAtExit();
};

void MainQueueTest::workRunsOnTheMainThreadInOrder() {
    QStringList ran;
    std::thread worker([&ran] {
        for (const QString &name : {QStringLiteral("first"), QStringLiteral("second")})
            platform::MainQueue::async([&ran, name] {
                if (platform::MainQueue::isMainThread())
                    ran.append(name);
            });
    });
    worker.join();
    QTRY_COMPARE(ran, (QStringList{QStringLiteral("first"), QStringLiteral("second")}));
}

void MainQueueTest::programEndsWithWorkStillQueued() {
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(childVariable), QStringLiteral("1"));
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("leaveWorkQueuedAtExit")});
    QVERIFY(child.waitForStarted());
    // A program that hangs at its end never finishes; the bound only keeps the suite going.
    const bool finished = child.waitForFinished(120000);
    if (!finished) {
        child.kill();
        child.waitForFinished();
    }
    QVERIFY2(finished, "the program hung at its end");
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QVERIFY2(child.exitCode() == 0, child.readAllStandardOutput().constData());
}

void MainQueueTest::leaveWorkQueuedAtExit() {
    if (!qEnvironmentVariableIsSet(childVariable))
        QSKIP("runs as the program that programEndsWithWorkStillQueued starts");
    // The queued work alone holds an object that has an event of its own waiting: as a screen
    // dismissed just before the program ends holds its widgets.
    auto held = std::make_shared<QObject>();
    QObject *object = held.get();
    platform::MainQueue::async([held = std::move(held)] {});
    QCoreApplication::postEvent(object, new QEvent(QEvent::User));
}

QTEST_MAIN(MainQueueTest)
#include "tst_mainqueue.moc"
