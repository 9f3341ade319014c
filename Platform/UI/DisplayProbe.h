#pragma once

#include <QString>

namespace platform {

// Whether the window system the application is about to start can open its display. Qt ends a
// program whose display cannot be opened with an abort, so main() asks here first.
class DisplayProbe {
public:
    // Empty when the window can go somewhere: an X display that answers, or what is left to
    // Qt (a Wayland display, a platform other than X named in QT_QPA_PLATFORM). Otherwise why
    // not, such as "DISPLAY :4 cannot be opened".
    static QString unavailableReason();
};

} // namespace platform
