#pragma once

namespace platform {

// Turns the requests to stop that a desktop session, a service manager or a terminal send
// (SIGTERM, SIGINT, SIGHUP) into a quit of the main event loop, so the program returns from
// exec() and tears down in order instead of dying where the signal found it. Each signal
// is taken once: sent again, it ends the process as it would have before. A signal that
// was ignored when the process started stays ignored.
class TerminationSignals {
public:
    // Main thread, right before the main loop runs: a quit reaches only a running loop, and a
    // nested loop before it would take the signal and lose it. False, logged, when the
    // handlers could not be installed; the signals then keep their default action.
    static bool install();
};

} // namespace platform
