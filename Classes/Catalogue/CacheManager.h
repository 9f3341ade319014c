#pragma once

#include "Image.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <atomic>
#include <optional>

namespace platform {
class Image;
} // namespace platform

// The image store: every image file the application keeps (picked photos, results, copies
// of the newest library photos, the current run's copies), each named by the MD5 digest
// of its content and with an icon of the same name. The shared instance holds the three
// lists the screens show; every file operation is a class method.
class CacheManager {
public:
    static const QString flowImagesUpdateNotification;

    static CacheManager &sharedInstance();

    // The last-used photos and the last-edited results, newest first, at most 12 each;
    // rebuilt from their folder on the first read and whenever flagged. Null when the
    // folder cannot be listed. The list stays the store's: the screens remove records from
    // it. Main thread.
    QList<Image> *recentImages();
    QList<Image> *resultImages();
    // Copies of the newest library photos, newest first. The first read and every read
    // after the flag was set start a refresh and answer the list as it is now; the refresh
    // hands its new list over on the main thread and then posts
    // flowImagesUpdateNotification. Main thread.
    QList<Image> *flowImages();

    bool isNeedToUpdateRecents() const { return m_needToUpdateRecents; }
    void setNeedToUpdateRecents(bool need) { m_needToUpdateRecents = need; }
    bool isNeedToUpdateResults() const { return m_needToUpdateResults; }
    void setNeedToUpdateResults(bool need) { m_needToUpdateResults = need; }
    bool isNeedToUpdateFlow() const { return m_needToUpdateFlow; }
    void setNeedToUpdateFlow(bool need) { m_needToUpdateFlow = need; }

    // The folder's path in the caches directory; the caches directory itself for none.
    static QString pathToCacheFolder(const QString &folderName);
    static void createCacheFolder(const QString &folderName);
    static void deleteImageWithName(const QString &name, const QString &folderName);

    // A sample's bundle image, else the first stored file of that name among the run,
    // last-used, results and flow folders; a null image when there is none.
    static platform::Image getCachedImageWithName(const QString &name);
    // The same for icons.
    static platform::Image getCachedImagePreviewWithName(const QString &name);
    static std::optional<QString> getCachedImagePathWithName(const QString &name);

    // "Recent_" and the file's MD5 digest in lowercase hex; none when it cannot be read.
    static std::optional<QString> nameForImageAtPath(const QString &path);
    // Moves a new photo file into the last-used folder under its content name (or removes
    // it when that content is stored already) and answers the name. None, with the file
    // left where it was, when it cannot be read or moved.
    static std::optional<QString> addImageAtPathToRecents(const QString &path);
    static void addToResults(const QByteArray &data);
    // Moves a file into the flow folder the same way.
    static std::optional<QString> addToFlow(const QString &path);
    // Copies a stored photo or result and its icon into the run folders.
    static void prepareImageForName(const QString &name);
    static void freeProcessedImages();
    // Flags the flow and starts a refresh now.
    static void reloadPhotoFlow();

    // Per-image address files ("<name>.url_state<slot>" beside the icons). Slot 2 of a
    // sample answers the sample host's address of that sample.
    static void saveUrl(const QString &url, const Image &image, int state);
    static std::optional<QString> getURLForRecentImage(const Image &image, int state);
    static void deleteUrlForRecentImage(const Image &image, int state);
    // Removes every address file once the icon folder was last changed a day or more ago.
    static void deleteCachedRecentImages();

    // Archives the object under the key, alone, as a binary keyed archive and writes it
    // atomically: "mutableArray<key>" in the caches directory when inCache, else
    // "mutableDictionary<key>" in the documents directory. False when nothing was written.
    static bool saveObject(const QVariant &object, const QString &key, bool inCache);
    // The object stored under the key; an invalid QVariant when there is no file or it
    // cannot be decoded.
    static QVariant getObjectForKey(const QString &key, bool inCache);

    static QString mutableDataCacheFilePathForKey(const QString &key);
    static QString mutableDataFilePathForKey(const QString &key);

private:
    CacheManager() = default;

    void startFlowRefresh();
    void finishFlowRefresh(const std::optional<QList<Image>> &flow);

    std::optional<QList<Image>> m_recentImages;
    std::optional<QList<Image>> m_resultImages;
    std::optional<QList<Image>> m_flowImages;
    std::atomic<bool> m_needToUpdateRecents{false};
    std::atomic<bool> m_needToUpdateResults{false};
    std::atomic<bool> m_needToUpdateFlow{false};
    // One flow refresh at a time; a request during one runs once it is over.
    bool m_flowRefreshRunning = false;
    bool m_flowRefreshPending = false;
};
