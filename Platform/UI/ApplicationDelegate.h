#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QVariantMap>

namespace platform {

// Base of the application's delegate: the one object that lives for the whole process and
// holds the state every screen shares. The application object keeps a plain pointer to it
// and calls it on the main thread; every answer has a default, so a delegate overrides only
// what it handles.
class ApplicationDelegate : public QObject {
    Q_OBJECT

public:
    explicit ApplicationDelegate(QObject *parent = nullptr);
    ~ApplicationDelegate() override;

    // The launch, with the options it came with; false refuses a URL in the options.
    virtual bool didFinishLaunchingWithOptions(const QVariantMap &launchOptions);
    virtual void applicationDidBecomeActive();
    virtual void applicationWillResignActive();
    virtual void applicationDidEnterBackground();
    virtual void applicationWillEnterForeground();
    // A URL handed to the application from outside; true when it was handled.
    virtual bool openURL(const QUrl &url, const QString &sourceApplication,
                         const QVariant &annotation);
    // The installation's push token as raw bytes, or why there is none.
    virtual void didRegisterForRemoteNotificationsWithDeviceToken(const QByteArray &deviceToken);
    virtual void didFailToRegisterForRemoteNotificationsWithError(const QString &error);
    virtual void didReceiveRemoteNotification(const QVariantMap &userInfo);
    // A local notification that fired, by the user info it was scheduled with.
    virtual void didReceiveLocalNotification(const QVariantMap &userInfo);
};

} // namespace platform
