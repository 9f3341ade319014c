#include "WebPageHost.h"

#include "Platform/Core/Plugins.h"
#include "WebPageFactory.h"

#include <QCoreApplication>
#include <QLabel>
#include <QVBoxLayout>

namespace platform {

std::unique_ptr<WebPage> WebPageHost::fill(QWidget *view, WebPageSetup setup) {
    auto *layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    QString error;
    std::unique_ptr<WebPage> page;
    // The engine draws with the window's GL contexts, which are shared only when the program
    // asked before its application object existed; without them it would crash.
    if (!QCoreApplication::testAttribute(Qt::AA_ShareOpenGLContexts)) {
        error = QStringLiteral("the program did not share its GL contexts "
                               "(Qt::AA_ShareOpenGLContexts) before it started");
        qWarning("Web pages cannot be shown: %s", qUtf8Printable(error));
    } else if (WebPageFactory *factory =
                   Plugins::instance<WebPageFactory>(QStringLiteral("kelvo_webengine"), &error)) {
        page = factory->makePage(std::move(setup), view);
    }
    if (page) {
        layout->addWidget(page->widget());
        return page;
    }
    auto *line = new QLabel(QStringLiteral("Web pages cannot be shown here: %1").arg(error), view);
    line->setObjectName(QStringLiteral("webPagesUnavailable"));
    line->setAlignment(Qt::AlignCenter);
    line->setWordWrap(true);
    line->setMargin(16);
    layout->addWidget(line);
    return nullptr;
}

} // namespace platform
