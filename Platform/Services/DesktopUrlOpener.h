#pragma once

#include <QUrl>

namespace platform {

// Hands an address to the desktop's opener (xdg-open) without waiting for it: with a
// browser in the foreground it may run for as long as the browser does. When no application
// opens the address, the user is told so, with the address, and the opener's own words go
// to the log. Main thread.
class DesktopUrlOpener {
public:
    // False only when the opener could not be started at all (the user is told then too).
    static bool open(const QUrl &url);

private:
    static void reportUnopened(const QUrl &url);
};

} // namespace platform
