#include "SecretServiceKeychain.h"

#include <QAbstractEventDispatcher>
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <QThread>
#include <qt6keychain/keychain.h>

#include <atomic>
#include <future>
#include <memory>

namespace platform {

namespace {

Q_LOGGING_CATEGORY(lcKeychain, "kelvo.keychain")

// qtkeychain queues its jobs in one process-wide executor that belongs to the thread of the
// first job, and a job finishing on any other thread never releases that queue. So every
// job runs here, on one thread that lives as long as the process, and callers on any
// thread (the main one included) just wait for the answer.
class JobThread {
public:
    JobThread() {
        m_thread.setObjectName(QStringLiteral("Keychain"));
        m_thread.start();
        m_context.moveToThread(&m_thread);
    }
    ~JobThread() {
        m_thread.quit();
        m_thread.wait();
    }

    static JobThread &shared() {
        static JobThread thread;
        return thread;
    }

    QObject *context() { return &m_context; }

private:
    QThread m_thread;
    QObject m_context;
};

// The Secret Service answers through GLib callbacks, which only Qt's GLib event loop
// delivers; without it (QT_NO_GLIB) a job would wait for ever.
bool threadRunsGlibLoop() {
    const QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance();
    return dispatcher && dispatcher->inherits("QEventDispatcherGlib");
}

// Where the client library would look for the session bus: the address, the user's bus
// socket, or a display to start one for. With none of them nothing can answer, and finding
// that out through the library loads it and costs milliseconds on every start.
bool sessionBusMayExist() {
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS") ||
        !qEnvironmentVariableIsEmpty("DISPLAY"))
        return true;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    const QString folder =
        !runtime.isEmpty() ? runtime
                           : QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    return QFileInfo::exists(QDir(folder).filePath(QStringLiteral("bus")));
}

KeychainResult resultOf(QKeychain::Job *job) {
    switch (job->error()) {
    case QKeychain::NoError: {
        const auto *readJob = qobject_cast<QKeychain::ReadPasswordJob *>(job);
        return KeychainResult::success(readJob ? readJob->binaryData() : QByteArray());
    }
    case QKeychain::EntryNotFound:
        return KeychainResult::failure(KeychainResult::Status::ItemNotFound,
                                       QStringLiteral("No such item"));
    default:
        return KeychainResult::failure(
            KeychainResult::Status::Failed,
            QStringLiteral("Secret Service: %1").arg(job->errorString()));
    }
}

// One line the first time the keychain fails; a missing service would otherwise repeat it
// on every call.
void logFirstFailure(const KeychainResult &result) {
    static std::atomic_bool logged = false;
    if (result.status() == KeychainResult::Status::Failed && !logged.exchange(true))
        qCWarning(lcKeychain, "unavailable: %s", qUtf8Printable(result.errorText()));
}

} // namespace

KeychainResult SecretServiceKeychain::read(const QString &service, const QString &account) {
    return run(Operation::Read, service, account, QByteArray());
}

KeychainResult SecretServiceKeychain::write(const QString &service, const QString &account,
                                            const QByteArray &data) {
    return run(Operation::Write, service, account, data);
}

KeychainResult SecretServiceKeychain::remove(const QString &service, const QString &account) {
    return run(Operation::Remove, service, account, QByteArray());
}

KeychainResult SecretServiceKeychain::run(Operation operation, const QString &service,
                                          const QString &account, const QByteArray &data) {
    if (!sessionBusMayExist()) {
        const KeychainResult result = KeychainResult::failure(
            KeychainResult::Status::Failed, QStringLiteral("Secret Service: no session bus"));
        logFirstFailure(result);
        return result;
    }
    auto answer = std::make_shared<std::promise<KeychainResult>>();
    std::future<KeychainResult> pending = answer->get_future();

    QObject *context = JobThread::shared().context();
    QMetaObject::invokeMethod(
        context,
        [context, answer, operation, service, account, data] {
            if (!threadRunsGlibLoop()) {
                answer->set_value(KeychainResult::failure(
                    KeychainResult::Status::Failed,
                    QStringLiteral("Secret Service: no GLib event loop to receive answers")));
                return;
            }
            QKeychain::Job *job = nullptr;
            switch (operation) {
            case Operation::Read:
                job = new QKeychain::ReadPasswordJob(service);
                break;
            case Operation::Write: {
                auto *writeJob = new QKeychain::WritePasswordJob(service);
                // Always binary: one storage form per item, and any bytes survive.
                writeJob->setBinaryData(data);
                job = writeJob;
                break;
            }
            case Operation::Remove:
                job = new QKeychain::DeletePasswordJob(service);
                break;
            }
            job->setKey(account);
            job->setAutoDelete(true);
            job->setInsecureFallback(false);
            QObject::connect(
                job, &QKeychain::Job::finished, context,
                [answer](QKeychain::Job *finished) { answer->set_value(resultOf(finished)); });
            job->start();
        },
        Qt::QueuedConnection);

    KeychainResult result = pending.get();
    logFirstFailure(result);
    return result;
}

} // namespace platform
