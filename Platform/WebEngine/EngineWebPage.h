#pragma once

#include "Platform/Services/WebPage.h"
#include "Platform/Services/WebPageSetup.h"

#include <QPointer>

#include <memory>

class QWebEngineProfile;
class QWebEngineView;

namespace platform {

class AskingWebEnginePage;

// A web page over QtWebEngine: a QWebEngineView with a page that asks before it navigates.
class EngineWebPage : public WebPage {
public:
    EngineWebPage(WebPageSetup setup, QWidget *parent);
    ~EngineWebPage() override;

    QWidget *widget() const override;
    void load(const QUrl &url) override;
    void stop() override;
    QUrl url() const override;
    void runJavaScript(const QString &script, std::function<void(const QVariant &)> done) override;
    QWidget *pointerTarget() const override;

private:
    WebPageSetup m_setup;
    // Outlives the page, which goes with the view; null for the shared default profile.
    std::unique_ptr<QWebEngineProfile> m_profile;
    QPointer<QWebEngineView> m_view;
    QPointer<AskingWebEnginePage> m_page;
    // The view's signals reach the callbacks through it; it goes first.
    std::unique_ptr<QObject> m_relay;
    // Set once the page is going: nothing is asked or told any more.
    bool m_closing = false;
};

} // namespace platform
