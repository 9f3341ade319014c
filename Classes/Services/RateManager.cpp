/*
 * Shows the rate prompt one at a time and logs its outcome. showRateUsAlert sets m_rateProcess,
 * zeroes the stored results count and posts the alert to the main queue. The alert's callback
 * reaches alertDismissed through a QPointer. alertDismissed opens the review page for the rate
 * button, logs "accept" or "skip", and clears the flag for the next prompt.
 */
#include "RateManager.h"

#include "Services/TWAnalitic.h"

#include "Platform/Core/Bundle.h"
#include "Platform/Core/MainQueue.h"
#include "Platform/Core/UserDefaults.h"
#include "Platform/Services/StoreProductViewController.h"
#include "Platform/UI/AlertView.h"
#include "Platform/UI/Application.h"

#include <QCoreApplication>
#include <QPointer>

const QString RateManager::kelvoItemIdentifier = QStringLiteral("1039468251");
const QString RateManager::resultsCountKey = QStringLiteral("ResultsCount");
const QString RateManager::rateEvent = QStringLiteral("please_rate");

RateManager *RateManager::defaultManager() {
    static RateManager *const manager = [] {
        auto *made = new RateManager;
        // Parenting to the application instance lets Qt delete the manager with it.
        made->setParent(QCoreApplication::instance());
        return made;
    }();
    return manager;
}

QUrl RateManager::ratingPageUrl() {
    QUrl url = platform::StoreProductViewController::productPageUrl(kelvoItemIdentifier);
    // setQuery replaces any query the product page URL had.
    url.setQuery(QStringLiteral("action=write-review"));
    return url;
}

void RateManager::showRateUsAlert() {
    // A prompt already queued or shown makes this call a no-op.
    if (m_rateProcess)
        return;
    m_rateProcess = true;
    platform::UserDefaults &defaults = platform::UserDefaults::standard();
    // The count is reset as soon as a prompt is decided, before the alert even shows.
    defaults.setInteger(0, resultsCountKey);
    defaults.synchronize();
    // QPointer, so a manager destroyed before the queued job or the alert's answer arrives is
    // never touched.
    platform::MainQueue::async([manager = QPointer<RateManager>(this)] {
        if (!manager)
            return;
        auto *alert =
            new platform::AlertView(QString(), platform::Bundle::localized("rate_us_message"),
                                    platform::Bundle::localized("rate_us_skip"),
                                    {platform::Bundle::localized("rate_us_rate")});
        alert->setCallback([manager](int index) {
            if (manager)
                manager->alertDismissed(index);
        });
        alert->show();
    });
}

void RateManager::alertDismissed(int buttonIndex) {
    QString label = QStringLiteral("skip");
    // Index 1 is the single extra button, "rate_us_rate"; any other index counts as skip.
    if (buttonIndex == 1) {
        platform::Application::shared().openURL(ratingPageUrl());
        label = QStringLiteral("accept");
    }
    TWAnalitic::sendAction(rateEvent, label);
    m_rateProcess = false;
}
