#pragma once

#include <QUrl>
#include <QVariant>
#include <QWidget>

#include <functional>

class QWebEngineView;

namespace platform {

// A web page view over QtWebEngine. Before each load starts (a same-document move to a
// "#..." address included) the navigation handler is asked, and the load goes on when it
// answers true. Main thread only.
class WebView : public QWidget {
    Q_OBJECT

public:
    using NavigationHandler = std::function<bool(const QUrl &url)>;
    using ScriptCallback = std::function<void(const QString &result)>;

    explicit WebView(QWidget *parent = nullptr);
    ~WebView() override;

    void setNavigationHandler(NavigationHandler handler);
    void loadRequest(const QUrl &url);
    QUrl url() const;
    // Runs the script in the page and hands back its result as text (empty for a result that
    // is not text, or a failure).
    void evaluateJavaScript(const QString &script, ScriptCallback callback);

    // QtWebEngine refuses to start as root, and a headless session has no GPU or large
    // shared memory: the flags it needs here, set before the first web view is made.
    static void prepareEngine();

signals:
    void loadFinished(bool ok);

private:
    class Page;
    bool askHandler(const QUrl &url);

    QWebEngineView *m_view;
    NavigationHandler m_handler;
    QUrl m_lastAsked;
};

} // namespace platform
