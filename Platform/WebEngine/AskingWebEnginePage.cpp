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

} // namespace

AskingWebEnginePage::AskingWebEnginePage(Question question, QWebEngineProfile *profile,
                                         QObject *parent)
    : QWebEnginePage(profile, parent), m_question(std::move(question)) {}

bool AskingWebEnginePage::acceptNavigationRequest(const QUrl &url, NavigationType type,
                                                  bool isMainFrame) {
    return !isMainFrame || !m_question || m_question(url, kindOf(type));
}

} // namespace platform
