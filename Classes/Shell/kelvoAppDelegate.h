#pragma once

#include "Catalogue/CatalogueContext.h"
#include "Platform/Components/MessengerUrlHandlerDelegate.h"
#include "Platform/UI/ApplicationDelegate.h"
#include "Services/ServiceContext.h"
#include "Utilities/UtilityContext.h"

#include <QList>
#include <QMap>
#include <QMutex>
#include <QPointer>
#include <QString>
#include <QVariantMap>

#include <atomic>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>

class Group;
class NotificationRouter;
class ScreenRoads;
class Template;
class TWSettings;

namespace platform {
class Application;
class ViewController;
class Bundle;
class MessengerUrlHandler;
class NavigationController;
class Reachability;
class Window;
struct Notification;
} // namespace platform

// The application's delegate and holder of the state all screens share: the catalogue, the
// current group and template, the quality profiles per network kind and the network status.
// It starts the services at launch, shows the home screen and answers the life-cycle events.
class kelvoAppDelegate : public platform::ApplicationDelegate,
                         public platform::MessengerUrlHandlerDelegate,
                         public ServiceContext,
                         public UtilityContext,
                         public CatalogueContext {
    Q_OBJECT

public:
    using GroupList = QList<std::shared_ptr<Group>>;
    // Profiles are never changed once in the map: a new profile goes under the key, so a
    // copy handed to another thread stays valid and unchanged.
    using SettingsMap = QMap<QString, std::shared_ptr<const TWSettings>>;

    static const QString catalogueFileName;
    static const QString edgeSettingsKey;
    static const QString wifiSettingsKey;
    // The user default that records the first answer to the push registration.
    static const QString remoteNotificationKey;
    static const QString becomeActiveEvent;
    static const QString messengerLabelSuffix;
    static constexpr double analyticsDispatchSeconds = 30.0;

    // The launch: the reachability monitors, the event log, the crash reporters, the version
    // check, the screen-view tracker, the remote configuration, the Messenger URL handler, the
    // push registration, the Messenger mark, the home screen in the window and last the social
    // network's launch hook, whose answer is the launch's.
    bool didFinishLaunchingWithOptions(const QVariantMap &launchOptions) override;
    // Localizes the group titles, removes stale URL files, reports the activation to the
    // social network, clears the badge, seeds rand() and logs "app_become_active" for a
    // named visible screen.
    void applicationDidBecomeActive() override;
    void applicationDidEnterBackground() override;
    // The Messenger handler takes its return URLs first; the social network's answer is the
    // application's in every case.
    bool openURL(const QUrl &url, const QString &sourceApplication,
                 const QVariant &annotation) override;
    // The first answer of an installation logs "notification_request" as "accept" or
    // "decline"; later ones only set the token.
    void didRegisterForRemoteNotificationsWithDeviceToken(const QByteArray &deviceToken) override;
    void didFailToRegisterForRemoteNotificationsWithError(const QString &error) override;
    // Both go to the notification router.
    void didReceiveRemoteNotification(const QVariantMap &userInfo) override;
    void didReceiveLocalNotification(const QVariantMap &userInfo) override;
    // Routes the waiting payload (info) and clears it.
    void processNotification();
    NotificationRouter &notificationRouter() const { return *m_router; }

    void messengerUrlHandlerDidReply(platform::MessengerUrlHandler &handler,
                                     const QVariantMap &context) override;
    void messengerUrlHandlerOpenFromComposer(platform::MessengerUrlHandler &handler,
                                             const QVariantMap &context) override;
    void messengerUrlHandlerDidCancel(platform::MessengerUrlHandler &handler,
                                      const QVariantMap &context) override;

    // The application window, whose root is a navigation controller; set before the launch.
    platform::Window *window() const;
    void setWindow(platform::Window *window);
    // The window's root, stored at launch; null before.
    platform::NavigationController *navigationController() const;
    // Made at launch; null before.
    platform::MessengerUrlHandler *messengerUrlHandler() const {
        return m_messengerUrlHandler.get();
    }
    // The analytics name of the navigation controller's visible screen, empty for a screen of
    // the base class that sets none; nothing when that screen is not one of the base class.
    std::optional<QString> visibleScreenName() const;

    // The bundle is read for the catalogue, the version and the localized titles; it must
    // outlive the delegate.
    explicit kelvoAppDelegate(const platform::Bundle &bundle, QObject *parent = nullptr);
    ~kelvoAppDelegate() override;

    // The catalogue, loaded from the bundle on the first read only; none when it could not
    // be read, for the rest of the process.
    std::optional<GroupList> arrGroups();
    void setArrGroups(std::optional<GroupList> groups);
    // Starts decoding the bundle's catalogue on a worker thread, for the first arrGroups() to
    // take: the launch builds the window meanwhile. The archive classes must be registered.
    void beginLoadingGroups();
    // Writes the stored catalogue to the documents folder, or removes the file when none.
    void saveGroups();
    // On a new bundle version: drops the stale defaults and the written catalogue.
    void checkVersion();
    void reloadLocalization();

    std::shared_ptr<Group> currentGroup() const { return m_currentGroup; }
    void setCurrentGroup(std::shared_ptr<Group> group);
    bool isPlatinumGroup() const { return m_isPlatinumGroup; }

    std::shared_ptr<Template> currentTemplate() const { return m_currentTemplate; }
    void setCurrentTemplate(std::shared_ptr<Template> currentTemplate);
    // The current template, or for one picked in a local group the same-titled template
    // of the group it belongs to.
    std::shared_ptr<Template> obtainTemplate();

    // Any thread: a snapshot, loaded (or made and saved) on the first read.
    SettingsMap settings();
    // Stores and saves at once.
    void setSettings(const SettingsMap &settings);

    // Any thread: 0 no network, 1 cellular, 2 Wi-Fi, as the last monitor reported.
    int networkStatus() const override { return m_networkStatus; }
    // Any thread: the numbers of the profile under the key in settings().
    std::optional<QualityProfile> qualityProfile(const QString &key) override;
    void reachabilityChanged(const platform::Notification &notification);
    // Observes the monitors' reports and starts the host, internet and Wi-Fi monitors.
    void startReachability();
    platform::Reachability *hostReach() const { return m_hostReach.get(); }
    platform::Reachability *internetReach() const { return m_internetReach.get(); }
    platform::Reachability *wifiReach() const { return m_wifiReach.get(); }

    bool fromFacebookMessenger() const { return m_fromFacebookMessenger; }
    void setFromFacebookMessenger(bool fromMessenger);
    bool instagramPrefered() const { return m_instagramPrefered; }
    void setInstagramPrefered(bool prefered);

    // Any thread.
    QString deviceToken() const override;
    void setDeviceToken(const QString &token);
    std::optional<QVariantMap> info() const;
    void setInfo(std::optional<QVariantMap> info);

    // A template's mode goes to the event log's lists.
    void watchTemplateById(qint64 templateId) override;
    void processTemplateById(qint64 templateId) override;

    // The screens the home screen and the notification router open; null until the start-up
    // installs them. They must outlive their use here: the start-up makes them a child.
    ScreenRoads *screenRoads() const { return m_screenRoads; }
    void setScreenRoads(ScreenRoads *roads) { m_screenRoads = roads; }

signals:
    // The preview preload follows the current group.
    void currentGroupChanged(std::shared_ptr<Group> group);

private:
    void initializeLibraries();
    void setUpWebAnalytics();
    void registerRemoteNotificationsForApplication(platform::Application &application);
    void randomize();
    // Logs "notification_request" with the label once per installation.
    void recordNotificationAnswer(const QString &label);

    void loadGroups();
    // Callers hold m_settingsMutex.
    void storeSettings(const SettingsMap &settings);
    static SettingsMap defaultSettings();
    static std::optional<SettingsMap> validSettings(const QVariant &stored);

    const platform::Bundle &m_bundle;

    std::optional<GroupList> m_groups;
    std::once_flag m_groupsLoad;
    // A thread of its own, done long before the process ends: Qt's shared pool would keep an
    // idle thread until exit.
    std::future<std::optional<QVariant>> m_groupsDecode;
    std::shared_ptr<Group> m_currentGroup;
    bool m_isPlatinumGroup = false;
    std::shared_ptr<Template> m_currentTemplate;

    QMutex m_settingsMutex;
    std::optional<SettingsMap> m_settings;

    std::atomic<int> m_networkStatus{0};
    std::unique_ptr<platform::Reachability> m_hostReach;
    std::unique_ptr<platform::Reachability> m_internetReach;
    std::unique_ptr<platform::Reachability> m_wifiReach;

    QPointer<platform::Window> m_window;
    QPointer<platform::NavigationController> m_navigationController;
    std::unique_ptr<platform::MessengerUrlHandler> m_messengerUrlHandler;
    bool m_providesScreenNames = false;
    bool m_watchesOrientation = false;

    std::atomic<bool> m_fromFacebookMessenger{false};
    bool m_instagramPrefered = false;

    NotificationRouter *m_router;
    ScreenRoads *m_screenRoads = nullptr;

    mutable QMutex m_pushMutex;
    QString m_deviceToken;
    std::optional<QVariantMap> m_info;
};
