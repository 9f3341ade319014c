/*
 * Fetches one application's store page over HTTP and shows it read-only in a text browser, below a
 * bar with a Done button. A load cancels any running task, clears m_loaded and sends a GET; the
 * reply stores the page and sets m_loaded. Both the reply and loadView call showPage, which writes
 * the page only when the view exists and the page has loaded, so the two may happen in either
 * order. Done and Escape both reach the delegate through the button's clicked signal.
 */
#include "StoreProductViewController.h"

#include "Platform/Core/AsyncHttpClient.h"
#include "Platform/Core/ServiceSettings.h"
#include "StoreProductViewControllerDelegate.h"

#include "Platform/UI/EscapeShortcut.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>
#include <QWidget>
#include <QtDebug>

namespace platform {

StoreProductViewController::StoreProductViewController() = default;

// The running task is cancelled because its callback captures this.
StoreProductViewController::~StoreProductViewController() {
    if (m_task)
        m_task->cancel();
}

// Percent-encoding escapes "/" and "?" too, so the identifier "a/b" gives a path ending
// "/apps/a%2Fb". TolerantMode keeps those escapes as given.
QUrl StoreProductViewController::productPageUrl(const QString &identifier) {
    QUrl url = ServiceSettings::shared().baseUrl(ServiceSettings::Service::Store);
    // The identifier stays one path segment, whatever it holds.
    url.setPath(url.path() + QStringLiteral("/apps/") +
                    QString::fromLatin1(QUrl::toPercentEncoding(identifier)),
                QUrl::TolerantMode);
    return url;
}

void StoreProductViewController::loadProductWithIdentifier(const QString &identifier,
                                                           LoadCompletion completion) {
    if (m_task)
        m_task->cancel();
    m_identifier = identifier;
    // m_page is not cleared, but with m_loaded false until the new reply, isProductLoaded reports
    // no product.
    m_loaded = false;
    HttpRequest request("GET", productPageUrl(identifier));
    request.timeoutSeconds = loadTimeoutSeconds;
    // Skipping the local cache makes each load ask the store again.
    request.ignoresLocalCache = true;
    m_task = AsyncHttpClient::shared().send(
        request,
        [this, completion = std::move(completion)](const HttpResponse &response) {
            // The task is finished once its reply arrives, so it is dropped before the completion
            // runs and the destructor has nothing to cancel.
            m_task.reset();
            QString error;
            // A transport error takes precedence over the status. Any status other than 200
            // becomes an error naming the code and its standard phrase; a 404, for example, gives
            // "The store answered 404 (" followed by the phrase for 404.
            if (response.hasError())
                error = response.errorString;
            else if (response.statusCode != 200)
                error = tr("The store answered %1 (%2).")
                            .arg(response.statusCode)
                            .arg(HttpResponse::localizedStringForStatusCode(response.statusCode));
            if (!error.isEmpty()) {
                qWarning("StoreProductViewController: no page: %s", qPrintable(error));
                if (completion)
                    completion(false, error);
                return;
            }
            // The body is read as UTF-8 whatever charset the response declares.
            m_page = QString::fromUtf8(response.body);
            m_loaded = true;
            showPage();
            if (completion)
                completion(true, QString());
        },
        this);
}

QPushButton *StoreProductViewController::doneButton() {
    // view() is called before the pointer is read, because only loadView sets the pointer.
    view();
    return m_doneButton;
}

QTextBrowser *StoreProductViewController::pageView() {
    view();
    return m_pageView;
}

void StoreProductViewController::loadView() {
    auto *root = new QWidget;
    root->setAutoFillBackground(true);
    QPalette palette = root->palette();
    palette.setColor(QPalette::Window, Qt::white);
    root->setPalette(palette);
    auto *layout = new QVBoxLayout(root);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *bar = new QWidget(root);
    bar->setObjectName(QStringLiteral("storeBar"));
    bar->setFixedHeight(44);
    auto *barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(8, 0, 8, 0);
    barLayout->addStretch();
    m_doneButton = new QPushButton(tr("Done"), bar);
    m_doneButton->setObjectName(QStringLiteral("storeDoneButton"));
    m_doneButton->setFlat(true);
    barLayout->addWidget(m_doneButton);
    connect(m_doneButton, &QPushButton::clicked, this, [this] {
        // With no delegate set, Done does nothing.
        if (m_delegate)
            m_delegate->productViewControllerDidFinish(this);
    });
    layout->addWidget(bar);
    // Escape works through the button's click, and the QPointer check skips it once the button is
    // gone.
    new EscapeShortcut(root, [this] {
        if (QPushButton *done = m_doneButton)
            done->click();
    });

    m_pageView = new QTextBrowser(root);
    m_pageView->setObjectName(QStringLiteral("storePage"));
    // Links are neither opened in the browser nor handed to the desktop, so clicking one does
    // nothing.
    m_pageView->setOpenLinks(false);
    m_pageView->setOpenExternalLinks(false);
    m_pageView->setFrameShape(QFrame::NoFrame);
    layout->addWidget(m_pageView, 1);
    setView(root);
    // The page may have arrived before the view was built; this call shows it in that case.
    showPage();
}

void StoreProductViewController::showPage() {
    if (m_pageView && m_loaded)
        m_pageView->setHtml(m_page);
}

} // namespace platform
