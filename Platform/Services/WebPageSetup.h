#pragma once

#include "WebPage.h"

#include <QUrl>

#include <functional>

namespace platform {

// How a web page is made and whom it tells what happens to it. The callbacks run on the main
// thread and never after the page is gone.
struct WebPageSetup {
    // An off-the-record profile of the page's own: nothing of the page stays on disk.
    bool ownProfile = false;
    bool contextMenu = true;
    // Asked before each navigation of the main frame; true lets it load.
    std::function<bool(const QUrl &url, WebNavigationType type)> acceptNavigation;
    std::function<void(const QUrl &url)> urlChanged;
    std::function<void()> loadStarted;
    std::function<void(bool ok)> loadFinished;
};

} // namespace platform
