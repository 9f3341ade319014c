/*
 * Gives the delegate base its defaults: the launch is accepted, outside URLs are left unhandled,
 * and every other callback does nothing.
 */
#include "ApplicationDelegate.h"

#include "Application.h"

namespace platform {

ApplicationDelegate::ApplicationDelegate(QObject *parent) : QObject(parent) {}

// Worker threads reach the delegate through the application object: never leave them a
// dangling pointer.
ApplicationDelegate::~ApplicationDelegate() {
    // Cleared only if this is still the application's delegate, so a successor already set stays
    // in place.
    Application::shared().forgetDelegate(this);
}

bool ApplicationDelegate::didFinishLaunchingWithOptions(const QVariantMap &) {
    // Accepting lets launch() pass a URL from the options on to openURL.
    return true;
}

void ApplicationDelegate::applicationDidBecomeActive() {}

void ApplicationDelegate::applicationWillResignActive() {}

void ApplicationDelegate::applicationDidEnterBackground() {}

void ApplicationDelegate::applicationWillEnterForeground() {}

bool ApplicationDelegate::openURL(const QUrl &, const QString &, const QVariant &) {
    // Reported back by handleOpenURL as not handled.
    return false;
}

void ApplicationDelegate::didRegisterForRemoteNotificationsWithDeviceToken(const QByteArray &) {}

void ApplicationDelegate::didFailToRegisterForRemoteNotificationsWithError(const QString &) {}

void ApplicationDelegate::didReceiveRemoteNotification(const QVariantMap &) {}

void ApplicationDelegate::didReceiveLocalNotification(const QVariantMap &) {}

} // namespace platform
