/*
 * Decides whether a host, the internet or the local Wi-Fi can be reached, and posts a change
 * notification with the monitor as its object. realStatus uses QNetworkInformation's backend when
 * it reports a known state. Otherwise, and always for loopback hosts, it reads the interface
 * flags. startNotifier posts a first status at once, then attaches to the backend after the
 * application's first frame, or polls every five seconds when no backend loads. A simulated status
 * overrides every real answer, and a process-wide switch can turn real answers off. m_reported
 * keeps the last posted status.
 */
#include "Reachability.h"

#include "Platform/Core/NotificationCenter.h"
#include "Platform/UI/Application.h"

#include <QHostAddress>
#include <QPointer>
#include <QThread>

#include <atomic>
#include <mutex>

namespace platform {

namespace {

// Shared by every monitor and read without a lock.
std::atomic<bool> s_realBackendsEnabled{true};

// Interfaces have no change signal of their own.
constexpr int kInterfacePollMs = 5000;

QNetworkInformation *backend() {
    static std::once_flag once;
    // The default backend is loaded once per process, however many monitors attach. instance()
    // stays null when no backend could be loaded.
    std::call_once(once, [] { QNetworkInformation::loadDefaultBackend(); });
    return QNetworkInformation::instance();
}

QList<QNetworkInterface::InterfaceFlags> interfaceFlags() {
    QList<QNetworkInterface::InterfaceFlags> flags;
    const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &interface : interfaces)
        flags.append(interface.flags());
    return flags;
}

} // namespace

const QString Reachability::changedNotification =
    QStringLiteral("kTWReachabilityChangedNotification");

std::unique_ptr<Reachability> Reachability::reachabilityWithHostName(const QString &hostName) {
    return std::unique_ptr<Reachability>(new Reachability(Target::Host, hostName));
}

std::unique_ptr<Reachability> Reachability::reachabilityForInternetConnection() {
    return std::unique_ptr<Reachability>(
        new Reachability(Target::Internet, QStringLiteral("0.0.0.0")));
}

std::unique_ptr<Reachability> Reachability::reachabilityForLocalWiFi() {
    return std::unique_ptr<Reachability>(
        new Reachability(Target::LocalWiFi, QStringLiteral("169.254.0.0")));
}

Reachability::Reachability(Target target, const QString &address)
    : m_target(target), m_address(address) {
    m_pollTimer.setInterval(kInterfacePollMs);
    connect(&m_pollTimer, &QTimer::timeout, this, &Reachability::pollInterfaces);
}

Reachability::~Reachability() = default;

bool Reachability::startNotifier() {
    // A second start reports nothing new.
    if (m_started)
        return true;
    if (!realBackendsEnabled())
        return false;
    m_started = true;
    // The launch's activation must find the network known: the first report goes out now,
    // from what the interfaces (or a backend already loaded) say, which is cheap. The system's
    // network backend, a plugin on the system bus, can wait for the launch's first frame.
    if (!m_simulated)
        post(realStatus());
    Application::shared().afterFirstFrame(
        [self = QPointer<Reachability>(this), start = ++m_starts] {
            Reachability *monitor = self.data();
            if (monitor && monitor->m_started && monitor->m_starts == start)
                monitor->attach();
        });
    return true;
}

void Reachability::attach() {
    if (QNetworkInformation *information = backend()) {
        connect(information, &QNetworkInformation::reachabilityChanged, this,
                &Reachability::backendChanged);
        connect(information, &QNetworkInformation::transportMediumChanged, this,
                &Reachability::backendChanged);
    } else {
        m_pollTimer.start();
    }
    // Attaching is no change of its own: only a backend that sees otherwise reports.
    if (realStatus() != m_reported)
        backendChanged();
}

void Reachability::stopNotifier() {
    if (!m_started)
        return;
    m_started = false;
    m_pollTimer.stop();
    // Cuts every backend connection to this monitor. A deferred attach still pending is also
    // blocked, since m_started is now false.
    if (QNetworkInformation *information = QNetworkInformation::instance())
        disconnect(information, nullptr, this, nullptr);
}

int Reachability::currentReachabilityStatus() const {
    // A simulated status wins even while real backends are off.
    if (m_simulated)
        return *m_simulated;
    if (!realBackendsEnabled())
        return NotReachable;
    return realStatus();
}

void Reachability::setSimulatedStatus(int status) {
    if (thread() != QThread::currentThread()) {
        // Queued to the monitor's thread, so m_simulated and the post change only there. A call
        // from another thread returns before the status is set.
        QMetaObject::invokeMethod(this, [this, status] { setSimulatedStatus(status); });
        return;
    }
    m_simulated = status;
    post(status);
}

void Reachability::setRealBackendsEnabled(bool enabled) {
    s_realBackendsEnabled = enabled;
}

bool Reachability::realBackendsEnabled() {
    return s_realBackendsEnabled;
}

int Reachability::statusForNetworkInformation(Target target,
                                              QNetworkInformation::Reachability reachability,
                                              QNetworkInformation::TransportMedium medium) {
    using R = QNetworkInformation::Reachability;
    using M = QNetworkInformation::TransportMedium;
    // Local, Site and Online all count as reachable; only Unknown and Disconnected do not.
    if (reachability == R::Unknown || reachability == R::Disconnected)
        return NotReachable;
    // Any other medium, such as cellular or Bluetooth, gives WWAN for a host or the internet but 0
    // for local Wi-Fi. For example, Online over Cellular gives 1 for the internet and 0 for
    // LocalWiFi.
    const bool unmetered = medium == M::WiFi || medium == M::Ethernet;
    if (target == Target::LocalWiFi)
        return unmetered ? ReachableViaWiFi : NotReachable;
    return unmetered ? ReachableViaWiFi : ReachableViaWWAN;
}

int Reachability::statusForInterfaces(const QList<QNetworkInterface::InterfaceFlags> &interfaces,
                                      bool loopbackCounts) {
    for (const QNetworkInterface::InterfaceFlags flags : interfaces) {
        const bool running =
            flags.testFlag(QNetworkInterface::IsUp) && flags.testFlag(QNetworkInterface::IsRunning);
        // The first qualifying interface decides, and it reports 2 whatever its kind, since the
        // flags say nothing of the medium. With only lo up, the result is 0 unless loopbackCounts.
        if (running && (loopbackCounts || !flags.testFlag(QNetworkInterface::IsLoopBack)))
            return ReachableViaWiFi;
    }
    return NotReachable;
}

bool Reachability::isLoopbackHost(const QString &host) {
    const QString name = host.toLower();
    if (name == QLatin1String("localhost") || name.endsWith(QLatin1String(".localhost")))
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

int Reachability::realStatus() const {
    if (m_target == Target::Host) {
        // An empty host name is never reachable.
        if (m_address.isEmpty())
            return NotReachable;
        // No network backend knows about loopback; a local service is there while lo is.
        if (isLoopbackHost(m_address))
            return statusForInterfaces(interfaceFlags(), true);
    }
    const QNetworkInformation *information = QNetworkInformation::instance();
    // A backend that answers Unknown counts as absent, and the answer falls back to the
    // interfaces. A non-loopback host gets the general network state, not a check of that host.
    if (information && information->reachability() != QNetworkInformation::Reachability::Unknown)
        return statusForNetworkInformation(m_target, information->reachability(),
                                           information->transportMedium());
    return statusForInterfaces(interfaceFlags(), false);
}

void Reachability::backendChanged() {
    // Posts even when the status equals the last one reported.
    if (m_started && !m_simulated && realBackendsEnabled())
        post(realStatus());
}

void Reachability::pollInterfaces() {
    if (m_simulated || !realBackendsEnabled())
        return;
    const int status = realStatus();
    // Polling posts only on a change.
    if (status == m_reported)
        return;
    post(status);
}

void Reachability::post(int status) {
    // Recorded before the post, so the comparisons in attach and pollInterfaces see it.
    m_reported = status;
    NotificationCenter::defaultCenter().post(changedNotification, this);
}

} // namespace platform
