#pragma once

#include "Platform/Services/WebView.h"
#include "Platform/UI/ViewController.h"

#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <memory>

// A pushed web page inside the application: a web view under a bar with a back button. The
// page ends the screen by moving to an address with "#"; the screen then closes and hands
// what the page's getParams() returns to the push service's command reader, as a pulled
// command would be. Only the link's own origin may do so, and only for in-app places:
// reminder lists, outside links and other banners from a page are ignored. The page moves
// between web pages only.
class WebBannerViewController : public platform::ViewController {
    Q_OBJECT

public:
    static const QString interfaceFileName;
    static const QString paramsScript;
    // How long a closed banner waits for its closing page to load and answer; then it goes
    // without a command.
    static constexpr int closingPageDeadlineMs = 10000;

    explicit WebBannerViewController(const QString &interfaceFile = interfaceFileName);
    ~WebBannerViewController() override;

    QString interfaceFile() const { return m_interfaceFile; }
    QString link() const { return m_link; }
    void setLink(const QString &link) { m_link = link; }
    // Made with the view.
    platform::WebView *webView() const { return m_webView; }

    // Closes the screen, animated; no script runs.
    void backBtnPressed();
    // Every load the web view is about to start: only web (http, https) addresses load.
    bool shouldStartLoad(const QUrl &url);

    // Whether a command from the page may be followed: not a reminder list, not an outside
    // link, not another banner.
    static bool acceptsCommand(const QString &message);

signals:
    // The page's command was handed on (tests and the log follow it).
    void commandForwarded(const QString &message);

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

private:
    bool isLinkOrigin(const QUrl &url) const;
    void close(const QUrl &closingUrl);
    // Keeps the screen (self) until the closing page has loaded and answered, or until the
    // deadline.
    void waitForCommand(std::shared_ptr<platform::ViewController> self);
    void askForCommand();
    void stopWaiting();

    QString m_interfaceFile;
    QString m_link;
    QPointer<platform::WebView> m_webView;
    bool m_closing = false;
    std::shared_ptr<platform::ViewController> m_keptForCommand;
    QMetaObject::Connection m_pageLoad;
    QTimer m_commandDeadline;
};
