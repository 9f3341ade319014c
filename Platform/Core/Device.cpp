/*
 * Answers questions about the running device. The idiom is process-wide and kept in an atomic, so
 * any thread can read what start-up set. Machine facts come from uname(), QSysInfo and the system
 * locale. The "Of" variants hold the locale rules for any QLocale, and the plain ones apply those
 * rules to the system locale.
 */
#include "Device.h"

#include <QStringList>
#include <QSysInfo>

#include <sys/utsname.h>

#include <atomic>

namespace platform {

namespace {
// Phone until setIdiom() is called.
std::atomic<Device::Idiom> g_idiom{Device::Idiom::Phone};
} // namespace

Device::Idiom Device::idiom() {
    return g_idiom.load();
}

void Device::setIdiom(Idiom idiom) {
    g_idiom.store(idiom);
}

QString Device::machineName() {
    struct utsname names {};
    if (uname(&names) != 0)
        return {};
    return QString::fromUtf8(names.machine);
}

QString Device::systemVersion() {
    // QSysInfo reads VERSION_ID from os-release and answers "unknown" without one.
    const QString release = QSysInfo::productVersion();
    if (!release.isEmpty() && release != QLatin1String("unknown"))
        return release;
    return QSysInfo::kernelVersion();
}

QString Device::countryCode() {
    return countryCodeOf(QLocale::system());
}

QString Device::preferredLanguage() {
    return preferredLanguageOf(QLocale::system());
}

QString Device::countryCodeOf(const QLocale &locale) {
    if (locale.territory() == QLocale::AnyTerritory)
        return {};
    return QLocale::territoryToCode(locale.territory());
}

QString Device::preferredLanguageOf(const QLocale &locale) {
    const QStringList languages = locale.uiLanguages();
    const QString first = languages.isEmpty() ? QString() : languages.first();
    // section() keeps the text before the first '-', so "de-AT" gives "de"; an empty list gives an
    // empty string, which becomes "en" below.
    const QString language = first.section(QLatin1Char('-'), 0, 0).toLower();
    if (language.isEmpty() || language == QLatin1String("c") || language == QLatin1String("posix"))
        return QStringLiteral("en");
    return language;
}

} // namespace platform
