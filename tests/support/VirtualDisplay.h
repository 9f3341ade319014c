#pragma once

#include <QProcess>
#include <QString>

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

private:
    QProcess m_server;
    QString m_name;
};
