#pragma once

#include "ApplicationMain.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

class EventLogFixture;
class RootViewController;
class kelvoAppDelegate;

namespace platform {
class NavigationController;
class ViewController;
} // namespace platform

// The application as its program starts it, in this process, against the fixture's
// kelvo-service, on Wi-Fi; the addresses it opens outside are noted instead of opened. The
// window closes, and open alerts are answered with their first button, when it goes.
class RunningApplication {
public:
    explicit RunningApplication(EventLogFixture &env);
    ~RunningApplication();
    RunningApplication(const RunningApplication &) = delete;
    RunningApplication &operator=(const RunningApplication &) = delete;

    // Starts it, with extra command-line arguments, and waits for its window; false when it
    // did not come.
    bool start(const QStringList &arguments = {});

    kelvoAppDelegate *delegate() const { return m_delegate; }
    platform::NavigationController *navigation() const;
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

    // Every address handed outside so far, in order.
    QList<QUrl> opened;

private:
    EventLogFixture &m_env;
    ApplicationMain m_program;
    kelvoAppDelegate *m_delegate = nullptr;
};
