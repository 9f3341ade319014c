/*
 * Keeps the reminder state in one shared instance per documents folder and turns the remote
 * reminder list into scheduled local notifications. defaultManager() reads the state file through
 * the keyed unarchiver, which calls initWithCoder(); saveNotifications() writes it back through
 * encodeWithCoder(), and both register the class first so the archive can name it.
 * postNotification() keeps the remote entries whose ids are still left, builds each one's fire
 * time with fireDate() and its text with countText(), and swaps them into the notification
 * centre's schedule. receiveLocalNotificationWithId() ends scheduling by clearing the left ids and
 * setting the shown flag; updateLeftNotify() refills the ids from the remote list.
 */
#include "TWLocalNotification.h"

#include "Catalogue/Group.h"
#include "Catalogue/Template.h"
#include "RemoteSettings.h"
#include "TWAnalitic.h"
#include "Utilities/IntegerValue.h"

#include "Platform/Core/ArchiveClassRegistry.h"
#include "Platform/Core/AtomicFileWriter.h"
#include "Platform/Core/HomeRoot.h"
#include "Platform/Core/KeyedArchiver.h"
#include "Platform/Core/KeyedUnarchiver.h"
#include "Platform/Services/LocalNotificationCenter.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTimeZone>

#include <cmath>
#include <mutex>

namespace {

const QString kLeftKey = QStringLiteral("kLocalNotificationLeftKey");
const QString kDisplayKey = QStringLiteral("kLocalNotificationDisplayKey");
const QString kDateKey = QStringLiteral("kLocalNotificationFreeTemplateShowedKey");
const QString kRootKey = QStringLiteral("root");
// kIdKey and kPayloadKey are also the keys of a remote list entry and of a scheduled
// notification's userInfo.
const QString kIdKey = QStringLiteral("id");
const QString kPayloadKey = QStringLiteral("p");

// Empty until setGroupsProvider() is called; countText() then counts zero.
TWLocalNotification::GroupsProvider g_groupsProvider;

// Registers the class once per process, whichever thread calls first; reading and writing both
// call it before touching the archive.
void registerClass() {
    static std::once_flag once;
    std::call_once(once, [] {
        platform::ArchiveClassRegistry::shared().registerClass<TWLocalNotification>(
            TWLocalNotification::archiveClass);
    });
}

// Null for a missing or unopenable file (no warning) and for data that does not decode to this
// class (with a warning), so the caller starts from a new instance.
std::shared_ptr<TWLocalNotification> readState(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    QString error;
    const std::optional<QVariant> decoded =
        platform::KeyedUnarchiver::unarchivedObject(file.readAll(), kRootKey, &error);
    // A decoded object of another codable class fails the cast and is treated like undecodable
    // data.
    auto state =
        decoded
            ? std::dynamic_pointer_cast<TWLocalNotification>(decoded->value<platform::CodablePtr>())
            : nullptr;
    if (!state)
        qWarning("TWLocalNotification: the state file cannot be read; starting anew");
    return state;
}

} // namespace

const QString TWLocalNotification::stateFileName = QStringLiteral("LocalNotificationState.bin");
const QString TWLocalNotification::archiveClass = QStringLiteral("TWLocalNotification");
const QString TWLocalNotification::placeholder = QStringLiteral("%already_fx_applied%");

TWLocalNotification &TWLocalNotification::defaultManager() {
    static std::shared_ptr<TWLocalNotification> shared;
    static QString sharedPath;
    registerClass();
    // One shared state per home root.
    const QString path = statePath();
    // A change of path drops the cached instance, unsaved changes included, and reads the new
    // file; a failed read gives a fresh instance whose first save overwrites the unreadable file.
    if (!shared || sharedPath != path) {
        shared = readState(path);
        if (!shared)
            shared = std::make_shared<TWLocalNotification>();
        sharedPath = path;
    }
    return *shared;
}

void TWLocalNotification::setGroupsProvider(GroupsProvider provider) {
    g_groupsProvider = std::move(provider);
}

QString TWLocalNotification::statePath() {
    return QDir(platform::HomeRoot::documentsDirectory()).filePath(stateFileName);
}

// Day and month come from the date, the year from its ISO week, so a late-December day in week 1
// carries the next year. Only compared for equality with today's text.
QString TWLocalNotification::dateText(const QDate &date) {
    int weekYear = 0;
    date.weekNumber(&weekYear);
    return QStringLiteral("%1-%2-%3")
        .arg(date.day(), 2, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(weekYear, 4, 10, QLatin1Char('0'));
}

QDateTime TWLocalNotification::fireDate(const QDateTime &now, const QVariant &hours) {
    // Read as a single-precision number, as the list's numbers always were.
    const float h = float(hours.toDouble());
    // Worked example: hours 1.5 gives 90, so 91 minutes; a missing or non-numeric value reads as 0
    // and gives 1 minute; an infinite or NaN product also gives 1.
    const float product = h * 60.0f;
    // Clamped to ±1e9 before truncation so the cast cannot overflow; truncation goes toward zero,
    // so -0.5 hours gives -30 + 1 = -29 minutes.
    const qint64 minutes =
        std::isfinite(product) ? qint64(std::trunc(qBound(-1.0e9f, product, 1.0e9f))) + 1 : 1;
    const QDateTime local = now.toLocalTime();
    // Milliseconds are dropped so the fire time lands on a whole second.
    const QTime time = local.time();
    // Calendar arithmetic on the wall clock, in whole seconds: counted in UTC, which has no
    // clock changes, so "hours" 24 fires at the same clock time the next day across one.
    const QDateTime wall =
        QDateTime(local.date(), QTime(time.hour(), time.minute(), time.second()), QTimeZone::utc())
            .addSecs(minutes * 60);
    // The shifted wall time read as local time; invalid only when that clock time does not exist
    // locally.
    const QDateTime fire(wall.date(), wall.time());
    // An out-of-range wall time is returned as the invalid result without adjustment.
    if (fire.isValid() || !wall.isValid())
        return fire;
    // A clock time the clock skips when it is put forward: read with the offset in force
    // before the change, it falls as far after the change as it lay inside the skipped hour.
    const int offsetBefore = wall.addDays(-1).toLocalTime().offsetFromUtc();
    return wall.addSecs(-offsetBefore).toLocalTime();
}

// Counts templates of mode 1 or 2 across every non-local group of the provided catalogue, as the
// text that replaces the placeholder in reminder bodies; "0" when no provider is set.
QString TWLocalNotification::countText() const {
    const QList<std::shared_ptr<Group>> groups =
        g_groupsProvider ? g_groupsProvider() : QList<std::shared_ptr<Group>>();
    qint64 count = 0;
    for (const std::shared_ptr<Group> &group : groups) {
        if (group->local())
            continue;
        const QList<std::shared_ptr<Template>> templates = group->templates();
        for (const std::shared_ptr<Template> &item : templates) {
            if (item->mode() == 1 || item->mode() == 2)
                ++count;
        }
    }
    return QString::number(count);
}

void TWLocalNotification::postNotification() {
    const std::shared_ptr<RemoteSettings> settings = RemoteSettings::remoteSetting();
    // Nothing is scheduled before the remote list has loaded, after a reminder has been received,
    // or when no ids are left.
    if (!settings->localNotificationLoaded() || m_notifyShowed || m_leftNotify.isEmpty())
        return;
    const QString count = countText();
    platform::LocalNotificationCenter &center = platform::LocalNotificationCenter::shared();
    const QDateTime now = center.now();
    // A set for look-ups only; the reminders follow the remote list's order, not this one's.
    const QSet<QString> left(m_leftNotify.cbegin(), m_leftNotify.cend());
    const auto idOf = [](const platform::LocalNotification &notification) {
        return notification.userInfo.value(kIdKey).toString();
    };
    int badge = 0;
    QList<platform::LocalNotification> reminders;
    QStringList sent;
    const QVariantList list = settings->localNotifications();
    for (const QVariant &element : list) {
        const QVariantMap entry = element.toMap();
        const QString identifier = entry.value(kIdKey).toString();
        // Entries without an id are skipped even when an empty id is left, since a missing key
        // would read as an empty string.
        if (!entry.contains(kIdKey) || !left.contains(identifier))
            continue;
        platform::LocalNotification notification;
        notification.fireDate = fireDate(now, entry.value(QStringLiteral("hours")));
        notification.timeZone = QTimeZone::systemTimeZoneId();
        notification.alertBody =
            entry.value(QStringLiteral("text")).toString().replace(placeholder, count);
        notification.userInfo.insert(kIdKey, identifier);
        // The payload goes into userInfo unchanged, and only when the entry has one.
        if (entry.contains(kPayloadKey))
            notification.userInfo.insert(kPayloadKey, entry.value(kPayloadKey));
        // Badges number 1, 2, 3 in list order over entries whose badge value is 1; other entries
        // get none.
        if (IntegerValue::of(entry.value(QStringLiteral("badge"))) == 1)
            notification.applicationIconBadgeNumber = ++badge;
        // A later entry of the same id takes the earlier one's place.
        reminders.removeIf([&](const platform::LocalNotification &earlier) {
            return idOf(earlier) == identifier;
        });
        reminders.append(notification);
        sent.append(identifier);
    }
    if (reminders.isEmpty())
        return;
    // Entering the background again replaces a reminder rather than adding a second; the
    // schedule is written once for the whole list.
    const QSet<QString> replaced(sent.cbegin(), sent.cend());
    // Pending notifications of other ids, including ones not made here, stay in the schedule.
    QList<platform::LocalNotification> schedule = center.scheduledLocalNotifications();
    schedule.removeIf([&](const platform::LocalNotification &pending) {
        return replaced.contains(idOf(pending));
    });
    schedule.append(reminders);
    center.setScheduledLocalNotifications(schedule);
    // Logged only after the whole schedule is written, one event per scheduled entry with its id
    // as label.
    for (const QString &identifier : std::as_const(sent))
        TWAnalitic::sendAction(QStringLiteral("local_notification_send"), identifier);
}

// Logs first, then clears the left ids and cancels every scheduled local notification; the state
// is saved at once, so a relaunch does not schedule again.
void TWLocalNotification::receiveLocalNotificationWithId(const QString &identifier) {
    TWAnalitic::sendAction(QStringLiteral("local_notification_received"), identifier);
    m_leftNotify.clear();
    m_notifyShowed = true;
    platform::LocalNotificationCenter::shared().cancelAllLocalNotifications();
    saveNotifications();
}

// Takes the ids in list order, duplicates kept, skipping entries without one. The shown flag and
// the state file are not touched here.
void TWLocalNotification::updateLeftNotify() {
    QStringList left;
    const QVariantList list = RemoteSettings::remoteSetting()->localNotifications();
    for (const QVariant &element : list) {
        const QVariantMap entry = element.toMap();
        if (entry.contains(kIdKey))
            left.append(entry.value(kIdKey).toString());
    }
    m_leftNotify = left;
}

void TWLocalNotification::saveNotifications() {
    // Registered before archiving so the archive can name the class.
    registerClass();
    // The archive reads the object; the shared pointer does not own this instance.
    const std::shared_ptr<TWLocalNotification> self(this, [](TWLocalNotification *) {});
    QString error;
    const std::optional<QByteArray> data = platform::KeyedArchiver::archivedData(
        QVariant::fromValue(platform::CodablePtr(self)), kRootKey,
        platform::PropertyList::Format::Binary, &error);
    const QString path = statePath();
    // The documents folder is made when missing, then the data is written through the atomic file
    // writer.
    if (data) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        if (platform::AtomicFileWriter::writeFile(path, *data, &error))
            return;
    }
    // Reached for an archiving failure and for a write failure alike; error holds whichever
    // message was set.
    qWarning("TWLocalNotification: the state is not saved: %s", qPrintable(error));
}

void TWLocalNotification::encodeWithCoder(platform::KeyedArchiver &coder) const {
    coder.encodeObject(QVariant(QVariantList(m_leftNotify.cbegin(), m_leftNotify.cend())),
                       kLeftKey);
    coder.encodeBool(m_notifyShowed, kDisplayKey);
    // Always today's text, not a stored date: each save marks the state as saved today, and
    // initWithCoder() compares against the reading day.
    coder.encodeObject(dateText(QDate::currentDate()), kDateKey);
}

void TWLocalNotification::initWithCoder(platform::KeyedUnarchiver &coder) {
    // A missing key reads as an invalid value and gives an empty list; another type, or an id that
    // is not text, fails the decoding and returns before any field is set.
    const QVariant left = coder.decodeObject(kLeftKey);
    QStringList identifiers;
    if (left.typeId() == QMetaType::QVariantList) {
        const QVariantList list = left.toList();
        for (const QVariant &element : list) {
            if (element.typeId() != QMetaType::QString) {
                coder.failWithError(QStringLiteral("a reminder id is not text"));
                return;
            }
            identifiers.append(element.toString());
        }
    } else if (left.isValid()) {
        coder.failWithError(QStringLiteral("the reminders still to show are not a list"));
        return;
    }
    m_leftNotify = identifiers;
    m_notifyShowed = coder.decodeBool(kDisplayKey);
    // True only when the stored text equals today's, so the flag clears on the first read on
    // another day or ISO week-year.
    m_freeTemplateDisplayed =
        coder.decodeObject(kDateKey).toString() == dateText(QDate::currentDate());
}
