/*
 * Merges the flags the engine needs into QTWEBENGINE_CHROMIUM_FLAGS and keeps any flags already
 * set there.
 */
#include "WebEngineFlags.h"

#include <QByteArray>
#include <QList>

#include <unistd.h>

namespace platform {

void WebEngineFlags::prepare() {
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    const auto add = [&flags](const QByteArray &flag) {
        // Flags are compared as whole space-separated words, so a repeated call appends nothing.
        if (!flags.split(' ').contains(flag))
            flags += (flags.isEmpty() ? "" : " ") + flag;
    };
    if (::geteuid() == 0)
        add("--no-sandbox");
    add("--disable-gpu");
    add("--disable-dev-shm-usage");
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
}

} // namespace platform
