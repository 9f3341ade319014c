/*
 * Keeps the schedule of local notifications in a JSON file under the home root's preferences,
 * reads it again whenever that path changes, and aims one single-shot timer at the earliest fire
 * date. When the timer fires, due notifications leave the schedule earliest first and either go
 * straight to the application or join a queue for the desktop service; restore does the same at
 * start for those that fell due while the application was closed. The queue shows one notification
 * at a time through two asynchronous D-Bus calls, GetCapabilities and then Notify. A count of
 * cancellations lets a callback that outlives a cancel drop its notification, and clicks come back
 * as ActionInvoked signals matched by desktop id.
 */
#include "LocalNotificationCenter.h"

#include "Platform/Core/AtomicFileWriter.h"
#include "Platform/Core/HomeRoot.h"
#include "Platform/UI/AlertView.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/Window.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <utility>

namespace platform {

namespace {

const QString kNotificationsPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kNotificationsInterface = QStringLiteral("org.freedesktop.Notifications");
const QString kDefaultAction = QStringLiteral("default");
const QString kOpenAction = QStringLiteral("Open");
const QString kApplicationName = QStringLiteral("Kelvo");
constexpr int kCallTimeoutMs = 3000;
// A timer cannot wait longer than this; a later date is checked again then.
constexpr qint64 kLongestWaitMs = 3600 * 1000;

// Stores the fire date in UTC with milliseconds, so reading it back gives the same instant in any
// local zone; an empty zone and a missing badge are left out.
QJsonObject toJson(const LocalNotification &notification) {
    QJsonObject object;
    object.insert(QStringLiteral("fireDate"),
                  notification.fireDate.toUTC().toString(Qt::ISODateWithMs));
    if (!notification.timeZone.isEmpty())
        object.insert(QStringLiteral("timeZone"), QString::fromUtf8(notification.timeZone));
    object.insert(QStringLiteral("alertBody"), notification.alertBody);
    object.insert(QStringLiteral("userInfo"), QJsonObject::fromVariantMap(notification.userInfo));
    if (notification.applicationIconBadgeNumber)
        object.insert(QStringLiteral("badge"), *notification.applicationIconBadgeNumber);
    return object;
}

// Returns nothing when the fire date does not parse; any other missing field reads as empty, and
// the badge is set only when it is stored as a number.
std::optional<LocalNotification> fromJson(const QJsonValue &value) {
    const QJsonObject object = value.toObject();
    LocalNotification notification;
    notification.fireDate = QDateTime::fromString(
        object.value(QStringLiteral("fireDate")).toString(), Qt::ISODateWithMs);
    if (!notification.fireDate.isValid())
        return std::nullopt;
    notification.timeZone = object.value(QStringLiteral("timeZone")).toString().toUtf8();
    notification.alertBody = object.value(QStringLiteral("alertBody")).toString();
    notification.userInfo = object.value(QStringLiteral("userInfo")).toObject().toVariantMap();
    const QJsonValue badge = object.value(QStringLiteral("badge"));
    if (badge.isDouble())
        notification.applicationIconBadgeNumber = badge.toInt();
    return notification;
}

} // namespace

const QString LocalNotificationCenter::storeFileName = QStringLiteral("LocalNotifications.json");
const QString LocalNotificationCenter::serviceName =
    QStringLiteral("org.freedesktop.Notifications");

LocalNotificationCenter &LocalNotificationCenter::shared() {
    static LocalNotificationCenter *center = new LocalNotificationCenter;
    return *center;
}

LocalNotificationCenter::LocalNotificationCenter() {
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &LocalNotificationCenter::deliverDueNotifications);
}

QString LocalNotificationCenter::storePath() {
    return QDir(HomeRoot::preferencesDirectory()).filePath(storeFileName);
}

void LocalNotificationCenter::setClock(Clock clock) {
    m_clock = std::move(clock);
    arm();
}

QDateTime LocalNotificationCenter::now() const {
    // Falls back to the system clock in UTC when no clock is set or an empty one was handed in.
    return m_clock ? m_clock() : QDateTime::currentDateTimeUtc();
}

// A new home root has its own schedule.
void LocalNotificationCenter::load() {
    const QString path = storePath();
    // The file is not read again while the home root has not moved; a different path drops the
    // schedule and the desktop ids kept for the old one before reading.
    if (m_loadedFrom == path)
        return;
    m_loadedFrom = path;
    m_scheduled.clear();
    m_shown.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    if (!document.isArray()) {
        qWarning("LocalNotificationCenter: the kept schedule cannot be read; it starts empty");
        return;
    }
    const QJsonArray list = document.array();
    for (const QJsonValue &value : list) {
        // Entries that fail to parse are skipped one by one, and the rest keep their order in the
        // file.
        if (std::optional<LocalNotification> notification = fromJson(value))
            m_scheduled.append(*notification);
    }
}

void LocalNotificationCenter::save() const {
    QJsonArray list;
    for (const LocalNotification &notification : m_scheduled)
        list.append(toJson(notification));
    const QString path = storePath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    QString error;
    if (!AtomicFileWriter::writeFile(path, QJsonDocument(list).toJson(QJsonDocument::Compact),
                                     &error))
        qWarning("LocalNotificationCenter: %s", qPrintable(error));
}

void LocalNotificationCenter::setScheduledLocalNotifications(
    const QList<LocalNotification> &notifications) {
    // Loads first, so that a later load() for the same home root does not read the file back over
    // this schedule.
    load();
    m_scheduled = notifications;
    save();
    arm();
}

void LocalNotificationCenter::cancelAllLocalNotifications() {
    load();
    // Raising the count makes every D-Bus callback already in flight see a different value and
    // drop its notification.
    ++m_cancellations;
    m_scheduled.clear();
    // Queued notifications are dropped here; the one in flight is dropped by its callback.
    m_toShow.clear();
    save();
    arm();
    // Those still on the desktop or asking in the window go too.
    const QList<uint> shown = m_shown.keys();
    m_shown.clear();
    for (const uint id : shown)
        closeOnDesktop(id);
    // std::exchange clears m_asking before the dismissal, so no later cancel or ask sees this
    // alert.
    if (AlertView *alert = std::exchange(m_asking, nullptr))
        alert->dismissWithClickedButtonIndex(alert->cancelButtonIndex());
}

void LocalNotificationCenter::closeOnDesktop(uint id) {
    // The reply is never read, so an id the service no longer knows changes nothing here.
    QDBusConnection::sessionBus().asyncCall(
        QDBusMessage::createMethodCall(serviceName, kNotificationsPath, kNotificationsInterface,
                                       QStringLiteral("CloseNotification"))
        << id);
}

QList<LocalNotification> LocalNotificationCenter::scheduledLocalNotifications() const {
    const_cast<LocalNotificationCenter *>(this)->load();
    return m_scheduled;
}

void LocalNotificationCenter::restore() {
    load();
    // What fell due while the application was closed waits for the user, earliest first.
    const QDateTime current = now();
    QList<LocalNotification> due;
    for (const LocalNotification &notification : std::as_const(m_scheduled)) {
        if (notification.fireDate <= current)
            due.append(notification);
    }
    if (!due.isEmpty()) {
        // They are taken out and saved before being shown, so a restart does not show them again,
        // whatever the user answers.
        m_scheduled.removeIf([&](const LocalNotification &notification) {
            return notification.fireDate <= current;
        });
        save();
        // A stable sort keeps notifications with the same fire date in schedule order.
        std::stable_sort(due.begin(), due.end(),
                         [](const LocalNotification &left, const LocalNotification &right) {
                             return left.fireDate < right.fireDate;
                         });
    }
    Application &application = Application::shared();
    for (const LocalNotification &notification : std::as_const(due)) {
        // Badges are set in fire order, so the last due notification that carries one decides the
        // badge: due badges 3 and then 5 leave 5.
        if (notification.applicationIconBadgeNumber)
            application.setApplicationIconBadgeNumber(*notification.applicationIconBadgeNumber);
        show(notification, WithoutService::Ask);
    }
    arm();
}

void LocalNotificationCenter::deliverDueNotifications() {
    load();
    // This instant is fixed before the loop, so a notification scheduled during a delivery with a
    // date no later than it is taken in the same pass.
    const QDateTime current = now();
    Application &application = Application::shared();
    // One at a time, earliest first: what the application does with one (cancelling the
    // rest) holds for those after it. The schedule is written once, after all of them.
    bool taken = false;
    for (;;) {
        qsizetype next = -1;
        // The list is scanned again after every take, because a delivery can change m_scheduled.
        // Strict < keeps the first index among equal dates: due dates 9:00, 8:00, 8:00 are taken
        // as index 1, then index 2, then index 0.
        for (qsizetype index = 0; index < m_scheduled.size(); ++index) {
            if (m_scheduled.at(index).fireDate <= current &&
                (next < 0 || m_scheduled.at(index).fireDate < m_scheduled.at(next).fireDate))
                next = index;
        }
        if (next < 0)
            break;
        const LocalNotification notification = m_scheduled.takeAt(next);
        taken = true;
        if (notification.applicationIconBadgeNumber)
            application.setApplicationIconBadgeNumber(*notification.applicationIconBadgeNumber);
        // If the application is active, the notification goes straight to it. Otherwise it is
        // shown on the desktop, and it is delivered directly only if no service shows it.
        if (application.applicationState() == Application::State::Active) {
            deliver(notification.userInfo, Delivery::Direct);
            continue;
        }
        show(notification, WithoutService::Deliver);
    }
    if (taken)
        save();
    arm();
}

void LocalNotificationCenter::arm() {
    m_timer.stop();
    if (m_scheduled.isEmpty())
        return;
    QDateTime earliest = m_scheduled.first().fireDate;
    for (const LocalNotification &notification : std::as_const(m_scheduled))
        earliest = qMin(earliest, notification.fireDate);
    // The wait is clamped to 0 through one hour, which also keeps it inside int. A past date fires
    // on the next pass of the event loop. A date two hours away waits 3,600,000 ms, finds nothing
    // due and re-arms for the hour that remains.
    const qint64 wait = qBound<qint64>(0, now().msecsTo(earliest), kLongestWaitMs);
    m_timer.start(int(wait));
}

void LocalNotificationCenter::watchService() {
    // The bus signals are connected only once; m_watching stays false while the bus is down, so a
    // later show tries again.
    if (m_watching)
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    bus.connect(serviceName, kNotificationsPath, kNotificationsInterface,
                QStringLiteral("ActionInvoked"), this, SLOT(onActionInvoked(uint, QString)));
    bus.connect(serviceName, kNotificationsPath, kNotificationsInterface,
                QStringLiteral("NotificationClosed"), this, SLOT(onNotificationClosed(uint, uint)));
    m_watching = true;
}

void LocalNotificationCenter::show(const LocalNotification &notification,
                                   WithoutService withoutService) {
    // m_showing stays true while one notification is in flight, and its callback calls showNext(),
    // so the queue drains in order.
    m_toShow.append({notification, withoutService});
    if (!m_showing)
        showNext();
}

void LocalNotificationCenter::showNext() {
    m_showing = !m_toShow.isEmpty();
    if (!m_showing)
        return;
    const ToShow next = m_toShow.takeFirst();
    const LocalNotification &notification = next.notification;
    const WithoutService withoutService = next.withoutService;
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Without a session bus the fallback runs at once and the queue moves on, recursing once for
    // each queued notification.
    if (!bus.isConnected()) {
        notShown(notification, withoutService);
        showNext();
        return;
    }
    watchService();
    // Asked first whether the service reads the body as markup; neither call waits, so the
    // window stays live while the service answers.
    auto *watcher = new QDBusPendingCallWatcher(
        bus.asyncCall(QDBusMessage::createMethodCall(serviceName, kNotificationsPath,
                                                     kNotificationsInterface,
                                                     QStringLiteral("GetCapabilities")),
                      kCallTimeoutMs),
        this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, notification, withoutService,
             cancellations = m_cancellations](QDBusPendingCallWatcher *finished) {
                finished->deleteLater();
                // Cancelled while the service was being asked: Notify is skipped for this one, but
                // the queue keeps moving.
                if (cancellations != m_cancellations) {
                    showNext();
                    return;
                }
                const QDBusPendingReply<QStringList> capabilities = *finished;
                // A service that does not say is not trusted to show markup as text.
                notify(notification,
                       capabilities.isError() ||
                           capabilities.value().contains(QStringLiteral("body-markup")),
                       withoutService);
            });
}

void LocalNotificationCenter::notify(const LocalNotification &notification, bool bodyMarkup,
                                     WithoutService withoutService) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        serviceName, kNotificationsPath, kNotificationsInterface, QStringLiteral("Notify"));
    // Notify takes its arguments in this order: application name, 0 for a new id rather than a
    // replacement, no icon, summary, body, the action key default labelled Open, no hints, and -1
    // for the service's own expiry. Escaping makes a body such as "a <b> c" show its brackets
    // rather than bold text.
    call << kApplicationName << uint(0) << QString() << kApplicationName
         << (bodyMarkup ? notification.alertBody.toHtmlEscaped() : notification.alertBody)
         << QStringList{kDefaultAction, kOpenAction} << QVariantMap() << qint32(-1);
    auto *watcher = new QDBusPendingCallWatcher(
        QDBusConnection::sessionBus().asyncCall(call, kCallTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, notification, withoutService,
             cancellations = m_cancellations](QDBusPendingCallWatcher *finished) {
                finished->deleteLater();
                const QDBusPendingReply<uint> reply = *finished;
                // Cancelled while the service was asked: it is not shown or delivered.
                if (cancellations != m_cancellations) {
                    if (!reply.isError())
                        closeOnDesktop(reply.value());
                } else if (reply.isError()) {
                    qInfo("LocalNotificationCenter: no notification service (%s)",
                          qPrintable(reply.error().name()));
                    // Any error, a timeout included, falls back as if there were no service.
                    notShown(notification, withoutService);
                } else {
                    // Kept by desktop id until it is clicked or closed, so that ActionInvoked can
                    // find what to deliver.
                    m_shown.insert(reply.value(), notification.userInfo);
                    emit notificationShown(reply.value());
                }
                showNext();
            });
}

void LocalNotificationCenter::notShown(const LocalNotification &notification,
                                       WithoutService withoutService) {
    if (withoutService == WithoutService::Ask)
        ask(notification);
    else
        deliver(notification.userInfo, Delivery::Direct);
}

void LocalNotificationCenter::ask(const LocalNotification &notification) {
    // While an alert waits, a second notification that needs an answer is dropped, not queued.
    if (m_asking)
        return;
    auto *alert = new AlertView(kApplicationName, notification.alertBody, QStringLiteral("Cancel"),
                                {kOpenAction});
    m_asking = alert;
    alert->setCallback([this, userInfo = notification.userInfo](int buttonIndex) {
        m_asking = nullptr;
        // Only index 1 delivers, as a click; any other index just ends the wait.
        if (buttonIndex == 1)
            deliver(userInfo, Delivery::Clicked);
    });
    alert->show();
}

void LocalNotificationCenter::onActionInvoked(uint id, const QString &actionKey) {
    // Ids not in m_shown were not shown by this center or were already handled, so their signals
    // do nothing.
    if (!m_shown.contains(id))
        return;
    // The entry is taken before the action key is checked, so any action, even an unknown one,
    // uses it up, and a repeated signal does nothing.
    const QVariantMap userInfo = m_shown.take(id);
    if (actionKey != kDefaultAction && actionKey != kOpenAction)
        return;
    if (Window *window = Application::shared().keyWindow()) {
        window->showNormal();
        window->raise();
        window->activateWindow();
    }
    deliver(userInfo, Delivery::Clicked);
}

void LocalNotificationCenter::onNotificationClosed(uint id, uint) {
    m_shown.remove(id);
}

void LocalNotificationCenter::deliver(const QVariantMap &userInfo, Delivery delivery) {
    emit notificationDelivered(userInfo, delivery);
    Application::shared().receiveLocalNotification(userInfo);
}

} // namespace platform
