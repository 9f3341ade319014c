/*
 * Turns a template title into a file name, then tries the bundle, the cache folder and finally a
 * blocking download from the preview host, in that order. An image found goes to the item only
 * while the operation is not cancelled, and a downloaded image is written to the cache before
 * that. main() wraps the whole load, so even a thrown exception still ends with the item freed and
 * the operation completed.
 */
#include "LoadingOperation.h"

#include "Catalogue/CacheManager.h"
#include "ImageLoadingItem.h"
#include "Platform/Core/AtomicFileWriter.h"
#include "Platform/Core/Bundle.h"
#include "Platform/Core/Device.h"
#include "Platform/Core/HttpRequest.h"
#include "Platform/Core/ServiceSettings.h"
#include "Platform/Core/SyncHttpClient.h"
#include "Platform/UI/Image.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <exception>

const QString LoadingOperation::cacheFolderName = QStringLiteral("Images");
const QString LoadingOperation::remoteFolder = QStringLiteral("/lumatic/ios/previews/284-q60/");

std::shared_ptr<LoadingOperation>
LoadingOperation::operationWithItem(std::shared_ptr<ImageLoadingItem> item,
                                    const platform::Bundle &bundle) {
    return std::make_shared<LoadingOperation>(std::move(item), bundle);
}

LoadingOperation::LoadingOperation(std::shared_ptr<ImageLoadingItem> item,
                                   const platform::Bundle &bundle)
    : m_item(std::move(item)), m_bundle(bundle) {}

QString LoadingOperation::fileNameForTitle(const QString &title) {
    // Example: the title "Old Film" becomes "old_film.jpg"; a title holding "/", "\\", ".." or a
    // null character gives an empty name.
    const QString name =
        title.toLower().replace(QLatin1Char(' '), QLatin1Char('_')) + QStringLiteral(".jpg");
    // Titles come from the catalogue and the screens: none may lead out of the folder.
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
        name.contains(QLatin1String("..")) || name.contains(QChar::Null))
        return {};
    return name;
}

void LoadingOperation::main() {
    // Exceptions from file, decoding or network code are caught and logged here rather than
    // leaving main().
    try {
        load();
    } catch (const std::exception &error) {
        qWarning("LoadingOperation: loading the preview of \"%s\" failed: %s",
                 qPrintable(m_item->name()), error.what());
    } catch (...) {
        qWarning("LoadingOperation: loading the preview of \"%s\" failed",
                 qPrintable(m_item->name()));
    }
    // Also after a failure, so that the load frees its place in the queue and a later
    // request for the title tries again.
    m_item->finishLoading();
    // Called last, once the item no longer counts as loading.
    completeOperation();
}

void LoadingOperation::load() {
    // An empty name means the title was refused: no source is tried and the item gets no image.
    const QString fileName = fileNameForTitle(m_item->name());
    if (fileName.isEmpty()) {
        qWarning("LoadingOperation: \"%s\" is no preview name", qPrintable(m_item->name()));
        return;
    }

    const QByteArray bundled = bundleData(fileName);
    // A bundled file ends the search even when it does not decode, leaving the item without an
    // image.
    if (!bundled.isEmpty()) {
        const platform::Image image = platform::Image::fromData(bundled);
        // A cancelled operation still decodes but does not hand the image on.
        if (!image.isNull() && !isCancelled())
            m_item->setImage(image);
        return;
    }

    // The same file name inside the folder CacheManager reports for "Images".
    const QString cachePath =
        QDir(CacheManager::pathToCacheFolder(cacheFolderName)).filePath(fileName);
    const platform::Image cached = cachedImage(cachePath);
    if (!cached.isNull()) {
        if (!isCancelled())
            m_item->setImage(cached);
        return;
    }

    platform::Image downloaded;
    // Empty data means no usable answer (an error, another status or a body that is no image);
    // nothing is then written to the cache.
    const QByteArray data = download(fileName, &downloaded);
    if (data.isEmpty())
        return;
    // Kept before the callers hear of it, so that they find the file in the cache.
    keep(cachePath, data);
    if (!isCancelled())
        m_item->setImage(downloaded);
}

QByteArray LoadingOperation::bundleData(const QString &fileName) const {
    const QString path = m_bundle.pathForResource(fileName, QString());
    if (path.isEmpty())
        return {};
    // The bundle's variant for this kind of device is not used for previews.
    const QString deviceTag =
        platform::Device::isPad() ? QStringLiteral("~ipad") : QStringLiteral("~iphone");
    // Example: on a tablet, a resolved file whose name contains "~ipad" yields no data, so the
    // cache and then the host are tried.
    if (QFileInfo(path).fileName().contains(deviceTag))
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // An empty file reads as empty data, which load() treats as no bundled file.
    return file.readAll();
}

platform::Image LoadingOperation::cachedImage(const QString &path) const {
    QFile file(path);
    // A missing or unreadable file gives a null image, and load() moves on to the download.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Only images are kept; a file that no longer decodes is fetched again.
    return platform::Image::fromData(file.readAll());
}

QByteArray LoadingOperation::download(const QString &fileName, platform::Image *image) const {
    // Example: with a base path "/api/", the trailing slash is cut and the path becomes "/api" +
    // remoteFolder + "old_film.jpg".
    QUrl url =
        platform::ServiceSettings::shared().baseUrl(platform::ServiceSettings::Service::Previews);
    QString basePath = url.path();
    if (basePath.endsWith(QLatin1Char('/')))
        basePath.chop(1);
    // Decoded mode: "%", "?" and "#" of a title are encoded, never read as URL syntax.
    url.setPath(basePath + remoteFolder + fileName, QUrl::DecodedMode);
    // Any query or fragment of the configured base address is cleared, so only the file path is
    // asked for.
    url.setQuery(QString());
    url.setFragment(QString());

    platform::HttpRequest request(QByteArrayLiteral("GET"), url);
    request.ignoresLocalCache = true;
    // Blocks this operation's thread; the lambda lets the client give up once the operation is
    // cancelled.
    const platform::HttpResponse response =
        platform::SyncHttpClient::send(request, [this] { return isCancelled(); });
    // Only an exact 200 counts; any other status, such as 204 or 404, yields no data.
    if (response.hasError() || response.statusCode != 200) {
        qDebug("LoadingOperation: no preview %s from the host (status %d%s%s)",
               qPrintable(fileName), response.statusCode, response.hasError() ? ", " : "",
               qPrintable(response.errorString));
        return {};
    }
    *image = platform::Image::fromData(response.body);
    if (image->isNull()) {
        qWarning("LoadingOperation: the host's preview %s is no image", qPrintable(fileName));
        return {};
    }
    // The raw body, not a re-encoded image, is what keep() writes to the cache.
    return response.body;
}

void LoadingOperation::keep(const QString &path, const QByteArray &data) {
    QString error;
    // mkpath recreates the folder if it is gone. A failed write is only logged: the item still
    // gets the image, and a later request whose file is missing downloads it again.
    if (!QDir().mkpath(QFileInfo(path).absolutePath()) ||
        !platform::AtomicFileWriter::writeFile(path, data, &error))
        qWarning("LoadingOperation: cannot keep the preview: %s",
                 qPrintable(error.isEmpty() ? path : error));
}
