/*
 * Hosts a web page in this widget and passes each main-frame navigation through allows. allows
 * drops the repeat press of a double-clicked link and then asks the policy. Load start and finish
 * update m_loading, and the finish is re-emitted as loadFinished. Without a web engine m_page is
 * null, and each call either does nothing or answers later through a zero-delay timer with a
 * failed or empty result.
 */
#include "WebContentView.h"

#include "WebEngineFlags.h"
#include "WebPageHost.h"

#include "Platform/UI/DoubleClickFilter.h"

#include <QTimer>

namespace platform {

WebContentView::WebContentView(QWidget *parent) : QWidget(parent) {
    // This must run before the page is made.
    WebEngineFlags::prepare();
    WebPageSetup setup;
    setup.contextMenu = false;
    setup.acceptNavigation = [this](const QUrl &url, NavigationType type) {
        return allows(url, type);
    };
    setup.loadStarted = [this] { m_loading = true; };
    setup.loadFinished = [this](bool ok) {
        m_loading = false;
        emit loadFinished(ok);
    };
    m_page = WebPageHost::fill(this, std::move(setup));
}

WebContentView::~WebContentView() {
    if (m_page)
        m_page->stop();
}

bool WebContentView::allows(const QUrl &url, NavigationType type) const {
    if (type == NavigationType::LinkClicked) {
        // The page takes the second press of a double click on a link as a second click.
        if (DoubleClickFilter::repeatsAnAction())
            return false;
        // The click is noted before the policy answers, so a refused click still counts as the
        // first of a pair.
        DoubleClickFilter::noteAction();
    }
    return !m_policy || m_policy(url, type);
}

void WebContentView::loadFile(const QString &path) {
    if (m_page)
        m_page->load(QUrl::fromLocalFile(path));
    else
        QTimer::singleShot(0, this, [this] { emit loadFinished(false); });
}

void WebContentView::stopLoading() {
    if (m_page)
        m_page->stop();
    // The flag is cleared at once, without waiting for the page to report the stop.
    m_loading = false;
}

QUrl WebContentView::url() const {
    return m_page ? m_page->url() : QUrl();
}

void WebContentView::runJavaScript(const QString &script,
                                   std::function<void(const QVariant &)> done) {
    if (m_page)
        m_page->runJavaScript(script, std::move(done));
    else if (done)
        QTimer::singleShot(0, this, [done = std::move(done)] { done(QVariant()); });
}

QWidget *WebContentView::pointerTarget() const {
    return m_page ? m_page->pointerTarget() : nullptr;
}

} // namespace platform
