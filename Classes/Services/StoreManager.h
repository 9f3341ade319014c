#pragma once

#include "Platform/Services/StoreProductViewControllerDelegate.h"

#include <QObject>
#include <QString>

#include <memory>

namespace platform {
class StoreProductViewController;
}

// The store sheet of the maker's other application, opened by the processing screen's
// banner: loaded first, shown over the window's root screen once it has loaded, and followed
// by the install tracking when the user closes it. Only a sheet that shows is logged and
// attributed; one the root cannot show ends like a failed load. One instance; main thread.
class StoreManager : public QObject, public platform::StoreProductViewControllerDelegate {
    Q_OBJECT

public:
    // The other application's item in the store.
    static const QString mirelleItemIdentifier;
    // The pasteboard shared with the other application that receives the attribution.
    static const QString attributionPasteboardName;
    static const QString bannerAcceptEvent;

    static StoreManager *defaultManager();

    // Nothing while the other application is installed or a sheet is loading.
    void buyMirelle();
    // A sheet is loading.
    bool caching() const { return m_caching; }
    // The sheet on show, if any.
    platform::StoreProductViewController *sheet() const { return m_sheet.get(); }

    void productViewControllerDidFinish(platform::StoreProductViewController *controller) override;

    // Writes {"kInstallProDateKey": now in seconds, "kInstallProIdKey": eventNumber} to the
    // shared pasteboard, so the other application can tell where its install came from.
    static void saveInstallAttribution(quint32 eventNumber);

private:
    StoreManager() = default;

    bool m_caching = false;
    std::shared_ptr<platform::StoreProductViewController> m_sheet;
};
