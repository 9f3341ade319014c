#include "WebContentView.h"

#include <QGuiApplication>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <unistd.h>

namespace platform {

class WebContentView::Page : public QWebEnginePage {
public:
    Page(WebContentView *owner, QObject *parent) : QWebEnginePage(parent), m_owner(owner) {}

protected:
    bool acceptNavigationRequest(const QUrl &url, QWebEnginePage::NavigationType type,
                                 bool isMainFrame) override {
        if (!isMainFrame || !m_owner)
            return true;
        WebContentView::NavigationType kind = WebContentView::NavigationType::Other;
        switch (type) {
        case NavigationTypeLinkClicked:
            kind = WebContentView::NavigationType::LinkClicked;
            break;
        case NavigationTypeFormSubmitted:
            kind = WebContentView::NavigationType::FormSubmitted;
            break;
        case NavigationTypeBackForward:
            kind = WebContentView::NavigationType::BackForward;
            break;
        case NavigationTypeReload:
            kind = WebContentView::NavigationType::Reload;
            break;
        default:
            break;
        }
        return m_owner->allows(url, kind);
    }

private:
    QPointer<WebContentView> m_owner;
};

WebContentView::WebContentView(QWidget *parent) : QWidget(parent) {
    prepareEngine();
    m_view = new QWebEngineView(this);
    m_view->setPage(new Page(this, m_view));
    m_view->setContextMenuPolicy(Qt::NoContextMenu);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    connect(m_view, &QWebEngineView::loadStarted, this, [this] { m_loading = true; });
    connect(m_view, &QWebEngineView::loadFinished, this, [this](bool ok) {
        m_loading = false;
        emit loadFinished(ok);
    });
}

WebContentView::~WebContentView() {
    if (m_view)
        m_view->stop();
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
    m_view->load(QUrl::fromLocalFile(path));
}

void WebContentView::stopLoading() {
    m_view->stop();
    m_loading = false;
}

QUrl WebContentView::url() const {
    return m_view->url();
}

void WebContentView::runJavaScript(const QString &script,
                                   std::function<void(const QVariant &)> done) {
    if (done)
        m_view->page()->runJavaScript(script, std::move(done));
    else
        m_view->page()->runJavaScript(script);
}

QWidget *WebContentView::pointerTarget() const {
    return m_view->focusProxy();
}

} // namespace platform
