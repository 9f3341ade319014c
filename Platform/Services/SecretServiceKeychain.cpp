#include "SecretServiceKeychain.h"

#include "Platform/Core/ServiceSettings.h"

#include <QAbstractEventDispatcher>
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <QThread>
#include <qt6keychain/keychain.h>

#include <algorithm>
#include <atomic>
#include <future>
#include <memory>
#include <optional>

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

// Calls whose caller stopped waiting and whose answer has not come yet. qtkeychain runs one
// job at a time, so behind a job that hangs (a password prompt nobody answers) every later
// job would wait out a deadline of its own: while one is late, calls fail at once instead,
// and a start-up's several calls cost one deadline, not one each. The late answer clears it,
// since the service may answer again once the user has dealt with the prompt.
std::atomic_int g_lateCalls = 0;

// One call's answer, shared by its caller and its job so that either may go first.
struct PendingCall {
    std::promise<KeychainResult> answer;
    // Set by whichever comes first: the answer or the caller giving up.
    std::atomic_bool settled = false;
};

void answer(PendingCall &call, const KeychainResult &result) {
    call.answer.set_value(result);
    if (call.settled.exchange(true))
        --g_lateCalls;
}

// After the deadline: nothing when the caller gives up, else the answer that came meanwhile.
std::optional<KeychainResult> giveUp(PendingCall &call, std::future<KeychainResult> &pending) {
    // Counted before it is settled, so that the answer never takes back what is not there.
    ++g_lateCalls;
    if (!call.settled.exchange(true))
        return std::nullopt;
    --g_lateCalls;
    return pending.get();
}

// One line the first time the keychain fails; a missing service would otherwise repeat it
// on every call.
void logFirstFailure(const KeychainResult &result) {
    static std::atomic_bool logged = false;
    if (result.status() == KeychainResult::Status::Failed && !logged.exchange(true))
        qCWarning(lcKeychain, "unavailable: %s", qUtf8Printable(result.errorText()));
}

} // namespace

const QString SecretServiceKeychain::deadlineSettingKey = QStringLiteral("keychainDeadline");

SecretServiceKeychain::SecretServiceKeychain() : m_deadline(defaultDeadline) {
    bool ok = false;
    const double seconds = ServiceSettings::shared().value(deadlineSettingKey).toDouble(&ok);
    // A day at most: longer is no deadline, and the conversion must not overflow.
    if (ok && seconds > 0)
        m_deadline = std::chrono::milliseconds(qint64(std::min(seconds, 86400.0) * 1000.0));
}

SecretServiceKeychain::SecretServiceKeychain(std::chrono::milliseconds deadline)
    : m_deadline(deadline) {}

bool SecretServiceKeychain::awaitsLateAnswer() {
    return g_lateCalls > 0;
}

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
    if (awaitsLateAnswer()) {
        const KeychainResult result = KeychainResult::failure(
            KeychainResult::Status::Failed,
            QStringLiteral("Secret Service: an earlier call is unanswered"));
        logFirstFailure(result);
        return result;
    }
    // Owned by the job's side as well: an answer after the deadline lands in it harmlessly.
    auto call = std::make_shared<PendingCall>();
    std::future<KeychainResult> pending = call->answer.get_future();

    QObject *context = JobThread::shared().context();
    QMetaObject::invokeMethod(
        context,
        [context, call, operation, service, account, data] {
            if (!threadRunsGlibLoop()) {
                answer(*call, KeychainResult::failure(
                                  KeychainResult::Status::Failed,
                                  QStringLiteral(
                                      "Secret Service: no GLib event loop to receive answers")));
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
            // Once only: a promise takes one value.
            QObject::connect(
                job, &QKeychain::Job::finished, context,
                [call](QKeychain::Job *finished) { answer(*call, resultOf(finished)); },
                Qt::SingleShotConnection);
            job->start();
        },
        Qt::QueuedConnection);

    std::optional<KeychainResult> result;
    if (pending.wait_for(m_deadline) == std::future_status::ready)
        result = pending.get();
    else
        result = giveUp(*call, pending);
    if (!result)
        result = KeychainResult::failure(
            KeychainResult::Status::Failed,
            QStringLiteral("Secret Service: no answer within %1 ms").arg(m_deadline.count()));
    logFirstFailure(*result);
    return *result;
}

} // namespace platform
