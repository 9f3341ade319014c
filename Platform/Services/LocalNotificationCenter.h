#pragma once

#include "LocalNotification.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QVariantMap>

#include <functional>

namespace platform {

class AlertView;

// The system's scheduler of local notifications, over the desktop's notification service
// (org.freedesktop.Notifications on the session bus). Scheduled notifications are kept in a
// file under the home root, so one that fell due while the application was closed is shown
// at the next start, and acted on only when the user answers it. When one falls due while
// the application is active it goes to the application at once; otherwise it is shown on the
// desktop, and a click brings the window forward and delivers it; without a notification
// service it is delivered at once. Main thread only.
class LocalNotificationCenter : public QObject {
    Q_OBJECT

public:
    using Clock = std::function<QDateTime()>;
    static const QString storeFileName;
    static const QString serviceName;

    static LocalNotificationCenter &shared();

    // The whole schedule in one step, written to the kept file once.
    void setScheduledLocalNotifications(const QList<LocalNotification> &notifications);
    void cancelAllLocalNotifications();
    // In the order they were scheduled.
    QList<LocalNotification> scheduledLocalNotifications() const;

    // At the application's start: reads the kept file (once per home root) and shows what
    // fell due while the application was closed, active or not; only the user's answer
    // delivers it. Without a notification service an alert in the window asks.
    void restore();
    // Delivers or shows every scheduled notification whose time has come.
    void deliverDueNotifications();

    // The time the schedule is read against; the system clock unless set (empty puts it back).
    void setClock(Clock clock);
    QDateTime now() const;
    // The full path of the kept file under the current home root.
    static QString storePath();

    // How a notification reached the application: given at once, or by a click on the desktop
    // notification.
    enum class Delivery { Direct, Clicked };
    Q_ENUM(Delivery)

signals:
    // A due notification was shown on the desktop; its desktop id.
    void notificationShown(uint desktopId);
    void notificationDelivered(const QVariantMap &userInfo, Delivery delivery);

private slots:
    void onActionInvoked(uint id, const QString &actionKey);
    void onNotificationClosed(uint id, uint reason);

private:
    LocalNotificationCenter();
    void load();
    void save() const;
    void arm();
    // Whether a notification goes to the application without the user's answer when no
    // notification service shows it.
    enum class WithoutService { Deliver, Ask };
    // Shows it on the desktop; without a notification service, delivers it or asks. One at
    // a time, in the order asked: the next is shown once the service has answered about the
    // one before, so the order never hangs on which answer comes first.
    void show(const LocalNotification &notification, WithoutService withoutService);
    void showNext();
    // Its text as text: escaped for a service that reads the body as markup.
    void notify(const LocalNotification &notification, bool bodyMarkup,
                WithoutService withoutService);
    void notShown(const LocalNotification &notification, WithoutService withoutService);
    // An alert in the window whose answer "Open" delivers it; while one waits, another is not
    // asked (its reminder is not lost: the application schedules what it still has to show).
    void ask(const LocalNotification &notification);
    void closeOnDesktop(uint id);
    void deliver(const QVariantMap &userInfo, Delivery delivery);
    void watchService();

    struct ToShow {
        LocalNotification notification;
        WithoutService withoutService;
    };

    QList<LocalNotification> m_scheduled;
    // Waiting to be shown, behind the one the service is being asked about.
    QList<ToShow> m_toShow;
    bool m_showing = false;
    // Shown on the desktop and not yet clicked or closed, by desktop id.
    QHash<uint, QVariantMap> m_shown;
    // The alert in the window waiting for an answer: one at a time.
    QPointer<AlertView> m_asking;
    Clock m_clock;
    QTimer m_timer;
    QString m_loadedFrom;
    bool m_watching = false;
    quint64 m_cancellations = 0;
};

} // namespace platform
