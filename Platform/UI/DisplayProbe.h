#pragma once

#include <QString>

struct xcb_connection_t;

namespace platform {

// Whether the window system the application is about to start can open its display. Qt ends a
// program whose display cannot be opened with an abort, so main() asks here first.
class DisplayProbe {
public:
    // Opens the X display when X is the window system to be.
    DisplayProbe();
    ~DisplayProbe();
    DisplayProbe(const DisplayProbe &) = delete;
    DisplayProbe &operator=(const DisplayProbe &) = delete;

    // Empty when the window can go somewhere: an X display that answers, or what is left to
    // Qt (a Wayland display, a platform other than X named in QT_QPA_PLATFORM). Otherwise why
    // not, such as "DISPLAY :4 cannot be opened".
    QString unavailableReason() const { return m_reason; }

    // Closes the display once Qt has its own connection: an X server whose last client leaves
    // resets itself, and a client that comes meanwhile loses its connection.
    void release();

private:
    xcb_connection_t *m_connection = nullptr;
    QString m_reason;
};

} // namespace platform
