#include "AskingWebEnginePage.h"

namespace platform {

namespace {

WebNavigationType kindOf(QWebEnginePage::NavigationType type) {
    switch (type) {
    case QWebEnginePage::NavigationTypeLinkClicked:
        return WebNavigationType::LinkClicked;
    case QWebEnginePage::NavigationTypeFormSubmitted:
        return WebNavigationType::FormSubmitted;
    case QWebEnginePage::NavigationTypeBackForward:
        return WebNavigationType::BackForward;
    case QWebEnginePage::NavigationTypeReload:
        return WebNavigationType::Reload;
    default:
        return WebNavigationType::Other;
    }
}

// The schemes the engine shows itself; it hands any other address to the desktop when its
// navigation is accepted.
bool showsItself(const QUrl &url) {
    static const QStringList schemes{QStringLiteral("http"),  QStringLiteral("https"),
                                     QStringLiteral("file"),  QStringLiteral("data"),
                                     QStringLiteral("about"), QStringLiteral("blob")};
    return schemes.contains(url.scheme().toLower());
}

} // namespace

AskingWebEnginePage::AskingWebEnginePage(Question question, QWebEngineProfile *profile,
                                         QObject *parent)
    : QWebEnginePage(profile, parent), m_question(std::move(question)) {}

bool AskingWebEnginePage::acceptNavigationRequest(const QUrl &url, NavigationType type,
                                                  bool isMainFrame) {
    if (!showsItself(url)) {
        // What leaves the application is the screen's to decide (it opens it itself); the
        // engine never hands an address on, from any frame.
        if (isMainFrame && m_question)
            m_question(url, kindOf(type));
        return false;
    }
    return !isMainFrame || !m_question || m_question(url, kindOf(type));
}

} // namespace platform
