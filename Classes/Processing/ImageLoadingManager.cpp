#include "ImageLoadingManager.h"

#include "Catalogue/CacheManager.h"
#include "Catalogue/Group.h"
#include "Catalogue/Template.h"
#include "ImageLoadingItem.h"
#include "LoadingOperation.h"
#include "Platform/Core/Bundle.h"
#include "Platform/Core/Device.h"
#include "Platform/Core/MainQueue.h"
#include "Platform/Core/OperationQueue.h"
#include "Platform/UI/Image.h"

#include <QCoreApplication>
#include <QList>

#include <algorithm>

namespace {

void stopDefaultManager() {
    ImageLoadingManager::defaultManager().stopLoading();
}

} // namespace

ImageLoadingManager &ImageLoadingManager::defaultManager() {
    static ImageLoadingManager manager = [] {
        qAddPostRoutine(stopDefaultManager);
        return ImageLoadingManager(platform::Bundle::main());
    }();
    return manager;
}

qint64 ImageLoadingManager::keptPreviewBytes() {
    // A tile's preview decodes to at most 290 pixels square, 4 bytes each; a phone screen
    // shows up to 10 tiles, a tablet's up to 40.
    constexpr qint64 previewBytes = 290 * 290 * 4;
    constexpr int screens = 3;
    const int tilesOnScreen = platform::Device::isPad() ? 40 : 10;
    return screens * tilesOnScreen * previewBytes;
}

ImageLoadingManager::ImageLoadingManager(const platform::Bundle &bundle)
    : m_bundle(bundle), m_handle(std::make_shared<ImageLoadingManager *>(this)) {
    CacheManager::createCacheFolder(LoadingOperation::cacheFolderName);
}

ImageLoadingManager::~ImageLoadingManager() {
    stopLoading();
}

void ImageLoadingManager::preloadImages(const std::shared_ptr<Group> &group) {
    // A caller still waiting (a tile of another screen) gets its preview all the same, when
    // its load is still to end. One whose load found nothing waits for a request of its own,
    // as it would without a group change, instead of being loaded again at every change.
    // Chosen before the old loads stop, since a stopped load ends as if it found nothing.
    QHash<QString, std::shared_ptr<ImageLoadingItem>> kept;
    QList<std::shared_ptr<ImageLoadingItem>> awaited;
    for (const std::shared_ptr<ImageLoadingItem> &item : std::as_const(m_images)) {
        if (item->hasImage() || !item->hasWaitingHandlers() ||
            (item->loadingComplete() && !item->isLoading()))
            continue;
        kept.insert(item->name(), item);
        awaited.append(item);
    }

    // The old loads stop before new ones start, so that no more than the queue's width run
    // at once; a cancelled load stops waiting for the host at once.
    m_operationQueue.reset();
    // Their loads, if any, were cancelled or dropped with the old queue.
    for (const std::shared_ptr<ImageLoadingItem> &item : std::as_const(awaited))
        item->finishLoading();
    m_images = kept;
    m_lastRequest.removeIf([&kept](const QHash<QString, quint64>::iterator &entry) {
        return !kept.contains(entry.key());
    });

    QList<std::shared_ptr<ImageLoadingItem>> toLoad;
    if (group) {
        const QList<std::shared_ptr<Template>> templates = group->templates();
        for (const std::shared_ptr<Template> &entry : templates) {
            const QString title = entry->title();
            if (title.isEmpty() || m_images.contains(title))
                continue;
            auto item = std::make_shared<ImageLoadingItem>(title);
            m_images.insert(title, item);
            toLoad.append(item);
        }
    }
    toLoad.append(awaited);

    m_operationQueue = std::make_unique<platform::OperationQueue>(kMaxConcurrentLoads);
    // The queue and the loader outlive this body: destroying a queue waits for the bodies it
    // runs.
    platform::OperationQueue *target = m_operationQueue.get();
    target->addOperationWithBlock([this, target, toLoad] {
        for (const std::shared_ptr<ImageLoadingItem> &item : toLoad)
            queueLoad(*target, item);
    });
}

bool ImageLoadingManager::loadTemplatePreviewForName(const QString &title,
                                                     const ImageLoadingHandler &handler) {
    if (title.isEmpty())
        return false;
    std::shared_ptr<ImageLoadingItem> item = m_images.value(title);
    if (!item) {
        item = std::make_shared<ImageLoadingItem>(title);
        m_images.insert(title, item);
        queueLoad(queue(), item);
    } else if (!item->hasImage() && item->loadingComplete()) {
        // The last load found nothing: try again.
        queueLoad(queue(), item);
    }
    item->addCompletionHandler(handler);
    m_lastRequest.insert(title, ++m_requestCount);
    const bool loaded = item->hasImage();
    dropUnusedPreviews();
    // Its handler, called on a later turn, keeps the preview until then, and no load may
    // end after that to weigh the budget again.
    if (loaded)
        dropUnusedPreviewsLater(m_handle);
    return loaded;
}

void ImageLoadingManager::loadGroupPreviewForName(const QString &name,
                                                  const ImageLoadingHandler &handler,
                                                  const QSize &fill) {
    if (!handler)
        return;
    // A queue of their own: a preload replaces the template queue and drops what waits
    // there, and a group tile would then wait for ever.
    if (!m_groupQueue)
        m_groupQueue = std::make_unique<platform::OperationQueue>(kMaxConcurrentLoads);
    const platform::Bundle *bundle = &m_bundle;
    m_groupQueue->addOperationWithBlock([bundle, name, handler, fill] {
        platform::Image image =
            platform::Image::fromData(bundle->dataForResource(name, QStringLiteral("jpg")));
        // Scaled here rather than on the main thread when the tile is first drawn.
        if (!image.isNull() && !fill.isEmpty()) {
            const QImage shown = image.displayedPixels();
            const QSize covering = shown.size().scaled(fill, Qt::KeepAspectRatioByExpanding);
            if (covering.width() < shown.width())
                image = platform::Image(
                    shown.scaled(covering, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        }
        platform::MainQueue::async([image, name, handler] { handler(image, name); });
    });
}

void ImageLoadingManager::stopLoading() {
    m_operationQueue.reset();
    m_groupQueue.reset();
    m_images.clear();
    m_lastRequest.clear();
}

platform::OperationQueue &ImageLoadingManager::queue() {
    if (!m_operationQueue)
        m_operationQueue = std::make_unique<platform::OperationQueue>(kMaxConcurrentLoads);
    return *m_operationQueue;
}

void ImageLoadingManager::queueLoad(platform::OperationQueue &queue,
                                    const std::shared_ptr<ImageLoadingItem> &item) {
    if (!item->startLoading())
        return;
    const std::shared_ptr<LoadingOperation> operation =
        LoadingOperation::operationWithItem(item, m_bundle);
    // A preview that came in may leave older ones over the budget. A load that decoded
    // nothing (failed, or cancelled as the loader stops) has nothing to tell.
    operation->setCompletionBlock([item, handle = std::weak_ptr<ImageLoadingManager *>(m_handle)] {
        // Also for an operation cancelled before it ran, which finishes without its body:
        // the item would otherwise count as loading for good and never be loaded again.
        item->finishLoading();
        if (item->hasImage())
            dropUnusedPreviewsLater(handle);
    });
    queue.addOperation(operation);
}

void ImageLoadingManager::dropUnusedPreviewsLater(
    const std::weak_ptr<ImageLoadingManager *> &handle) {
    platform::MainQueue::async([handle] {
        if (const std::shared_ptr<ImageLoadingManager *> manager = handle.lock())
            (*manager)->dropUnusedPreviews();
    });
}

void ImageLoadingManager::dropUnusedPreviews() {
    struct Unused {
        quint64 lastRequest;
        qint64 bytes;
        QString title;
    };
    QList<Unused> unused;
    qint64 total = 0;
    for (const std::shared_ptr<ImageLoadingItem> &item : std::as_const(m_images)) {
        // A running load may still keep its download in the cache, and a dropped item would
        // let a new request start a second load beside it.
        if (item->isLoading() || item->hasWaitingHandlers())
            continue;
        const qint64 bytes = item->image().pixels().sizeInBytes();
        // Nothing decoded (no preview found): kept so that the next request tries again.
        if (bytes == 0)
            continue;
        unused.append({m_lastRequest.value(item->name()), bytes, item->name()});
        total += bytes;
    }
    const qint64 budget = keptPreviewBytes();
    if (total <= budget)
        return;
    std::sort(unused.begin(), unused.end(),
              [](const Unused &a, const Unused &b) { return a.lastRequest < b.lastRequest; });
    for (const Unused &entry : std::as_const(unused)) {
        if (total <= budget)
            break;
        m_images.remove(entry.title);
        m_lastRequest.remove(entry.title);
        total -= entry.bytes;
    }
}
