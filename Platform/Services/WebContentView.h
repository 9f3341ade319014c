#pragma once

#include "WebPage.h"

#include <QUrl>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <memory>

namespace platform {

// A web view (QtWebEngine, loaded with the first view; without it the view says so and loads
// nothing) whose navigations pass a policy first: the policy sees each navigation's address and
// kind and answers whether the view loads it. A double-clicked link is one tapped link: the
// policy never sees the page's second one. Main thread.
class WebContentView : public QWidget {
    Q_OBJECT

public:
    using NavigationType = WebNavigationType;
    // True loads the navigation in this view.
    using Policy = std::function<bool(const QUrl &url, NavigationType type)>;

    explicit WebContentView(QWidget *parent = nullptr);
    ~WebContentView() override;

    // Without a policy every navigation loads.
    void setNavigationPolicy(Policy policy) { m_policy = std::move(policy); }
    void loadFile(const QString &path);
    void stopLoading();
    QUrl url() const;
    bool isLoading() const { return m_loading; }

    // Runs a script in the page; the callback gets its result on the main thread (an invalid
    // one without a web engine).
    void runJavaScript(const QString &script, std::function<void(const QVariant &)> done = {});
    // The widget that takes the pointer over the page, once the page has one.
    QWidget *pointerTarget() const;

signals:
    void loadFinished(bool ok);

private:
    bool allows(const QUrl &url, NavigationType type) const;

    std::unique_ptr<WebPage> m_page;
    Policy m_policy;
    bool m_loading = false;
};

} // namespace platform
