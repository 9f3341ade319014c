#pragma once

#include <QLatin1StringView>
#include <QString>

#include <optional>

// What Utility reads of the running application to size images for the network: the network
// status and the quality profile kept for each network kind. The application delegate provides
// it, and Utility finds it as the application object's delegate, so that the helpers never
// depend on the delegate's class.
class UtilityContext {
public:
    // The keys of the profiles: cellular and Wi-Fi.
    static constexpr QLatin1StringView edgeProfileKey{"EDGE+3G"};
    static constexpr QLatin1StringView wifiProfileKey{"WiFi"};

    // One profile's pixel sizes of the longer side and JPEG qualities, per event.
    struct QualityProfile {
        qint32 imageSizeUpload = 0;
        qint32 imageSizePreview = 0;
        qint32 imageSizeDownload = 0;
        qint32 imageQualityUpload = 0;
        qint32 imageQualityPreview = 0;
        qint32 imageQualityDownload = 0;
    };

    virtual ~UtilityContext() = default;

    // Any thread: 0 no network, 1 cellular, 2 Wi-Fi.
    virtual int networkStatus() const = 0;
    // Any thread: the profile under a key; none when there is none. The profiles are loaded
    // on the first call, whatever the key.
    virtual std::optional<QualityProfile> qualityProfile(const QString &key) = 0;

    // The application delegate's context; null while the delegate provides none.
    static UtilityContext *current();
};
