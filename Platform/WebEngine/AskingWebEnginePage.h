#pragma once

#include "Platform/Services/WebPage.h"

#include <QWebEnginePage>

#include <functional>

namespace platform {

// A QtWebEngine page that asks before each navigation of its main frame. An address of a
// scheme the engine does not show itself (mailto, another application's) is never accepted,
// whatever the answer, so that the engine never hands it to the desktop.
class AskingWebEnginePage : public QWebEnginePage {
public:
    using Question = std::function<bool(const QUrl &url, WebNavigationType type)>;

    AskingWebEnginePage(Question question, QWebEngineProfile *profile, QObject *parent);

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override;

private:
    Question m_question;
};

} // namespace platform
