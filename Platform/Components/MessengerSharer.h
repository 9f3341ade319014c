#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

namespace platform {

// The Messenger app's sharing interface: what the installed app can take, opening it, and
// handing it an image or an animated GIF. The app counts as installed when the desktop has a
// handler for "fb-messenger" URLs; a file is handed over as "fb-messenger://share?file=URL"
// after it has been written whole to the share folder.
class MessengerSharer {
public:
    enum Capability { CapabilityOpen = 1, CapabilityImage = 2, CapabilityAnimatedGIF = 4 };

    static const QString scheme;
    static const QString imageFileName;
    static const QString animationFileName;

    MessengerSharer() = delete;

    // A mask of Capability; 0 when the app is not installed.
    static int messengerPlatformCapabilities();
    // False when the app cannot be opened.
    static bool openMessenger();
    // A still as JPEG. False for a null image, without the capability, or when the file
    // cannot be written or handed over.
    static bool shareImage(const QImage &image);
    // GIF data as it is. False for data that is not GIF, without the capability, or when the
    // file cannot be written or handed over.
    static bool shareAnimatedGIF(const QByteArray &gifData);

    // From now on the capabilities are `mask` whatever the desktop has, as an older app that
    // takes fewer kinds of content would answer; for tests.
    static void setCapabilitiesForTesting(int mask);
    static void clearCapabilitiesForTesting();

    // "MessengerShare" in the home root's temporary folder.
    static QString shareDirectory();

private:
    static bool handOver(const QString &fileName, const QByteArray &data);
};

} // namespace platform
