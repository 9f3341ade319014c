#pragma once

#include "EventLogFixture.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <memory>

class ApplicationMain;
class kelvoAppDelegate;
namespace platform {
class NavigationController;
}

// The application started as the program starts it, against kelvo-service and a home of the
// test's own (EventLogFixture), with the outside-URL opener recording instead of opening.
class LaunchedApplication {
public:
    LaunchedApplication();
    ~LaunchedApplication();
    LaunchedApplication(const LaunchedApplication &) = delete;
    LaunchedApplication &operator=(const LaunchedApplication &) = delete;

    bool isReady() const { return m_error.isEmpty(); }
    QString errorString() const { return m_error; }
    EventLogFixture &fixture() { return *m_fixture; }
    LocalServiceFixture &service() { return m_fixture->service(); }

    // Starts the program; false with errorString() when it does not start.
    bool launch(const QStringList &extraArguments = {});
    // Launches and waits until the push token has been handed over.
    bool launchWithToken(const QStringList &extraArguments = {});
    // Ends the program as the process would, keeping its home.
    void quit();
    ApplicationMain *program() const { return m_program.get(); }
    kelvoAppDelegate *delegate() const;
    platform::NavigationController *navigation() const;
    // The class names of the main navigation stack, bottom first.
    QStringList stack() const;

    // The user minimizes the window / brings it back.
    bool goToBackground();
    bool becomeActive();

    // The events of that action received so far, once everything logged has arrived.
    QList<ServiceRequest> events(const QString &action);
    // Waits for the numbered hit at the hit counter.
    bool waitForHit(qint64 id, int timeoutMs = 5000);
    // Outside URLs the application asked the desktop to open.
    QList<QUrl> opened() const { return m_opened; }

private:
    std::unique_ptr<EventLogFixture> m_fixture;
    std::unique_ptr<ApplicationMain> m_program;
    QString m_settingsFile;
    QList<QUrl> m_opened;
    QString m_error;
};
