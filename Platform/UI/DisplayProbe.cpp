#include "DisplayProbe.h"

#include <QByteArray>

#include <xcb/xcb.h>

namespace platform {

QString DisplayProbe::unavailableReason() {
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (!platform.isEmpty() && !platform.startsWith("xcb"))
        return QString();
    // Without a platform named, Qt picks Wayland or X itself where there is Wayland.
    if (platform.isEmpty() && !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return QString();
    const QByteArray display = qgetenv("DISPLAY");
    if (display.isEmpty())
        return platform.isEmpty() ? QStringLiteral("neither DISPLAY nor WAYLAND_DISPLAY is set")
                                  : QStringLiteral("DISPLAY is not set");
    // The connection Qt would make: the same server, the same authority file.
    xcb_connection_t *connection = xcb_connect(display.constData(), nullptr);
    const bool opened = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    return opened
               ? QString()
               : QStringLiteral("DISPLAY %1 cannot be opened").arg(QString::fromLocal8Bit(display));
}

} // namespace platform
