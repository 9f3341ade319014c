#pragma once

#include "ApplicationRoads.h"

#include <QDeadlineTimer>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>

class kelvoAppDelegate;

namespace platform {
class CommandLine;
class Window;
} // namespace platform

// The program's start: reads the command line, makes the application delegate with the roads
// between the screens installed and the main window (a navigation controller as its root) and
// launches the application. It keeps both for as long as it lives, and ends the event log's
// session the launch began when it goes: it must go before the QApplication.
class ApplicationMain {
public:
    ApplicationMain();
    ~ApplicationMain();
    ApplicationMain(const ApplicationMain &) = delete;
    ApplicationMain &operator=(const ApplicationMain &) = delete;

    // Sets up the home folder, the service settings and the idiom the command line names and
    // launches with its URL and source application. False with *error for a command line that
    // is not valid (or asks for help), a home folder that cannot be written or a bad settings
    // file; nothing is launched then. Once only.
    bool start(const platform::CommandLine &commandLine, QString *error = nullptr);
    // The same with the command line these arguments make; the first is the program.
    bool start(const QStringList &arguments, QString *error = nullptr);

    // The end on the desktop, once the main loop has returned (the window closed, a signal):
    // the application leaves the foreground as the running application does (the event log
    // logs the leaving and keeps its template lists, the reminders are scheduled, the push
    // service is pulled) and what those steps send gets at most leaveDeadlineMs to go out,
    // so that a dead network or a silent keychain never holds the end; the destructor keeps
    // to the same deadline. Once; nothing before a launch.
    void leave();
    static constexpr int leaveDeadlineMs = 1500;

    kelvoAppDelegate *delegate() const { return m_delegate.get(); }
    // The screens' roads, installed into the delegate, whose child they are.
    ApplicationRoads *roads() const { return m_roads; }
    platform::Window *window() const { return m_window.get(); }

private:
    std::unique_ptr<platform::Window> m_window;
    std::unique_ptr<kelvoAppDelegate> m_delegate;
    QPointer<ApplicationRoads> m_roads;
    bool m_left = false;
    QDeadlineTimer m_leaveDeadline;
};
