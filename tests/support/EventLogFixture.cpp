/*
 * Points the process-wide services the event log uses at test-owned state in the constructor and
 * resets each of them in the destructor. Logged events are read back from the local service's
 * /log.php requests. event() and requestInfo() poll with QTest::qWaitFor for up to five seconds.
 * eventsSoFar() sends a marker event and waits for it, so that everything logged before it has
 * been received.
 */
#include "EventLogFixture.h"

#include "Platform/Services/CloudRecordStore.h"
#include "Platform/Services/Keychain.h"
#include "Platform/Services/MemoryKeychain.h"
#include "Platform/Services/Pasteboard.h"
#include "Platform/Services/UrlHandlers.h"
#include "Services/InstallTracker.h"
#include "Services/TWAnalitic.h"

#include <QTest>

namespace {

const QString eventPath = QStringLiteral("/log.php");

} // namespace

EventLogFixture::EventLogFixture()
    : m_keychain(std::make_shared<platform::MemoryKeychain>()),
      m_service(std::make_unique<LocalServiceFixture>()),
      m_now(QDate(2026, 3, 10), QTime(14, 5, 9)) {
    // The shared services are redirected before any readiness check, so they are set even when
    // isReady() later reports an error.
    platform::Keychain::shared().setBackend(m_keychain);
    platform::CloudRecordStore::shared().setRoot(m_scratch.filePath(QStringLiteral("cloud")));
    platform::Pasteboard::setStorageDirectories(m_scratch.filePath(QStringLiteral("runtime")),
                                                m_scratch.filePath(QStringLiteral("persistent")));
    for (const QString &scheme : {InstallTracker::mirelleScheme, InstallTracker::mirelleHdScheme})
        platform::UrlHandlers::setAnswerForTesting(scheme, false);
    // The clock reads m_now through this on each call, so setNow() and advance() take effect on
    // the next event; the destructor clears it before the fixture goes.
    TWAnalitic::setClock([this] { return m_now; });
    if (!m_scratch.isValid())
        m_error = QStringLiteral("no scratch folder: %1").arg(m_scratch.errorString());
    else if (!m_service->isRunning())
        m_error = m_service->errorString();
    else
        m_service->useForSharedSettings(&m_error);
}

EventLogFixture::~EventLogFixture() {
    // The session is ended while the test clock is still set, before the clock and the other
    // services are cleared.
    TWAnalitic::endSession();
    TWAnalitic::setClock({});
    TWAnalitic::setScreenNameProvider({});
    platform::UrlHandlers::clearTestingAnswers();
    platform::Pasteboard::setStorageDirectories(QString(), QString());
    platform::CloudRecordStore::shared().setRoot(QString());
    platform::Keychain::shared().setBackend(nullptr);
    m_service.reset();
}

std::optional<ServiceRequest> EventLogFixture::event(quint32 eventId) const {
    const QString id = QString::number(eventId);
    std::optional<ServiceRequest> found;
    const bool arrived = QTest::qWaitFor(
        [&] {
            for (const ServiceRequest &request : m_service->requests(eventPath)) {
                // The first request in service order whose decoded event_id matches wins.
                if (item(request, QStringLiteral("event_id")) == id) {
                    found = request;
                    return true;
                }
            }
            return false;
        },
        5000);
    return arrived ? found : std::nullopt;
}

QList<ServiceRequest> EventLogFixture::eventsSoFar() const {
    const quint32 marker = TWAnalitic::sendAction(QStringLiteral("marker"));
    TWAnalitic::waitForPendingEvents();
    // A missing marker only warns; the events received by then are still returned.
    if (!event(marker))
        qWarning("the marker event did not arrive");
    QList<ServiceRequest> found = events();
    // Markers from earlier calls are removed too, since every request with the action marker is
    // filtered out.
    found.removeIf([](const ServiceRequest &request) {
        return item(request, QStringLiteral("e_action")) == QLatin1String("marker");
    });
    return found;
}

QString EventLogFixture::requestInfo() {
    QObject context;
    std::optional<QString> info;
    TWAnalitic::requestInfoString(&context, [&info](const QString &text) { info = text; });
    // If no string arrives within five seconds, it warns and returns an empty string.
    if (!QTest::qWaitFor([&info] { return info.has_value(); }, 5000))
        qWarning("the request-info string was not handed over");
    return info.value_or(QString());
}

QStringList EventLogFixture::eventsSoFar(const QStringList &actions) const {
    QStringList found;
    for (const ServiceRequest &request : eventsSoFar()) {
        const QString action = item(request, QStringLiteral("e_action"));
        if (actions.contains(action))
            found << action + QLatin1Char(' ') + item(request, QStringLiteral("e_value"));
    }
    return found;
}

QList<ServiceRequest> EventLogFixture::events() const {
    return m_service->requests(eventPath);
}

QList<QPair<QString, QString>> EventLogFixture::decodedItems(const ServiceRequest &request) {
    return QUrlQuery(request.query).queryItems(QUrl::FullyDecoded);
}

QString EventLogFixture::item(const ServiceRequest &request, const QString &key) {
    return QUrlQuery(request.query).queryItemValue(key, QUrl::FullyDecoded);
}
