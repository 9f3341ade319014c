#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <optional>

class kelvoAppDelegate;

// Where notifications take the user: remote and local notifications, pulled commands and
// web banners all end in one waiting payload (the delegate's info), which this routes to an
// outside link, a place inside the application (the home screen, a group, a template) or a
// web banner. Main thread only.
class NotificationRouter : public QObject {
    Q_OBJECT

public:
    static const QString receivedNotification;
    static const QString pushReceivedEvent;
    static const QString linkSchemesSetting;

    explicit NotificationRouter(kelvoAppDelegate &delegate);

    // A push: its payload waits; logged; routed when the user opened it, else an alert asks.
    void didReceiveRemoteNotification(const QVariantMap &userInfo);
    // A reminder: reported to the reminders, then its payload routed at once.
    void didReceiveLocalNotification(const QVariantMap &userInfo);
    // Routes the waiting payload and clears it.
    void processNotification();
    // Logs "push_received" for the waiting payload.
    void sendNotificationAnalityc();

    void processNotificationForLocation(const QString &place, qint64 identifier);
    bool findGroupWithId(qint64 identifier);
    bool findTemplateWithId(qint64 identifier);
    void popToRoot();

    // A payload link may leave the application: http(s) with a host, or a scheme of the
    // maker's own applications named in the service settings; never a file or a program.
    static bool isAllowedOutsideLink(const QUrl &url);
    // A web banner shows http(s) pages only.
    static bool isAllowedBannerLink(const QUrl &url);
    // The waiting payload a push's "p" gives: an object as it is, JSON text of one parsed;
    // anything else (text that does not parse included) none.
    static std::optional<QVariantMap> payloadFromValue(const QVariant &value);

private:
    void showWebBanner(const QString &link);

    kelvoAppDelegate &m_delegate;
};
