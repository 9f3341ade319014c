#include "ExitInsideEventLoop.h"

#include <QtGlobal>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace platform {

namespace {

std::atomic<bool> g_guarded = false;

// Exit handlers run last made, first run: this one runs before the destructors of everything
// made before guard(), the libraries' own included.
void endAtOnce(int status, void *) {
    if (!g_guarded.load())
        return;
    std::fflush(nullptr);
    _exit(status);
}

} // namespace

void ExitInsideEventLoop::guard() {
    static const bool registered = on_exit(endAtOnce, nullptr) == 0;
    if (!registered) {
        qWarning("ExitInsideEventLoop: the exit handler could not be registered");
        return;
    }
    g_guarded = true;
}

void ExitInsideEventLoop::release() {
    g_guarded = false;
}

} // namespace platform
