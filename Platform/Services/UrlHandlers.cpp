/*
 * Answers whether the desktop has a handler for a URL scheme by running xdg-mime, and keeps each
 * answer with its age in a cache guarded by one mutex. knownAnswer checks the testing answers
 * first, which never expire, then cached answers younger than cacheLifetimeMs. canOpenUrl blocks
 * on a look-up when neither answers. lookUpLater runs the same query as a child of the context and
 * settles once: on finish, on a failed start, or at its deadline. Both paths end in remember, so
 * each fills the cache for the other.
 */
#include "UrlHandlers.h"

#include <QElapsedTimer>
#include <QHash>
#include <QMutex>
#include <QProcess>
#include <QRegularExpression>
#include <QTimer>

namespace platform {

namespace {

// age is restarted by each remember and compared against cacheLifetimeMs.
struct CachedAnswer {
    bool canOpen = false;
    QElapsedTimer age;
};

// A single mutex guards both maps, because callers may be on any thread.
QMutex g_mutex;
QHash<QString, bool> g_testingAnswers;
QHash<QString, CachedAnswer> g_cache;

// The scheme is checked before and passed as one argument: no shell sees it.
void startLookUp(QProcess &process, const QString &scheme) {
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"),
                                               QStringLiteral("x-scheme-handler/") + scheme});
}

// A handler is named: the desktop opens the scheme.
bool namesHandler(QProcess &process) {
    // A true answer needs a normal exit, code 0 and some output. A scheme with no default handler
    // prints nothing, so it reads as false.
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0 &&
           !process.readAllStandardOutput().trimmed().isEmpty();
}

void warnUnanswered(const QString &scheme) {
    qWarning("UrlHandlers: xdg-mime did not answer for \"%s\"", qPrintable(scheme));
}

} // namespace

bool UrlHandlers::canOpenUrl(const QUrl &url) {
    const QString scheme = url.scheme();
    // A URL without a scheme, such as a relative one, is refused before any process starts.
    if (!isValidScheme(scheme))
        return false;
    if (const std::optional<bool> known = knownAnswer(scheme))
        return *known;
    // The look-up runs outside the mutex, so two threads asking at once may both run xdg-mime; the
    // later remember wins.
    const bool canOpen = lookUp(scheme);
    remember(scheme, canOpen);
    return canOpen;
}

std::optional<bool> UrlHandlers::knownAnswer(const QString &scheme) {
    // An invalid scheme counts as a known false, so lookUpLater answers it without starting
    // xdg-mime.
    if (!isValidScheme(scheme))
        return false;
    QMutexLocker locker(&g_mutex);
    const auto testing = g_testingAnswers.constFind(scheme);
    if (testing != g_testingAnswers.constEnd())
        return *testing;
    const auto cached = g_cache.constFind(scheme);
    // An expired entry stays in the map but answers nothing until the next remember overwrites it.
    if (cached != g_cache.constEnd() && !cached->age.hasExpired(cacheLifetimeMs))
        return cached->canOpen;
    return std::nullopt;
}

void UrlHandlers::lookUpLater(const QString &scheme, QObject *context, Answer answer) {
    if (const std::optional<bool> known = knownAnswer(scheme)) {
        // The call is queued, so even a known answer arrives at the next turn of the context's
        // event loop, never inside this call.
        QMetaObject::invokeMethod(
            context, [answer = std::move(answer), canOpen = *known] { answer(canOpen); },
            Qt::QueuedConnection);
        return;
    }
    // Owned by the context: gone with it, the look-up ends and nothing answers.
    auto *process = new QProcess(context);
    // The timer is a child of the process, so it is deleted along with the process.
    auto *deadline = new QTimer(process);
    deadline->setSingleShot(true);
    // settled is shared by the copies of settle held by all three connections. The first to fire
    // answers and the rest return; for example, after the deadline kills the process, its later
    // finished signal is ignored.
    const auto settle = [process, deadline, scheme, settled = std::make_shared<bool>(false),
                         answer = std::move(answer)](bool canOpen) {
        if (*settled)
            return;
        *settled = true;
        deadline->stop();
        remember(scheme, canOpen);
        // deleteLater is used because settle runs inside one of the process's own signals.
        process->deleteLater();
        answer(canOpen);
    };
    QObject::connect(process, &QProcess::finished, process,
                     [process, settle] { settle(namesHandler(*process)); });
    // Queued: a start may fail inside start() itself, and the answer never comes before this
    // call has returned.
    QObject::connect(
        process, &QProcess::errorOccurred, process,
        [settle](QProcess::ProcessError error) {
            // Only a failed start settles here; once the process has started, finished or the
            // deadline settles it.
            if (error == QProcess::FailedToStart)
                settle(false);
        },
        Qt::QueuedConnection);
    QObject::connect(deadline, &QTimer::timeout, process, [process, scheme, settle] {
        warnUnanswered(scheme);
        process->kill();
        settle(false);
    });
    // The deadline starts before the process, so it also covers a start that hangs.
    deadline->start(lookupTimeoutMs);
    startLookUp(*process, scheme);
}

bool UrlHandlers::isValidScheme(const QString &scheme) {
    // Upper case fails, so "Mailto" is invalid while "mailto" and "svn+ssh" pass.
    static const QRegularExpression pattern(QStringLiteral("^[a-z][a-z0-9+.-]*$"));
    return pattern.match(scheme).hasMatch();
}

void UrlHandlers::setAnswerForTesting(const QString &scheme, bool canOpen) {
    QMutexLocker locker(&g_mutex);
    g_testingAnswers.insert(scheme, canOpen);
}

void UrlHandlers::clearTestingAnswers() {
    QMutexLocker locker(&g_mutex);
    g_testingAnswers.clear();
}

void UrlHandlers::clearCache() {
    QMutexLocker locker(&g_mutex);
    g_cache.clear();
}

// Each wait may take lookupTimeoutMs. When the finish times out, the finish wait and the wait
// after kill add up to 4 s with the 2000 ms time-out.
bool UrlHandlers::lookUp(const QString &scheme) {
    QProcess process;
    startLookUp(process, scheme);
    if (!process.waitForStarted(lookupTimeoutMs))
        return false;
    if (!process.waitForFinished(lookupTimeoutMs)) {
        warnUnanswered(scheme);
        process.kill();
        // This wait reaps the killed child before the QProcess is destroyed on return.
        process.waitForFinished(lookupTimeoutMs);
        return false;
    }
    return namesHandler(process);
}

void UrlHandlers::remember(const QString &scheme, bool canOpen) {
    QMutexLocker locker(&g_mutex);
    // operator[] creates the entry for a new scheme or overwrites an old one, and its age restarts
    // either way.
    CachedAnswer &answer = g_cache[scheme];
    answer.canOpen = canOpen;
    answer.age.start();
}

} // namespace platform
