/*
 * Keeps the application's image files in named folders under the caches directory. Each stored
 * file is named "Recent_" plus the MD5 digest of its content and has an icon of the same name in a
 * matching preview folder. storeFile and makeIconWhenMissing put new photos, results and flow
 * copies in place. rebuildList turns a folder into a newest-first list of at most 12, which the
 * shared instance caches until a need-to-update flag is set. The flow list is refreshed from the
 * saved-photos album, and its result is handed to the main queue, where finishFlowRefresh installs
 * it and runs at most one queued request after it.
 */
#include "CacheManager.h"

#include "Platform/Core/AtomicFileWriter.h"
#include "Platform/Core/Bundle.h"
#include "Platform/Core/FileManager.h"
#include "Platform/Core/HomeRoot.h"
#include "Platform/Core/KeyedArchiver.h"
#include "Platform/Core/KeyedUnarchiver.h"
#include "Platform/Core/MainQueue.h"
#include "Platform/Core/NotificationCenter.h"
#include "Platform/Core/ServiceSettings.h"
#include "Platform/Services/PhotoLibrary.h"
#include "Platform/UI/Image.h"
#include "Utilities/TWImagesHelper.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <algorithm>

namespace {

// Folder names under the caches directory; each image folder has a preview folder that holds icons
// under the same file names.
const QString recentFolder = QStringLiteral("RecentImages");
const QString recentPreviewFolder = QStringLiteral("RecentImagesPreviews");
const QString resultsFolder = QStringLiteral("ResultsFolder");
const QString resultsPreviewFolder = QStringLiteral("ResultsPreviewFolder");
const QString flowFolder = QStringLiteral("FlowFolder");
const QString flowPreviewFolder = QStringLiteral("FlowPreviewsFolder");
const QString processFolder = QStringLiteral("ProcessFolder");
const QString processPreviewFolder = QStringLiteral("ProcessPreviewFolder");

// Lookup order for stored images: run copies first, then last-used, results and flow;
// previewFolders keeps the same order for icons.
const QStringList imageFolders = {processFolder, recentFolder, resultsFolder, flowFolder};
const QStringList previewFolders = {processPreviewFolder, recentPreviewFolder, resultsPreviewFolder,
                                    flowPreviewFolder};

// listLimit caps the last-used and results lists; flowLimit caps both the photos taken from each
// album and the flow list as a whole.
constexpr qsizetype listLimit = 12;
constexpr qsizetype flowLimit = 5;
// The address slot in which a sample image answers the samples service's URL instead of a stored
// address file.
constexpr int uploadUrlState = 2;

QString archivePath(const QString &key, bool inCache) {
    return inCache ? CacheManager::mutableDataCacheFilePathForKey(key)
                   : CacheManager::mutableDataFilePathForKey(key);
}

QString pathIn(const QString &folderName, const QString &name) {
    return QDir(CacheManager::pathToCacheFolder(folderName)).filePath(name);
}

// 1 to 3 for "sample_1.jpg" to "sample_3.jpg", else 0.
int sampleNumber(const QString &name) {
    for (int number = 1; number <= 3; ++number) {
        if (name == QStringLiteral("sample_%1.jpg").arg(number))
            return number;
    }
    return 0;
}

// Folders are tried in the order given, so when the same name is stored twice the earlier folder's
// file wins.
QString firstExistingPath(const QStringList &folders, const QString &name) {
    for (const QString &folder : folders) {
        const QString path = pathIn(folder, name);
        if (QFileInfo(path).isFile())
            return path;
    }
    return {};
}

platform::Image cachedImage(const QString &name, const QString &bundlePrefix,
                            const QStringList &folders) {
    // Samples come from the bundle, not the folders: "sample_2.jpg" with prefix "icon_" looks up
    // icon_2.jpg. A missing bundle file falls through to the stored folders.
    if (const int sample = sampleNumber(name)) {
        const QString path = platform::Bundle::main().pathForResource(
            bundlePrefix + QString::number(sample), QStringLiteral("jpg"));
        if (!path.isEmpty())
            return platform::Image::fromFile(path);
    }
    const QString path = firstExistingPath(folders, name);
    return path.isEmpty() ? platform::Image() : platform::Image::fromFile(path);
}

// For an image named Recent_ab.jpg and state 2, this gives
// <caches>/RecentImagesPreviews/Recent_ab.jpg.url_state2.
QString urlFilePath(const Image &image, int state) {
    return QStringLiteral("%1/%2.url_state%3")
        .arg(CacheManager::pathToCacheFolder(recentPreviewFolder), image.name())
        .arg(state);
}

// The last-used (by modification) or last-edited (by creation) list: the newest 12 of the
// folder; the files of the others and their icons are removed.
std::optional<QList<Image>> rebuildList(const QString &folderName, const QString &previewName,
                                        bool byModification) {
    // The folders are made first, so a first run lists an empty folder instead of answering none.
    CacheManager::createCacheFolder(folderName);
    CacheManager::createCacheFolder(previewName);
    const QFileInfo folder(CacheManager::pathToCacheFolder(folderName));
    if (!folder.isDir() || !folder.isReadable())
        return std::nullopt;
    QList<Image> images;
    const QFileInfoList entries =
        QDir(folder.filePath()).entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo &entry : entries) {
        // A file named img.jpg is removed from the last-used folder instead of being listed;
        // addToResults uses the same name as its temporary file in the results folder.
        if (byModification && entry.fileName() == QLatin1String("img.jpg")) {
            QFile::remove(entry.filePath());
            continue;
        }
        if (entry.suffix() != QLatin1String("jpg"))
            continue;
        // Results are dated by creation when the file system reports it, else by modification,
        // which is the only date used for last-used photos.
        QDateTime date = entry.lastModified();
        if (!byModification && entry.birthTime().isValid())
            date = entry.birthTime();
        images.append(Image(entry.fileName(), date));
    }
    // The newest date comes first; stable_sort keeps directory order among equal dates.
    std::stable_sort(images.begin(), images.end(), [](const Image &a, const Image &b) {
        return a.creationDate() > b.creationDate();
    });
    // Entries past the twelfth are deleted from disk together with their icons: with 15 files, the
    // three oldest go.
    while (images.size() > listLimit) {
        const QString name = images.takeLast().name();
        QFile::remove(pathIn(folderName, name));
        QFile::remove(pathIn(previewName, name));
    }
    return images;
}

// Moves a new file into a store folder under its content name, or drops it when that
// content is there already. None when the file cannot be read or moved; it then stays.
struct Stored {
    QString name;
    bool isNew = false;
};

std::optional<Stored> storeFile(const QString &path, const QString &folderName,
                                const QString &previewName) {
    // The content digest becomes the stored name, so two copies of the same photo map to one file.
    const std::optional<QString> digestName = CacheManager::nameForImageAtPath(path);
    if (!digestName)
        return std::nullopt;
    const QString name = *digestName + QStringLiteral(".jpg");
    CacheManager::createCacheFolder(folderName);
    CacheManager::createCacheFolder(previewName);
    const QString target = pathIn(folderName, name);
    // When the same content is already stored, the incoming file is dropped and isNew is false, so
    // addToResults and addToFlow skip the icon.
    if (QFileInfo::exists(target)) {
        QFile::remove(path);
        return Stored{name, false};
    }
    switch (platform::FileManager::moveItem(path, target)) {
    case platform::FileManager::MoveResult::Moved:
        return Stored{name, true};
    // The target turned up before the move could happen; this is handled as content already
    // stored.
    case platform::FileManager::MoveResult::DestinationExists:
        QFile::remove(path);
        return Stored{name, false};
    // The source file stays where it was and the caller gets none.
    case platform::FileManager::MoveResult::Failed:
        break;
    }
    return std::nullopt;
}

void makeIconWhenMissing(const QString &name, const QString &folderName,
                         const QString &previewName) {
    // An icon is made only when none exists, so an existing icon is never rebuilt.
    const QString icon = pathIn(previewName, name);
    if (!QFileInfo::exists(icon))
        TWImagesHelper::makeIconForFileName(pathIn(folderName, name), icon);
}

// Copies the newest photos of the albums into the flow folder and removes every other
// flow file. None when the albums hold no photo.
std::optional<QList<Image>> copyNewestPhotos(const QList<platform::PhotoAlbum> &albums) {
    QList<platform::PhotoAsset> found;
    // Up to five assets are taken from each album. With two albums that gives up to ten
    // candidates, and the loop below keeps the first five.
    for (const platform::PhotoAlbum &album : albums)
        found.append(album.assets().mid(0, flowLimit));
    if (found.isEmpty())
        return std::nullopt;
    CacheManager::createCacheFolder(flowFolder);
    QList<Image> flow;
    for (const platform::PhotoAsset &asset : found.mid(0, flowLimit)) {
        // A name of this refresh's own, so that nothing else writes over the copy.
        const QString copy =
            pathIn(flowFolder,
                   QStringLiteral(".flow-%1.tmp").arg(QUuid::createUuid().toString(QUuid::Id128)));
        std::optional<QString> name;
        // A failed save yields no name. The copy is removed in every case, which clears it after a
        // failed save or a failed move.
        if (TWImagesHelper::saveAssetRepresentation(asset.defaultRepresentation(), copy))
            name = CacheManager::addToFlow(copy);
        QFile::remove(copy);
        if (name)
            flow.append(Image(*name, QDateTime()));
    }
    // Any flow file not in the new list is removed along with its icon; this includes older copies
    // and leftover temporary files.
    const QStringList entries = QDir(CacheManager::pathToCacheFolder(flowFolder))
                                    .entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &entry : entries) {
        const bool listed = std::any_of(flow.cbegin(), flow.cend(),
                                        [&](const Image &image) { return image.name() == entry; });
        if (!listed) {
            QFile::remove(pathIn(flowFolder, entry));
            QFile::remove(pathIn(flowPreviewFolder, entry));
        }
    }
    return flow;
}

} // namespace

const QString CacheManager::flowImagesUpdateNotification =
    QStringLiteral("kFlowImagesUpdateNotification");

CacheManager &CacheManager::sharedInstance() {
    // A function-local static is built once, on first use.
    static CacheManager instance;
    return instance;
}

QList<Image> *CacheManager::recentImages() {
    // The list is rebuilt on the first read or after setNeedToUpdateRecents(true). A rebuild that
    // fails stores none, so the next read tries again.
    if (!m_recentImages || m_needToUpdateRecents) {
        m_recentImages = rebuildList(recentFolder, recentPreviewFolder, true);
        m_needToUpdateRecents = false;
    }
    // Null only when the last rebuild could not list the folder.
    return m_recentImages ? &*m_recentImages : nullptr;
}

QList<Image> *CacheManager::resultImages() {
    // Rebuilt the same way as the last-used list, but dated by creation.
    if (!m_resultImages || m_needToUpdateResults) {
        m_resultImages = rebuildList(resultsFolder, resultsPreviewFolder, false);
        m_needToUpdateResults = false;
    }
    return m_resultImages ? &*m_resultImages : nullptr;
}

QList<Image> *CacheManager::flowImages() {
    // The refresh finishes later on the main queue; this answers the list as it is now, which is
    // empty right after startFlowRefresh resets it.
    if (!m_flowImages || m_needToUpdateFlow) {
        startFlowRefresh();
        m_needToUpdateFlow = false;
    }
    return &*m_flowImages;
}

void CacheManager::startFlowRefresh() {
    // A request during a refresh is only remembered; several such requests collapse into one
    // rerun.
    if (m_flowRefreshRunning) {
        m_flowRefreshPending = true;
        return;
    }
    m_flowRefreshRunning = true;
    createCacheFolder(flowFolder);
    createCacheFolder(flowPreviewFolder);
    // The shown list is emptied at once, before the new photos arrive.
    m_flowImages = QList<Image>();
    platform::PhotoLibrary().enumerateAlbums(
        platform::PhotoAlbum::SavedPhotos,
        [](const QList<platform::PhotoAlbum> &albums,
           const std::optional<platform::PhotoLibraryError> &error) {
            // An error, or albums with no photo, leaves flow as none; finishFlowRefresh then keeps
            // the emptied list and posts nothing.
            std::optional<QList<Image>> flow;
            if (!error)
                flow = copyNewestPhotos(albums);
            // The result crosses to the main queue, where the list and the running flags are read
            // and written.
            platform::MainQueue::async(
                [flow] { CacheManager::sharedInstance().finishFlowRefresh(flow); });
        });
}

void CacheManager::finishFlowRefresh(const std::optional<QList<Image>> &flow) {
    if (flow) {
        m_flowImages = *flow;
        platform::NotificationCenter::defaultCenter().post(flowImagesUpdateNotification);
    }
    m_flowRefreshRunning = false;
    // A pending request starts a new refresh only after this one has cleared the running flag.
    if (m_flowRefreshPending) {
        m_flowRefreshPending = false;
        startFlowRefresh();
    }
}

QString CacheManager::pathToCacheFolder(const QString &folderName) {
    const QString caches = platform::HomeRoot::cachesDirectory();
    // An empty folder name answers the caches directory itself.
    return folderName.isEmpty() ? caches : QDir(caches).filePath(folderName);
}

void CacheManager::createCacheFolder(const QString &folderName) {
    // mkdir makes only the last level and does nothing when the folder already exists.
    QDir().mkdir(pathToCacheFolder(folderName));
}

void CacheManager::deleteImageWithName(const QString &name, const QString &folderName) {
    QFile::remove(pathIn(folderName, name));
}

platform::Image CacheManager::getCachedImageWithName(const QString &name) {
    return cachedImage(name, QStringLiteral("sample_"), imageFolders);
}

platform::Image CacheManager::getCachedImagePreviewWithName(const QString &name) {
    return cachedImage(name, QStringLiteral("icon_"), previewFolders);
}

std::optional<QString> CacheManager::getCachedImagePathWithName(const QString &name) {
    // The name is split for the bundle lookup: "sample_1.jpg" becomes base "sample_1" and suffix
    // "jpg". Any bundled file of that name wins over stored ones.
    const QFileInfo parts(name);
    const QString bundled =
        platform::Bundle::main().pathForResource(parts.completeBaseName(), parts.suffix());
    if (!bundled.isEmpty())
        return bundled;
    const QString stored = firstExistingPath(imageFolders, name);
    if (stored.isEmpty())
        return std::nullopt;
    return stored;
}

std::optional<QString> CacheManager::nameForImageAtPath(const QString &path) {
    QFile file(path);
    // Unbuffered, because the loop reads its own 64 KiB blocks.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return std::nullopt;
    QCryptographicHash digest(QCryptographicHash::Md5);
    QByteArray block(65536, Qt::Uninitialized);
    for (;;) {
        const qint64 count = file.read(block.data(), block.size());
        // A read error answers none instead of a digest of part of the file.
        if (count < 0)
            return std::nullopt;
        if (count == 0)
            break;
        digest.addData(QByteArrayView(block.constData(), count));
    }
    // toHex gives lowercase hex, so the name is "Recent_" followed by 32 characters.
    return QStringLiteral("Recent_") + QString::fromLatin1(digest.result().toHex());
}

std::optional<QString> CacheManager::addImageAtPathToRecents(const QString &path) {
    const std::optional<Stored> stored = storeFile(path, recentFolder, recentPreviewFolder);
    if (!stored)
        return std::nullopt;
    makeIconWhenMissing(stored->name, recentFolder, recentPreviewFolder);
    // The flag makes the next recentImages() call rebuild the list.
    sharedInstance().setNeedToUpdateRecents(true);
    return stored->name;
}

void CacheManager::addToResults(const QByteArray &data) {
    createCacheFolder(resultsFolder);
    createCacheFolder(resultsPreviewFolder);
    // The data is written to a fixed temporary name, then stored under its digest like any other
    // file; if the write fails, nothing is stored.
    const QString temporary = pathIn(resultsFolder, QStringLiteral("img.jpg"));
    if (!platform::AtomicFileWriter::writeFile(temporary, data))
        return;
    const std::optional<Stored> stored = storeFile(temporary, resultsFolder, resultsPreviewFolder);
    if (!stored)
        return;
    // Content already stored keeps its icon; the results list is flagged either way.
    if (stored->isNew)
        makeIconWhenMissing(stored->name, resultsFolder, resultsPreviewFolder);
    sharedInstance().setNeedToUpdateResults(true);
}

std::optional<QString> CacheManager::addToFlow(const QString &path) {
    const std::optional<Stored> stored = storeFile(path, flowFolder, flowPreviewFolder);
    if (!stored)
        return std::nullopt;
    if (stored->isNew)
        makeIconWhenMissing(stored->name, flowFolder, flowPreviewFolder);
    return stored->name;
}

void CacheManager::prepareImageForName(const QString &name) {
    createCacheFolder(processFolder);
    createCacheFolder(processPreviewFolder);
    const auto copyFirst = [&name](const QStringList &sources, const QString &target) {
        const QString source = firstExistingPath(sources, name);
        // QFile::copy leaves an existing target as it is.
        if (!source.isEmpty())
            QFile::copy(source, pathIn(target, name));
    };
    // The photo is copied first, then its icon. When a name is in both folders, the last-used
    // folder wins over results.
    copyFirst({recentFolder, resultsFolder}, processFolder);
    copyFirst({recentPreviewFolder, resultsPreviewFolder}, processPreviewFolder);
}

void CacheManager::freeProcessedImages() {
    for (const QString &folderName : {processFolder, processPreviewFolder}) {
        const QString folder = pathToCacheFolder(folderName);
        // Only .jpg entries are removed; other files in the run folders stay.
        const QStringList entries = QDir(folder).entryList(QDir::Files | QDir::Hidden);
        for (const QString &entry : entries) {
            if (QFileInfo(entry).suffix() == QLatin1String("jpg"))
                QFile::remove(QDir(folder).filePath(entry));
        }
    }
}

void CacheManager::reloadPhotoFlow() {
    CacheManager &store = sharedInstance();
    // The refresh starts right away instead of on the next flowImages() read. The flag stays set,
    // so that next read starts one more refresh, or queues one if this refresh is still running.
    store.setNeedToUpdateFlow(true);
    store.startFlowRefresh();
}

void CacheManager::saveUrl(const QString &url, const Image &image, int state) {
    // An empty address writes nothing and leaves any earlier file as it is.
    if (url.isEmpty())
        return;
    createCacheFolder(recentPreviewFolder);
    platform::AtomicFileWriter::writeFile(urlFilePath(image, state), url.toUtf8());
}

std::optional<QString> CacheManager::getURLForRecentImage(const Image &image, int state) {
    if (state == uploadUrlState) {
        // For slot 2 of sample_1.jpg to sample_3.jpg, the address is built from the samples base
        // URL without reading a file.
        if (const int sample = sampleNumber(image.name())) {
            QString base = platform::ServiceSettings::shared()
                               .baseUrl(platform::ServiceSettings::Service::Samples)
                               .toString();
            // Trailing slashes are trimmed, so a base of "b/" or "b" both give
            // "b/lumatic/samples/1.jpg".
            while (base.endsWith(QLatin1Char('/')))
                base.chop(1);
            return base + QStringLiteral("/lumatic/samples/%1.jpg").arg(sample);
        }
    }
    QFile file(urlFilePath(image, state));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    // A read error answers none instead of a partial address.
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return QString::fromUtf8(bytes);
}

void CacheManager::deleteUrlForRecentImage(const Image &image, int state) {
    if (QFileInfo(pathToCacheFolder(recentPreviewFolder)).isDir())
        QFile::remove(urlFilePath(image, state));
}

void CacheManager::deleteCachedRecentImages() {
    const QString folder = pathToCacheFolder(recentPreviewFolder);
    const QFileInfo folderInfo(folder);
    if (!folderInfo.isDir())
        return;
    // The folder's own date, read once: removing an entry changes it.
    const QDateTime changed = folderInfo.lastModified();
    if (!changed.isValid())
        return;
    // abs treats a folder date in the future like one in the past. Under 86400 seconds, one day,
    // nothing is removed.
    const qint64 age = std::abs(changed.secsTo(QDateTime::currentDateTimeUtc()));
    if (age < 86400)
        return;
    const QStringList entries = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &entry : entries) {
        const QString suffix = QFileInfo(entry).suffix();
        // Everything except the icons (.jpg and .jpeg) is removed, which takes every address file.
        if (suffix != QLatin1String("jpg") && suffix != QLatin1String("jpeg"))
            QFile::remove(QDir(folder).filePath(entry));
    }
}

bool CacheManager::saveObject(const QVariant &object, const QString &key, bool inCache) {
    // archivedData answers none on failure, and then nothing is written.
    const std::optional<QByteArray> data =
        platform::KeyedArchiver::archivedData(object, key, platform::PropertyList::Format::Binary);
    if (!data)
        return false;
    const QString path = archivePath(key, inCache);
    // mkpath makes every missing parent level before the write.
    QDir().mkpath(QFileInfo(path).absolutePath());
    return platform::AtomicFileWriter::writeFile(path, *data);
}

QVariant CacheManager::getObjectForKey(const QString &key, bool inCache) {
    QFile file(archivePath(key, inCache));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const std::optional<QVariant> object =
        platform::KeyedUnarchiver::unarchivedObject(file.readAll(), key);
    return object ? *object : QVariant();
}

QString CacheManager::mutableDataCacheFilePathForKey(const QString &key) {
    // The key is appended with no separator: key "Groups" gives <caches>/mutableArrayGroups.
    return QDir(platform::HomeRoot::cachesDirectory())
        .filePath(QStringLiteral("mutableArray") + key);
}

QString CacheManager::mutableDataFilePathForKey(const QString &key) {
    return QDir(platform::HomeRoot::documentsDirectory())
        .filePath(QStringLiteral("mutableDictionary") + key);
}
