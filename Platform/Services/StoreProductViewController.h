#pragma once

#include "Platform/Core/HttpTask.h"
#include "Platform/UI/ViewController.h"

#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

#include <QPushButton>
#include <QTextBrowser>

namespace platform {

class StoreProductViewControllerDelegate;

// A store sheet: the store service's page of one application, loaded before the sheet is
// shown, with a Done button (or Escape) that tells the delegate the user closed it. The page is
// shown as text and pictures only: nothing in it runs, no link is followed and nothing is bought.
// Main thread.
class StoreProductViewController : public ViewController {
    Q_OBJECT

public:
    // Called once: whether the page loaded, and why not.
    using LoadCompletion = std::function<void(bool loaded, const QString &error)>;

    static constexpr double loadTimeoutSeconds = 20.0;

    StoreProductViewController();
    ~StoreProductViewController() override;

    // Not owned; it must outlive the sheet or clear itself first.
    void setDelegate(StoreProductViewControllerDelegate *delegate) { m_delegate = delegate; }
    StoreProductViewControllerDelegate *delegate() const { return m_delegate; }

    // "<store base address>/apps/<identifier>".
    static QUrl productPageUrl(const QString &identifier);
    // Asks the store service for the application's page; a later call replaces an earlier
    // one, whose completion is then never called. Only an answer 200 loads the page.
    void loadProductWithIdentifier(const QString &identifier, LoadCompletion completion);
    bool isProductLoaded() const { return m_loaded; }
    QString productIdentifier() const { return m_identifier; }

    QPushButton *doneButton();
    QTextBrowser *pageView();

protected:
    void loadView() override;

private:
    void showPage();

    StoreProductViewControllerDelegate *m_delegate = nullptr;
    QString m_identifier;
    QString m_page;
    bool m_loaded = false;
    std::shared_ptr<HttpTask> m_task;
    QPointer<QPushButton> m_doneButton;
    QPointer<QTextBrowser> m_pageView;
};

} // namespace platform
