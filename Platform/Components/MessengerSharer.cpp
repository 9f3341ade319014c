/*
 * Hands an image or GIF to the app that handles "fb-messenger" URLs. The content is first written
 * under a fixed name in the share folder, then a share URL naming that file is opened.
 * Capabilities come from a test override when one is set, or else from whether the desktop can
 * open the scheme at all. Each share call checks its own capability bit before writing anything.
 * The file is written through AtomicFileWriter before the URL is opened.
 */
#include "MessengerSharer.h"

#include "Platform/Core/AtomicFileWriter.h"
#include "Platform/Core/HomeRoot.h"
#include "Platform/UI/Application.h"

#include <QBuffer>
#include <QDir>
#include <QUrlQuery>
#include <QtDebug>

#include <atomic>

namespace platform {

const QString MessengerSharer::scheme = QStringLiteral("fb-messenger");
const QString MessengerSharer::imageFileName = QStringLiteral("image.jpg");
const QString MessengerSharer::animationFileName = QStringLiteral("animation.gif");

namespace {

// -1: the desktop decides.
std::atomic<int> g_testingCapabilities{-1};

QUrl messengerUrl(const QString &host) {
    QUrl url;
    url.setScheme(MessengerSharer::scheme);
    url.setHost(host);
    return url;
}

} // namespace

// An override of 0 or more wins, so a test mask of 0 reports no capabilities even when the app is
// present.
int MessengerSharer::messengerPlatformCapabilities() {
    if (const int testing = g_testingCapabilities.load(); testing >= 0)
        return testing;
    if (!Application::shared().canOpenURL(messengerUrl(QString())))
        return 0;
    // Any handler for the scheme yields all three capability bits.
    return CapabilityOpen | CapabilityImage | CapabilityAnimatedGIF;
}

bool MessengerSharer::openMessenger() {
    if (!(messengerPlatformCapabilities() & CapabilityOpen))
        return false;
    return Application::shared().openURL(messengerUrl(QString()));
}

bool MessengerSharer::shareImage(const QImage &image) {
    if (image.isNull()) {
        qWarning("MessengerSharer: there is no image to share");
        return false;
    }
    if (!(messengerPlatformCapabilities() & CapabilityImage))
        return false;
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    // Encodes at quality 90 into memory; save() returns false when encoding fails.
    if (!image.save(&buffer, "JPEG", 90)) {
        qWarning("MessengerSharer: the image could not be encoded");
        return false;
    }
    return handOver(imageFileName, jpeg);
}

bool MessengerSharer::shareAnimatedGIF(const QByteArray &gifData) {
    // The GIF signature is checked before the capability, so data that is not GIF is always
    // refused with a warning.
    if (!gifData.startsWith("GIF87a") && !gifData.startsWith("GIF89a")) {
        qWarning("MessengerSharer: the data to share is not a GIF");
        return false;
    }
    if (!(messengerPlatformCapabilities() & CapabilityAnimatedGIF))
        return false;
    return handOver(animationFileName, gifData);
}

void MessengerSharer::setCapabilitiesForTesting(int mask) {
    // A negative mask is stored as 0, so a test cannot hand control back to the desktop by
    // mistake; only clearCapabilitiesForTesting stores -1.
    g_testingCapabilities.store(qMax(0, mask));
}

void MessengerSharer::clearCapabilitiesForTesting() {
    g_testingCapabilities.store(-1);
}

QString MessengerSharer::shareDirectory() {
    return QDir(HomeRoot::temporaryDirectory()).filePath(QStringLiteral("MessengerShare"));
}

// File names are fixed per kind, so each share replaces the previous file of the same kind.
bool MessengerSharer::handOver(const QString &fileName, const QByteArray &data) {
    const QString folder = shareDirectory();
    const QString path = QDir(folder).filePath(fileName);
    if (!QDir().mkpath(folder)) {
        qWarning("MessengerSharer: cannot make folder %s", qPrintable(folder));
        return false;
    }
    QString error;
    if (!AtomicFileWriter::writeFile(path, data, &error)) {
        qWarning("MessengerSharer: %s", qPrintable(error));
        return false;
    }
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("file"),
                       QString::fromLatin1(QUrl::toPercentEncoding(
                           QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded))));
    QUrl url = messengerUrl(QStringLiteral("share"));
    url.setQuery(query);
    return Application::shared().openURL(url);
}

} // namespace platform
