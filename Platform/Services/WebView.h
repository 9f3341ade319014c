#pragma once

#include "WebPage.h"

#include <QUrl>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <memory>

namespace platform {

// A web page view over QtWebEngine (loaded with the first view; without it the view says so
// and loads nothing). Before each load starts (a same-document move to a "#..." address
// included) the navigation handler is asked, and the load goes on when it answers true. Main
// thread only.
class WebView : public QWidget {
    Q_OBJECT

public:
    using NavigationHandler = std::function<bool(const QUrl &url)>;
    using ScriptCallback = std::function<void(const QString &result)>;

    explicit WebView(QWidget *parent = nullptr);
    ~WebView() override;

    void setNavigationHandler(NavigationHandler handler);
    // Without a web engine the load finishes at once, failed.
    void loadRequest(const QUrl &url);
    QUrl url() const;
    bool isLoading() const { return m_loading; }
    // Runs the script in the page and hands back its result as text (empty for a result that
    // is not text, or a failure).
    void evaluateJavaScript(const QString &script, ScriptCallback callback);
    // The widget that takes the pointer over the page, once the page has one.
    QWidget *pointerTarget() const;

signals:
    void loadFinished(bool ok);

private:
    bool askHandler(const QUrl &url);

    std::unique_ptr<WebPage> m_page;
    NavigationHandler m_handler;
    QUrl m_lastAsked;
    bool m_loading = false;
};

} // namespace platform
