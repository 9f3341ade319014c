#pragma once

#include "LocalServiceFixture.h"
#include "TestHome.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrlQuery>

#include <memory>
#include <optional>

namespace platform {
class MemoryKeychain;
} // namespace platform

// Everything the event log touches, kept inside the test: a temporary home, an in-memory
// keychain, a private record store and pasteboard folders, kelvo-service as the logging
// service, a clock the test sets, and no other application installed. Ends the event log's
// session when it goes.
class EventLogFixture {
public:
    EventLogFixture();
    ~EventLogFixture();
    EventLogFixture(const EventLogFixture &) = delete;
    EventLogFixture &operator=(const EventLogFixture &) = delete;

    // Whether everything was set up; errorString() says what was not.
    bool isReady() const { return m_error.isEmpty(); }
    QString errorString() const { return m_error; }

    LocalServiceFixture &service() { return *m_service; }
    platform::MemoryKeychain &keychain() { return *m_keychain; }
    QString scratchPath(const QString &name) const { return m_scratch.filePath(name); }

    QDateTime now() const { return m_now; }
    void setNow(const QDateTime &now) { m_now = now; }
    void advance(qint64 milliseconds) { m_now = m_now.addMSecs(milliseconds); }

    // The event of that number as kelvo-service received it; waits for it to arrive.
    std::optional<ServiceRequest> event(quint32 eventId) const;
    // Every event received so far.
    QList<ServiceRequest> events() const;
    // Every event logged so far, once all have arrived: a marker event (action "marker",
    // left out of the list) is sent after them and waited for.
    QList<ServiceRequest> eventsSoFar() const;
    // Of those, the ones whose action is one of `actions`, as "action label", in their order at
    // the service.
    QStringList eventsSoFar(const QStringList &actions) const;

    // The request-info string as the configuration request is given it, once the shared
    // identifier is known.
    static QString requestInfo();

    // The query items of a request, decoded.
    static QList<QPair<QString, QString>> decodedItems(const ServiceRequest &request);
    static QString item(const ServiceRequest &request, const QString &key);

private:
    TestHome m_home;
    QTemporaryDir m_scratch;
    std::shared_ptr<platform::MemoryKeychain> m_keychain;
    std::unique_ptr<LocalServiceFixture> m_service;
    QDateTime m_now;
    QString m_error;
};
