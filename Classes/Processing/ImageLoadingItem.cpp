/*
 * Keeps one preview under a mutex beside a main-thread list of waiting handlers. setImage and
 * addCompletionHandler both post callHandlers to the main queue, which empties the list only once
 * an image exists. An atomic flag lets one load at a time claim the item.
 */
#include "ImageLoadingItem.h"

#include "Platform/Core/MainQueue.h"

#include <QMutexLocker>

ImageLoadingItem::ImageLoadingItem(const QString &name, const ImageLoadingHandler &handler)
    : m_name(name) {
    if (handler)
        m_completionHandlers.append(handler);
}

platform::Image ImageLoadingItem::image() const {
    QMutexLocker locker(&m_imageMutex);
    return m_image;
}

bool ImageLoadingItem::hasImage() const {
    QMutexLocker locker(&m_imageMutex);
    return !m_image.isNull();
}

void ImageLoadingItem::setImage(const platform::Image &image) {
    {
        QMutexLocker locker(&m_imageMutex);
        m_image = image;
    }
    checkHandlers();
}

void ImageLoadingItem::addCompletionHandler(const ImageLoadingHandler &handler) {
    if (!handler)
        return;
    if (!m_completionHandlers.contains(handler))
        m_completionHandlers.append(handler);
    checkHandlers();
}

void ImageLoadingItem::checkHandlers() {
    // The captured shared pointer keeps the item alive until the posted check runs, so the item
    // must already be owned by a shared_ptr.
    platform::MainQueue::async([self = shared_from_this()] { self->callHandlers(); });
}

void ImageLoadingItem::callHandlers() {
    const platform::Image loaded = image();
    if (loaded.isNull() || m_completionHandlers.isEmpty())
        return;
    // A handler that asks for this preview again is called again, on a later turn.
    const QList<ImageLoadingHandler> handlers = std::exchange(m_completionHandlers, {});
    for (const ImageLoadingHandler &handler : handlers)
        handler(loaded, m_name);
}

bool ImageLoadingItem::startLoading() {
    // exchange returns the previous value, so only the caller that turns false into true gets
    // true.
    return !m_loading.exchange(true);
}

void ImageLoadingItem::finishLoading() {
    m_loadingComplete = true;
    m_loading = false;
}
