/*
 * Puts a QWebEngineView behind the WebPage interface. The constructor builds the view, an optional
 * private profile and an AskingWebEnginePage whose question defers to the setup's
 * acceptNavigation. It also routes the view's load and URL signals through a relay object to the
 * setup's callbacks. The other methods forward to the view or the page. Teardown sets m_closing
 * and drops the relay before deleting the view, so no callback is asked or told anything while the
 * view goes.
 */
#include "EngineWebPage.h"

#include "AskingWebEnginePage.h"

#include <QWebEngineProfile>
#include <QWebEngineView>

namespace platform {

EngineWebPage::EngineWebPage(WebPageSetup setup, QWidget *parent)
    : m_setup(std::move(setup)), m_view(new QWebEngineView(parent)),
      m_relay(std::make_unique<QObject>()) {
    // A profile made without a storage name keeps nothing on disk.
    if (m_setup.ownProfile)
        m_profile = std::make_unique<QWebEngineProfile>();
    // Without its own profile the page uses the shared default profile, which this object neither
    // owns nor deletes.
    QWebEngineProfile *profile = m_profile ? m_profile.get() : QWebEngineProfile::defaultProfile();
    // The page goes with the view, inside this object's life.
    m_page = new AskingWebEnginePage(
        [this](const QUrl &url, WebNavigationType type) {
            // While closing, or with no callback set, every main-frame navigation of a shown
            // scheme is accepted. Other schemes are refused by the page whatever this returns.
            return m_closing || !m_setup.acceptNavigation || m_setup.acceptNavigation(url, type);
        },
        profile, m_view);
    m_view->setPage(m_page);
    if (!m_setup.contextMenu)
        m_view->setContextMenuPolicy(Qt::NoContextMenu);
    // With m_relay as the context object, each connection ends when the relay is destroyed, even
    // though the lambdas capture this.
    QObject::connect(m_view, &QWebEngineView::loadStarted, m_relay.get(), [this] {
        if (m_setup.loadStarted)
            m_setup.loadStarted();
    });
    QObject::connect(m_view, &QWebEngineView::loadFinished, m_relay.get(), [this](bool ok) {
        if (m_setup.loadFinished)
            m_setup.loadFinished(ok);
    });
    QObject::connect(m_view, &QWebEngineView::urlChanged, m_relay.get(), [this](const QUrl &url) {
        if (m_setup.urlChanged)
            m_setup.urlChanged(url);
    });
}

EngineWebPage::~EngineWebPage() {
    m_closing = true;
    // Destroying the relay cuts the three connections before the view's deletion can emit
    // loadFinished or urlChanged into a half-destroyed object.
    m_relay.reset();
    // The page goes with the view, before its profile.
    delete m_view.data();
}

QWidget *EngineWebPage::widget() const {
    return m_view;
}

void EngineWebPage::load(const QUrl &url) {
    m_view->load(url);
}

void EngineWebPage::stop() {
    m_view->stop();
}

QUrl EngineWebPage::url() const {
    return m_view->url();
}

void EngineWebPage::runJavaScript(const QString &script,
                                  std::function<void(const QVariant &)> done) {
    if (done)
        m_page->runJavaScript(script, std::move(done));
    else
        m_page->runJavaScript(script);
}

QWidget *EngineWebPage::pointerTarget() const {
    return m_view->focusProxy();
}

} // namespace platform
