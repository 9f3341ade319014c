#include "UrlHandlers.h"

#include <QElapsedTimer>
#include <QHash>
#include <QMutex>
#include <QProcess>
#include <QRegularExpression>

namespace platform {

namespace {

struct CachedAnswer {
    bool canOpen = false;
    QElapsedTimer age;
};

QMutex g_mutex;
QHash<QString, bool> g_testingAnswers;
QHash<QString, CachedAnswer> g_cache;

} // namespace

bool UrlHandlers::canOpenUrl(const QUrl &url) {
    const QString scheme = url.scheme();
    if (!isValidScheme(scheme))
        return false;
    {
        QMutexLocker locker(&g_mutex);
        const auto testing = g_testingAnswers.constFind(scheme);
        if (testing != g_testingAnswers.constEnd())
            return *testing;
        const auto cached = g_cache.constFind(scheme);
        if (cached != g_cache.constEnd() && !cached->age.hasExpired(cacheLifetimeMs))
            return cached->canOpen;
    }
    const bool canOpen = lookUp(scheme);
    QMutexLocker locker(&g_mutex);
    CachedAnswer &answer = g_cache[scheme];
    answer.canOpen = canOpen;
    answer.age.start();
    return canOpen;
}

bool UrlHandlers::isValidScheme(const QString &scheme) {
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

bool UrlHandlers::lookUp(const QString &scheme) {
    // The scheme is checked above and passed as one argument: no shell sees it.
    QProcess process;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"),
                                               QStringLiteral("x-scheme-handler/") + scheme});
    if (!process.waitForStarted(lookupTimeoutMs))
        return false;
    if (!process.waitForFinished(lookupTimeoutMs)) {
        qWarning("UrlHandlers: xdg-mime did not answer for \"%s\"", qPrintable(scheme));
        process.kill();
        process.waitForFinished(lookupTimeoutMs);
        return false;
    }
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0 &&
           !process.readAllStandardOutput().trimmed().isEmpty();
}

} // namespace platform
