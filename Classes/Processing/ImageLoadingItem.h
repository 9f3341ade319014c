#pragma once

#include "ImageLoadingHandler.h"
#include "Platform/UI/Image.h"

#include <QList>
#include <QMutex>
#include <QString>

#include <atomic>
#include <memory>

// One template preview, by title, with the callers waiting for it. The image may be set on
// any thread; the handlers are kept and called on the main thread only. Made with
// std::make_shared, since the handler check holds on to the item.
class ImageLoadingItem : public std::enable_shared_from_this<ImageLoadingItem> {
public:
    explicit ImageLoadingItem(const QString &name, const ImageLoadingHandler &handler = {});

    QString name() const { return m_name; }

    // Any thread.
    platform::Image image() const;
    bool hasImage() const;
    // Stores the image, then schedules the handler check.
    void setImage(const platform::Image &image);

    // Main thread. Ignores none and a handler already waiting; then schedules the check.
    void addCompletionHandler(const ImageLoadingHandler &handler);
    // Any thread: on a later turn of the main queue, when there is an image, calls every
    // waiting handler once, in the order they came, and forgets them.
    void checkHandlers();
    // Main thread.
    bool hasWaitingHandlers() const { return !m_completionHandlers.isEmpty(); }

    // True once a load of this item has ended, whether or not it found an image.
    bool loadingComplete() const { return m_loadingComplete.load(); }
    // Claims the item for one load; false while another load of it is queued or running.
    bool startLoading();
    // Ends the claimed load: the item counts as complete and may be loaded again.
    void finishLoading();
    // Any thread: true from startLoading() to finishLoading().
    bool isLoading() const { return m_loading.load(); }

private:
    void callHandlers();

    const QString m_name;
    mutable QMutex m_imageMutex;
    platform::Image m_image;
    QList<ImageLoadingHandler> m_completionHandlers;
    std::atomic<bool> m_loadingComplete{false};
    std::atomic<bool> m_loading{false};
};
