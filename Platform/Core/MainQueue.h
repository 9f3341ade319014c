#pragma once

#include <functional>

namespace platform {

// The main thread's queue: work handed here runs on the Qt GUI thread's event loop.
class MainQueue {
public:
    static bool isMainThread();
    // Runs later on the main thread, also when called from it.
    static void async(std::function<void()> work);
    // Runs on the main thread and waits for it; runs at once when already there.
    static void sync(const std::function<void()> &work);
    // Runs on the main thread after the delay.
    static void after(int milliseconds, std::function<void()> work);
};

} // namespace platform
