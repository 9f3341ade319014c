#pragma once

#include <QList>
#include <QNetworkInformation>
#include <QNetworkInterface>
#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>
#include <optional>

namespace platform {

// Watches whether a target can be reached and how. On every change it posts
// "kTWReachabilityChangedNotification" on the main thread with itself as the object.
// Backed by QNetworkInformation's default backend; without one it answers from the
// network interfaces and looks at them again every few seconds.
class Reachability : public QObject {
    Q_OBJECT

public:
    enum NetworkStatus { NotReachable = 0, ReachableViaWWAN = 1, ReachableViaWiFi = 2 };
    enum class Target { Host, Internet, LocalWiFi };

    static const QString changedNotification;

    static std::unique_ptr<Reachability> reachabilityWithHostName(const QString &hostName);
    // The internet connection (0.0.0.0).
    static std::unique_ptr<Reachability> reachabilityForInternetConnection();
    // The local Wi-Fi network (169.254.0.0).
    static std::unique_ptr<Reachability> reachabilityForLocalWiFi();

    ~Reachability() override;

    Target target() const { return m_target; }
    // The host name, "0.0.0.0" or "169.254.0.0".
    QString address() const { return m_address; }

    // Starts watching and reports the status found now, before it returns; the system's network
    // backend is followed from the launch's first frame on. False while real backends are off.
    bool startNotifier();
    void stopNotifier();

    // 0 not reachable, 1 reachable over cellular or another metered link, 2 over Wi-Fi or
    // Ethernet.
    int currentReachabilityStatus() const;

    // From now on the monitor reports `status` and nothing else; posts as a change would.
    void setSimulatedStatus(int status);
    // Off: monitors without a simulated status answer 0 and never report on their own.
    static void setRealBackendsEnabled(bool enabled);
    static bool realBackendsEnabled();

    static int statusForNetworkInformation(Target target,
                                           QNetworkInformation::Reachability reachability,
                                           QNetworkInformation::TransportMedium medium);
    // Any interface up and running reaches the target; loopback ones only when asked.
    static int statusForInterfaces(const QList<QNetworkInterface::InterfaceFlags> &interfaces,
                                   bool loopbackCounts);
    static bool isLoopbackHost(const QString &host);

private:
    Reachability(Target target, const QString &address);

    int realStatus() const;
    // Follows the network backend, or polls the interfaces where there is none.
    void attach();
    void backendChanged();
    void pollInterfaces();
    // Reports the status, as the last one.
    void post(int status);

    Target m_target;
    QString m_address;
    bool m_started = false;
    // Counts the starts, so that a start stopped before it attached never attaches.
    int m_starts = 0;
    std::optional<int> m_simulated;
    // The status of the last report.
    int m_reported = NotReachable;
    QTimer m_pollTimer;
};

} // namespace platform
