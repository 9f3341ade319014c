#pragma once

namespace platform {

// The web engine reads its flags once, when the first web view starts it.
class WebEngineFlags {
public:
    // Adds to QTWEBENGINE_CHROMIUM_FLAGS what the engine needs here, keeping the flags already
    // set: software drawing and no large shared memory, which headless sessions and containers
    // lack, and, for root only, no sandbox (Chromium's sandbox refuses to start as root; for
    // anyone else the pages stay sandboxed). Call it before the first web view; calling it
    // again adds nothing.
    static void prepare();
};

} // namespace platform
