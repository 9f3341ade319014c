/*
 * Implements the application delegate. didFinishLaunchingWithOptions starts reachability, the
 * event log session and its hooks, the reporters and the remote settings, registers for push, and
 * shows the home screen in the window's navigation controller. The class also holds state shared
 * across screens. The catalogue is decoded once from the bundle through a std::async future and a
 * once_flag, then written back to the documents folder. The quality-profile map is guarded by
 * m_settingsMutex and cached through CacheManager, and the push token and pending payload sit
 * under m_pushMutex. Life-cycle, URL and notification callbacks forward to the router, the social
 * network client and the Messenger handler.
 */
#include "kelvoAppDelegate.h"

#include "BaseViewController.h"
#include "Catalogue/CacheManager.h"
#include "Catalogue/Group.h"
#include "Catalogue/TWSettings.h"
#include "Catalogue/Template.h"
#include "NotificationRouter.h"
#include "Platform/Components/CrashReporter.h"
#include "Platform/Components/MessengerUrlHandler.h"
#include "Platform/Components/ScreenViewTracker.h"
#include "Platform/Components/SocialNetworkClient.h"
#include "Platform/Components/TerminateReporter.h"
#include "Platform/Core/AtomicFileWriter.h"
#include "Platform/Core/Bundle.h"
#include "Platform/Core/Device.h"
#include "Platform/Core/HomeRoot.h"
#include "Platform/Core/KeyedArchiver.h"
#include "Platform/Core/KeyedUnarchiver.h"
#include "Platform/Core/MainQueue.h"
#include "Platform/Core/NotificationCenter.h"
#include "Platform/Core/ServiceSettings.h"
#include "Platform/Core/UserDefaults.h"
#include "Platform/Services/LocalNotificationCenter.h"
#include "Platform/Services/Reachability.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/DeviceToken.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/Window.h"
#include "Processing/ImageLoadingManager.h"
#include "ScreenRoads.h"
#include "Services/PushNotificationSender.h"
#include "Services/RemoteSettings.h"
#include "Services/TWAnalitic.h"
#include "Services/TWLocalNotification.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QMutexLocker>
#include <QtDebug>

#include <cstdlib>
#include <typeinfo>

namespace {

const QString kVersionNumberKey = QStringLiteral("VersionNumberKey");
const QString kSettingsArchiveKey = QStringLiteral("settings");

QString cataloguePath() {
    return QDir(platform::HomeRoot::documentsDirectory())
        .filePath(kelvoAppDelegate::catalogueFileName);
}

// Each group is wrapped as a CodablePtr so the keyed archiver can encode it; saveGroups encodes
// the whole list as one object.
QVariant groupsToVariant(const kelvoAppDelegate::GroupList &groups) {
    QVariantList list;
    for (const std::shared_ptr<Group> &group : groups)
        list.append(QVariant::fromValue(platform::CodablePtr(group)));
    return list;
}

// Only a list made wholly of groups is a catalogue.
std::optional<kelvoAppDelegate::GroupList> groupsFromVariant(const QVariant &value) {
    if (value.typeId() != QMetaType::QVariantList)
        return std::nullopt;
    kelvoAppDelegate::GroupList groups;
    for (const QVariant &element : value.toList()) {
        // dynamic_pointer_cast gives null for an empty CodablePtr or any non-Group element, so one
        // stray element discards the whole list rather than leaving a partial catalogue.
        auto group = std::dynamic_pointer_cast<Group>(element.value<platform::CodablePtr>());
        if (!group)
            return std::nullopt;
        groups.append(group);
    }
    return groups;
}

// Exactly a profile: a subclass does not count.
std::shared_ptr<const TWSettings> exactProfile(const QVariant &value) {
    const auto codable = value.value<platform::CodablePtr>();
    if (!codable)
        return nullptr;
    const platform::Codable &object = *codable;
    // typeid of the dereferenced object gives its dynamic type, so a TWSettings subclass compares
    // unequal here, although dynamic_pointer_cast in validSettings accepts it.
    if (typeid(object) != typeid(TWSettings))
        return nullptr;
    return std::static_pointer_cast<const TWSettings>(codable);
}

} // namespace

const QString kelvoAppDelegate::catalogueFileName = QStringLiteral("fet-serialize.xml");
// These are UtilityContext's own profile keys, so a key given to qualityProfile names the same
// entry that defaultSettings fills.
const QString kelvoAppDelegate::edgeSettingsKey = UtilityContext::edgeProfileKey;
const QString kelvoAppDelegate::wifiSettingsKey = UtilityContext::wifiProfileKey;
const QString kelvoAppDelegate::remoteNotificationKey = QStringLiteral("remoteNotification");
const QString kelvoAppDelegate::becomeActiveEvent = QStringLiteral("app_become_active");
// Appended to the screen name in the become-active label while the Messenger mark is set; for
// example "home" becomes "home&value1=from_fbmessenger".
const QString kelvoAppDelegate::messengerLabelSuffix = QStringLiteral("&value1=from_fbmessenger");

kelvoAppDelegate::kelvoAppDelegate(const platform::Bundle &bundle, QObject *parent)
    : platform::ApplicationDelegate(parent), m_bundle(bundle),
      m_router(new NotificationRouter(*this)) {
    // Each new current group restarts the preview preload with its templates.
    connect(this, &kelvoAppDelegate::currentGroupChanged, this,
            [](const std::shared_ptr<Group> &group) {
                ImageLoadingManager::defaultManager().preloadImages(group);
            });
}

kelvoAppDelegate::~kelvoAppDelegate() {
    // The hooks are cleared only when the launch installed them; their lambdas capture a raw this
    // and must not run after destruction.
    if (m_providesScreenNames) {
        TWAnalitic::setScreenNameProvider({});
        PushNotificationSender::setPayloadHandler({});
        TWLocalNotification::setGroupsProvider({});
        RemoteSettings::setLocalNotificationsObserver({});
    }
    // Ends orientation notifications only where the pad branch of the launch began them.
    if (m_watchesOrientation)
        platform::Application::shared().endGeneratingDeviceOrientationNotifications();
}

bool kelvoAppDelegate::didFinishLaunchingWithOptions(const QVariantMap &launchOptions) {
    // The monitors report the network as they start: every event, a new user's first visit
    // included, then says which one it went out on.
    startReachability();
    TWAnalitic::createSession();
    // Captures a raw this; the destructor removes this provider.
    TWAnalitic::setScreenNameProvider([this] { return visibleScreenName(); });
    m_providesScreenNames = true;
    // Pulled commands and web banners are routed like notifications, on the main thread.
    // A command on its way to the main thread may outlive the delegate.
    PushNotificationSender::setPayloadHandler(
        [self = QPointer<kelvoAppDelegate>(this)](const QVariantMap &payload) {
            // The QPointer turns null once the delegate is destroyed, so a payload that arrives
            // late is dropped.
            if (!self)
                return;
            self->setInfo(payload);
            self->processNotification();
        });
    // saveGroups runs before arrGroups, so it writes only a catalogue already in memory, and with
    // none yet it removes the file; a catalogue that cannot load is handed out as an empty list.
    TWLocalNotification::setGroupsProvider([this] {
        saveGroups();
        return arrGroups().value_or(GroupList());
    });
    RemoteSettings::setLocalNotificationsObserver([] {
        platform::MainQueue::sync([] { TWLocalNotification::defaultManager().updateLeftNotify(); });
    });
    initializeLibraries();
    registerRemoteNotificationsForApplication(platform::Application::shared());

    const QString sourceKey = platform::Application::launchOptionsSourceApplicationKey;
    // The Messenger mark is set, to true or false, only when the launch names a source
    // application; otherwise it keeps its value.
    if (launchOptions.contains(sourceKey))
        setFromFacebookMessenger(launchOptions.value(sourceKey).toString() ==
                                 platform::MessengerUrlHandler::messengerSourceApplication);

    // qobject_cast gives null when the root is not a NavigationController, as does a missing
    // window; both lead to the warning branch.
    m_navigationController =
        m_window ? qobject_cast<platform::NavigationController *>(m_window->rootViewController())
                 : nullptr;
    if (platform::NavigationController *navigation = m_navigationController) {
        // The home screen and the screens it opens come from the roads the start-up installed.
        if (m_screenRoads)
            m_screenRoads->showHome(*navigation);
        m_window->makeKeyAndVisible();
        // Reminders that fell due while the application was closed arrive now.
        platform::MainQueue::async([] { platform::LocalNotificationCenter::shared().restore(); });
        if (platform::Device::isPad()) {
            platform::Application::shared().beginGeneratingDeviceOrientationNotifications();
            m_watchesOrientation = true;
        }
    } else {
        qWarning("kelvoAppDelegate: no window with a navigation controller; nothing is shown");
    }

    return platform::SocialNetworkClient::shared().applicationDidFinishLaunching(launchOptions);
}

void kelvoAppDelegate::initializeLibraries() {
    // The reporters' key is the bundle's identifier; what they return is not needed.
    const QString reporterKey =
        m_bundle.objectForInfoDictionaryKey(QStringLiteral("CFBundleIdentifier")).toString();
    platform::CrashReporter::start(reporterKey);
    platform::TerminateReporter::start(reporterKey);
    // Runs before the catalogue is first read, so a new bundle version clears the stale defaults
    // and the written catalogue before anything uses them.
    checkVersion();
    setUpWebAnalytics();
    RemoteSettings::startMonitoring();
    // Built here and not in the constructor, so messengerUrlHandler() is null before launch and
    // openURL skips the handler then.
    m_messengerUrlHandler = std::make_unique<platform::MessengerUrlHandler>();
    m_messengerUrlHandler->setDelegate(this);
}

void kelvoAppDelegate::setUpWebAnalytics() {
    platform::ScreenViewTracker &tracker = platform::ScreenViewTracker::shared();
    tracker.setDispatchInterval(analyticsDispatchSeconds);
    tracker.setTrackingId(platform::ServiceSettings::shared().secret(
        platform::ServiceSettings::Secret::AnalyticsTrackingId));
}

// The platform always offers user-notification settings: alert, sound and badge.
void kelvoAppDelegate::registerRemoteNotificationsForApplication(
    platform::Application &application) {
    application.registerUserNotificationSettings(platform::Application::NotificationTypeAlert |
                                                 platform::Application::NotificationTypeSound |
                                                 platform::Application::NotificationTypeBadge);
    // The answer comes back through didRegisterForRemoteNotificationsWithDeviceToken or
    // didFailToRegisterForRemoteNotificationsWithError.
    application.registerForRemoteNotifications();
}

void kelvoAppDelegate::applicationDidBecomeActive() {
    // Does nothing while the catalogue is unloaded; it does not trigger a load.
    reloadLocalization();
    CacheManager::deleteCachedRecentImages();
    platform::SocialNetworkClient::shared().activateApp();
    platform::Application::shared().setApplicationIconBadgeNumber(0);
    randomize();
    // Only a named screen is reported; another visible screen logs nothing.
    const std::optional<QString> name = visibleScreenName();
    if (!name)
        return;
    std::optional<QString> label;
    // An empty name sends the event with no label at all. A named screen sends its name, with the
    // Messenger suffix while that mark is set.
    if (!name->isEmpty())
        label = m_fromFacebookMessenger ? *name + messengerLabelSuffix : *name;
    TWAnalitic::sendAction(becomeActiveEvent, label);
}

// The hit counter draws its random numbers from rand().
void kelvoAppDelegate::randomize() {
    // The seed has one-second resolution, so two activations within the same second seed rand()
    // identically.
    std::srand(static_cast<unsigned>(QDateTime::currentSecsSinceEpoch()));
}

void kelvoAppDelegate::applicationDidEnterBackground() {
    TWLocalNotification::defaultManager().postNotification();
    PushNotificationSender::pushNotificationPull();
    // The Messenger mark lasts only until the application leaves the foreground.
    setFromFacebookMessenger(false);
}

bool kelvoAppDelegate::openURL(const QUrl &url, const QString &sourceApplication,
                               const QVariant &annotation) {
    // The handler sees a URL it accepts first, but its result is ignored and the social network
    // client is still asked.
    if (m_messengerUrlHandler && m_messengerUrlHandler->canOpenURL(url, sourceApplication))
        m_messengerUrlHandler->openURL(url, sourceApplication);
    return platform::SocialNetworkClient::shared().openURL(url, sourceApplication, annotation);
}

void kelvoAppDelegate::didRegisterForRemoteNotificationsWithDeviceToken(
    const QByteArray &deviceToken) {
    recordNotificationAnswer(QStringLiteral("accept"));
    // DeviceToken::description turns the raw bytes into the string that deviceToken() returns.
    setDeviceToken(platform::DeviceToken::description(deviceToken));
    PushNotificationSender::pushNotificationCheckIn();
}

void kelvoAppDelegate::didReceiveRemoteNotification(const QVariantMap &userInfo) {
    m_router->didReceiveRemoteNotification(userInfo);
}

void kelvoAppDelegate::didReceiveLocalNotification(const QVariantMap &userInfo) {
    m_router->didReceiveLocalNotification(userInfo);
}

void kelvoAppDelegate::processNotification() {
    m_router->processNotification();
}

void kelvoAppDelegate::didFailToRegisterForRemoteNotificationsWithError(const QString &error) {
    qInfo("No push token: %s", qPrintable(error));
    recordNotificationAnswer(QStringLiteral("decline"));
    // A failure replaces any earlier token with an empty string.
    setDeviceToken(QString());
}

void kelvoAppDelegate::recordNotificationAnswer(const QString &label) {
    platform::UserDefaults &defaults = platform::UserDefaults::standard();
    // Any stored value counts as recorded, so only the first accept or decline is logged; the flag
    // is written after the event is sent.
    if (defaults.hasValueForKey(remoteNotificationKey))
        return;
    TWAnalitic::sendAction(QStringLiteral("notification_request"), label);
    defaults.setInteger(1, remoteNotificationKey);
    defaults.synchronize();
}

// A reply or a composer open marks the session as coming from Messenger, and a cancel clears the
// mark; the mark feeds the become-active label.
void kelvoAppDelegate::messengerUrlHandlerDidReply(platform::MessengerUrlHandler &,
                                                   const QVariantMap &) {
    setFromFacebookMessenger(true);
}

void kelvoAppDelegate::messengerUrlHandlerOpenFromComposer(platform::MessengerUrlHandler &,
                                                           const QVariantMap &) {
    setFromFacebookMessenger(true);
}

void kelvoAppDelegate::messengerUrlHandlerDidCancel(platform::MessengerUrlHandler &,
                                                    const QVariantMap &) {
    setFromFacebookMessenger(false);
}

platform::Window *kelvoAppDelegate::window() const {
    return m_window;
}

void kelvoAppDelegate::setWindow(platform::Window *window) {
    m_window = window;
}

platform::NavigationController *kelvoAppDelegate::navigationController() const {
    return m_navigationController;
}

std::optional<QString> kelvoAppDelegate::visibleScreenName() const {
    const platform::NavigationController *navigation = m_navigationController;
    if (!navigation)
        return std::nullopt;
    const auto *screen =
        qobject_cast<const BaseViewController *>(navigation->visibleViewController());
    if (!screen)
        return std::nullopt;
    // A screen of the base class without a name of its own still counts, with none.
    return screen->screenName().value_or(QString());
}

std::optional<kelvoAppDelegate::GroupList> kelvoAppDelegate::arrGroups() {
    // After a successful load m_groups is set and call_once is skipped. After a failed load
    // m_groups stays nullopt and the spent once_flag never runs loadGroups again.
    if (!m_groups)
        std::call_once(m_groupsLoad, [this] { loadGroups(); });
    return m_groups;
}

void kelvoAppDelegate::setArrGroups(std::optional<GroupList> groups) {
    m_groups = std::move(groups);
}

void kelvoAppDelegate::beginLoadingGroups() {
    // valid() holds from std::async until get() consumes the result, so a call while decoding is
    // pending starts nothing.
    if (m_groupsDecode.valid())
        return;
    const QByteArray data =
        m_bundle.dataForResource(QStringLiteral("pro-serialized"), QStringLiteral("xml"));
    // The lambda owns its copy of the bytes, so the worker thread reads no member of the delegate.
    m_groupsDecode = std::async(std::launch::async, [data] {
        return platform::KeyedUnarchiver::unarchivedFirstObject(data);
    });
}

void kelvoAppDelegate::loadGroups() {
    // On a new version checkVersion clears m_groups and removes the written catalogue before
    // decoding. beginLoadingGroups then starts the decode if the launch has not, and get() blocks
    // until the worker is done.
    checkVersion();
    beginLoadingGroups();
    const std::optional<QVariant> decoded = m_groupsDecode.get();
    // A failed decode, or a list holding any non-group, leaves m_groups nullopt; each loaded group
    // logs as "GROUP:<name>".
    if (decoded) {
        if (std::optional<GroupList> groups = groupsFromVariant(*decoded)) {
            m_groups = std::move(groups);
            for (const std::shared_ptr<Group> &group : std::as_const(*m_groups))
                qInfo().noquote() << QStringLiteral("GROUP:%1").arg(group->name());
        }
    }
    reloadLocalization();
}

void kelvoAppDelegate::saveGroups() {
    const QString path = cataloguePath();
    // With no catalogue in memory the written file is removed, so a stale one from an earlier
    // version cannot stay on disk.
    if (!m_groups) {
        QFile::remove(path);
        return;
    }
    platform::KeyedArchiver archiver;
    archiver.encodeObject(groupsToVariant(*m_groups));
    const std::optional<QByteArray> data =
        archiver.finishEncoding(platform::PropertyList::Format::Xml);
    // An encoding failure returns before the existing file is touched.
    if (!data)
        return;
    QDir().mkpath(QFileInfo(path).absolutePath());
    platform::AtomicFileWriter::writeFile(path, *data);
}

void kelvoAppDelegate::checkVersion() {
    platform::UserDefaults &defaults = platform::UserDefaults::standard();
    const QString bundleVersion =
        m_bundle.objectForInfoDictionaryKey(QStringLiteral("CFBundleVersion")).toString();
    // A missing key or a different version, such as stored "41" against bundle "42", clears the
    // four defaults below, stores "42", and drops the catalogue.
    if (defaults.hasValueForKey(kVersionNumberKey) &&
        defaults.stringForKey(kVersionNumberKey) == bundleVersion)
        return;
    for (const char *key : {"LastUpdate", "PopUpVisibleCounter", "PopupVisible", "kGroupsConfigId"})
        defaults.removeObjectForKey(QString::fromLatin1(key));
    // A null bundle version is stored as an invalid QVariant rather than an empty string.
    defaults.setObject(bundleVersion.isNull() ? QVariant() : QVariant(bundleVersion),
                       kVersionNumberKey);
    defaults.synchronize();
    setArrGroups(std::nullopt);
    saveGroups();
}

void kelvoAppDelegate::reloadLocalization() {
    if (!m_groups)
        return;
    for (const std::shared_ptr<Group> &group : std::as_const(*m_groups)) {
        const QString key = Group::localizationKeyForName(group->name());
        // A group whose name has no localization key keeps its current title.
        if (!key.isEmpty())
            group->setTitle(m_bundle.localizedString(key));
    }
}

void kelvoAppDelegate::setCurrentGroup(std::shared_ptr<Group> group) {
    m_currentGroup = std::move(group);
    // The signal goes out before m_isPlatinumGroup changes, so isPlatinumGroup() read during
    // emission reports the previous group.
    emit currentGroupChanged(m_currentGroup);
    m_isPlatinumGroup = m_currentGroup && m_currentGroup->name() == QLatin1String("platinum");
}

void kelvoAppDelegate::setCurrentTemplate(std::shared_ptr<Template> currentTemplate) {
    m_currentTemplate = std::move(currentTemplate);
}

std::shared_ptr<Template> kelvoAppDelegate::obtainTemplate() {
    if (!m_currentTemplate)
        return nullptr;
    // A template with no current group, or picked outside a local group, is returned as it is.
    if (!m_currentGroup || !m_currentGroup->local())
        return m_currentTemplate;
    const std::optional<GroupList> groups = arrGroups();
    if (!groups)
        return m_currentTemplate;
    // Non-local groups whose name equals the template's group() are searched in order; the first
    // same-titled template wins, and with no match the current template comes back.
    for (const std::shared_ptr<Group> &group : *groups) {
        if (group->local() || group->name() != m_currentTemplate->group())
            continue;
        const QList<std::shared_ptr<Template>> templates = group->templates();
        for (const std::shared_ptr<Template> &candidate : templates) {
            if (candidate->title() == m_currentTemplate->title())
                return candidate;
        }
    }
    return m_currentTemplate;
}

kelvoAppDelegate::SettingsMap kelvoAppDelegate::settings() {
    QMutexLocker lock(&m_settingsMutex);
    // On the first read, a stored dictionary that passes validSettings is used, and otherwise the
    // defaults are. Either way storeSettings writes it back, so the defaults are persisted too.
    if (!m_settings) {
        const std::optional<SettingsMap> stored =
            validSettings(CacheManager::getObjectForKey(kSettingsArchiveKey, false));
        storeSettings(stored ? *stored : defaultSettings());
    }
    // Returns a copy of the map, which shares the const profiles, so the caller keeps it after the
    // lock is released.
    return *m_settings;
}

std::optional<UtilityContext::QualityProfile> kelvoAppDelegate::qualityProfile(const QString &key) {
    // settings() locks and copies, so the profile stays valid here unlocked; a missing key gives
    // null and so nullopt.
    const std::shared_ptr<const TWSettings> profile = settings().value(key);
    if (!profile)
        return std::nullopt;
    return QualityProfile{.imageSizeUpload = profile->imageSizeUpload(),
                          .imageSizePreview = profile->imageSizePreview(),
                          .imageSizeDownload = profile->imageSizeDownload(),
                          .imageQualityUpload = profile->imageQualityUpload(),
                          .imageQualityPreview = profile->imageQualityPreview(),
                          .imageQualityDownload = profile->imageQualityDownload()};
}

void kelvoAppDelegate::setSettings(const SettingsMap &settings) {
    QMutexLocker lock(&m_settingsMutex);
    storeSettings(settings);
}

void kelvoAppDelegate::storeSettings(const SettingsMap &settings) {
    m_settings = settings;
    QVariantMap archived;
    for (auto it = settings.cbegin(); it != settings.cend(); ++it) {
        // Encoding only reads the profile.
        auto profile = std::const_pointer_cast<TWSettings>(it.value());
        archived.insert(it.key(), QVariant::fromValue(platform::CodablePtr(profile)));
    }
    // Saved under the same key and flag that settings() reads back with.
    CacheManager::saveObject(archived, kSettingsArchiveKey, false);
}

kelvoAppDelegate::SettingsMap kelvoAppDelegate::defaultSettings() {
    SettingsMap settings;
    settings.insert(edgeSettingsKey, std::make_shared<const TWSettings>(0));
    settings.insert(wifiSettingsKey, std::make_shared<const TWSettings>(2));
    return settings;
}

// A stored dictionary counts only when both network kinds hold a profile; anything else in
// it that is not a profile is dropped.
std::optional<kelvoAppDelegate::SettingsMap>
kelvoAppDelegate::validSettings(const QVariant &stored) {
    if (stored.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariantMap map = stored.toMap();
    // For example, {edge, wifi, "x": 5} yields a map of two entries; entries other than the two
    // required ones may also hold subclasses.
    if (!exactProfile(map.value(edgeSettingsKey)) || !exactProfile(map.value(wifiSettingsKey)))
        return std::nullopt;
    SettingsMap settings;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        auto profile =
            std::dynamic_pointer_cast<const TWSettings>(it.value().value<platform::CodablePtr>());
        if (profile)
            settings.insert(it.key(), profile);
    }
    return settings;
}

void kelvoAppDelegate::reachabilityChanged(const platform::Notification &notification) {
    // Relies on every changedNotification carrying a Reachability as its object; a null object
    // leaves the status unchanged.
    const auto *monitor = static_cast<const platform::Reachability *>(notification.object);
    // Atomic, so networkStatus() may read it from any thread; whichever of the three monitors
    // reported last sets it.
    if (monitor)
        m_networkStatus = monitor->currentReachabilityStatus();
}

void kelvoAppDelegate::startReachability() {
    // The observer is added before any notifier starts, so the monitors' first reports reach
    // reachabilityChanged.
    platform::NotificationCenter::defaultCenter().addObserver(
        this, platform::Reachability::changedNotification, nullptr,
        [this](const platform::Notification &notification) { reachabilityChanged(notification); });
    // The host monitor watches the processing service's host.
    const QString host = platform::ServiceSettings::shared()
                             .baseUrl(platform::ServiceSettings::Service::Processing)
                             .host();
    m_hostReach = platform::Reachability::reachabilityWithHostName(host);
    m_hostReach->startNotifier();
    m_internetReach = platform::Reachability::reachabilityForInternetConnection();
    m_internetReach->startNotifier();
    m_wifiReach = platform::Reachability::reachabilityForLocalWiFi();
    m_wifiReach->startNotifier();
}

void kelvoAppDelegate::setFromFacebookMessenger(bool fromMessenger) {
    m_fromFacebookMessenger = fromMessenger;
}

void kelvoAppDelegate::setInstagramPrefered(bool prefered) {
    m_instagramPrefered = prefered;
}

QString kelvoAppDelegate::deviceToken() const {
    // One mutex guards both the token and the pending payload, so a reader on another thread sees
    // a whole value.
    QMutexLocker lock(&m_pushMutex);
    return m_deviceToken;
}

void kelvoAppDelegate::setDeviceToken(const QString &token) {
    QMutexLocker lock(&m_pushMutex);
    m_deviceToken = token;
}

std::optional<QVariantMap> kelvoAppDelegate::info() const {
    QMutexLocker lock(&m_pushMutex);
    return m_info;
}

void kelvoAppDelegate::setInfo(std::optional<QVariantMap> info) {
    QMutexLocker lock(&m_pushMutex);
    // setInfo(std::nullopt) clears the pending payload.
    m_info = std::move(info);
}

void kelvoAppDelegate::watchTemplateById(qint64 templateId) {
    // Forwards to the shared lists, which are written only when TWAnalitic::saveTemplateLists is
    // called.
    TWAnalitic::watchTemplateById(templateId);
}

void kelvoAppDelegate::processTemplateById(qint64 templateId) {
    TWAnalitic::processTemplateById(templateId);
}
