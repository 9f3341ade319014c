#include "WebView.h"

#include <QPointer>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

namespace platform {

class WebView::Page : public QWebEnginePage {
public:
    Page(WebView &owner, QWebEngineProfile *profile, QObject *parent)
        : QWebEnginePage(profile, parent), m_owner(owner) {}

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType, bool isMainFrame) override {
        return !isMainFrame || m_owner.askHandler(url);
    }

private:
    WebView &m_owner;
};

void WebView::prepareEngine() {
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    for (const QByteArray &flag : {QByteArray("--no-sandbox"), QByteArray("--disable-gpu"),
                                   QByteArray("--disable-dev-shm-usage")}) {
        if (!flags.contains(flag))
            flags += (flags.isEmpty() ? "" : " ") + flag;
    }
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
}

WebView::WebView(QWidget *parent) : QWidget(parent), m_view(new QWebEngineView(this)) {
    prepareEngine();
    // An off-the-record profile: nothing of a pushed page stays on disk. It outlives the
    // page, which goes with the view.
    m_view->setPage(new Page(*this, new QWebEngineProfile(this), m_view));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    connect(m_view, &QWebEngineView::loadFinished, this, &WebView::loadFinished);
    // A move inside the page (to "#...") starts no load that the page is asked about.
    connect(m_view, &QWebEngineView::urlChanged, this, [this](const QUrl &url) {
        if (url != m_lastAsked)
            askHandler(url);
    });
}

WebView::~WebView() {
    // The page goes before its profile.
    delete m_view;
}

void WebView::setNavigationHandler(NavigationHandler handler) {
    m_handler = std::move(handler);
}

bool WebView::askHandler(const QUrl &url) {
    m_lastAsked = url;
    return !m_handler || m_handler(url);
}

void WebView::loadRequest(const QUrl &url) {
    m_view->load(url);
}

QUrl WebView::url() const {
    return m_view->url();
}

void WebView::evaluateJavaScript(const QString &script, ScriptCallback callback) {
    QPointer<WebView> guard(this);
    m_view->page()->runJavaScript(script, [guard, callback](const QVariant &result) {
        if (guard && callback)
            callback(result.typeId() == QMetaType::QString ? result.toString() : QString());
    });
}

} // namespace platform
