#include "DisplayProbe.h"

#include <QByteArray>

#include <xcb/xcb.h>

#include <utility>

namespace platform {

DisplayProbe::DisplayProbe() {
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (!platform.isEmpty() && !platform.startsWith("xcb"))
        return;
    // Without a platform named, Qt picks Wayland or X itself where there is Wayland.
    if (platform.isEmpty() && !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return;
    const QByteArray display = qgetenv("DISPLAY");
    if (display.isEmpty()) {
        m_reason = platform.isEmpty() ? QStringLiteral("neither DISPLAY nor WAYLAND_DISPLAY is set")
                                      : QStringLiteral("DISPLAY is not set");
        return;
    }
    // The connection Qt would make: the same server, the same authority file.
    m_connection = xcb_connect(display.constData(), nullptr);
    if (xcb_connection_has_error(m_connection) != 0) {
        release();
        m_reason =
            QStringLiteral("DISPLAY %1 cannot be opened").arg(QString::fromLocal8Bit(display));
    }
}

DisplayProbe::~DisplayProbe() {
    release();
}

void DisplayProbe::release() {
    if (m_connection)
        xcb_disconnect(std::exchange(m_connection, nullptr));
}

} // namespace platform
