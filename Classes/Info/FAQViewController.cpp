/*
 * Shows a help page from the bundle in a web view, with a back button that pops the screen. Taps
 * on links in the page go through OutsideLinkPolicy. loadView builds the view. viewDidLoad then
 * picks the page by the first preferred language, loads it, and sets the title, the back button
 * and Escape. The destructor detaches the policy and stops any load still running.
 */
#include "FAQViewController.h"

#include "Info/OutsideLinkPolicy.h"
#include "Shell/kelvoAppDelegate.h"

#include "Platform/Core/Bundle.h"
#include "Platform/Core/PreferredLanguages.h"
#include "Platform/Services/WebContentView.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/BarButtonItem.h"
#include "Platform/UI/EscapeShortcut.h"
#include "Platform/UI/Image.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/NavigationItem.h"

#include <QtDebug>

FAQViewController::FAQViewController() = default;

FAQViewController::~FAQViewController() {
    // m_web stays null when the view was never loaded, so there is nothing to stop.
    if (m_web) {
        m_web->setNavigationPolicy({});
        m_web->stopLoading();
    }
}

QString FAQViewController::pagePath(const QString &preferredLanguage) {
    const platform::Bundle &bundle = platform::Bundle::main();
    // Only the part before the first hyphen is kept, upper-cased: "pt-BR" gives "PT" and so
    // "FAQ_PT". A language without a hyphen is kept whole.
    const QString language = preferredLanguage.toUpper().section(QLatin1Char('-'), 0, 0);
    const QString path =
        bundle.pathForResource(QStringLiteral("FAQ_%1").arg(language), QStringLiteral("html"));
    // Falls back to the English page. When both lookups fail the path is empty, and viewDidLoad
    // then logs a warning instead of loading.
    return path.isEmpty() ? bundle.pathForResource(QStringLiteral("FAQ_EN"), QStringLiteral("html"))
                          : path;
}

void FAQViewController::loadView() {
    m_web = new platform::WebContentView;
    m_web->setObjectName(QStringLiteral("faqWebView"));
    // Only tapped links are diverted; the page's own first load still passes the policy.
    m_web->setNavigationPolicy(&OutsideLinkPolicy::decide);
    setView(m_web);
}

void FAQViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    setTitle(platform::Bundle::localized("screen_about_FAQ"));
    const QString page = pagePath(platform::PreferredLanguages::first());
    if (page.isEmpty())
        qWarning("FAQViewController: the bundle has no FAQ page");
    else
        m_web->loadFile(page);

    const auto *delegate =
        qobject_cast<kelvoAppDelegate *>(platform::Application::shared().delegate());
    // Without an application delegate of that class, the plain back arrow is used.
    const bool premium = delegate && delegate->isPlatinumGroup();
    auto back = std::make_shared<platform::BarButtonItem>(
        platform::Image::named(premium ? QStringLiteral("ic_back_deluxe.png")
                                       : QStringLiteral("ic_back.png"))
            .pixmap());
    connect(back.get(), &platform::BarButtonItem::triggered, this,
            &FAQViewController::backBtnPressed);
    navigationItem()->setLeftBarButtonItem(back);
    // Escape does the same as the back button.
    new platform::EscapeShortcut(view(), [this] { backBtnPressed(); });
}

void FAQViewController::backBtnPressed() {
    // Does nothing when the screen is not inside a navigation stack.
    if (platform::NavigationController *navigation = navigationController())
        navigation->popViewController(true);
}
