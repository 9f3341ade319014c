#pragma once

#include <QDateTime>
#include <QDeadlineTimer>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class InstallTracker;
class QThreadPool;
class SharedIdentifier;

namespace platform {
class CollectionView;
class OperationQueue;
struct Notification;
} // namespace platform

// The event log: reports each user action to the maker's logging service as one GET
// request, and owns the identifiers of the installation (device identifier, first-launch
// time, the keychain identifier shared by the maker's applications and the one shared
// through the record store), from which it builds the request-info string that the
// configuration request sends too. It numbers sessions, keeps the watched and processed
// template lists, and owns the tracker of the install marks of the maker's other
// applications. Used through class methods that work on one instance, made at launch by
// createSession() and kept for the process.
class TWAnalitic : public QObject, public std::enable_shared_from_this<TWAnalitic> {
    Q_OBJECT

public:
    using Clock = std::function<QDateTime()>;
    // The analytics name of the visible screen; nothing when the visible screen is not one
    // of the application's named screens.
    using ScreenNameProvider = std::function<std::optional<QString>()>;

    // A fully drawn tile of a catalogue grid: its item index, its frame in the grid's
    // content and its value (a group tile's group name or a template tile's title).
    struct VisibleTile {
        qint64 item = 0;
        QRectF frame;
        QString value;
    };

    ~TWAnalitic() override;

    // Makes the instance unless it exists; for a new installation also logs
    // "new_user_first_visit", stores "initialAppVersion" and checks the first-launch marks.
    // Called first at launch.
    static void createSession();
    // The instance, made when needed.
    static TWAnalitic *shared();

    // Logs one event from any thread and answers its number, a random 32-bit value. A null
    // label uses the current label. An empty action, or one with characters other than
    // letters, digits and "-._~", is not sent; its number is still answered.
    static quint32 sendAction(const QString &action,
                              const std::optional<QString> &label = std::nullopt);
    // Sets the label of events logged without one.
    static void addLabel(const std::optional<QString> &label);
    // "country=..&uuid=..&lang=..&app_id=3&app_version=..&device=..&os_version=..&network=..
    // &first_install_date=..&tarnwell_unified_id=..", then "&token=.." and
    // "&icloud_unified_id=.." when known; every value percent-encoded. As it is now, handed to
    // `done` once the shared identifier is known: at once when it is, else on the main thread
    // later, unless the context is gone.
    static void requestInfoString(QObject *context, std::function<void(const QString &)> done);
    // The device identifier, fixed once per process.
    static QString uuidStr();

    // Adds the id to the watched list, unless it is there or already processed.
    static void watchTemplateById(qint64 templateId);
    // Moves the id from the watched list, when there, to the processed list.
    static void processTemplateById(qint64 templateId);
    static QList<qint64> watchedTemplates();
    static QList<qint64> processedTemplates();
    // Reads both lists from their files again, replacing the lists in memory. A missing
    // file gives an empty list; a file that is not an array of integers leaves that list
    // unavailable for the process, so nothing is recorded in it and the file is kept.
    static void loadTemplateLists();
    // Writes the available lists to their files atomically; false when a write failed.
    static bool saveTemplateLists();

    // "&value1=..&value2=.." with the values of the tiles that lie wholly inside the visible
    // band (top above contentOffsetY and bottom below contentOffsetY + height, strictly), in
    // item order; empty when none does.
    static QString visibleCellsList(qreal contentOffsetY, qreal height, QList<VisibleTile> tiles);
    // The same list for a grid of catalogue tiles, each by its logged value (LoggedTile);
    // other cells are skipped; empty for no grid.
    static QString visibleCellsListForCollectionView(platform::CollectionView *collectionView);
    // The premium group's tile variant from the device identifier's first character: 0 for
    // "0"-"4", 1 for "5"-"9", 2 for anything else. Fixed once per process.
    static int platinumType();

    // The tracker of the install marks of the maker's other applications.
    InstallTracker *installTracker() const { return m_installTracker; }

    // The request-info values by placeholder, plus "config_id" when known.
    QVariantMap info() const { return m_info; }
    std::optional<QString> label() const;
    qint64 sessionID() const { return m_sessionId.load(); }
    // Empty until the record store has answered.
    QString cloudUnifiedId() const;

    // Activation: starts a new session when more than 1800 s lie between the last event
    // logged before this activation and now.
    void enterForeground(const platform::Notification &notification);
    // Resigning: logs "app_enter_background" with the visible screen's name, then writes the
    // template lists.
    void resignActive(const platform::Notification &notification);

    // The time every rule here reads; the system clock unless a test sets one (an empty
    // function puts it back).
    static void setClock(Clock clock);
    static QDateTime now();
    static void setScreenNameProvider(ScreenNameProvider provider);

    // Blocks until every event logged has been answered or has failed (waiting for the shared
    // identifier first), and, when called on the main thread, every event's activity time is
    // stored. Never from the event queue. At the deadline the events still held for the
    // identifier are dropped and those in flight are stopped.
    static void
    waitForPendingEvents(QDeadlineTimer deadline = QDeadlineTimer(QDeadlineTimer::Forever));

    // Ends the instance and forgets the values fixed per process, waiting for its own work;
    // the next call starts as a new launch would. The keychain is waited for until the
    // deadline only; past it, its look-up ends by itself. Main thread; the program calls it
    // when it ends, while the application object still exists.
    static void
    endSession(QDeadlineTimer keychainDeadline = QDeadlineTimer(QDeadlineTimer::Forever));

private:
    struct CloudIdentity;

    TWAnalitic();

    static void publishNewUser();
    void lookUpCloudIdentity();
    // Sends the event's query with the request-info string on the event queue, or holds it
    // until the shared identifier is known.
    void sendQuery(const QString &eventQuery);
    // Sends the events' texts one after the other, so that they arrive in their order.
    void sendEvents(const QStringList &texts, const QString &unifiedId);
    // Main thread: the first activity time still to record, or all of them, the last one
    // winning.
    void recordActivities(bool all);
    // With the shared identifier's placeholder left in; withUnifiedId() fills it.
    QString buildRequestInfo() const;
    static QString withUnifiedId(const QString &text, const QString &unifiedId);

    QVariantMap m_info;
    std::unique_ptr<SharedIdentifier> m_identifier;
    mutable QMutex m_labelMutex;
    std::optional<QString> m_label;
    std::unique_ptr<platform::OperationQueue> m_operationQueue;
    std::unique_ptr<QThreadPool> m_backgroundQueue;
    std::atomic<qint64> m_sessionId{1};
    // The activity time of the last event whose recording has reached the main thread.
    QString m_lastActivity;
    QMutex m_activityMutex;
    // The times of events logged whose recording has not reached the main thread yet.
    QStringList m_unrecordedTimes;
    std::shared_ptr<CloudIdentity> m_cloud;
    InstallTracker *m_installTracker = nullptr;
};
