#pragma once

#include "ScreenView.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

namespace platform {

class HttpTask;
struct HttpResponse;

// The web-analytics client for screen views. Views are queued as named screens appear and
// sent every dispatch interval, or at once on dispatch(), to "/collect" under the analytics
// base address of the service settings: one form-encoded POST per view, oldest first,
// carrying the tracking id, a client id kept for the installation, the screen name and how
// long the view waited ("qt", milliseconds). A view that reaches no service (no answer, or
// a 5xx status) stays queued for the next dispatch; any other answer settles it. Nothing is
// queued while no tracking id is set. Main thread only.
class ScreenViewTracker : public QObject {
    Q_OBJECT

public:
    using Clock = std::function<QDateTime()>;

    // Beyond this many waiting views the oldest are dropped.
    static constexpr qsizetype maximumQueuedViews = 1000;
    static constexpr double requestTimeoutSeconds = 20.0;
    static const QString clientIdKey;

    // The process's tracker, made on first use.
    static ScreenViewTracker &shared();

    explicit ScreenViewTracker(QObject *parent = nullptr);
    ~ScreenViewTracker() override;

    // Seconds between dispatches; 0 or less sends only on dispatch().
    double dispatchInterval() const { return m_dispatchInterval; }
    void setDispatchInterval(double seconds);

    // The account the views are sent for. Changing it drops the views not yet sent and ends a
    // running dispatch; an empty id stops tracking.
    QString trackingId() const { return m_trackingId; }
    void setTrackingId(const QString &trackingId);

    // Queues a view of the named screen, timed now.
    void sendScreenView(const QString &screenName);
    // Sends the queued views, one after the other; does nothing while a dispatch runs.
    void dispatch();
    bool isDispatching() const { return m_inFlight.has_value(); }
    // The views not yet settled, oldest first, the one on its way included.
    QList<ScreenView> pendingViews() const;

    // The installation's client id: made on first use and kept in the user defaults.
    static QString clientId();

    // The time views are stamped and sent with; the system clock unless a test sets one
    // (an empty function puts it back).
    static void setClock(Clock clock);
    static QDateTime now();

private:
    void sendNext();
    void answered(const HttpResponse &response);
    void restartTimer();
    void cancelDispatch();

    double m_dispatchInterval = 0;
    QString m_trackingId;
    QList<ScreenView> m_queue;
    std::optional<ScreenView> m_inFlight;
    std::shared_ptr<HttpTask> m_task;
    QTimer m_timer;
};

} // namespace platform
