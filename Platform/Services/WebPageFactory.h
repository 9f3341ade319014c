#pragma once

#include "WebPage.h"
#include "WebPageSetup.h"

#include <QtPlugin>

#include <memory>

class QWidget;

namespace platform {

// What the web engine plugin provides: pages over the web engine.
class WebPageFactory {
public:
    virtual ~WebPageFactory() = default;

    // A page whose widget is a child of `parent`.
    virtual std::unique_ptr<WebPage> makePage(WebPageSetup setup, QWidget *parent) = 0;
};

} // namespace platform

#define KelvoWebPageFactory_iid "org.kelvo.platform.WebPageFactory/1.0"
Q_DECLARE_INTERFACE(platform::WebPageFactory, KelvoWebPageFactory_iid)
