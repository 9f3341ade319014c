#pragma once

#include "Platform/UI/ViewController.h"

#include <QPointer>
#include <QString>

#include "Platform/Services/WebContentView.h"

// The frequently asked questions: the bundle's page in the user's language (by its language
// part alone), else the English one, in a web view; a tapped link opens outside the
// application. Pushed by the about screen. Main thread.
class FAQViewController : public platform::ViewController {
    Q_OBJECT

public:
    FAQViewController();
    ~FAQViewController() override;

    // "FAQ_<language>.html" for a preferred language such as "pt-BR" ("FAQ_PT"), when the
    // bundle has it, else "FAQ_EN.html"; empty when neither is there.
    static QString pagePath(const QString &preferredLanguage);

    platform::WebContentView *web() const { return m_web; }
    void backBtnPressed();

protected:
    void loadView() override;
    void viewDidLoad() override;

private:
    platform::WebContentView *m_web = nullptr;
};
