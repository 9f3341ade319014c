#include "WebView.h"

#include "WebEngineFlags.h"
#include "WebPageHost.h"

#include <QPointer>
#include <QTimer>

namespace platform {

WebView::WebView(QWidget *parent) : QWidget(parent) {
    WebEngineFlags::prepare();
    WebPageSetup setup;
    // Nothing of a pushed page stays on disk.
    setup.ownProfile = true;
    setup.acceptNavigation = [this](const QUrl &url, WebNavigationType) { return askHandler(url); };
    // A move inside the page (to "#...") starts no load that the page is asked about.
    setup.urlChanged = [this](const QUrl &url) {
        if (url != m_lastAsked)
            askHandler(url);
    };
    setup.loadStarted = [this] { m_loading = true; };
    setup.loadFinished = [this](bool ok) {
        m_loading = false;
        emit loadFinished(ok);
    };
    m_page = WebPageHost::fill(this, std::move(setup));
}

WebView::~WebView() = default;

void WebView::setNavigationHandler(NavigationHandler handler) {
    m_handler = std::move(handler);
}

bool WebView::askHandler(const QUrl &url) {
    m_lastAsked = url;
    return !m_handler || m_handler(url);
}

void WebView::loadRequest(const QUrl &url) {
    if (m_page) {
        // Loading from the request on, before the engine reports the start.
        m_loading = true;
        m_page->load(url);
    } else
        QTimer::singleShot(0, this, [this] { emit loadFinished(false); });
}

QUrl WebView::url() const {
    return m_page ? m_page->url() : QUrl();
}

QWidget *WebView::pointerTarget() const {
    return m_page ? m_page->pointerTarget() : nullptr;
}

void WebView::evaluateJavaScript(const QString &script, ScriptCallback callback) {
    QPointer<WebView> guard(this);
    const auto answer = [guard, callback](const QVariant &result) {
        if (guard && callback)
            callback(result.typeId() == QMetaType::QString ? result.toString() : QString());
    };
    if (m_page)
        m_page->runJavaScript(script, answer);
    else
        QTimer::singleShot(0, this, [answer] { answer(QVariant()); });
}

} // namespace platform
