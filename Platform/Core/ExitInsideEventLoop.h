#pragma once

namespace platform {

// Qt ends the process with exit() from inside the main event loop when the X server goes (the
// end of a desktop session). What the application and Qt keep to the end would then be
// destroyed while the loop, the windows and the worker threads still use it, and the process
// would crash on its way out. While the loop is guarded, such an exit flushes the standard
// streams and ends the process at once with its status: preferences and files are on disk as
// they change, and what is not (a save under way, the steps of leaving) is lost. A normal
// return from the loop is not affected.
class ExitInsideEventLoop {
public:
    // Main thread, right before the main loop runs, after everything that start-up makes.
    static void guard();
    // Once the loop has returned: the teardown runs in order again.
    static void release();
};

} // namespace platform
