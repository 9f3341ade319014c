#pragma once

#include "Platform/Core/Codable.h"

#include <QDate>
#include <QDateTime>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <memory>

class Group;

// The local reminders: turns the reminder list the push service delivers into the system's
// local notifications when the application enters the background, and stops scheduling once
// one of them has been received, until a new list comes. Its state (the reminders still to
// show and whether one was received) is kept in "LocalNotificationState.bin" in the documents
// folder. Main thread only.
class TWLocalNotification : public platform::Codable {
public:
    using GroupsProvider = std::function<QList<std::shared_ptr<Group>>()>;

    static const QString stateFileName;
    static const QString archiveClass;
    static const QString placeholder;

    // The shared instance, read from the state file of the current home root (or new).
    static TWLocalNotification &defaultManager();
    // The catalogue whose opened and processed templates the reminder texts count; the
    // start-up sets it (saving the catalogue first).
    static void setGroupsProvider(GroupsProvider provider);

    TWLocalNotification() = default;

    QStringList leftNotify() const { return m_leftNotify; }
    void setLeftNotify(const QStringList &left) { m_leftNotify = left; }
    bool notifyShowed() const { return m_notifyShowed; }
    void setNotifyShowed(bool showed) { m_notifyShowed = showed; }
    bool freeTemplateDisplayed() const { return m_freeTemplateDisplayed; }

    // Schedules each reminder still to show, replacing any of the same id not yet fired.
    void postNotification();
    // A reminder was received: logged, everything cancelled, nothing more until a new list.
    void receiveLocalNotificationWithId(const QString &identifier);
    // The ids of the remote configuration's list become the reminders still to show.
    void updateLeftNotify();
    void saveNotifications();

    // A reminder's fire time for a departure at `now`: trunc(hours x 60) + 1 minutes later
    // on the local wall clock.
    static QDateTime fireDate(const QDateTime &now, const QVariant &hours);
    // "dd-MM-YYYY" with the week-based year.
    static QString dateText(const QDate &date);
    static QString statePath();

    QString archiveClassName() const override { return archiveClass; }
    void encodeWithCoder(platform::KeyedArchiver &coder) const override;
    void initWithCoder(platform::KeyedUnarchiver &coder) override;

private:
    QString countText() const;

    QStringList m_leftNotify;
    bool m_notifyShowed = false;
    bool m_freeTemplateDisplayed = false;
};
