#pragma once

#include "Platform/Services/WebPageFactory.h"

#include <QObject>

namespace platform {

// The web engine plugin: web pages over QtWebEngine, loaded with the first web view.
class WebEnginePlugin : public QObject, public WebPageFactory {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID KelvoWebPageFactory_iid)
    Q_INTERFACES(platform::WebPageFactory)

public:
    std::unique_ptr<WebPage> makePage(WebPageSetup setup, QWidget *parent) override;
};

} // namespace platform
