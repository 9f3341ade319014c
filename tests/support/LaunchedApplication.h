#pragma once

#include "EventLogFixture.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <memory>

class ApplicationMain;
class RootViewController;
class kelvoAppDelegate;

namespace platform {
class NavigationController;
class ViewController;
} // namespace platform

// The application started as the program starts it, in this process, against kelvo-service and
// a home of the test's own (EventLogFixture), on Wi-Fi, with the outside-URL opener recording
// instead of opening. It can end and start again on the same home. When it goes, open alerts
// are answered with their first button, and the screens it let go are deleted before the home
// and the service go.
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

    // Starts the program with extra command-line arguments and waits for its window; false with
    // errorString() when it does not start or its window does not come.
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
    // The first screen of the main stack, and it as the phone's home screen (null on the
    // tablet).
    platform::ViewController *first() const;
    RootViewController *home() const;
    platform::ViewController *top() const;
    // The screen presented over the main navigation controller, if any.
    platform::ViewController *presented() const;

    // Taps the home screen's info button.
    void tapInfo();
    // Taps the tile of the group with that name on the home screen's group page; false when
    // it has none.
    bool tapGroupTile(const QString &name);
    // The user minimizes the window / brings it back.
    bool goToBackground();
    bool becomeActive();

    // The events of that action received so far, once everything logged has arrived.
    QList<ServiceRequest> events(const QString &action);
    // Waits for the numbered hit at the hit counter.
    bool waitForHit(qint64 id, int timeoutMs = 5000);
    // Outside URLs the application asked the desktop to open, in order.
    QList<QUrl> opened() const { return m_opened; }

private:
    std::unique_ptr<EventLogFixture> m_fixture;
    std::unique_ptr<ApplicationMain> m_program;
    QString m_settingsFile;
    QList<QUrl> m_opened;
    QString m_error;
};
