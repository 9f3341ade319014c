/*
 * Queues screen views and sends them one at a time as form-encoded POSTs to the analytics
 * service's collect path. A timer calls dispatch at the set interval, and dispatch starts sendNext
 * only when nothing is in flight. Each successful or refused answer chains to the next queued
 * view, so one tick drains the queue. Views that fail in transport or with a server error go back
 * to the front for the next tick. Changing the tracking id drops the queue and any view in flight.
 */
#include "ScreenViewTracker.h"

#include "Platform/Core/AsyncHttpClient.h"
#include "Platform/Core/HttpRequest.h"
#include "Platform/Core/HttpResponse.h"
#include "Platform/Core/HttpTask.h"
#include "Platform/Core/ServiceSettings.h"
#include "Platform/Core/UserDefaults.h"

#include <QCoreApplication>
#include <QPointer>
#include <QUuid>

#include <cmath>

namespace platform {

namespace {

// A function-local static shared by setClock and now. An empty clock means current UTC time.
ScreenViewTracker::Clock &clockFunction() {
    static ScreenViewTracker::Clock clock;
    return clock;
}

QByteArray formField(const char *name, const QString &value) {
    return QByteArray(name) + '=' + QUrl::toPercentEncoding(value);
}

} // namespace

const QString ScreenViewTracker::clientIdKey = QStringLiteral("kelvoScreenViewClientId");

ScreenViewTracker &ScreenViewTracker::shared() {
    // QPointer lets a new instance be created if the old one has been deleted.
    static QPointer<ScreenViewTracker> instance;
    if (!instance)
        instance = new ScreenViewTracker(QCoreApplication::instance());
    ScreenViewTracker *tracker = instance;
    return *tracker;
}

ScreenViewTracker::ScreenViewTracker(QObject *parent) : QObject(parent) {
    connect(&m_timer, &QTimer::timeout, this, &ScreenViewTracker::dispatch);
}

ScreenViewTracker::~ScreenViewTracker() {
    cancelDispatch();
}

// Zero or negative seconds leaves the timer stopped; restartTimer also caps the period at one day.
void ScreenViewTracker::setDispatchInterval(double seconds) {
    m_dispatchInterval = seconds;
    restartTimer();
}

void ScreenViewTracker::setTrackingId(const QString &trackingId) {
    // An unchanged id leaves the queue and timer untouched. A new id drops every view queued under
    // the old one.
    if (trackingId == m_trackingId)
        return;
    cancelDispatch();
    m_queue.clear();
    m_trackingId = trackingId;
    restartTimer();
}

void ScreenViewTracker::sendScreenView(const QString &screenName) {
    if (m_trackingId.isEmpty())
        return;
    m_queue.append(ScreenView{screenName, now()});
    // The in-flight view counts toward maximumQueuedViews, and the oldest queued views are removed
    // first. For example, if the limit were 3, with one view in flight and two queued, the new
    // view makes excess 1 and the oldest queued view goes.
    const qsizetype excess = m_queue.size() + (m_inFlight ? 1 : 0) - maximumQueuedViews;
    if (excess > 0)
        m_queue.remove(0, std::min(excess, m_queue.size()));
}

void ScreenViewTracker::dispatch() {
    if (m_inFlight || m_trackingId.isEmpty())
        return;
    sendNext();
}

QList<ScreenView> ScreenViewTracker::pendingViews() const {
    QList<ScreenView> views = m_queue;
    // The in-flight view comes first, matching where it returns after a failed send.
    if (m_inFlight)
        views.prepend(*m_inFlight);
    return views;
}

QString ScreenViewTracker::clientId() {
    UserDefaults &defaults = UserDefaults::standard();
    QString id = defaults.stringForKey(clientIdKey);
    // The id is created once and stored under clientIdKey, so later calls return the same id.
    if (id.isEmpty()) {
        id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        defaults.setObject(id, clientIdKey);
    }
    return id;
}

void ScreenViewTracker::setClock(Clock clock) {
    clockFunction() = std::move(clock);
}

QDateTime ScreenViewTracker::now() {
    const Clock &clock = clockFunction();
    return clock ? clock() : QDateTime::currentDateTimeUtc();
}

void ScreenViewTracker::sendNext() {
    if (m_queue.isEmpty())
        return;
    QUrl url = ServiceSettings::shared().baseUrl(ServiceSettings::Service::Analytics);
    QString path = url.path();
    // Trailing slashes are trimmed so exactly one slash comes before collect; for example, /api/
    // becomes /api/collect.
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    url.setPath(path + QStringLiteral("/collect"));
    // Returning before anything is taken leaves the queue intact and nothing in flight, so the
    // next tick tries again.
    if (!url.isValid() || url.host().isEmpty()) {
        qWarning("Screen views not sent: the analytics service has no valid address");
        return;
    }

    const ScreenView view = m_queue.takeFirst();
    // Kept so answered can put the view back at the front if the send fails.
    m_inFlight = view;
    // qt is how long the view waited, in milliseconds; a clock that has moved backwards gives 0
    // instead of a negative number.
    const qint64 waited = std::max<qint64>(0, view.time.msecsTo(now()));
    const QByteArray body =
        QByteArrayList{
            formField("v", QStringLiteral("1")), formField("tid", m_trackingId),
            formField("cid", clientId()),        formField("t", QStringLiteral("screenview")),
            formField("cd", view.screenName),    formField("qt", QString::number(waited))}
            .join('&');
    HttpRequest request("POST", url);
    request.setHeader("Content-Type", "application/x-www-form-urlencoded");
    request.body = body;
    request.timeoutSeconds = requestTimeoutSeconds;
    request.ignoresLocalCache = true;
    m_task = AsyncHttpClient::shared().send(
        request, [this](const HttpResponse &response) { answered(response); }, this);
}

void ScreenViewTracker::answered(const HttpResponse &response) {
    m_task.reset();
    // Only transport errors and 5xx statuses put the view back. Any other status, including 4xx,
    // counts as done, so a refused view is not retried on every tick.
    if (response.hasError() || response.statusCode >= 500) {
        // Kept, oldest first, for the next dispatch.
        if (m_inFlight)
            m_queue.prepend(*m_inFlight);
        m_inFlight.reset();
        qWarning("Screen views not sent now: %s",
                 qPrintable(response.hasError()
                                ? response.errorString
                                : QStringLiteral("status %1").arg(response.statusCode)));
        return;
    }
    if (response.statusCode < 200 || response.statusCode >= 300)
        qWarning("A screen view was refused with status %d", response.statusCode);
    m_inFlight.reset();
    // Chains straight to the next queued view, draining the queue within one dispatch.
    sendNext();
}

void ScreenViewTracker::restartTimer() {
    m_timer.stop();
    if (m_dispatchInterval > 0 && !m_trackingId.isEmpty())
        m_timer.start(int(std::lround(std::min(m_dispatchInterval, 86400.0) * 1000)));
}

void ScreenViewTracker::cancelDispatch() {
    if (m_task)
        m_task->cancel();
    m_task.reset();
    // Clearing m_inFlight here means a cancelled view is dropped, not put back, since answered
    // only requeues a view that is still set.
    m_inFlight.reset();
}

} // namespace platform
