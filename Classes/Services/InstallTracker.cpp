/*
 * Follows install marks kept on named pasteboards, and learns without blocking whether the desktop
 * opens given URL schemes. trackInstallation starts a single-shot timer whose tick, trackAction,
 * gathers each tracked scheme's answer from the platform or through ask. finishTrackingTick then
 * runs checkConversion for every entry and restarts the timer while any mark is still followed.
 * ask merges concurrent lookups per scheme in m_asking and stores each result in m_learnt. learnt
 * falls back on m_learnt when the platform holds no answer. isMirelleInstalled and openMirelleApp
 * read those learnt answers and start background lookups for missing ones.
 */
#include "InstallTracker.h"

#include "TWAnalitic.h"
#include "TWPasteBoardSuite.h"

#include "Platform/Services/UrlHandlers.h"
#include "Platform/UI/Application.h"

#include <QTimer>
#include <QUrl>
#include <QVariantMap>

#include <cmath>
#include <memory>
#include <optional>

namespace {

const QString installIdKey = QStringLiteral("kInstallProIdKey");
const QString installDateKey = QStringLiteral("kInstallProDateKey");

// The event number a mark carries, as its label gives it; 0 when it has none.
quint64 markEventNumber(const QVariant &value) {
    // A double is truncated toward zero, for example 42.9 gives 42. NaN, infinities and magnitudes
    // of 9.2e18 or more give 0, as they do not fit a qint64.
    if (value.typeId() == QMetaType::Double) {
        const double number = value.toDouble();
        return std::isfinite(number) && std::fabs(number) < 9.2e18
                   ? quint64(qint64(std::trunc(number)))
                   : 0;
    }
    // Any other type goes through toLongLong, which gives 0 for a value it cannot convert.
    return quint64(value.toLongLong());
}

QString conversionAction(const QString &name) {
    return name + QStringLiteral("_conversion");
}

QUrl schemeUrl(const QString &scheme) {
    return QUrl(scheme + QStringLiteral("://"));
}

// A mark is followed for at most 1800 s, that is 30 minutes.
constexpr double markLifetimeSeconds = 1800.0;
constexpr int trackingIntervalMs = 500;

} // namespace

const QString InstallTracker::mirelleScheme = QStringLiteral("mirellelab");
const QString InstallTracker::mirelleHdScheme = QStringLiteral("mirellelabprohd");

InstallTracker::InstallTracker(QObject *parent) : QObject(parent), m_timer(new QTimer(this)) {
    // Single-shot, so ticks keep coming only while finishTrackingTick restarts the timer.
    m_timer->setSingleShot(true);
    m_timer->setInterval(trackingIntervalMs);
    connect(m_timer, &QTimer::timeout, this, &InstallTracker::trackAction);
}

InstallTracker *InstallTracker::shared() {
    return TWAnalitic::shared()->installTracker();
}

void InstallTracker::checkSourceInstall(const QString &name) {
    const QVariant mark = TWPasteBoardSuite::attributesForName(name);
    // A missing mark, or one that is not a map, sends and resets nothing.
    if (mark.typeId() != QMetaType::QVariantMap)
        return;
    TWAnalitic::sendAction(conversionAction(name),
                           QString::number(markEventNumber(mark.toMap().value(installIdKey))));
    // The mark is reset after it is sent, so it is logged only once.
    TWPasteBoardSuite::resetForName(name);
}

QList<InstallTracker::ConversionEntry> InstallTracker::trackingList() {
    return {{QStringLiteral("lumaticprohd2mirellelabprohd"), mirelleHdScheme},
            {QStringLiteral("lumatic2mirellelab"), mirelleScheme}};
}

void InstallTracker::trackInstallation() {
    InstallTracker *self = shared();
    // While the timer runs or lookups are out, a tick is already under way, so a second call
    // neither restarts nor doubles it.
    if (!self->isTrackingPending())
        self->m_timer->start();
}

void InstallTracker::trackAction() {
    // A tick still waiting on lookups is not run again; its own finish decides the next tick.
    if (m_trackingLookUps > 0)
        return;
    m_timer->stop();
    // xdg-mime takes a tenth of a second or more: the window must not stand still meanwhile.
    auto installed = std::make_shared<QHash<QString, bool>>();
    QStringList unknown;
    for (const ConversionEntry &entry : trackingList()) {
        if (const std::optional<bool> known = platform::UrlHandlers::knownAnswer(entry.scheme))
            installed->insert(entry.scheme, *known);
        else
            unknown << entry.scheme;
    }
    if (unknown.isEmpty()) {
        finishTrackingTick(*installed);
        return;
    }
    // The count is set before any ask, so only the last answer's decrement reaches zero and
    // finishes the tick.
    m_trackingLookUps = int(unknown.size());
    for (const QString &scheme : unknown) {
        ask(scheme, [this, installed, scheme](bool canOpen) {
            installed->insert(scheme, canOpen);
            if (--m_trackingLookUps == 0)
                finishTrackingTick(*installed);
        });
    }
}

void InstallTracker::finishTrackingTick(const QHash<QString, bool> &installed) {
    bool goOn = false;
    for (const ConversionEntry &entry : trackingList())
        goOn = checkConversion(entry, installed.value(entry.scheme)) || goOn;
    if (goOn)
        m_timer->start();
}

bool InstallTracker::isTrackingPending() const {
    return m_timer->isActive() || m_trackingLookUps > 0;
}

bool InstallTracker::checkConversion(const ConversionEntry &entry, bool installed) {
    const QVariant mark = TWPasteBoardSuite::attributesForName(entry.name);
    if (mark.typeId() != QMetaType::QVariantMap) {
        qInfo("NAME:%s; LOG:%s", qPrintable(entry.name), "NO ATTRIBUTES. SKIP.");
        return false;
    }
    const QVariantMap attributes = mark.toMap();
    // The time is in seconds since the epoch. A mark with no date reads as 0, so unless its
    // application is installed, it times out at the first tick.
    const double leftAt = attributes.value(installDateKey).toDouble();
    const double current = double(TWAnalitic::now().toMSecsSinceEpoch()) / 1000.0;
    // Installation is checked before age, so an install seen after the lifetime is still logged.
    if (installed) {
        TWAnalitic::sendAction(conversionAction(entry.name),
                               QString::number(markEventNumber(attributes.value(installIdKey))));
        TWPasteBoardSuite::resetForName(entry.name);
        qInfo("NAME:%s; LOG:%s", qPrintable(entry.name), "INSTALL COMPLETE. STOP.");
        return false;
    }
    // Example: left at 1000.0 with the time now 2900.5 gives 1900.5 > 1800, so the mark is
    // removed.
    if (current - leftAt > markLifetimeSeconds) {
        TWPasteBoardSuite::resetForName(entry.name);
        qInfo("NAME:%s; LOG:%s", qPrintable(entry.name), "TIME OUT. STOP.");
        return false;
    }
    qInfo("NAME:%s; LOG:%s", qPrintable(entry.name), "CONTINUE TRACKING.");
    return true;
}

bool InstallTracker::isMirelleInstalled() {
    InstallTracker *self = shared();
    bool installed = false;
    // Each scheme with no platform answer gets a background lookup. The value returned now is
    // whatever was learnt before, which is false on the first call. `|| installed` comes last, so
    // both schemes are asked.
    for (const QString &scheme : {mirelleScheme, mirelleHdScheme}) {
        if (!platform::UrlHandlers::knownAnswer(scheme))
            self->ask(scheme, [](bool) {});
        installed = self->learnt(scheme) || installed;
    }
    return installed;
}

void InstallTracker::openMirelleApp() {
    if (!isMirelleInstalled())
        return;
    InstallTracker *self = shared();
    // The HD scheme is tried first; only the first one learnt as installed is opened.
    for (const QString &scheme : {mirelleHdScheme, mirelleScheme}) {
        if (!self->learnt(scheme))
            continue;
        const QUrl url = schemeUrl(scheme);
        // Handing the URL over asks the desktop again once its answer is old: that is asked
        // here first, and the URL goes when it is answered.
        if (platform::UrlHandlers::knownAnswer(scheme)) {
            platform::Application::shared().openURL(url);
            return;
        }
        self->ask(scheme, [url](bool canOpen) {
            platform::Application &application = platform::Application::shared();
            // The check is made when the answer arrives, so an application that has left by then
            // opens nothing.
            if (canOpen && !application.hasLeft())
                application.openURL(url);
        });
        return;
    }
}

void InstallTracker::ask(const QString &scheme, platform::UrlHandlers::Answer answer) {
    QList<platform::UrlHandlers::Answer> &waiting = m_asking[scheme];
    waiting.append(std::move(answer));
    // A lookup is already out for this scheme; this answer just joins its list.
    if (waiting.size() > 1)
        return;
    platform::UrlHandlers::lookUpLater(scheme, this, [this, scheme](bool canOpen) {
        m_learnt.insert(scheme, canOpen);
        // take empties the list before the answers run, so an answer that asks again starts a
        // fresh lookup.
        for (const platform::UrlHandlers::Answer &asked : m_asking.take(scheme))
            asked(canOpen);
    });
}

bool InstallTracker::learnt(const QString &scheme) const {
    // The platform's current answer wins; m_learnt only fills in when it has none.
    return platform::UrlHandlers::knownAnswer(scheme).value_or(m_learnt.value(scheme, false));
}
