/*
 * Checks the Secret Service keychain backend, and the KeychainWrapper on top of it, against a real
 * keyring. Covered are round trips, exact naming, calls from worker threads and failure when the
 * service cannot be reached. Every account a test writes goes through account(), which records it
 * in m_used so that cleanup removes it even when the test fails partway. The unreachable case
 * reruns this same binary as a child process with a flag and a crafted environment. main sends
 * that child to runWithoutSecretService, which prints one line per call; the parent compares those
 * lines and checks that no file appeared in the home.
 */
#include "FileTree.h"
#include "TestHome.h"
#include "Utilities/KeychainWrapper.h"

#include "Platform/Services/Keychain.h"
#include "Platform/Services/SecretServiceKeychain.h"

#include <QProcess>
#include <QThread>
#include <QUuid>
#include <QtTest>

#include <memory>
#include <vector>

using platform::Keychain;
using platform::KeychainResult;
using platform::SecretServiceKeychain;
using Status = platform::KeychainResult::Status;

// Runs against a real gnome-keyring on a private session bus (see tests/CMakeLists.txt).
// Items outlive a run in the scratch keyring: every test removes what it wrote, and names
// carry a per-run tag so that leftovers of a crashed run cannot mislead the next one.

namespace {

const QString runTag = QUuid::createUuid().toString(QUuid::WithoutBraces).left(8);
const QString testService = QStringLiteral("kelvo-keychain-test-") + runTag;
// Wrapper items live under the wrapper's own service name, so wrapper tests use per-run account
// names instead.
const QString wrapperService = KeychainWrapper::Service;
// main compares argv[1] with this to choose the child role.
constexpr char withoutServiceFlag[] = "--without-secret-service";

// Stable text for each status in the child's output; unknown covers a value outside the enum.
QString statusName(Status status) {
    switch (status) {
    case Status::Success:
        return QStringLiteral("success");
    case Status::ItemNotFound:
        return QStringLiteral("not-found");
    case Status::DuplicateItem:
        return QStringLiteral("duplicate");
    case Status::Failed:
        return QStringLiteral("failed");
    }
    return QStringLiteral("unknown");
}

// The child side of unreachableSecretServiceIsAnErrorAndWritesNoFile: every call, through the
// backend and through the wrapper, on one line each as "call outcome".
int runWithoutSecretService(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    // Names a settings-file fallback would use, so that one would land in the home root.
    QCoreApplication::setOrganizationName(QStringLiteral("Kelvo"));
    QCoreApplication::setApplicationName(QStringLiteral("kelvo"));

    SecretServiceKeychain keychain;
    QTextStream out(stdout);
    const KeychainResult write = keychain.write(testService, QStringLiteral("id"), "secret-value");
    // Each line pairs the status with whether the error text is empty, printed as 1 or 0; the
    // parent expects failed with non-empty text for all three calls.
    out << "write " << statusName(write.status()) << ' ' << write.errorText().isEmpty() << '\n';
    const KeychainResult read = keychain.read(testService, QStringLiteral("id"));
    out << "read " << statusName(read.status()) << ' ' << read.errorText().isEmpty() << '\n';
    const KeychainResult remove = keychain.remove(testService, QStringLiteral("id"));
    out << "remove " << statusName(remove.status()) << ' ' << remove.errorText().isEmpty() << '\n';
    // The bool result prints as 1 or 0, and the parent expects 0.
    out << "create "
        << KeychainWrapper::createKeychainValue(QStringLiteral("secret-value"),
                                                KeychainWrapper::UnifiedIdIdentifier)
        << '\n';
    // has_value prints 0 when the lookup finds nothing.
    out << "lookup "
        << KeychainWrapper::keychainStringFromMatchingIdentifier(
               KeychainWrapper::UnifiedIdIdentifier)
               .has_value()
        << '\n';
    return 0;
}

} // namespace

class SecretServiceKeychainTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void writeReadUpdateRemove();
    void valueRoundTrip_data();
    void valueRoundTrip();
    void itemsAreNamedByExactServiceAndAccount();
    void readOnWorkerThreadWhileMainThreadBlocks();
    void callersOnSeveralThreadsAtOnce();
    void wrapperOverTheSecretService();
    void unreachableSecretServiceIsAnErrorAndWritesNoFile_data();
    void unreachableSecretServiceIsAnErrorAndWritesNoFile();

private:
    // An account this test writes, removed again after each test.
    QString account(const QString &name, const QString &service = testService);
    void removeUsedItems();

    std::unique_ptr<TestHome> m_home;
    SecretServiceKeychain m_keychain;
    // Service and account pairs written during the current test, removed in cleanup; a pair
    // recorded twice is simply removed twice.
    QList<QPair<QString, QString>> m_used;
};

// Records the pair and returns the name unchanged, so the call can wrap any account argument in
// place.
QString SecretServiceKeychainTest::account(const QString &name, const QString &service) {
    m_used.append({service, name});
    return name;
}

void SecretServiceKeychainTest::removeUsedItems() {
    // Every removal must succeed; removing a missing item counts as success, so duplicates and
    // pairs never written do not fail.
    for (const auto &[service, name] : std::as_const(m_used))
        QVERIFY2(m_keychain.remove(service, name).isSuccess(), qPrintable(name));
    m_used.clear();
}

void SecretServiceKeychainTest::initTestCase() {
    // Without a session bus every test would fail inside the backend, not with this clear message.
    QVERIFY2(!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"),
             "needs a session bus with gnome-keyring; run it through ctest");
    // A name never written must give ItemNotFound; any other status means the keyring is unusable,
    // and its error text is shown.
    const KeychainResult probe = m_keychain.read(testService, QStringLiteral("probe"));
    QVERIFY2(probe.status() == Status::ItemNotFound, qPrintable(probe.errorText()));
}

void SecretServiceKeychainTest::init() {
    m_home = std::make_unique<TestHome>();
    // Resets the shared Keychain's backend before each test.
    Keychain::shared().setBackend(nullptr);
}

void SecretServiceKeychainTest::cleanup() {
    removeUsedItems();
    m_home.reset();
}

void SecretServiceKeychainTest::writeReadUpdateRemove() {
    const QString name = account(QStringLiteral("device"));

    QCOMPARE(m_keychain.read(testService, name).status(), Status::ItemNotFound);

    QVERIFY(m_keychain.write(testService, name, "first").isSuccess());
    KeychainResult read = m_keychain.read(testService, name);
    QVERIFY2(read.isSuccess(), qPrintable(read.errorText()));
    QCOMPARE(read.data(), QByteArray("first"));

    // A second write to the same name replaces the value rather than failing as a duplicate.
    QVERIFY(m_keychain.write(testService, name, "second").isSuccess());
    read = m_keychain.read(testService, name);
    QCOMPARE(read.data(), QByteArray("second"));

    QVERIFY(m_keychain.remove(testService, name).isSuccess());
    QCOMPARE(m_keychain.read(testService, name).status(), Status::ItemNotFound);
    // Removing what is gone is not an error.
    QVERIFY(m_keychain.remove(testService, name).isSuccess());
}

void SecretServiceKeychainTest::valueRoundTrip_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("data");

    QTest::newRow("ASCII") << QStringLiteral("plain") << QByteArray("6F9619FF-8B86-D011");
    QTest::newRow("non-ASCII") << QStringLiteral("ключ-🔑")
                               << QStringLiteral("Café Привет 写真 📷").toUtf8();
    QTest::newRow("empty") << QStringLiteral("empty") << QByteArray();
    // An embedded NUL and bytes that are not UTF-8 must survive, so values are handled as bytes,
    // not text.
    QTest::newRow("NUL and bytes that are not UTF-8")
        << QStringLiteral("binary") << QByteArray("a\0b\xff\xfe", 5);
    QTest::newRow("long") << QStringLiteral("long") << QByteArray(16 * 1024, 'x');
}

void SecretServiceKeychainTest::valueRoundTrip() {
    QFETCH(QString, name);
    QFETCH(QByteArray, data);

    QVERIFY(m_keychain.write(testService, account(name), data).isSuccess());
    // Reads by the bare name, so the pair is recorded only once.
    const KeychainResult read = m_keychain.read(testService, name);
    QVERIFY2(read.isSuccess(), qPrintable(read.errorText()));
    QCOMPARE(read.data(), data);
}

void SecretServiceKeychainTest::itemsAreNamedByExactServiceAndAccount() {
    const QString otherService = testService + QStringLiteral("-other");
    QVERIFY(m_keychain.write(testService, account(QStringLiteral("item")), "lower").isSuccess());
    // The two names differ only by case, and both must exist side by side.
    QVERIFY(m_keychain.write(testService, account(QStringLiteral("ITEM")), "upper").isSuccess());
    QVERIFY(m_keychain.write(otherService, account(QStringLiteral("item"), otherService), "other")
                .isSuccess());

    QCOMPARE(m_keychain.read(testService, QStringLiteral("item")).data(), QByteArray("lower"));
    QCOMPARE(m_keychain.read(testService, QStringLiteral("ITEM")).data(), QByteArray("upper"));
    QCOMPARE(m_keychain.read(otherService, QStringLiteral("item")).data(), QByteArray("other"));

    // Removing one item leaves the other case and the other service untouched.
    QVERIFY(m_keychain.remove(testService, QStringLiteral("item")).isSuccess());
    QCOMPARE(m_keychain.read(testService, QStringLiteral("ITEM")).data(), QByteArray("upper"));
    QCOMPARE(m_keychain.read(otherService, QStringLiteral("item")).data(), QByteArray("other"));
}

void SecretServiceKeychainTest::readOnWorkerThreadWhileMainThreadBlocks() {
    const QString name = account(QStringLiteral("worker"));
    QVERIFY(m_keychain.write(testService, name, "from main").isSuccess());

    // Preset to a failure, so a thread that never ran fails the checks below.
    KeychainResult read = KeychainResult::failure(Status::Failed, QStringLiteral("not run"));
    QThread *readingThread = nullptr;
    std::unique_ptr<QThread> worker(QThread::create([&] {
        readingThread = QThread::currentThread();
        read = m_keychain.read(testService, name);
    }));
    worker->start();
    // wait() runs no events here: the read must not need the main thread.
    QVERIFY(worker->wait(QDeadlineTimer(60000)));

    // Shows the read ran on the worker itself, not on the main thread after the worker ended.
    QCOMPARE(readingThread, worker.get());
    QVERIFY2(read.isSuccess(), qPrintable(read.errorText()));
    QCOMPARE(read.data(), QByteArray("from main"));
}

void SecretServiceKeychainTest::callersOnSeveralThreadsAtOnce() {
    constexpr int threads = 4;
    std::vector<std::unique_ptr<QThread>> workers;
    std::vector<QByteArray> readBack(threads);
    for (int i = 0; i < threads; ++i) {
        const QString name = account(QStringLiteral("thread-%1").arg(i));
        const QByteArray value = QByteArray("value-") + QByteArray::number(i);
        // name and value are captured by copy because they go out of scope each loop; readBack is
        // shared, but each thread writes only its own slot.
        workers.emplace_back(QThread::create([this, name, value, &readBack, i] {
            if (m_keychain.write(testService, name, value).isSuccess())
                readBack[i] = m_keychain.read(testService, name).data();
        }));
    }
    for (const auto &worker : workers)
        worker->start();

    // The main thread writes and reads while the workers run.
    const QString mainName = account(QStringLiteral("main-thread"));
    QVERIFY(m_keychain.write(testService, mainName, "main").isSuccess());
    QCOMPARE(m_keychain.read(testService, mainName).data(), QByteArray("main"));

    for (int i = 0; i < threads; ++i) {
        // A failed write leaves readBack[i] empty, and the comparison then reports it.
        QVERIFY(workers[i]->wait(QDeadlineTimer(60000)));
        QCOMPARE(readBack[i], QByteArray("value-") + QByteArray::number(i));
    }
}

void SecretServiceKeychainTest::wrapperOverTheSecretService() {
    // A name of its own: a run outside the private session must not touch real items.
    const QString description =
        account(QStringLiteral("kelvo-test-description-") + runTag, wrapperService);
    // The same name in upper case, to show the wrapper keeps case apart.
    const QString upperCase = account(description.toUpper(), wrapperService);

    // Before creation, the lookup finds nothing and update fails instead of creating the item.
    QVERIFY(!KeychainWrapper::keychainStringFromMatchingIdentifier(description));
    QVERIFY(!KeychainWrapper::updateKeychainValue(QStringLiteral("x"), description));
    QCOMPARE(m_keychain.read(wrapperService, description).status(), Status::ItemNotFound);

    QVERIFY(KeychainWrapper::createKeychainValue(KeychainWrapper::DefaultUnifiedDescription,
                                                 description));
    QCOMPARE(KeychainWrapper::keychainStringFromMatchingIdentifier(description).value_or(""),
             QStringLiteral("Kelvo PRO"));
    // Read directly through the backend, the item sits under wrapperService with the description
    // as account and the value's text as data.
    QCOMPARE(m_keychain.read(wrapperService, description).data(), QByteArray("Kelvo PRO"));

    // Creating an item that already exists overwrites it rather than failing.
    QVERIFY(KeychainWrapper::createKeychainValue(QStringLiteral("Kelvo ПРО"), description));
    QVERIFY(KeychainWrapper::createKeychainValue(QStringLiteral("other"), upperCase));
    QCOMPARE(KeychainWrapper::keychainStringFromMatchingIdentifier(description).value_or(""),
             QStringLiteral("Kelvo ПРО"));
    QCOMPARE(KeychainWrapper::keychainStringFromMatchingIdentifier(upperCase).value_or(""),
             QStringLiteral("other"));

    // Updating to an empty string keeps the item: the lookup returns an empty value, not nothing.
    QVERIFY(KeychainWrapper::updateKeychainValue(QString(), description));
    const std::optional<QString> empty =
        KeychainWrapper::keychainStringFromMatchingIdentifier(description);
    QVERIFY(empty.has_value());
    QVERIFY(empty->isEmpty());
}

void SecretServiceKeychainTest::unreachableSecretServiceIsAnErrorAndWritesNoFile_data() {
    // Columns: whether the bus address leads to a live bus, whether any address is set, and
    // whether Qt may use its GLib event loop.
    QTest::addColumn<bool>("busExists");
    QTest::addColumn<bool>("busAddressKnown");
    QTest::addColumn<bool>("glibLoop");

    QTest::newRow("session bus address leads nowhere") << false << true << true;
    QTest::newRow("no session bus address, socket or display") << false << false << true;
    QTest::newRow("no GLib event loop for the answers") << true << true << false;
}

void SecretServiceKeychainTest::unreachableSecretServiceIsAnErrorAndWritesNoFile() {
    QFETCH(bool, busExists);
    QFETCH(bool, busAddressKnown);
    QFETCH(bool, glibLoop);
    const QString root = m_home->path();
    const QStringList before = FileTree::filesBelow(root);

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // A socket path inside the empty home, where nothing listens.
    if (!busExists)
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                           QStringLiteral("unix:path=") + root + QStringLiteral("/no-bus"));
    // Removing the address as well, together with the displays removed below, leaves the child no
    // way to find a bus.
    if (!busAddressKnown)
        environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    if (!glibLoop)
        environment.insert(QStringLiteral("QT_NO_GLIB"), QStringLiteral("1"));
    // The home and every XDG directory point into the test home, so any file a fallback writes
    // shows up in the listing compared at the end.
    environment.insert(QStringLiteral("HOME"), root);
    environment.insert(QStringLiteral("KELVO_HOME"), root);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), root + QStringLiteral("/config"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), root + QStringLiteral("/data"));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), root + QStringLiteral("/cache"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), root + QStringLiteral("/runtime"));
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    // Logging settings are removed so that the child's stderr has the default format the count
    // below relies on.
    environment.remove(QStringLiteral("QT_LOGGING_RULES"));
    environment.remove(QStringLiteral("QT_MESSAGE_PATTERN"));

    QProcess child;
    child.setProcessEnvironment(environment);
    // Reruns this binary; main sees the flag and takes the child path.
    child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(withoutServiceFlag)});
    // A guard against a hang, not a measure of speed.
    QVERIFY(child.waitForFinished(60000));
    const QString errors = QString::fromUtf8(child.readAllStandardError());
    QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
             qPrintable(errors));

    const QStringList lines =
        QString::fromUtf8(child.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    const QStringList expected = {
        QStringLiteral("write failed 0"),  QStringLiteral("read failed 0"),
        QStringLiteral("remove failed 0"), QStringLiteral("create 0"),
        QStringLiteral("lookup 0"),
    };
    QCOMPARE(lines, expected);
    // The unavailability warning appears exactly once across all five calls.
    QCOMPARE(errors.count(QStringLiteral("kelvo.keychain: unavailable")), 1);
    // The secret value must not appear in any log line.
    QVERIFY2(!errors.contains(QStringLiteral("secret-value")), qPrintable(errors));
    // The file listing under the home is unchanged, so nothing fell back to a file.
    QCOMPARE(FileTree::filesBelow(root), before);
}

int main(int argc, char **argv) {
    // The flag selects the child role; without it the test object runs as usual.
    if (argc > 1 && qstrcmp(argv[1], withoutServiceFlag) == 0)
        return runWithoutSecretService(argc, argv);
    QCoreApplication app(argc, argv);
    SecretServiceKeychainTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_secretservicekeychain.moc"
