#include "ImageLoadingManager.h"

#include "Catalogue/CacheManager.h"
#include "Catalogue/Group.h"
#include "Catalogue/Template.h"
#include "Core/Bundle.h"
#include "Core/MainQueue.h"
#include "Core/OperationQueue.h"
#include "ImageLoadingItem.h"
#include "LoadingOperation.h"
#include "UI/Image.h"

#include <QCoreApplication>
#include <QList>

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

ImageLoadingManager::ImageLoadingManager(const platform::Bundle &bundle) : m_bundle(bundle) {
    CacheManager::createCacheFolder(LoadingOperation::cacheFolderName);
}

ImageLoadingManager::~ImageLoadingManager() {
    stopLoading();
}

void ImageLoadingManager::preloadImages(const std::shared_ptr<Group> &group) {
    // The old loads stop before new ones start, so that no more than the queue's width run
    // at once; a cancelled load stops waiting for the host at once.
    m_operationQueue.reset();

    // A caller still waiting (a tile of another screen) gets its preview all the same.
    QHash<QString, std::shared_ptr<ImageLoadingItem>> kept;
    QList<std::shared_ptr<ImageLoadingItem>> awaited;
    for (const std::shared_ptr<ImageLoadingItem> &item : std::as_const(m_images)) {
        if (item->hasImage() || !item->hasWaitingHandlers())
            continue;
        // Its load, if any, was cancelled or dropped with the old queue.
        item->finishLoading();
        kept.insert(item->name(), item);
        awaited.append(item);
    }
    m_images = kept;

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
    // The queue outlives this body: destroying a queue waits for the bodies it runs.
    platform::OperationQueue *target = m_operationQueue.get();
    const platform::Bundle *bundle = &m_bundle;
    target->addOperationWithBlock([target, bundle, toLoad] {
        for (const std::shared_ptr<ImageLoadingItem> &item : toLoad)
            queueLoad(*target, *bundle, item);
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
        queueLoad(queue(), m_bundle, item);
    } else if (!item->hasImage() && item->loadingComplete()) {
        // The last load found nothing: try again.
        queueLoad(queue(), m_bundle, item);
    }
    item->addCompletionHandler(handler);
    return item->hasImage();
}

void ImageLoadingManager::loadGroupPreviewForName(const QString &name,
                                                  const ImageLoadingHandler &handler) {
    if (!handler)
        return;
    // A queue of their own: a preload replaces the template queue and drops what waits
    // there, and a group tile would then wait for ever.
    if (!m_groupQueue)
        m_groupQueue = std::make_unique<platform::OperationQueue>(kMaxConcurrentLoads);
    const platform::Bundle *bundle = &m_bundle;
    m_groupQueue->addOperationWithBlock([bundle, name, handler] {
        const platform::Image image =
            platform::Image::fromData(bundle->dataForResource(name, QStringLiteral("jpg")));
        platform::MainQueue::async([image, name, handler] { handler(image, name); });
    });
}

void ImageLoadingManager::stopLoading() {
    m_operationQueue.reset();
    m_groupQueue.reset();
    m_images.clear();
}

platform::OperationQueue &ImageLoadingManager::queue() {
    if (!m_operationQueue)
        m_operationQueue = std::make_unique<platform::OperationQueue>(kMaxConcurrentLoads);
    return *m_operationQueue;
}

void ImageLoadingManager::queueLoad(platform::OperationQueue &queue, const platform::Bundle &bundle,
                                    const std::shared_ptr<ImageLoadingItem> &item) {
    if (item->startLoading())
        queue.addOperation(LoadingOperation::operationWithItem(item, bundle));
}
