/*
 * Shows the web page at m_link in a navigation screen and loads only http and https addresses. A
 * move to any address containing '#' closes the screen. If that address has the link's origin, the
 * screen keeps itself alive past its dismissal and waits for the page to finish loading. It then
 * runs getParams() and passes an accepted answer on as a command. A single-shot timer bounds the
 * wait, and stopWaiting ends it on whichever path comes first.
 */
#include "WebBannerViewController.h"

#include "Services/PushNotificationSender.h"
#include "Utilities/IntegerValue.h"

#include "Platform/Services/WebView.h"
#include "Platform/UI/BarButtonItem.h"
#include "Platform/UI/Image.h"
#include "Platform/UI/NavigationBar.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/NavigationItem.h"

#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The scheme is lower-cased first, so "HTTPS" also counts as web.
bool isWeb(const QUrl &url) {
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

// Uses the port written in the address, else a default of 443 for https and 80 otherwise. So an
// address without a port and the same one with ":80" compare equal.
int effectivePort(const QUrl &url) {
    return url.port(url.scheme() == QLatin1String("https") ? 443 : 80);
}

} // namespace

const QString WebBannerViewController::interfaceFileName =
    QStringLiteral("WebBannerViewController");
const QString WebBannerViewController::paramsScript = QStringLiteral("getParams();");

WebBannerViewController::WebBannerViewController(const QString &interfaceFile)
    : m_interfaceFile(interfaceFile) {
    // One shot per closing: waitForCommand starts the timer, and a timeout releases the kept
    // screen through stopWaiting.
    m_commandDeadline.setSingleShot(true);
    m_commandDeadline.setInterval(closingPageDeadlineMs);
    connect(&m_commandDeadline, &QTimer::timeout, this, [this] {
        qWarning("WebBannerViewController: the closing page has not loaded and answered within "
                 "%d ms; no command is followed",
                 closingPageDeadlineMs);
        stopWaiting();
    });
}

WebBannerViewController::~WebBannerViewController() = default;

void WebBannerViewController::loadView() {
    auto *view = new QWidget;
    auto *layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    m_webView = new platform::WebView(view);
    m_webView->setObjectName(QStringLiteral("webView"));
    // Each navigation the web view reports is decided by shouldStartLoad.
    m_webView->setNavigationHandler([this](const QUrl &url) { return shouldStartLoad(url); });
    layout->addWidget(m_webView);
    setView(view);
}

void WebBannerViewController::viewDidLoad() {
    platform::ViewController::viewDidLoad();
    const QPixmap backImage = platform::Image::named(QStringLiteral("ic_back.png")).pixmap();
    auto *back = new QToolButton;
    back->setObjectName(QStringLiteral("back_button"));
    back->setAutoRaise(true);
    back->setFocusPolicy(Qt::NoFocus);
    back->setIcon(QIcon(backImage));
    back->setIconSize(backImage.size());
    back->resize(backImage.size());
    connect(back, &QToolButton::clicked, this, &WebBannerViewController::backBtnPressed);
    navigationItem()->setLeftBarButtonItems({std::make_shared<platform::BarButtonItem>(back)});

    if (platform::NavigationController *navigation = navigationController())
        navigation->navigationBar()->setBackgroundImage(
            platform::Image::named(QStringLiteral("action_bar.png")).pixmap());
    // An image view at its image's size, fixed so that a bar laid out while narrow keeps it whole.
    auto *logo = new QLabel;
    logo->setObjectName(QStringLiteral("title_logo"));
    const QPixmap wordmark = platform::Image::named(QStringLiteral("lumatic.png")).pixmap();
    logo->setPixmap(wordmark);
    // Sized in device-independent pixels, so a high-density image is not shown at twice its size.
    logo->setFixedSize(wordmark.deviceIndependentSize().toSize());
    navigationItem()->setTitleView(logo);
}

void WebBannerViewController::viewDidAppear(bool animated) {
    platform::ViewController::viewDidAppear(animated);
    // The page is requested each time the screen appears, not once when the view loads.
    const QUrl url(m_link);
    // Only web pages are shown here; a file or another scheme is never loaded.
    if (m_link.isEmpty() || !m_webView || !isWeb(url))
        return;
    m_webView->loadRequest(url);
}

void WebBannerViewController::backBtnPressed() {
    dismissViewController(true);
}

bool WebBannerViewController::shouldStartLoad(const QUrl &url) {
    // A page may only move between web pages: any other address is neither loaded here nor
    // handed to the desktop.
    if (!isWeb(url)) {
        qWarning("WebBannerViewController: a move to an address of scheme \"%s\" is refused",
                 qPrintable(url.scheme().left(32)));
        return false;
    }
    // The close starts, but the navigation is still allowed, so the closing page loads and can
    // answer getParams().
    if (url.toString().contains(u'#'))
        close(url);
    return true;
}

// Compares scheme and host ignoring case, and ports with defaults filled in. A closing address
// that differs from the link only in path, host case or an explicit default port counts as the
// same origin.
bool WebBannerViewController::isLinkOrigin(const QUrl &url) const {
    const QUrl link(m_link);
    return url.scheme().compare(link.scheme(), Qt::CaseInsensitive) == 0 &&
           url.host().compare(link.host(), Qt::CaseInsensitive) == 0 &&
           effectivePort(url) == effectivePort(link);
}

// Rejects text that does not parse as a command. It also rejects commands whose "t" field is the
// reminder-list type, 1 or 3. Any other type is accepted.
bool WebBannerViewController::acceptsCommand(const QString &message) {
    const std::optional<QVariantMap> command = PushNotificationSender::commandFromString(message);
    if (!command)
        return false;
    const qint64 type = IntegerValue::of(command->value(QStringLiteral("t")));
    // Nor another banner: a page that opened itself again would never let the user go.
    if (type == PushNotificationSender::reminderListType || type == 1 || type == 3) {
        qWarning("WebBannerViewController: a banner's command of type %lld is not followed",
                 static_cast<long long>(type));
        return false;
    }
    return true;
}

void WebBannerViewController::close(const QUrl &closingUrl) {
    // Runs at most once per screen: later fragment navigations during the close are ignored.
    if (m_closing)
        return;
    m_closing = true;
    // The screen lives until the page has answered.
    std::shared_ptr<platform::ViewController> self;
    // Finds the stack's own shared pointer to this screen so the dismissal callback can hold it.
    // Outside a stack, self stays empty and nothing extra keeps the screen.
    if (platform::NavigationController *navigation = navigationController()) {
        const QList<platform::NavigationController::Pointer> stack = navigation->viewControllers();
        for (const platform::NavigationController::Pointer &screen : stack) {
            if (screen.get() == this)
                self = screen;
        }
    }
    // The origin is judged on the closing address itself.
    const bool trusted = isLinkOrigin(closingUrl);
    if (!trusted)
        qWarning("WebBannerViewController: a page of another origin closed the banner; its "
                 "parameters are not read");
    // Waiting starts only after the dismissal has finished, and only for a close from the link's
    // origin.
    dismissViewController(true, [this, self, trusted] {
        if (trusted)
            waitForCommand(self);
    });
}

void WebBannerViewController::waitForCommand(std::shared_ptr<platform::ViewController> self) {
    platform::WebView *page = m_webView;
    // Without a web view there is nothing to ask, and self is dropped at once.
    if (!page)
        return;
    // Holding the pointer keeps the screen, and with it the web view, alive after it has left the
    // stack.
    m_keptForCommand = std::move(self);
    // A page that never comes would otherwise keep the closed screen for good.
    m_commandDeadline.start();
    // The closing page answers once it is there: a link that closes at its first load
    // is still loading when the banner has gone.
    if (page->isLoading())
        m_pageLoad = connect(page, &platform::WebView::loadFinished, this,
                             &WebBannerViewController::askForCommand, Qt::SingleShotConnection);
    else
        askForCommand();
}

void WebBannerViewController::askForCommand() {
    platform::WebView *page = m_webView;
    // The page may have moved since the close, so its current address is checked again. A
    // different origin ends the wait without asking.
    if (!page || !isLinkOrigin(page->url())) {
        stopWaiting();
        return;
    }
    page->evaluateJavaScript(paramsScript, [this](const QString &result) {
        // Past the deadline the page's answer is not followed.
        if (!m_commandDeadline.isActive())
            return;
        // Ends the wait before the answer is examined, so the kept screen is released whatever the
        // answer.
        stopWaiting();
        if (result.isEmpty() || !acceptsCommand(result))
            return;
        // The signal goes out before the message is processed.
        emit commandForwarded(result);
        PushNotificationSender::processMessageString(result);
    });
}

void WebBannerViewController::stopWaiting() {
    // Repeated calls do nothing more, because the moved-from pointer is empty afterwards.
    disconnect(m_pageLoad);
    m_commandDeadline.stop();
    if (m_keptForCommand)
        releaseLater(std::move(m_keptForCommand));
}
