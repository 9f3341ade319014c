#pragma once

#include <QUrl>
#include <QVariant>

#include <functional>

class QWidget;

namespace platform {

// What started a navigation.
enum class WebNavigationType { LinkClicked, FormSubmitted, BackForward, Reload, Other };

// The web engine's part of a web view, made by the web engine plugin (WebPageFactory): a page
// and the widget that draws it. Main thread.
class WebPage {
public:
    virtual ~WebPage() = default;

    // Drawn inside the view; goes with this object.
    virtual QWidget *widget() const = 0;
    virtual void load(const QUrl &url) = 0;
    virtual void stop() = 0;
    virtual QUrl url() const = 0;
    // The result comes later on the main thread; an empty callback asks for none.
    virtual void runJavaScript(const QString &script,
                               std::function<void(const QVariant &)> done) = 0;
    // The widget that takes the pointer over the page, once the page has one.
    virtual QWidget *pointerTarget() const = 0;
};

} // namespace platform
