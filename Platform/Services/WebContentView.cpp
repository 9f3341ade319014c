#include "WebContentView.h"

#include "WebPageHost.h"

#include <QGuiApplication>
#include <QTimer>

#include <unistd.h>

namespace platform {

WebContentView::WebContentView(QWidget *parent) : QWidget(parent) {
    prepareEngine();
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

void WebContentView::prepareEngine() {
    static const bool prepared = [] {
        QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
        const auto add = [&flags](const QByteArray &flag) {
            if (!flags.split(' ').contains(flag))
                flags += (flags.isEmpty() ? "" : " ") + flag;
        };
        if (::geteuid() == 0)
            add("--no-sandbox");
        if (QGuiApplication::platformName() == QLatin1String("offscreen")) {
            add("--disable-gpu");
            add("--disable-dev-shm-usage");
        }
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
        return true;
    }();
    static_cast<void>(prepared);
}

bool WebContentView::allows(const QUrl &url, NavigationType type) const {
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
