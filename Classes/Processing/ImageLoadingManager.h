#pragma once

#include "ImageLoadingHandler.h"

#include <QHash>
#include <QSize>
#include <QString>

#include <memory>

class Group;
class ImageLoadingItem;

namespace platform {
class Bundle;
class OperationQueue;
} // namespace platform

// Finds template previews by title (bundle, else the cache folder "Images", else the preview
// host, whose answers are kept) and group previews (bundle only), and hands each image to
// its callers on the main queue. At most kMaxConcurrentLoads template previews load at once.
// Decoded previews are kept for the callers waiting for them and, beyond those, only the most
// recently asked for up to keptPreviewBytes(); the others leave images() and a later request
// loads them again from the bundle or the cache folder.
// Every method belongs to the main thread.
class ImageLoadingManager {
public:
    static constexpr int kMaxConcurrentLoads = 15;

    // The decoded previews kept beside those callers wait for: three screens of template
    // tiles, so that scrolling back shows them at once while a long page stays bounded.
    static qint64 keptPreviewBytes();

    // The shared loader, over the main bundle. Its loads are stopped when the application
    // object goes, before the network and the main queue go with it.
    static ImageLoadingManager &defaultManager();

    // Makes the cache folder when it is missing. The bundle must outlive the loader.
    explicit ImageLoadingManager(const platform::Bundle &bundle);
    ~ImageLoadingManager();
    ImageLoadingManager(const ImageLoadingManager &) = delete;
    ImageLoadingManager &operator=(const ImageLoadingManager &) = delete;

    // Stops every template preview load and starts loading the previews of all the group's
    // templates (none for no group) on a new queue. Previews no one waits for are dropped;
    // one still awaited keeps its callers and is loaded again on the new queue, unless its
    // load already ended with nothing found (the next request for it tries again).
    void preloadImages(const std::shared_ptr<Group> &group);

    // True when the preview is loaded already. For any title but an empty one, the handler
    // is called on a later turn of the main queue once the image is there; a title whose
    // last load found nothing is loaded again.
    bool loadTemplatePreviewForName(const QString &title, const ImageLoadingHandler &handler);
    // Calls the handler on the main queue with the bundle image "<name>.jpg", null when
    // there is none. Nothing is cached; a preload does not stop these loads. With a fill
    // size, an image larger than needed to cover it comes scaled down to cover it, upright,
    // so that its tile draws it as it is.
    void loadGroupPreviewForName(const QString &name, const ImageLoadingHandler &handler,
                                 const QSize &fill = QSize());

    // The previews asked for or preloaded since the last preload, by title, less those
    // dropped to stay within keptPreviewBytes().
    QHash<QString, std::shared_ptr<ImageLoadingItem>> images() const { return m_images; }
    // The queue the template previews load on; none before the first request or preload.
    platform::OperationQueue *operationQueue() const { return m_operationQueue.get(); }
    // The queue the group previews load on; none before the first group preview is asked for.
    platform::OperationQueue *groupQueue() const { return m_groupQueue.get(); }

    // Cancels every load, waits for the running ones to stop and forgets every preview and
    // its callers: the loader is as new.
    void stopLoading();

private:
    platform::OperationQueue &queue();
    // Any thread; the manager must outlive the queue.
    void queueLoad(platform::OperationQueue &queue, const std::shared_ptr<ImageLoadingItem> &item);
    // Drops loaded previews no caller waits for, the least recently asked for first, until
    // the rest fit in keptPreviewBytes().
    void dropUnusedPreviews();
    // Any thread: the same on a later turn of the main queue, while the loader lives. The
    // handler checks scheduled before it, on any thread, have run by then.
    static void dropUnusedPreviewsLater(const std::weak_ptr<ImageLoadingManager *> &handle);

    const platform::Bundle &m_bundle;
    QHash<QString, std::shared_ptr<ImageLoadingItem>> m_images;
    // When each title was last asked for; a title only preloaded has none and goes first.
    QHash<QString, quint64> m_lastRequest;
    quint64 m_requestCount = 0;
    // Lets a load that ends reach the loader on the main queue only while it lives.
    std::shared_ptr<ImageLoadingManager *> m_handle;
    std::unique_ptr<platform::OperationQueue> m_operationQueue;
    std::unique_ptr<platform::OperationQueue> m_groupQueue;
};
