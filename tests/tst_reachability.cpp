/*
 * Checks the reachability monitor in two ways: static functions that turn network information,
 * interface flags and host names into a status, and live monitors whose reports are caught through
 * the notification center. init switches the real backends off before each test, so statuses come
 * only from setSimulatedStatus, and cleanup switches them back on. The two start tests turn the
 * backends on again themselves. ReportLog observes the changed notification and records each
 * sender, the status read from it at that moment, and whether the handler ran on the application's
 * thread, so tests can check the order, values and thread of delivery.
 */
#include "Platform/Core/NotificationCenter.h"
#include "Platform/Services/Reachability.h"

#include <QCoreApplication>
#include <QObject>
#include <QTest>

#include <thread>

using platform::Reachability;
using R = QNetworkInformation::Reachability;
using M = QNetworkInformation::TransportMedium;
using IF = QNetworkInterface;

// Registered so that addColumn and QFETCH can carry a target, and a list of interface flags, as
// row data.
Q_DECLARE_METATYPE(Reachability::Target)
Q_DECLARE_METATYPE(QList<QNetworkInterface::InterfaceFlags>)

namespace {

// One received report. The sender's address serves only to tell monitors apart. The status is the
// one read inside the handler, and the last field records whether the handler ran on the
// application's thread.
struct Report {
    const void *object;
    int status;
    bool onMainThread;
};

// Records every reachability report with the status its sender gives at that moment.
class ReportLog : public QObject {
public:
    ReportLog() {
        // The null object argument lets reports from any monitor reach the log, as
        // simulatedStatusPostsEveryReport relies on when it interleaves two monitors.
        platform::NotificationCenter::defaultCenter().addObserver(
            this, Reachability::changedNotification, nullptr,
            [this](const platform::Notification &notification) {
                // The status is read from the sender when the report arrives, not carried in the
                // notification, so the log shows what a listener would see at that point.
                const auto *monitor = static_cast<const Reachability *>(notification.object);
                reports.append({notification.object, monitor->currentReachabilityStatus(),
                                QThread::currentThread() == qApp->thread()});
            });
    }
    // Appended in delivery order, which the tests compare entry by entry.
    QList<Report> reports;
};

} // namespace

class ReachabilityTest : public QObject {
    Q_OBJECT

private slots:
    // Backends are off from the start of every test, so no real network change can add an
    // unexpected report.
    void init() { Reachability::setRealBackendsEnabled(false); }
    // Switched back on so that the off state does not carry into the next test function.
    void cleanup() { Reachability::setRealBackendsEnabled(true); }

    void targets();
    void networkInformationStatus_data();
    void networkInformationStatus();
    void interfaceStatus_data();
    void interfaceStatus();
    void loopbackHost_data();
    void loopbackHost();
    void simulatedStatusPostsEveryReport();
    void simulatedStatusFromWorkerThreadPostsOnMainThread();
    void switchedOffBackendsNeverReport();
    void loopbackHostReportsOnStart();
    void eachStartReportsOnce();
};

// Each factory fixes a target and the address it watches; only the host monitor takes a caller's
// name, while the other two use fixed addresses.
void ReachabilityTest::targets() {
    const auto host = Reachability::reachabilityWithHostName(QStringLiteral("example.org"));
    const auto internet = Reachability::reachabilityForInternetConnection();
    const auto wifi = Reachability::reachabilityForLocalWiFi();
    QCOMPARE(host->target(), Reachability::Target::Host);
    QCOMPARE(host->address(), QStringLiteral("example.org"));
    QCOMPARE(internet->target(), Reachability::Target::Internet);
    QCOMPARE(internet->address(), QStringLiteral("0.0.0.0"));
    QCOMPARE(wifi->target(), Reachability::Target::LocalWiFi);
    QCOMPARE(wifi->address(), QStringLiteral("169.254.0.0"));
}

// Each row gives a target, a network reachability, a transport medium and the expected status.
// WiFi and Ethernet give 2, any other online medium gives 1, and no connection or unknown
// reachability gives 0. Local WiFi counts only WiFi or Ethernet, so a cellular or unknown medium
// gives 0 for it.
void ReachabilityTest::networkInformationStatus_data() {
    QTest::addColumn<Reachability::Target>("target");
    QTest::addColumn<R>("reachability");
    QTest::addColumn<M>("medium");
    QTest::addColumn<int>("expected");

    const auto host = Reachability::Target::Host;
    const auto internet = Reachability::Target::Internet;
    const auto wifi = Reachability::Target::LocalWiFi;
    QTest::newRow("internet online over wifi") << internet << R::Online << M::WiFi << 2;
    QTest::newRow("ethernet counts as wifi") << internet << R::Online << M::Ethernet << 2;
    QTest::newRow("cellular") << internet << R::Online << M::Cellular << 1;
    QTest::newRow("bluetooth is another metered link")
        << internet << R::Online << M::Bluetooth << 1;
    QTest::newRow("unknown medium") << internet << R::Online << M::Unknown << 1;
    // Site and Local reachability count as connected, just as Online does.
    QTest::newRow("site network") << internet << R::Site << M::WiFi << 2;
    QTest::newRow("local link only") << host << R::Local << M::Ethernet << 2;
    QTest::newRow("disconnected") << internet << R::Disconnected << M::WiFi << 0;
    QTest::newRow("unknown reachability") << host << R::Unknown << M::WiFi << 0;
    QTest::newRow("host over cellular") << host << R::Online << M::Cellular << 1;
    QTest::newRow("local wifi over wifi") << wifi << R::Online << M::WiFi << 2;
    QTest::newRow("local wifi over ethernet") << wifi << R::Local << M::Ethernet << 2;
    QTest::newRow("local wifi over cellular") << wifi << R::Online << M::Cellular << 0;
    QTest::newRow("local wifi over unknown medium") << wifi << R::Online << M::Unknown << 0;
    QTest::newRow("local wifi disconnected") << wifi << R::Disconnected << M::WiFi << 0;
}

void ReachabilityTest::networkInformationStatus() {
    QFETCH(Reachability::Target, target);
    QFETCH(R, reachability);
    QFETCH(M, medium);
    QFETCH(int, expected);
    QCOMPARE(Reachability::statusForNetworkInformation(target, reachability, medium), expected);
}

// Each row lists the flags of every interface present, whether a loopback interface may count, and
// the expected status. An interface counts only if it is both up and running. Loopback counts only
// when loopbackCounts is set, as it is for a loopback host.
void ReachabilityTest::interfaceStatus_data() {
    QTest::addColumn<QList<IF::InterfaceFlags>>("interfaces");
    QTest::addColumn<bool>("loopbackCounts");
    QTest::addColumn<int>("expected");

    const IF::InterfaceFlags loopback = IF::IsUp | IF::IsRunning | IF::IsLoopBack;
    const IF::InterfaceFlags running = IF::IsUp | IF::IsRunning | IF::CanBroadcast;
    // Up but not running stands for a link without carrier, which does not count.
    const IF::InterfaceFlags upNoCarrier = IF::IsUp | IF::CanBroadcast;
    const IF::InterfaceFlags down = IF::CanBroadcast;
    QTest::newRow("no interfaces") << QList<IF::InterfaceFlags>{} << false << 0;
    QTest::newRow("only loopback") << QList<IF::InterfaceFlags>{loopback} << false << 0;
    QTest::newRow("loopback for a loopback host")
        << QList<IF::InterfaceFlags>{loopback} << true << 2;
    QTest::newRow("running ethernet") << QList<IF::InterfaceFlags>{loopback, running} << false << 2;
    QTest::newRow("up without carrier")
        << QList<IF::InterfaceFlags>{loopback, upNoCarrier} << false << 0;
    QTest::newRow("down") << QList<IF::InterfaceFlags>{down, loopback} << false << 0;
    // Order does not matter: one running interface among down ones is enough for 2.
    QTest::newRow("running among down ones")
        << QList<IF::InterfaceFlags>{down, upNoCarrier, running} << false << 2;
}

void ReachabilityTest::interfaceStatus() {
    QFETCH(QList<IF::InterfaceFlags>, interfaces);
    QFETCH(bool, loopbackCounts);
    QFETCH(int, expected);
    QCOMPARE(Reachability::statusForInterfaces(interfaces, loopbackCounts), expected);
}

// Loopback matching ignores case and covers subdomains of localhost, the whole 127 range and the
// IPv6 loopback. A name that merely begins with localhost, a private address and the empty string
// do not match.
void ReachabilityTest::loopbackHost_data() {
    QTest::addColumn<QString>("host");
    QTest::addColumn<bool>("expected");
    QTest::newRow("localhost") << "localhost" << true;
    QTest::newRow("upper case") << "LocalHost" << true;
    QTest::newRow("subdomain of localhost") << "api.localhost" << true;
    QTest::newRow("ipv4 loopback") << "127.0.0.1" << true;
    QTest::newRow("ipv4 loopback range") << "127.8.9.10" << true;
    QTest::newRow("ipv6 loopback") << "::1" << true;
    QTest::newRow("named like localhost") << "localhost.example.com" << false;
    QTest::newRow("private address") << "10.0.0.1" << false;
    QTest::newRow("public name") << "example.org" << false;
    QTest::newRow("empty") << "" << false;
}

void ReachabilityTest::loopbackHost() {
    QFETCH(QString, host);
    QFETCH(bool, expected);
    QCOMPARE(Reachability::isLoopbackHost(host), expected);
}

// Every call posts a report, even one that repeats the current status; the third call sets 1 again
// and still adds a report. Reports from the two monitors arrive in the order of the calls.
void ReachabilityTest::simulatedStatusPostsEveryReport() {
    ReportLog log;
    const auto monitor = Reachability::reachabilityForInternetConnection();
    const auto other = Reachability::reachabilityForLocalWiFi();
    QCOMPARE(monitor->currentReachabilityStatus(), 0);

    monitor->setSimulatedStatus(1);
    other->setSimulatedStatus(2);
    monitor->setSimulatedStatus(1);
    monitor->setSimulatedStatus(0);

    // Four calls made four reports.
    QCOMPARE(log.reports.size(), 4);
    const QList<std::pair<const void *, int>> expected = {
        {monitor.get(), 1}, {other.get(), 2}, {monitor.get(), 1}, {monitor.get(), 0}};
    for (qsizetype i = 0; i < expected.size(); ++i) {
        QCOMPARE(log.reports[i].object, expected[i].first);
        QCOMPARE(log.reports[i].status, expected[i].second);
    }
    QCOMPARE(monitor->currentReachabilityStatus(), 0);
    QCOMPARE(other->currentReachabilityStatus(), 2);
}

void ReachabilityTest::simulatedStatusFromWorkerThreadPostsOnMainThread() {
    ReportLog log;
    const auto monitor = Reachability::reachabilityWithHostName(QStringLiteral("example.org"));
    std::thread worker([&] { monitor->setSimulatedStatus(2); });
    // The join ensures that the worker has finished before the count is checked. Nothing has
    // arrived yet, because the report waits for the main event loop.
    worker.join();
    QCOMPARE(log.reports.size(), 0);

    // The queued report is delivered here, on the main thread, with the status the worker set.
    QCoreApplication::processEvents();
    QCOMPARE(log.reports.size(), 1);
    QCOMPARE(log.reports[0].object, monitor.get());
    QCOMPARE(log.reports[0].status, 2);
    QVERIFY(log.reports[0].onMainThread);
}

// With backends off, startNotifier fails for a loopback host too, and neither a report nor a
// status change follows, even after the event loop turns.
void ReachabilityTest::switchedOffBackendsNeverReport() {
    ReportLog log;
    const auto monitor = Reachability::reachabilityWithHostName(QStringLiteral("127.0.0.1"));
    QVERIFY(!monitor->startNotifier());
    QCoreApplication::processEvents();
    QCOMPARE(log.reports.size(), 0);
    QCOMPARE(monitor->currentReachabilityStatus(), 0);
}

void ReachabilityTest::loopbackHostReportsOnStart() {
    bool loopbackUp = false;
    for (const QNetworkInterface &interface : QNetworkInterface::allInterfaces())
        loopbackUp |= interface.flags().testFlags(IF::IsUp | IF::IsRunning | IF::IsLoopBack);
    // The expected status of 2 for localhost relies on a running loopback interface, so the test
    // is skipped on machines without one.
    if (!loopbackUp)
        QSKIP("this machine has no running loopback interface");

    // Turned on after init switched the backends off; cleanup switches them on again anyway.
    Reachability::setRealBackendsEnabled(true);
    ReportLog log;
    const auto monitor = Reachability::reachabilityWithHostName(QStringLiteral("localhost"));
    QVERIFY(monitor->startNotifier());
    // The first report comes from inside startNotifier: a launch finds the network known.
    QCOMPARE(log.reports.size(), 1);
    QCOMPARE(log.reports[0].object, monitor.get());
    QCOMPARE(log.reports[0].status, 2);
    QVERIFY(log.reports[0].onMainThread);
    // Following the network backend from the event loop on is no change of its own.
    QCoreApplication::processEvents();
    QCOMPARE(log.reports.size(), 1);

    // A simulated status takes over from the real one.
    monitor->setSimulatedStatus(0);
    QCOMPARE(log.reports.size(), 2);
    QCOMPARE(log.reports[1].status, 0);
    monitor->stopNotifier();
}

// Each start reports once, however often the monitor is stopped before the event loop turns.
void ReachabilityTest::eachStartReportsOnce() {
    // Trace: the first start reports once from inside startNotifier, and stopping before
    // processEvents neither cancels that report nor adds one, so the count is 1. Two more starts,
    // with a stop between them, bring the total to 3.
    Reachability::setRealBackendsEnabled(true);
    ReportLog log;
    const auto monitor = Reachability::reachabilityWithHostName(QStringLiteral("localhost"));
    QVERIFY(monitor->startNotifier());
    monitor->stopNotifier();
    QCoreApplication::processEvents();
    QCOMPARE(log.reports.size(), 1);

    QVERIFY(monitor->startNotifier());
    monitor->stopNotifier();
    QVERIFY(monitor->startNotifier());
    QCoreApplication::processEvents();
    QCOMPARE(log.reports.size(), 3);
    monitor->stopNotifier();
}

QTEST_MAIN(ReachabilityTest)
#include "tst_reachability.moc"
