/*
 * Creates one EngineWebPage per request from the given setup and parent widget.
 */
#include "WebEnginePlugin.h"

#include "EngineWebPage.h"

namespace platform {

std::unique_ptr<WebPage> WebEnginePlugin::makePage(WebPageSetup setup, QWidget *parent) {
    return std::make_unique<EngineWebPage>(std::move(setup), parent);
}

} // namespace platform
