/*
 * Runs SecretServiceKeychain against SilentSecretService, which counts the calls it receives and
 * answers them only while setAnswering(true) holds. A call past its deadline must fail with an
 * error naming the deadline and write nothing into the test home or the user's home. It must also
 * leave SecretServiceKeychain::awaitsLateAnswer() set. While that flag is set, every keychain
 * fails at once without asking the service. cleanup lets the service answer until the flag clears,
 * then silences it again, so each test starts with no call pending.
 */
#include "EventLogFixture.h"
#include "FileTree.h"
#include "ProgramFixture.h"
#include "SilentSecretService.h"
#include "TestHome.h"
#include "Utilities/KeychainWrapper.h"

#include "Platform/Core/AtomicFileWriter.h"
#include "Platform/Services/Keychain.h"
#include "Platform/Services/SecretServiceKeychain.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QThread>
#include <QtTest>

#include <chrono>
#include <csignal>
#include <memory>

using platform::Keychain;
using platform::KeychainResult;
using platform::SecretServiceKeychain;
using Status = platform::KeychainResult::Status;
using namespace std::chrono_literals;

// The keychain against a Secret Service that never answers, on a private session bus (see
// tests/CMakeLists.txt): each call gives up at its deadline and the application starts anyway.

namespace {

const QString testService = QStringLiteral("kelvo-deadline-test");
const QByteArray secretValue = "secret-value";
// Matches the "no answer within 300 ms" text that callPastItsDeadlineFails expects.
constexpr auto shortDeadline = 300ms;
// Long enough for a sanitized build on a loaded machine.
constexpr int startTimeoutMs = 90000;

// The files below root whose content holds text.
QStringList filesHolding(const QString &root, const QByteArray &text) {
    QStringList found;
    for (const QString &path : FileTree::filesBelow(root)) {
        QFile file(path);
        // Files that cannot be opened are skipped rather than counted.
        if (file.open(QIODevice::ReadOnly) && file.readAll().contains(text))
            found << path;
    }
    return found;
}

// Any operation name other than "write" or "remove" performs a read.
KeychainResult callOnce(SecretServiceKeychain &keychain, const QString &operation) {
    if (operation == QLatin1String("write"))
        return keychain.write(testService, QStringLiteral("item"), secretValue);
    if (operation == QLatin1String("remove"))
        return keychain.remove(testService, QStringLiteral("item"));
    return keychain.read(testService, QStringLiteral("item"));
}

} // namespace

class KeychainDeadlineTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void callPastItsDeadlineFails_data();
    void callPastItsDeadlineFails();
    void laterCallsFailAtOnceUntilTheLateAnswer();
    void startUpCompletesWithAKeychainThatNeverAnswers();

private:
    // Created once for the whole test case; every test and cleanup share the same silent service.
    std::unique_ptr<SilentSecretService> m_service;
};

void KeychainDeadlineTest::initTestCase() {
    m_service = std::make_unique<SilentSecretService>();
    // Without its bus name registered, no call could reach the service, so every later test would
    // be meaningless.
    QVERIFY2(m_service->isRegistered(), qPrintable(m_service->errorString()));
}

void KeychainDeadlineTest::cleanup() {
    m_service->setAnswering(true);
    // The late-answer flag is static and shared by every SecretServiceKeychain, so a call still
    // pending from one test would make the next test's calls fail at once.
    QTRY_VERIFY_WITH_TIMEOUT(!SecretServiceKeychain::awaitsLateAnswer(), 60000);
    m_service->setAnswering(false);
    // Drops the SecretServiceKeychain that the "create" row installed on the shared Keychain.
    Keychain::shared().setBackend(nullptr);
}

void KeychainDeadlineTest::callPastItsDeadlineFails_data() {
    QTest::addColumn<QString>("operation");
    QTest::newRow("read") << "read";
    QTest::newRow("write") << "write";
    QTest::newRow("remove") << "remove";
    // This row goes through KeychainWrapper and Keychain::shared() instead of calling a
    // SecretServiceKeychain directly.
    QTest::newRow("the wrapper's create") << "create";
}

void KeychainDeadlineTest::callPastItsDeadlineFails() {
    QFETCH(QString, operation);
    TestHome home;
    const QString user = qEnvironmentVariable("HOME");
    // A snapshot of the user's home, so any file written there in place of the keychain shows up
    // as a difference at the end.
    const QStringList before = FileTree::filesBelow(user);
    const int received = m_service->receivedCalls();

    if (operation == QLatin1String("create")) {
        // The wrapper's calls now run against the silent service with the 300 ms deadline.
        Keychain::shared().setBackend(std::make_shared<SecretServiceKeychain>(shortDeadline));
        QVERIFY(!KeychainWrapper::createKeychainValue(QString::fromLatin1(secretValue),
                                                      KeychainWrapper::UnifiedIdIdentifier));
        // The value cannot be read back through the wrapper either, so it was not kept anywhere
        // else.
        QVERIFY(!KeychainWrapper::keychainStringFromMatchingIdentifier(
            KeychainWrapper::UnifiedIdIdentifier));
    } else {
        SecretServiceKeychain keychain(shortDeadline);
        const KeychainResult result = callOnce(keychain, operation);
        QCOMPARE(result.status(), Status::Failed);
        QVERIFY2(result.errorText().contains(QStringLiteral("no answer within 300 ms")),
                 qPrintable(result.errorText()));
        QVERIFY(result.data().isEmpty());
    }

    // The call went to the service, and nothing stood in for it on disk.
    QTRY_VERIFY(m_service->receivedCalls() > received);
    // The flag stays set after the failed call returns, because the service still owes its answer.
    QVERIFY(SecretServiceKeychain::awaitsLateAnswer());
    QCOMPARE(FileTree::filesBelow(home.path()), QStringList());
    QCOMPARE(FileTree::filesBelow(user), before);
}

void KeychainDeadlineTest::laterCallsFailAtOnceUntilTheLateAnswer() {
    SecretServiceKeychain quick(shortDeadline);
    const int before = m_service->receivedCalls();
    // This first call leaves an answer pending, which sets the flag the next checks rely on.
    QCOMPARE(quick.read(testService, QStringLiteral("item")).status(), Status::Failed);
    QVERIFY(SecretServiceKeychain::awaitsLateAnswer());
    QTRY_VERIFY(m_service->receivedCalls() > before);
    const int received = m_service->receivedCalls();

    // A keychain that would wait an hour answers at once, on any thread, without asking.
    SecretServiceKeychain patient(1h);
    for (const QString operation : {"read", "write", "remove"}) {
        const KeychainResult result = callOnce(patient, operation);
        QCOMPARE(result.status(), Status::Failed);
        QVERIFY2(result.errorText().contains(QStringLiteral("an earlier call is unanswered")),
                 qPrintable(result.errorText()));
    }
    // Starts as success, so a Failed status can only come from the worker's read.
    KeychainResult onWorker = KeychainResult::success();
    std::unique_ptr<QThread> worker(
        QThread::create([&] { onWorker = patient.read(testService, QStringLiteral("item")); }));
    worker->start();
    QVERIFY(worker->wait(QDeadlineTimer(60000)));
    QCOMPARE(onWorker.status(), Status::Failed);
    // An unchanged count shows that none of the four calls reached the service.
    QCOMPARE(m_service->receivedCalls(), received);

    // The late answers change nothing for their callers; the service is asked again after them.
    m_service->setAnswering(true);
    QTRY_VERIFY_WITH_TIMEOUT(!SecretServiceKeychain::awaitsLateAnswer(), 60000);
    m_service->setAnswering(false);
    // Once the flag clears, the next call reaches the service again; it still fails, because the
    // service is silent again.
    const int answered = m_service->receivedCalls();
    QCOMPARE(quick.write(testService, QStringLiteral("item"), secretValue).status(),
             Status::Failed);
    QTRY_VERIFY(m_service->receivedCalls() > answered);
}

// The real program, its keychain on the silent service and its deadline from the settings.
void KeychainDeadlineTest::startUpCompletesWithAKeychainThatNeverAnswers() {
    ProgramFixture program;
    QVERIFY2(program.isReady(), qPrintable(program.errorString()));
    const QString settingsFile = program.settingsFile();
    QFile written(settingsFile);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QJsonObject settings = QJsonDocument::fromJson(written.readAll()).object();
    written.close();
    // The deadline is given in seconds: 0.5 becomes the "within 500 ms" checked in the error
    // output below.
    settings.insert(SecretServiceKeychain::deadlineSettingKey, 0.5);
    QString error;
    // Written back before start, so the program picks up the deadline when it launches.
    QVERIFY2(platform::AtomicFileWriter::writeFile(settingsFile, QJsonDocument(settings).toJson(),
                                                   &error),
             qPrintable(error));
    const int received = m_service->receivedCalls();

    QVERIFY2(program.start(ProgramFixture::SessionBus::Kept),
             qPrintable(program.process().errorString()));
    // Waits up to startTimeoutMs for the program to report its home screen; the returned request
    // carries the logged items checked below.
    const std::optional<ServiceRequest> active = program.waitForHome(startTimeoutMs);
    if (!active) {
        QFAIL(qPrintable(QStringLiteral("the home screen never became active:\n") +
                         program.errorOutput(4000)));
    }
    // The keychain was asked and gave up: the device identifier stands in for the shared one.
    QTRY_VERIFY(m_service->receivedCalls() > received);
    const QString deviceId = EventLogFixture::item(*active, QStringLiteral("uuid"));
    QVERIFY(!deviceId.isEmpty());
    // With no answer from the keychain, the unified id falls back to the device uuid.
    QCOMPARE(EventLogFixture::item(*active, QStringLiteral("tarnwell_unified_id")), deviceId);

    // After SIGTERM the program must stop within 60 s, exit normally and return code 0.
    const bool finished = program.stop(SIGTERM, 60000);
    const QString output = program.errorOutput();
    QProcess &child = program.process();
    QVERIFY2(finished && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
             qPrintable(output));
    // Exactly one unavailability line is logged for the whole run.
    QCOMPARE(output.count(QStringLiteral("kelvo.keychain: unavailable: Secret Service: no answer "
                                         "within 500 ms")),
             1);
    // No keychain item was kept in a file instead.
    const QByteArray itemName(KeychainWrapper::UnifiedIdIdentifier.data(),
                              KeychainWrapper::UnifiedIdIdentifier.size());
    // The home and scratch trees are both searched for the item name's raw bytes.
    QCOMPARE(filesHolding(program.homePath(), itemName), QStringList());
    QCOMPARE(filesHolding(program.scratchPath(), itemName), QStringList());
}

QTEST_MAIN(KeychainDeadlineTest)
#include "tst_keychaindeadline.moc"
