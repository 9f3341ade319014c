#pragma once

#include <QString>

// Helpers shared by the processing road and the image code.
class Utility {
public:
    enum Event { Upload = 0, Preview = 1, Download = 2 };

    // The settings key of the network the device is on now: "EDGE+3G", "WiFi", or empty
    // without a network.
    static QString networkType();
    // The size and JPEG quality of the current network's profile for an event; 0 without a
    // profile, -1 for an unknown event. Any thread.
    static qint32 imageSizeForEvent(qint32 event);
    static qint32 imageQualityForEvent(qint32 event);
};
