#include "Utility.h"

#include "Catalogue/TWSettings.h"
#include "Shell/kelvoAppDelegate.h"
#include "UI/Application.h"

#include <memory>

namespace {

kelvoAppDelegate *appDelegate() {
    return qobject_cast<kelvoAppDelegate *>(platform::Application::shared().delegate());
}

// The delegate's settings are read (and so loaded) whatever the network.
std::shared_ptr<const TWSettings> currentProfile() {
    kelvoAppDelegate *delegate = appDelegate();
    if (!delegate)
        return nullptr;
    const kelvoAppDelegate::SettingsMap settings = delegate->settings();
    const QString key = Utility::networkType();
    return key.isEmpty() ? nullptr : settings.value(key);
}

} // namespace

QString Utility::networkType() {
    const kelvoAppDelegate *delegate = appDelegate();
    switch (delegate ? delegate->networkStatus() : 0) {
    case 1:
        return kelvoAppDelegate::edgeSettingsKey;
    case 2:
        return kelvoAppDelegate::wifiSettingsKey;
    default:
        return {};
    }
}

qint32 Utility::imageSizeForEvent(qint32 event) {
    const std::shared_ptr<const TWSettings> profile = currentProfile();
    if (event < Upload || event > Download)
        return -1;
    if (!profile)
        return 0;
    switch (event) {
    case Upload:
        return profile->imageSizeUpload();
    case Preview:
        return profile->imageSizePreview();
    default:
        return profile->imageSizeDownload();
    }
}

qint32 Utility::imageQualityForEvent(qint32 event) {
    const std::shared_ptr<const TWSettings> profile = currentProfile();
    if (event < Upload || event > Download)
        return -1;
    if (!profile)
        return 0;
    switch (event) {
    case Upload:
        return profile->imageQualityUpload();
    case Preview:
        return profile->imageQualityPreview();
    default:
        return profile->imageQualityDownload();
    }
}
