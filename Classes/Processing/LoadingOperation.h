#pragma once

#include "Platform/Core/Operation.h"

#include <QByteArray>
#include <QString>

#include <memory>

class ImageLoadingItem;

namespace platform {
class Bundle;
class Image;
} // namespace platform

// Loads one template preview on its own thread: from the bundle, else from the cache folder
// "Images", else from the preview host, whose image answers are kept in the cache. Whatever
// happens, the item ends complete and the operation finished.
class LoadingOperation : public platform::Operation {
public:
    static const QString cacheFolderName;
    // The host's folder of previews, under its base address.
    static const QString remoteFolder;

    static std::shared_ptr<LoadingOperation>
    operationWithItem(std::shared_ptr<ImageLoadingItem> item, const platform::Bundle &bundle);
    LoadingOperation(std::shared_ptr<ImageLoadingItem> item, const platform::Bundle &bundle);

    std::shared_ptr<ImageLoadingItem> item() const { return m_item; }

    // The title lower-cased, each space as "_", then ".jpg". Empty for a title that would
    // not stay one plain file name inside the cache folder.
    static QString fileNameForTitle(const QString &title);

protected:
    void main() override;

private:
    void load();
    QByteArray bundleData(const QString &fileName) const;
    platform::Image cachedImage(const QString &path) const;
    // The host's 200 answer, when it decodes as an image; the image goes to *image.
    QByteArray download(const QString &fileName, platform::Image *image) const;
    static void keep(const QString &path, const QByteArray &data);

    std::shared_ptr<ImageLoadingItem> m_item;
    const platform::Bundle &m_bundle;
};
