#pragma once

#include "WebPage.h"
#include "WebPageSetup.h"

#include <memory>

class QWidget;

namespace platform {

// Fills a web view with its page: the web engine plugin is loaded with the first view, and when
// it cannot be, the view holds a line that says why in the page's place. The program sets
// Qt::AA_ShareOpenGLContexts before its QApplication exists, or shows no pages. Main thread.
class WebPageHost {
public:
    // The page, filling `view` (which has no layout yet); null when there is no web engine.
    static std::unique_ptr<WebPage> fill(QWidget *view, WebPageSetup setup);
};

} // namespace platform
