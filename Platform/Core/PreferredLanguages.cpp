/*
 * Answers the first language the system's locale lists, unless a test override set through
 * setFirstForTesting, guarded by a mutex, answers instead.
 */
#include "PreferredLanguages.h"

#include <QLocale>
#include <QMutex>
#include <QStringList>

namespace platform {

namespace {

QMutex testingMutex;
std::optional<QString> testingFirst;

} // namespace

QString PreferredLanguages::first() {
    {
        // The lock covers only the override check; the locale is read after it is released.
        QMutexLocker locker(&testingMutex);
        if (testingFirst)
            return *testingFirst;
    }
    const QStringList languages = QLocale::system().uiLanguages();
    const QString language = languages.isEmpty() ? QString() : languages.first();
    // An empty list, the C locale and POSIX in any case all fall back to "en".
    if (language.isEmpty() || language == QLatin1String("C") ||
        language.compare(QLatin1String("posix"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("en");
    return language;
}

void PreferredLanguages::setFirstForTesting(const std::optional<QString> &language) {
    QMutexLocker locker(&testingMutex);
    testingFirst = language;
}

} // namespace platform
