/*
 * Builds a remote configuration with sequence rules for the two processing banners, puts it into
 * the local service, and feeds the same JSON to the application's RemoteSettings.
 */
#include "ProcessingBanners.h"

#include "LocalServiceFixture.h"
#include "Services/RemoteSettings.h"

#include <QJsonDocument>
#include <QJsonObject>

bool ProcessingBanners::use(LocalServiceFixture &service, qint64 otherStart, qint64 otherRepeat,
                            qint64 premiumStart, qint64 premiumRepeat) {
    const QJsonObject configuration{
        {"mirelle_banner_processing",
         QJsonObject{{"strategy", "seq"}, {"1st_time_on", otherStart}, {"seq_rate", otherRepeat}}},
        {"platinum_banner_processing", QJsonObject{{"strategy", "seq"},
                                                   {"1st_time_on", premiumStart},
                                                   {"seq_rate", premiumRepeat}}}};
    // If the service refuses the configuration, the application's settings are not touched.
    if (!service.setConfiguration(configuration))
        return false;
    RemoteSettings::remoteSetting()->checkMirelleSettingsFromData(
        QJsonDocument(configuration).toJson());
    // Only the other application's repeat is compared; the premium values are not read back here.
    return RemoteSettings::remoteSetting()->mirelleProcessingSeqTime() == otherRepeat;
}
