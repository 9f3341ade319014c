/*
 * Logs the app's usage events to a web log service and keeps the state they depend on. Each
 * sendAction builds a query from the event and the fixed device values in m_info and hands it to
 * SharedIdentifier, which releases held texts once the shared identifier is known; sendEvents then
 * turns them into GET requests run on the operation queue. One process-wide instance lives in
 * Session, made lazily by shared() or createSession() and dropped by endSession(). Event times
 * pass through the main queue into m_lastActivity and, one at a time, into user defaults, where
 * the activation check reads them to decide on a new session; two template id lists are loaded
 * lazily from the documents directory and saved when the app resigns active.
 */
#include "TWAnalitic.h"

#include "EventQuery.h"
#include "InstallTracker.h"
#include "LoggedTile.h"
#include "ServiceContext.h"
#include "SharedIdentifier.h"

#include "Platform/Core/BlockOperation.h"
#include "Platform/Core/Bundle.h"
#include "Platform/Core/Device.h"
#include "Platform/Core/HomeRoot.h"
#include "Platform/Core/MainQueue.h"
#include "Platform/Core/NotificationCenter.h"
#include "Platform/Core/OperationQueue.h"
#include "Platform/Core/PropertyList.h"
#include "Platform/Core/ServiceSettings.h"
#include "Platform/Core/SyncHttpClient.h"
#include "Platform/Core/UserDefaults.h"
#include "Platform/Services/CloudRecordStore.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/CollectionView.h"
#include "Platform/UI/CollectionViewCell.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMutexLocker>
#include <QPointer>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QThreadPool>
#include <QUuid>
#include <QVariantList>

#include <algorithm>
#include <utility>

using platform::UserDefaults;

namespace {

const QString deviceIdKey = QStringLiteral("tarnwell_photo_uuid");
const QString olderDeviceIdKey = QStringLiteral("uuid");
const QString firstInstallDateKey = QStringLiteral("%first_install_date%");
const QString sessionIdKey = QStringLiteral("kSessionIdKey");
const QString sessionTimeKey = QStringLiteral("kSessionTimeKey");
const QString initialAppVersionKey = QStringLiteral("initialAppVersion");
const QString groupsConfigIdKey = QStringLiteral("kGroupsConfigId");
const QString configIdKey = QStringLiteral("config_id");
const QString sessionTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");
const QString unifiedIdPlaceholder = QStringLiteral("%unicUUID%");

const QString requestInfoPattern = QStringLiteral(
    "country=%country_code%&uuid=%uid%&lang=%lang_code%&app_id=%app_id%&app_version=%app_version%"
    "&device=%device%&os_version=%os_version%&network=%network_key%"
    "&first_install_date=%first_install_date%&tarnwell_unified_id=%unicUUID%");

const QString deviceInfoRecordType = QStringLiteral("DeviceInfo");
const QString deviceIdField = QStringLiteral("DeviceId");
const QString deviceOrderField = QStringLiteral("DeviceOrder");

// Half an hour: an activation more than 1800 seconds after the last recorded event starts a new
// session.
constexpr qint64 sessionGapSeconds = 1800;
// Each event request gives up after one and a half seconds.
constexpr double eventTimeoutSeconds = 1.5;

const QString watchedFileName = QStringLiteral("watchedTemplates");
const QString processedFileName = QStringLiteral("processedTemplates");

using TemplateList = std::optional<QList<qint64>>;

// Both lists are loaded together on first use; a list left as nullopt could not be read, and is
// then neither changed nor written, so its file stays as it was.
struct TemplateLists {
    QMutex mutex;
    bool loaded = false;
    TemplateList watched;
    TemplateList processed;
};

TemplateLists &lists() {
    static TemplateLists instance;
    return instance;
}

QString listPath(const QString &fileName) {
    return QDir(platform::HomeRoot::documentsDirectory()).filePath(fileName);
}

// Only the four integer types pass; a real, boolean or string entry makes the whole list unusable.
bool isInteger(const QVariant &value) {
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

TemplateList readList(const QString &fileName) {
    const QString path = listPath(fileName);
    // A missing file is a fresh start: an empty list that can be added to and saved.
    if (!QFileInfo::exists(path))
        return QList<qint64>();
    QString error;
    const std::optional<QVariant> value = platform::PropertyList::readFile(path, &error);
    if (!value || value->typeId() != QMetaType::QVariantList) {
        qWarning("Template list %s is not a property-list array; it stays unused: %s",
                 qPrintable(fileName), qPrintable(error));
        return std::nullopt;
    }
    QList<qint64> ids;
    for (const QVariant &item : value->toList()) {
        if (!isInteger(item)) {
            qWarning("Template list %s holds a value that is not an integer; it stays unused",
                     qPrintable(fileName));
            return std::nullopt;
        }
        ids.append(item.toLongLong());
    }
    return ids;
}

bool writeList(const QString &fileName, const QList<qint64> &ids) {
    QVariantList array;
    array.reserve(ids.size());
    for (qint64 id : ids)
        array.append(id);
    QString error;
    // The documents directory is made first, so the first save works even before it exists.
    if (!QDir().mkpath(platform::HomeRoot::documentsDirectory()) ||
        !platform::PropertyList::writeFile(listPath(fileName), array,
                                           platform::PropertyList::Format::Xml, &error)) {
        qWarning("Template list %s not saved: %s", qPrintable(fileName), qPrintable(error));
        return false;
    }
    return true;
}

// Callers hold the mutex.
void loadLocked(TemplateLists &state) {
    // Replaces both lists, discarding any unsaved changes; used for the first load and by
    // loadTemplateLists.
    state.watched = readList(watchedFileName);
    state.processed = readList(processedFileName);
    state.loaded = true;
}

TemplateLists &loadedLists() {
    TemplateLists &state = lists();
    // Only the first caller reads the files; the caller must already hold the mutex, as no lock is
    // taken here.
    if (!state.loaded)
        loadLocked(state);
    return state;
}

// The instance and the values fixed once per process; each has its own lock, as making the
// instance reads the others.
struct Session {
    QMutex instanceMutex;
    std::shared_ptr<TWAnalitic> instance;

    QMutex valuesMutex;
    // Computed once per instance lifetime and cleared by endSession, so the next instance reads
    // user defaults again.
    std::optional<QString> deviceId;
    std::optional<QString> tokenText;
    std::optional<int> platinumType;

    QMutex seamMutex;
    // An empty clock means the current local time; an empty screen-name provider means no
    // background event.
    TWAnalitic::Clock clock;
    TWAnalitic::ScreenNameProvider screenName;
};

Session &session() {
    static Session state;
    return state;
}

// Local time as "YYYYMMddhhmmss": the ISO week-based year and the 12-hour clock, the form
// the logging service has always been sent.
QString firstInstallDateText(const QDateTime &time) {
    // weekNumber writes the ISO week-based year into weekYear. The hour is on a 12-hour clock:
    // 13:05:09 gives 01, and 00:30 gives 12, so 13:05:09 and 01:05:09 produce the same text.
    int weekYear = 0;
    time.date().weekNumber(&weekYear);
    const int hour12 = time.time().hour() % 12 == 0 ? 12 : time.time().hour() % 12;
    return QStringLiteral("%1%2%3%4%5%6")
        .arg(weekYear, 4, 10, QLatin1Char('0'))
        .arg(time.date().month(), 2, 10, QLatin1Char('0'))
        .arg(time.date().day(), 2, 10, QLatin1Char('0'))
        .arg(hour12, 2, 10, QLatin1Char('0'))
        .arg(time.time().minute(), 2, 10, QLatin1Char('0'))
        .arg(time.time().second(), 2, 10, QLatin1Char('0'));
}

} // namespace

// The identifier shared through the record store: set on the store's thread, read by
// events on any thread, and kept apart from the instance so a late answer finds it.
struct TWAnalitic::CloudIdentity {
    // A mutex of its own, since the record store's callbacks set the id on another thread.
    QMutex mutex;
    QString unifiedId;

    void set(const QString &id) {
        QMutexLocker locker(&mutex);
        unifiedId = id;
    }
    QString get() {
        QMutexLocker locker(&mutex);
        return unifiedId;
    }
};

TWAnalitic::TWAnalitic()
    : m_operationQueue(std::make_unique<platform::OperationQueue>()),
      m_backgroundQueue(std::make_unique<QThreadPool>()),
      m_cloud(std::make_shared<CloudIdentity>()), m_installTracker(new InstallTracker(this)) {
    // Activity times are written one after the other, so the last event's time wins.
    m_backgroundQueue->setMaxThreadCount(1);
    UserDefaults &defaults = UserDefaults::standard();

    // Read, or made and stored, before anything else, since %uid%, the cloud lookup and the shared
    // identifier all use it.
    const QString deviceId = uuidStr();
    m_info.insert(QStringLiteral("%country_code%"), platform::Device::countryCode());
    m_info.insert(QStringLiteral("%uid%"), deviceId);
    m_info.insert(QStringLiteral("%lang_code%"), platform::Device::preferredLanguage());
    m_info.insert(QStringLiteral("%app_id%"), QStringLiteral("3"));
    m_info.insert(QStringLiteral("%app_version%"),
                  platform::Bundle::main()
                      .objectForInfoDictionaryKey("CFBundleShortVersionString")
                      .toString());

    // Must follow the %uid% insertion, as the lookup reads the device id back from m_info.
    lookUpCloudIdentity();

    // Written once: an empty stored value means first run, and the formatted now() is kept for
    // every later launch.
    QString firstInstallDate = defaults.stringForKey(firstInstallDateKey);
    if (firstInstallDate.isEmpty()) {
        firstInstallDate = firstInstallDateText(now());
        defaults.setObject(firstInstallDate, firstInstallDateKey);
        defaults.synchronize();
    }
    m_info.insert(QStringLiteral("%first_install_date%"), firstInstallDate);

    // The sender runs on whichever thread releases the texts, possibly the keychain's, and calls
    // sendEvents on this instance.
    m_identifier = std::make_unique<SharedIdentifier>(
        deviceId, [this](const QStringList &texts, const QString &unifiedId) {
            sendEvents(texts, unifiedId);
        });

    m_info.insert(QStringLiteral("%device%"), platform::Device::machineName());
    m_info.insert(QStringLiteral("%os_version%"), platform::Device::systemVersion());
    // Kept apart from the request pattern; sendQuery appends it itself.
    if (defaults.hasValueForKey(groupsConfigIdKey))
        m_info.insert(configIdKey, defaults.objectForKey(groupsConfigIdKey));

    // Sessions count from 1 when none was stored.
    m_sessionId = defaults.hasValueForKey(sessionIdKey) ? defaults.integerForKey(sessionIdKey) : 1;
    m_lastActivity = defaults.stringForKey(sessionTimeKey);

    // Notifications, timers and the session check belong to the main thread, whichever
    // thread logged first.
    if (QCoreApplication *app = QCoreApplication::instance())
        moveToThread(app->thread());
    platform::NotificationCenter &center = platform::NotificationCenter::defaultCenter();
    center.addObserver(this, platform::Application::didBecomeActiveNotification, nullptr,
                       [this](const platform::Notification &note) { enterForeground(note); });
    center.addObserver(this, platform::Application::willResignActiveNotification, nullptr,
                       [this](const platform::Notification &note) { resignActive(note); });
}

TWAnalitic::~TWAnalitic() {
    // The identifier goes first: its sender calls sendEvents, which uses the operation queue, so
    // it must stop before the queue is destroyed.
    m_identifier.reset();
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    m_operationQueue.reset();
    // Pending defaults writes are waited for so the last activity time reaches storage.
    m_backgroundQueue->waitForDone();
}

void TWAnalitic::createSession() {
    Session &state = session();
    bool newUser = false;
    {
        QMutexLocker locker(&state.instanceMutex);
        if (state.instance)
            return;
        qInfo("CREATE ANALITYC SESSION");
        const UserDefaults &defaults = UserDefaults::standard();
        // Both keys are read before the instance is made, because its constructor stores a device
        // id; a user with neither key yet counts as new.
        newUser = defaults.stringForKey(olderDeviceIdKey).isEmpty() &&
                  defaults.stringForKey(deviceIdKey).isEmpty();
        state.instance = std::shared_ptr<TWAnalitic>(new TWAnalitic);
    }
    // Outside the lock: publishNewUser calls sendAction and shared(), which take the same
    // non-recursive mutex.
    if (newUser)
        publishNewUser();
}

void TWAnalitic::publishNewUser() {
    qInfo("NEW USER");
    sendAction(QStringLiteral("new_user_first_visit"));
    UserDefaults &defaults = UserDefaults::standard();
    // The version seen on the first run is stored once, here, for later launches.
    defaults.setObject(shared()->info().value(QStringLiteral("%app_version%")),
                       initialAppVersionKey);
    defaults.synchronize();
    for (const QString &name :
         {QStringLiteral("lumatic2lumaticprohd"), QStringLiteral("mirellelab2mirellelabprohd"),
          QStringLiteral("mirellelabprohd2lumaticprohd")})
        InstallTracker::checkSourceInstall(name);
}

TWAnalitic *TWAnalitic::shared() {
    Session &state = session();
    QMutexLocker locker(&state.instanceMutex);
    if (!state.instance)
        state.instance = std::shared_ptr<TWAnalitic>(new TWAnalitic);
    return state.instance.get();
}

void TWAnalitic::endSession(QDeadlineTimer keychainDeadline) {
    Session &state = session();
    std::shared_ptr<TWAnalitic> instance;
    {
        QMutexLocker locker(&state.instanceMutex);
        // Taking the instance out under the lock means a later shared() builds a fresh one rather
        // than reusing this one.
        instance.swap(state.instance);
    }
    if (instance)
        instance->m_identifier->finish(keychainDeadline);
    instance.reset();
    // Record-store callbacks hold only CloudIdentity, so they can outlive the instance; they are
    // waited for before the session counts as ended.
    platform::CloudRecordStore::shared().waitForPendingCalls();
    QMutexLocker locker(&state.valuesMutex);
    // Cleared so the next instance reads device id, token and platinum type afresh.
    state.deviceId.reset();
    state.tokenText.reset();
    state.platinumType.reset();
}

void TWAnalitic::waitForPendingEvents(QDeadlineTimer deadline) {
    TWAnalitic *self = shared();
    // Events held for the identifier are on the event queue once it is known.
    self->m_identifier->waitUntilKnown(deadline);
    // Activity times still on their way through the main queue are taken here.
    if (platform::MainQueue::isMainThread())
        self->recordActivities(true);
    // Requests not finished by the deadline are cancelled; the cancel check also stops one already
    // in flight.
    if (!self->m_operationQueue->waitUntilAllOperationsAreFinished(deadline))
        self->m_operationQueue->cancelAllOperations();
    // Defaults writes are short and are waited for with no deadline.
    self->m_backgroundQueue->waitForDone();
}

quint32 TWAnalitic::sendAction(const QString &action, const std::optional<QString> &label) {
    // A random 32-bit number from the system generator names this event in the query and is
    // returned, as StoreManager uses it for the attribution.
    const quint32 eventId = QRandomGenerator::system()->generate();
    TWAnalitic *self = shared();
    // An explicit label wins; otherwise the label set by addLabel is used, which may be none.
    const std::optional<QString> eventLabel = label ? label : self->label();
    const std::optional<QString> query =
        EventQuery::eventQuery(action, eventLabel, quint64(self->sessionID()), eventId);
    // An action EventQuery rejects is not sent, but its time is still recorded below.
    if (query)
        self->sendQuery(*query);
    else
        qWarning("Event \"%s\" not sent: an action must be letters, digits and \"-._~\"",
                 qPrintable(action));

    // The session check of an activation must still see the time of the events before it,
    // so an event's time reaches it only once the main thread has finished what it is doing.
    {
        QMutexLocker locker(&self->m_activityMutex);
        self->m_unrecordedTimes.append(now().toString(sessionTimeFormat));
    }
    // One main-queue block per event, each taking the oldest time; the weak pointer makes a block
    // queued before endSession do nothing.
    platform::MainQueue::async([instance = self->weak_from_this()] {
        if (const std::shared_ptr<TWAnalitic> live = instance.lock())
            live->recordActivities(false);
    });
    return eventId;
}

void TWAnalitic::sendQuery(const QString &eventQuery) {
    // The text still holds the %unicUUID% placeholder; sendEvents fills it through withUnifiedId
    // once SharedIdentifier hands the text over with the identifier.
    QString text = eventQuery + QLatin1Char('&') + buildRequestInfo();
    if (m_info.contains(configIdKey))
        text += QStringLiteral("&config_id=") +
                EventQuery::encoded(m_info.value(configIdKey).toString());
    m_identifier->send(text);
}

void TWAnalitic::sendEvents(const QStringList &texts, const QString &unifiedId) {
    QUrl url =
        platform::ServiceSettings::shared().baseUrl(platform::ServiceSettings::Service::EventLog);
    QString path = url.path();
    // Trailing slashes are dropped so the path joins cleanly: a base path "/api//" becomes
    // "/api/log.php".
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    url.setPath(path + QStringLiteral("/log.php"));
    QList<platform::HttpRequest> requests;
    for (const QString &text : texts) {
        // StrictMode leaves the URL invalid when the query has characters it does not allow, and
        // that event is skipped.
        url.setQuery(withUnifiedId(text, unifiedId), QUrl::StrictMode);
        if (!url.isValid()) {
            qWarning("Event not sent: the event log has no valid address");
            continue;
        }
        platform::HttpRequest request("GET", url);
        request.timeoutSeconds = eventTimeoutSeconds;
        request.ignoresLocalCache = true;
        requests.append(request);
    }
    if (requests.isEmpty())
        return;
    // The answers are never looked at; a cancelled queue stops the requests at once.
    auto operationRef = std::make_shared<std::weak_ptr<platform::Operation>>();
    auto operation = std::make_shared<platform::BlockOperation>([requests, operationRef] {
        const std::shared_ptr<platform::Operation> running = operationRef->lock();
        const auto cancelled = [running] { return running && running->isCancelled(); };
        for (const platform::HttpRequest &request : requests) {
            if (cancelled())
                return;
            // The same cancelled check is handed to the client, so cancelling stops a request
            // midway and skips the rest of the batch.
            platform::SyncHttpClient::send(request, cancelled);
        }
    });
    *operationRef = operation;
    m_operationQueue->addOperation(operation);
}

// With all, the newest time is taken and the list emptied, so blocks still queued by sendAction
// find nothing; otherwise the oldest, matching that block's event. Example: times 10:00:01 and
// 10:00:02 with all give 10:00:02 and an empty list.
void TWAnalitic::recordActivities(bool all) {
    QString time;
    {
        QMutexLocker locker(&m_activityMutex);
        if (m_unrecordedTimes.isEmpty())
            return;
        time =
            all ? std::exchange(m_unrecordedTimes, {}).constLast() : m_unrecordedTimes.takeFirst();
    }
    // Set on the calling thread, the main thread for both callers, where enterForeground reads it.
    m_lastActivity = time;
    // The single-thread pool writes times in the order taken, so the stored time is the latest one
    // taken.
    m_backgroundQueue->start([time] {
        UserDefaults &defaults = UserDefaults::standard();
        defaults.setObject(time, sessionTimeKey);
        defaults.synchronize();
    });
}

void TWAnalitic::addLabel(const std::optional<QString> &label) {
    TWAnalitic *self = shared();
    // nullopt clears the label; a set label applies to every later event that has none of its own.
    QMutexLocker locker(&self->m_labelMutex);
    self->m_label = label;
}

std::optional<QString> TWAnalitic::label() const {
    QMutexLocker locker(&m_labelMutex);
    return m_label;
}

QString TWAnalitic::cloudUnifiedId() const {
    return m_cloud->get();
}

void TWAnalitic::requestInfoString(QObject *context, std::function<void(const QString &)> done) {
    TWAnalitic *self = shared();
    const QString info = self->buildRequestInfo();
    // With the identifier known, done runs at once on the calling thread.
    if (const std::optional<QString> unifiedId = self->m_identifier->value()) {
        done(withUnifiedId(info, *unifiedId));
        return;
    }
    self->m_identifier->whenKnown(
        [context = QPointer<QObject>(context), info, done](const QString &unifiedId) {
            platform::MainQueue::async([context, info, done, unifiedId] {
                if (context)
                    done(withUnifiedId(info, unifiedId));
            });
        });
}

QString TWAnalitic::withUnifiedId(const QString &text, const QString &unifiedId) {
    // Every other value in the text is percent-encoded: this placeholder is the only one left.
    return EventQuery::filled(text, {{unifiedIdPlaceholder, EventQuery::encoded(unifiedId)}});
}

QString TWAnalitic::buildRequestInfo() const {
    QHash<QString, QString> values;
    // Every value is percent-encoded here, which is why withUnifiedId can fill the one remaining
    // placeholder later.
    for (auto it = m_info.cbegin(); it != m_info.cend(); ++it)
        values.insert(it.key(), EventQuery::encoded(it.value().toString()));
    const ServiceContext *context = ServiceContext::current();
    // A network status of 2 reports wifi; any other status, or no context, reports edge.
    values.insert(QStringLiteral("%network_key%"), context && context->networkStatus() == 2
                                                       ? QStringLiteral("wifi")
                                                       : QStringLiteral("edge"));
    QString text = EventQuery::filled(requestInfoPattern, values);

    const QString token = context ? context->deviceToken() : QString();
    if (!token.isEmpty()) {
        Session &state = session();
        QMutexLocker locker(&state.valuesMutex);
        // Cached from the first non-empty token with angle brackets and spaces removed, "<ab cd>"
        // becoming "abcd"; a later different token is not seen until endSession.
        if (!state.tokenText)
            state.tokenText = QString(token).remove(QRegularExpression(QStringLiteral("[<> ]")));
        text += QStringLiteral("&token=") + EventQuery::encoded(*state.tokenText);
    }
    const QString cloudId = m_cloud->get();
    // Appended only once the record store has given an id.
    if (!cloudId.isEmpty())
        text += QStringLiteral("&icloud_unified_id=") + EventQuery::encoded(cloudId);
    return text;
}

QString TWAnalitic::uuidStr() {
    Session &state = session();
    QMutexLocker locker(&state.valuesMutex);
    // Order: cached value, the current key, the older key (then copied to the current key), and
    // last a new upper-case UUID without braces, stored at once.
    if (state.deviceId)
        return *state.deviceId;
    UserDefaults &defaults = UserDefaults::standard();
    QString id = defaults.stringForKey(deviceIdKey);
    if (id.isEmpty()) {
        id = defaults.stringForKey(olderDeviceIdKey);
        if (id.isEmpty())
            id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
        defaults.setObject(id, deviceIdKey);
        defaults.synchronize();
    }
    state.deviceId = id;
    return id;
}

void TWAnalitic::lookUpCloudIdentity() {
    const std::shared_ptr<CloudIdentity> cloud = m_cloud;
    const QString deviceId = m_info.value(QStringLiteral("%uid%")).toString();
    // The callbacks capture the shared CloudIdentity and the id, never this, so an answer after
    // the instance is gone still has somewhere to write.
    platform::CloudRecordStore::shared().performQuery(
        deviceInfoRecordType, deviceOrderField, 0,
        [cloud, deviceId](const QList<platform::CloudRecord> &records, const QString &error) {
            // On an error the id stays empty and no record is saved.
            if (!error.isEmpty()) {
                qWarning("%s", qPrintable(error));
                return;
            }
            if (!records.isEmpty()) {
                // An existing record's DeviceId is adopted, so devices sharing the store report
                // the first record's id.
                cloud->set(records.first().fields.value(deviceIdField).toString());
                return;
            }
            platform::CloudRecord record;
            record.recordType = deviceInfoRecordType;
            // records is empty here, so the saved record has order 0.
            record.fields = {{deviceIdField, deviceId}, {deviceOrderField, records.size()}};
            platform::CloudRecordStore::shared().saveRecord(
                record, [cloud, deviceId](const QString &saveError) {
                    if (saveError.isEmpty())
                        cloud->set(deviceId);
                    else
                        qWarning("%s", qPrintable(saveError));
                });
        });
}

void TWAnalitic::enterForeground(const platform::Notification &) {
    // An empty or unparsable time, as on first launch, never starts a session. Example: last
    // 10:00:00 and now 10:30:00.5 give 1,800,500 ms, over the limit, so the id goes up; qAbs makes
    // a clock moved back by as much count too.
    const QDateTime last = QDateTime::fromString(m_lastActivity, sessionTimeFormat);
    // The stored time has whole seconds: the gap runs from the start of that second.
    if (!last.isValid() || qAbs(last.msecsTo(now())) <= sessionGapSeconds * 1000)
        return;
    const qint64 next = m_sessionId.load() + 1;
    // Stored at once so the next launch continues from it.
    m_sessionId = next;
    UserDefaults &defaults = UserDefaults::standard();
    defaults.setInteger(next, sessionIdKey);
    defaults.synchronize();
}

void TWAnalitic::resignActive(const platform::Notification &) {
    ScreenNameProvider provider;
    {
        Session &state = session();
        QMutexLocker locker(&state.seamMutex);
        // Copied under the lock and called outside it.
        provider = state.screenName;
    }
    // A screen that is not one of ours has no name: no event, but the lists are still kept.
    if (const std::optional<QString> name = provider ? provider() : std::nullopt)
        sendAction(QStringLiteral("app_enter_background"),
                   name->isEmpty() ? std::nullopt : std::optional<QString>(*name));
    // The lists are saved whether or not an event was sent.
    saveTemplateLists();
}

void TWAnalitic::watchTemplateById(qint64 templateId) {
    QMutexLocker locker(&lists().mutex);
    TemplateLists &state = loadedLists();
    // An id already processed is never watched again; a nullopt list is left alone.
    if (state.processed && state.processed->contains(templateId))
        return;
    if (state.watched && !state.watched->contains(templateId))
        state.watched->append(templateId);
}

void TWAnalitic::processTemplateById(qint64 templateId) {
    QMutexLocker locker(&lists().mutex);
    TemplateLists &state = loadedLists();
    // Processing moves an id from watched to processed, adding it only once.
    if (state.watched)
        state.watched->removeAll(templateId);
    if (state.processed && !state.processed->contains(templateId))
        state.processed->append(templateId);
}

QList<qint64> TWAnalitic::watchedTemplates() {
    QMutexLocker locker(&lists().mutex);
    // An unusable list reads as empty.
    return loadedLists().watched.value_or(QList<qint64>());
}

QList<qint64> TWAnalitic::processedTemplates() {
    QMutexLocker locker(&lists().mutex);
    return loadedLists().processed.value_or(QList<qint64>());
}

void TWAnalitic::loadTemplateLists() {
    QMutexLocker locker(&lists().mutex);
    // Rereads both files even if already loaded, dropping unsaved changes.
    loadLocked(lists());
}

bool TWAnalitic::saveTemplateLists() {
    QMutexLocker locker(&lists().mutex);
    const TemplateLists &state = loadedLists();
    // Each usable list is written even if the other fails; the answer is false if either write
    // failed.
    bool saved = true;
    if (state.watched)
        saved = writeList(watchedFileName, *state.watched) && saved;
    if (state.processed)
        saved = writeList(processedFileName, *state.processed) && saved;
    return saved;
}

QString TWAnalitic::visibleCellsList(qreal contentOffsetY, qreal height, QList<VisibleTile> tiles) {
    const qreal bottomEdge = contentOffsetY + height;
    // Keeps only tiles wholly inside, with strict bounds: offset 100 and height 500 keep a tile
    // from 150 to 300 but drop one starting at 100 or ending at 600.
    tiles.removeIf([contentOffsetY, bottomEdge](const VisibleTile &tile) {
        return !(tile.frame.top() > contentOffsetY && tile.frame.bottom() < bottomEdge);
    });
    // Stable, so tiles with the same item keep their order.
    std::stable_sort(tiles.begin(), tiles.end(),
                     [](const VisibleTile &a, const VisibleTile &b) { return a.item < b.item; });
    QString list;
    for (qsizetype index = 0; index < tiles.size(); ++index)
        list += QStringLiteral("&value%1=%2").arg(index + 1).arg(tiles.at(index).value);
    return list;
}

QString TWAnalitic::visibleCellsListForCollectionView(platform::CollectionView *collectionView) {
    if (!collectionView)
        return {};
    QList<VisibleTile> tiles;
    // Only LoggedTile cells count, and only those with an index path and layout attributes; the
    // frame comes from the layout, in the same content coordinates as the offset.
    for (platform::CollectionViewCell *cell : collectionView->visibleCells()) {
        const auto *tile = dynamic_cast<const LoggedTile *>(cell);
        if (!tile)
            continue;
        const QString value = tile->loggedValue();
        const std::optional<platform::IndexPath> indexPath = collectionView->indexPathForCell(cell);
        if (!indexPath)
            continue;
        const std::optional<platform::CollectionViewLayoutAttributes> attributes =
            collectionView->layoutAttributesForItemAtIndexPath(*indexPath);
        if (!attributes)
            continue;
        tiles.append({indexPath->item(), attributes->frame(), value});
    }
    return visibleCellsList(collectionView->contentOffset().y(), collectionView->height(), tiles);
}

int TWAnalitic::platinumType() {
    // Read before valuesMutex is taken, since uuidStr takes the same lock.
    const QString deviceId = uuidStr();
    Session &state = session();
    QMutexLocker locker(&state.valuesMutex);
    if (!state.platinumType) {
        const QChar first = deviceId.isEmpty() ? QChar() : deviceId.front();
        // Chosen by the device id's first character: '0' to '4' give 0, '5' to '9' give 1,
        // anything else, a letter or an empty id, gives 2; cached until endSession.
        if (first >= QLatin1Char('0') && first <= QLatin1Char('4'))
            state.platinumType = 0;
        else if (first >= QLatin1Char('5') && first <= QLatin1Char('9'))
            state.platinumType = 1;
        else
            state.platinumType = 2;
    }
    return *state.platinumType;
}

void TWAnalitic::setClock(Clock clock) {
    Session &state = session();
    QMutexLocker locker(&state.seamMutex);
    // An empty clock restores the current local time.
    state.clock = std::move(clock);
}

QDateTime TWAnalitic::now() {
    Clock clock;
    {
        Session &state = session();
        QMutexLocker locker(&state.seamMutex);
        clock = state.clock;
    }
    // The clock is called outside the lock; with none set, the current local time is used.
    return clock ? clock() : QDateTime::currentDateTime();
}

void TWAnalitic::setScreenNameProvider(ScreenNameProvider provider) {
    Session &state = session();
    QMutexLocker locker(&state.seamMutex);
    state.screenName = std::move(provider);
}
