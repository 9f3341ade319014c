#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <optional>

// A virtual X display of the test's own: Xvfb picks a free display number and says which.
class VirtualDisplay {
public:
    VirtualDisplay() = default;
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay &) = delete;
    VirtualDisplay &operator=(const VirtualDisplay &) = delete;

    // False, with *error, when Xvfb is missing or did not start in time.
    bool start(QString *error);
    // Ends the server, as a desktop session's end does; true once it has gone.
    bool stop();

    // ":N", for DISPLAY.
    QString name() const { return m_name; }

    // Runs a tool (xdotool, import) on the display; its standard output, or nothing when it
    // failed.
    std::optional<QByteArray> run(const QString &tool, const QStringList &arguments) const;
    // The visible window of that title (a pattern), waited for; nothing when none came.
    std::optional<quint32> window(const QString &title) const;
    // Asks the window to close as a window manager does when its close button is clicked: the
    // ICCCM's WM_DELETE_WINDOW message. False when it could not be sent.
    bool closeWindow(quint32 window) const;

private:
    QProcess m_server;
    QString m_name;
};
