/*
 * Opens the other application's store sheet from the banner and records what follows. buyMirelle
 * starts a load and sets m_caching; the load's callback clears it, shows the sheet over the key
 * window's root, and only when the sheet really has a presenter logs the banner event and writes
 * its number to the shared pasteboard. m_sheet holds the sheet until the delegate callback or a
 * failed load drops it.
 */
#include "StoreManager.h"

#include "Services/InstallTracker.h"
#include "Services/TWAnalitic.h"
#include "Services/TWPasteBoardSuite.h"

#include "Platform/Services/StoreProductViewController.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/Window.h"

#include <QCoreApplication>
#include <QVariantMap>

const QString StoreManager::mirelleItemIdentifier = QStringLiteral("1046217532");
const QString StoreManager::attributionPasteboardName = QStringLiteral("lumatic2mirellelab");
const QString StoreManager::bannerAcceptEvent =
    QStringLiteral("get_mirellelab_banner_processing_accept");

StoreManager *StoreManager::defaultManager() {
    // Lives with the application object; a sheet it keeps loses its view when the window goes.
    static StoreManager *const manager = [] {
        // Parented to the application object, so it is deleted along with it.
        auto *made = new StoreManager;
        made->setParent(QCoreApplication::instance());
        return made;
    }();
    return manager;
}

void StoreManager::buyMirelle() {
    if (InstallTracker::isMirelleInstalled() || m_caching)
        return;
    // Cleared in the load's callback whatever the outcome, so a second tap while loading does
    // nothing.
    m_caching = true;
    auto sheet = std::make_shared<platform::StoreProductViewController>();
    sheet->setDelegate(this);
    m_sheet = sheet;
    // The callback holds its own reference to the sheet, and each reset first checks that m_sheet
    // is still this sheet, so a newer sheet kept in m_sheet is not dropped.
    sheet->loadProductWithIdentifier(
        mirelleItemIdentifier, [this, sheet](bool loaded, const QString &) {
            m_caching = false;
            if (!loaded) {
                if (m_sheet == sheet)
                    m_sheet.reset();
                return;
            }
            platform::Window *window = platform::Application::shared().keyWindow();
            platform::ViewController *root = window ? window->rootViewController() : nullptr;
            if (root)
                root->presentViewController(sheet, true);
            // Refused while another screen is presented over the root (a share sheet opened
            // during the load): nothing was shown, so nothing is counted, and the next tap
            // loads again.
            if (!sheet->presentingViewController()) {
                if (m_sheet == sheet)
                    m_sheet.reset();
                return;
            }
            // The returned event number is what the other application reads as the source of its
            // install.
            saveInstallAttribution(TWAnalitic::sendAction(bannerAcceptEvent));
        });
}

void StoreManager::productViewControllerDidFinish(
    platform::StoreProductViewController *controller) {
    platform::Window *window = platform::Application::shared().keyWindow();
    platform::ViewController *root = window ? window->rootViewController() : nullptr;
    if (controller == m_sheet.get())
        m_sheet.reset();
    if (!root)
        return;
    // Install tracking runs only after the dismissal has finished; without a root there is nothing
    // to dismiss and nothing is tracked.
    root->dismissViewController(true, [] { InstallTracker::trackInstallation(); });
}

void StoreManager::saveInstallAttribution(quint32 eventNumber) {
    // Milliseconds become fractional seconds: 1500 ms since the epoch is written as 1.5.
    const QVariantMap attribution{
        {QStringLiteral("kInstallProDateKey"),
         double(TWAnalitic::now().toMSecsSinceEpoch()) / 1000},
        {QStringLiteral("kInstallProIdKey"), qint64(eventNumber)},
    };
    TWPasteBoardSuite::saveAttributes(attribution, attributionPasteboardName);
}
