/*
 * Exercises CacheManager's on-disk stores, with a fresh test home for each case. It covers recents
 * and results named by a digest of their content, lists rebuilt from their folders only when
 * flagged, run copies, cached-image lookup, per-state address files with their stale clean-up, and
 * the photo flow copied from the library off the main thread. Helpers write files with chosen
 * modification times, build distinct JPEGs and compute the expected store names. The manager is
 * one shared instance, so init raises all three update flags and hooks a counter to flow
 * notifications. cleanup lets pending pool work and queued main-thread events finish before the
 * home is torn down.
 */
#include "Catalogue/CacheManager.h"
#include "Platform/Core/Bundle.h"
#include "Platform/Core/HomeRoot.h"
#include "Platform/Core/NotificationCenter.h"
#include "Platform/Core/ServiceSettings.h"
#include "Platform/Services/PhotoLibrary.h"
#include "Platform/UI/Image.h"
#include "TestHome.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QSet>
#include <QThreadPool>
#include <QtTest>

#include <fcntl.h>
#include <memory>
#include <sys/stat.h>

using platform::PhotoLibrary;

namespace {

// Resolves a named folder under the caches directory that HomeRoot reports; the tests expect the
// store's folders to live there.
QString cacheFolder(const QString &folder) {
    return QDir(platform::HomeRoot::cachesDirectory()).filePath(folder);
}

QString cachePath(const QString &folder, const QString &name) {
    return QDir(cacheFolder(folder)).filePath(name);
}

// Creates any absent parent folders, then writes the bytes; a failed open or a short write ends
// the run through qFatal. An invalid modified date leaves the file time as written.
void writeFile(const QString &path, const QByteArray &bytes, const QDateTime &modified = {}) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    // Written out first, or closing the file would stamp it again.
    file.flush();
    if (modified.isValid())
        file.setFileTime(modified, QFileDevice::FileModificationTime);
}

// Answers an empty array when the file cannot be opened, so a comparison against empty bytes also
// passes for an absent file.
QByteArray fileBytes(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A small JPEG photo whose bytes differ for every seed.
QByteArray photoBytes(int seed, QSize size = QSize(240, 180)) {
    // Fill hue is (seed*37) mod 360 and value is 100 + seed mod 150, and one top-row pixel is
    // marked at column seed mod width. Seed 100 gives hue 100, value 200 and the mark at x 100.
    QImage pixels(size, QImage::Format_RGB32);
    pixels.fill(QColor::fromHsv((seed * 37) % 360, 200, 100 + seed % 150));
    pixels.setPixel(seed % size.width(), 0, qRgb(seed % 256, 255, 0));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Encodes at quality 90; a failed encode aborts rather than handing back an empty photo.
    if (!pixels.save(&buffer, "JPEG", 90))
        qFatal("cannot encode a photo");
    return bytes;
}

// Expected name of a stored photo: Recent_ plus the lowercase hex MD5 of its bytes plus .jpg.
QString storeName(const QByteArray &bytes) {
    return "Recent_" +
           QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex()) +
           ".jpg";
}

QStringList names(const QList<Image> &images) {
    QStringList result;
    for (const Image &image : images)
        result.append(image.name());
    return result;
}

// Lists plain, hidden and system files sorted by name, so stray dot-files are seen and comparisons
// do not depend on order; a folder that does not exist gives an empty list.
QStringList folderEntries(const QString &folder) {
    return QDir(cacheFolder(folder))
        .entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

// Sets both the access and modification time of a path through utimensat, since Qt's setFileTime
// works on an open file and a folder cannot be opened as one.
void setFolderTime(const QString &folder, const QDateTime &time) {
    const qint64 ms = time.toMSecsSinceEpoch();
    // Splits milliseconds into seconds and nanoseconds: 1500 ms gives {1, 500000000}.
    const timespec stamp{ms / 1000, (ms % 1000) * 1000000};
    const timespec both[2] = {stamp, stamp};
    // Flag 0 follows symbolic links; a failure aborts the run.
    if (::utimensat(AT_FDCWD, QFile::encodeName(folder).constData(), both, 0) != 0)
        qFatal("cannot date %s", qPrintable(folder));
}

// Lets every photo-library request and every hand-over to the main thread run out.
void settle() {
    // Loops because processing events can queue new pool work, and a pool that drained before
    // those events ran would otherwise look idle too early.
    do {
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
    } while (QThreadPool::globalInstance()->activeThreadCount() > 0);
}

} // namespace

// Each slot runs against the shared CacheManager; every _data slot feeds rows to the slot of the
// same name, and init and cleanup wrap every row.
class CacheManagerTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void contentName_data();
    void contentName();
    void unreadableFileGetsNoName_data();
    void unreadableFileGetsNoName();
    void samePhotoIsStoredOnce();
    void recentListKeepsTheTwelveNewest();
    void resultListDropsTheOldestCreated();
    void listIsTheStoresUntilFlagged();
    void unlistableFolderGivesNoList();
    void resultIsStoredOnceByContent();
    void runCopies_data();
    void runCopies();
    void freeProcessedImagesRemovesOnlyJpegs();
    void cachedImagePath_data();
    void cachedImagePath();
    void cachedImages_data();
    void cachedImages();
    void urlFileRoundTrip();
    void sampleAddresses_data();
    void sampleAddresses();
    void staleUrlFileCleanup_data();
    void staleUrlFileCleanup();
    void photoFlowCopiesTheNewestPhotos_data();
    void photoFlowCopiesTheNewestPhotos();
    void photoFlowOfAnEmptyAlbum();
    void photoFlowRefreshesOneAtATime();

private:
    // Puts photos into the library's saved-photos album, each added a minute after the
    // previous one; answers their bytes, oldest first.
    QList<QByteArray> addLibraryPhotos(int count);
    // Waits for that many flow notifications and for every refresh to end.
    bool waitForFlowPosts(int posts);

    // Recreated in init for every row and reset in cleanup, so each row starts with its own home
    // path.
    std::unique_ptr<TestHome> m_home;
    // Identity under which the flow-notification block is registered and later removed.
    QObject m_observer;
    // Count of flow update notifications seen since init; the photo-flow tests compare against it.
    int m_flowPosts = 0;
};

void CacheManagerTest::init() {
    // The shared instance outlives each row, so all three flags are raised below to make the next
    // list reads rescan this home rather than answer lists from an earlier row.
    m_home = std::make_unique<TestHome>();
    CacheManager &store = CacheManager::sharedInstance();
    store.setNeedToUpdateRecents(true);
    store.setNeedToUpdateResults(true);
    store.setNeedToUpdateFlow(true);
    m_flowPosts = 0;
    // Counts every flow update notification, whatever its sender.
    platform::NotificationCenter::defaultCenter().addObserver(
        &m_observer, CacheManager::flowImagesUpdateNotification, nullptr,
        [this](const platform::Notification &) { ++m_flowPosts; });
}

void CacheManagerTest::cleanup() {
    // Settled first, so that no refresh started by this row posts after the observer is gone or
    // writes into a home already torn down.
    settle();
    platform::NotificationCenter::defaultCenter().removeObserver(&m_observer);
    m_home.reset();
}

QList<QByteArray> CacheManagerTest::addLibraryPhotos(int count) {
    // The album path comes from a fresh PhotoLibrary; dates start one day back so every photo lies
    // in the past.
    const QString album = PhotoLibrary().savedPhotosPath();
    const QDateTime start = QDateTime::currentDateTime().addDays(-1);
    QList<QByteArray> photos;
    for (int i = 0; i < count; ++i) {
        photos.append(photoBytes(100 + i));
        // Files are named IMG_0001.JPG upward with seeds 100 and up; photo i is dated start plus i
        // minutes, so the last one appended is the newest.
        writeFile(QStringLiteral("%1/IMG_%2.JPG").arg(album).arg(i + 1, 4, 10, QLatin1Char('0')),
                  photos.last(), start.addSecs(60 * i));
    }
    return photos;
}

void CacheManagerTest::contentName_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("expected");

    // These two rows give the expected name literally, without the .jpg that storeName adds; the
    // sized rows compute it with the same MD5 hex.
    QTest::newRow("empty file") << QByteArray() << "Recent_d41d8cd98f00b204e9800998ecf8427e";
    QTest::newRow("abc") << QByteArray("abc") << "Recent_900150983cd24fb0d6963f7d28e17f72";
    // Lengths just under, at and just over 65536 bytes, and three such blocks plus 17, check names
    // of larger files around those block edges.
    for (const int size : {65535, 65536, 65537, 3 * 65536 + 17}) {
        QByteArray bytes(size, Qt::Uninitialized);
        // Filling with i mod 251 keeps the pattern from repeating on a 256-byte stride.
        for (int i = 0; i < size; ++i)
            bytes[i] = char(i % 251);
        QTest::addRow("%d bytes", size)
            << bytes
            << "Recent_" + QString::fromLatin1(
                               QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
    }
}

void CacheManagerTest::contentName() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, expected);
    const QString path = m_home->path() + "/photo.bin";
    // The same path is rewritten for every row, so only the content differs between rows.
    writeFile(path, bytes);
    QCOMPARE(CacheManager::nameForImageAtPath(path), std::optional<QString>(expected));
}

void CacheManagerTest::unreadableFileGetsNoName_data() {
    QTest::addColumn<QString>("path");
    QTest::newRow("missing file") << "missing.jpg";
    QTest::newRow("folder") << "folder.jpg";
}

void CacheManagerTest::unreadableFileGetsNoName() {
    QFETCH(QString, path);
    // Made for every row, so the folder row finds its path existing and the missing-file row runs
    // with a folder beside it.
    QDir(m_home->path()).mkdir("folder.jpg");
    const QString full = QDir(m_home->path()).filePath(path);
    QCOMPARE(CacheManager::nameForImageAtPath(full), std::nullopt);

    // Reading the list first clears the recents flag, so the check below shows that a failed add
    // leaves it down.
    QVERIFY(CacheManager::sharedInstance().recentImages());
    QCOMPARE(CacheManager::addImageAtPathToRecents(full), std::nullopt);
    QVERIFY(!CacheManager::sharedInstance().isNeedToUpdateRecents());
    QVERIFY(folderEntries("RecentImages").isEmpty());
    // A failed add deletes nothing: the folder stays and the absent file stays absent.
    QCOMPARE(QFileInfo::exists(full), path == "folder.jpg");
}

void CacheManagerTest::samePhotoIsStoredOnce() {
    const QByteArray photo = photoBytes(1);
    const QString name = storeName(photo);
    const QString first = m_home->path() + "/first.jpg";
    writeFile(first, photo);
    // An add moves the source: it is gone afterwards, its bytes sit in RecentImages under the
    // digest name, an icon appears in RecentImagesPreviews and the recents flag is raised.
    QCOMPARE(CacheManager::addImageAtPathToRecents(first), std::optional<QString>(name));
    QVERIFY(!QFile::exists(first));
    QCOMPARE(fileBytes(cachePath("RecentImages", name)), photo);
    QVERIFY(QFile::exists(cachePath("RecentImagesPreviews", name)));
    QVERIFY(CacheManager::sharedInstance().isNeedToUpdateRecents());

    // The same content again, with its icon lost meanwhile.
    QVERIFY(QFile::remove(cachePath("RecentImagesPreviews", name)));
    const QString second = m_home->path() + "/second.jpg";
    writeFile(second, photo);
    // The same content gives the same name and one stored file, and the lost icon is made again.
    QCOMPARE(CacheManager::addImageAtPathToRecents(second), std::optional<QString>(name));
    QVERIFY(!QFile::exists(second));
    QCOMPARE(folderEntries("RecentImages"), QStringList{name});
    QCOMPARE(fileBytes(cachePath("RecentImages", name)), photo);
    QVERIFY(QFile::exists(cachePath("RecentImagesPreviews", name)));
    QCOMPARE(names(*CacheManager::sharedInstance().recentImages()), QStringList{name});
}

void CacheManagerTest::recentListKeepsTheTwelveNewest() {
    const QDateTime now = QDateTime::currentDateTime();
    QStringList newestFirst;
    // Made in an order unlike their dates: photo i was last used i hours ago.
    for (const int age : {7, 0, 14, 3, 11, 1, 9, 13, 2, 5, 12, 4, 8, 10, 6}) {
        // Names are zero-padded to 32 digits, so age 7 gives 31 zeros followed by 7, the same
        // length as a digest name.
        const QString name = QStringLiteral("Recent_%1.jpg").arg(age, 32, 10, QLatin1Char('0'));
        writeFile(cachePath("RecentImages", name), photoBytes(age), now.addSecs(-3600 * age));
        writeFile(cachePath("RecentImagesPreviews", name), "icon");
    }
    // The expected order is by modification time, newest first, which is ages 0 to 14 ascending.
    for (int age = 0; age < 15; ++age)
        newestFirst.append(QStringLiteral("Recent_%1.jpg").arg(age, 32, 10, QLatin1Char('0')));
    // The rebuild is expected to remove img.jpg, while notes.txt, not a .jpg, stays.
    writeFile(cachePath("RecentImages", "img.jpg"), "stray work file", now);
    writeFile(cachePath("RecentImages", "notes.txt"), "not a photo", now);
    // Age 13 falls outside the newest twelve; its state-2 address file is written before the
    // rebuild to show that pruning the photo leaves that file in place.
    const Image dropped(newestFirst[13], {});
    CacheManager::saveUrl("http://upload.test/13", dropped, 2);

    const QList<Image> *recent = CacheManager::sharedInstance().recentImages();
    QVERIFY(recent);
    // Twelve are kept, ages 0 to 11; ages 12, 13 and 14 go together with their icons.
    QCOMPARE(names(*recent), newestFirst.mid(0, 12));
    // The record's creation date equals the modification time that writeFile set on the newest
    // file.
    QCOMPARE(recent->first().creationDate(), now);
    for (const QString &name : newestFirst.mid(12)) {
        QVERIFY2(!QFile::exists(cachePath("RecentImages", name)), qPrintable(name));
        QVERIFY2(!QFile::exists(cachePath("RecentImagesPreviews", name)), qPrintable(name));
    }
    for (const QString &name : newestFirst.mid(0, 12))
        QVERIFY(QFile::exists(cachePath("RecentImagesPreviews", name)));
    QVERIFY(!QFile::exists(cachePath("RecentImages", "img.jpg")));
    QVERIFY(QFile::exists(cachePath("RecentImages", "notes.txt")));
    // Address files wait for their own clean-up.
    QCOMPARE(CacheManager::getURLForRecentImage(dropped, 2),
             std::optional<QString>("http://upload.test/13"));
}

void CacheManagerTest::resultListDropsTheOldestCreated() {
    const QDateTime now = QDateTime::currentDateTime();
    const QString oldest = cachePath("ResultsFolder", "Recent_oldest.jpg");
    writeFile(oldest, photoBytes(0));
    // The creation time is read from the file system; where none is kept, ordering by creation
    // cannot be tested.
    const QDateTime born = QFileInfo(oldest).birthTime();
    if (!born.isValid())
        QSKIP("this file system keeps no creation times");
    // Make sure every other result is created later than the first.
    while (QDateTime::currentDateTime() <= born) {
    }
    writeFile(cachePath("ResultsPreviewFolder", "Recent_oldest.jpg"), "icon");
    // Modification dates the other way round: the list must go by creation.
    {
        // Opened read-write only so setFileTime has an open file; nothing is written, so closing
        // at scope end keeps the future date.
        QFile file(oldest);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(now.addSecs(3600), QFileDevice::FileModificationTime));
    }
    // Twelve more, each modified i days back but created after the first, so by modification
    // Recent_oldest looks newest and by creation it is the oldest of thirteen.
    for (int i = 1; i <= 12; ++i) {
        const QString name = QStringLiteral("Recent_%1.jpg").arg(i);
        writeFile(cachePath("ResultsFolder", name), photoBytes(i), now.addDays(-i));
        writeFile(cachePath("ResultsPreviewFolder", name), "icon");
    }

    const QList<Image> *results = CacheManager::sharedInstance().resultImages();
    QVERIFY(results);
    // Thirteen results with room for twelve: the earliest created goes from disk too, together
    // with its icon.
    QCOMPARE(results->size(), 12);
    QVERIFY(!names(*results).contains("Recent_oldest.jpg"));
    QVERIFY(!QFile::exists(oldest));
    QVERIFY(!QFile::exists(cachePath("ResultsPreviewFolder", "Recent_oldest.jpg")));
    QCOMPARE(folderEntries("ResultsFolder").size(), 12);
    // The order is newest creation first.
    for (qsizetype i = 1; i < results->size(); ++i)
        QVERIFY(results->at(i - 1).creationDate() >= results->at(i).creationDate());
}

void CacheManagerTest::listIsTheStoresUntilFlagged() {
    CacheManager &store = CacheManager::sharedInstance();
    const QString first = m_home->path() + "/first.jpg";
    writeFile(first, photoBytes(1));
    const std::optional<QString> firstName = CacheManager::addImageAtPathToRecents(first);
    QVERIFY(firstName);
    QCOMPARE(names(*store.recentImages()), QStringList{*firstName});
    // Reading the list cleared the flag that the add raised.
    QVERIFY(!store.isNeedToUpdateRecents());

    // A file that appears behind the store's back is not seen until the list is flagged.
    writeFile(cachePath("RecentImages", "Recent_other.jpg"), photoBytes(2),
              QDateTime::currentDateTime().addSecs(60));
    QCOMPARE(names(*store.recentImages()), QStringList{*firstName});
    // A screen removes a record from the list itself.
    store.recentImages()->removeFirst();
    // The pointer hands out the stored list itself, so the removal persists across reads.
    QVERIFY(store.recentImages()->isEmpty());

    const QString second = m_home->path() + "/second.jpg";
    writeFile(second, photoBytes(3));
    const std::optional<QString> secondName = CacheManager::addImageAtPathToRecents(second);
    QVERIFY(secondName);
    // A successful add raises the flag, so the next read rescans and finds all three files.
    QVERIFY(store.isNeedToUpdateRecents());
    const QStringList listed = names(*store.recentImages());
    // Recent_other was dated a minute ahead, so it heads the newest-first list; the other two have
    // close dates, so only membership is checked for them.
    QCOMPARE(listed.first(), QString("Recent_other.jpg"));
    QCOMPARE(QSet<QString>(listed.cbegin(), listed.cend()),
             QSet<QString>({*firstName, *secondName, "Recent_other.jpg"}));
}

void CacheManagerTest::unlistableFolderGivesNoList() {
    CacheManager &store = CacheManager::sharedInstance();
    // A file where the folder should be: it can be neither made nor listed.
    writeFile(cacheFolder("RecentImages"), "in the way");
    // When the folder can be neither made nor listed, the read answers null rather than an empty
    // list.
    QCOMPARE(store.recentImages(), nullptr);
    QVERIFY(QFile::remove(cacheFolder("RecentImages")));
    // No list is rebuilt on the next read without a flag.
    QVERIFY(store.recentImages());
    // The failed read cleared the flag and kept an empty list, which is answered now even though
    // the folder could be made again.
    QVERIFY(store.recentImages()->isEmpty());
}

void CacheManagerTest::resultIsStoredOnceByContent() {
    const QByteArray result = photoBytes(5);
    const QString name = storeName(result);
    // Results are named by content like recents; the store writes the bytes plus an icon in
    // ResultsPreviewFolder.
    CacheManager::addToResults(result);
    QCOMPARE(folderEntries("ResultsFolder"), QStringList{name});
    QCOMPARE(fileBytes(cachePath("ResultsFolder", name)), result);
    QVERIFY(QFile::exists(cachePath("ResultsPreviewFolder", name)));
    QCOMPARE(names(*CacheManager::sharedInstance().resultImages()), QStringList{name});

    // Adding the same bytes again still raises the results flag, yet the rescan finds one file.
    CacheManager::addToResults(result);
    QVERIFY(CacheManager::sharedInstance().isNeedToUpdateResults());
    QCOMPARE(folderEntries("ResultsFolder"), QStringList{name});
    QCOMPARE(names(*CacheManager::sharedInstance().resultImages()), QStringList{name});
}

void CacheManagerTest::runCopies_data() {
    QTest::addColumn<QString>("sourceFolder");
    QTest::addColumn<QString>("sourcePreviewFolder");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("copied");

    QTest::newRow("last used") << "RecentImages"
                               << "RecentImagesPreviews"
                               << "Recent_a.jpg" << true;
    QTest::newRow("last edited") << "ResultsFolder"
                                 << "ResultsPreviewFolder"
                                 << "Recent_b.jpg" << true;
    // Sample names and unknown names have nothing to copy, so the run folders stay empty.
    QTest::newRow("sample") << ""
                            << ""
                            << "sample_1.jpg" << false;
    QTest::newRow("unknown") << ""
                             << ""
                             << "Recent_c.jpg" << false;
}

void CacheManagerTest::runCopies() {
    QFETCH(QString, sourceFolder);
    QFETCH(QString, sourcePreviewFolder);
    QFETCH(QString, name);
    QFETCH(bool, copied);

    // Only rows with a source folder seed a photo and its icon.
    if (!sourceFolder.isEmpty()) {
        writeFile(cachePath(sourceFolder, name), "photo");
        writeFile(cachePath(sourcePreviewFolder, name), "icon");
    }
    // Copies the photo and its icon from whichever source folder holds the name into the run
    // folders.
    CacheManager::prepareImageForName(name);
    // fileBytes gives empty bytes for an absent copy, so one comparison covers both outcomes.
    QCOMPARE(fileBytes(cachePath("ProcessFolder", name)), copied ? "photo" : QByteArray());
    QCOMPARE(fileBytes(cachePath("ProcessPreviewFolder", name)), copied ? "icon" : QByteArray());
    QCOMPARE(folderEntries("ProcessFolder").size(), copied ? 1 : 0);

    if (copied) {
        // A copy that is there already stays as it is.
        writeFile(cachePath(sourceFolder, name), "changed photo");
        CacheManager::prepareImageForName(name);
        QCOMPARE(fileBytes(cachePath("ProcessFolder", name)), QByteArray("photo"));
    }
}

void CacheManagerTest::freeProcessedImagesRemovesOnlyJpegs() {
    // Each run folder gets two .jpg files and one .png.
    for (const QString folder : {"ProcessFolder", "ProcessPreviewFolder"}) {
        writeFile(cachePath(folder, "Recent_a.jpg"), "a");
        writeFile(cachePath(folder, "Recent_b.jpg"), "b");
        writeFile(cachePath(folder, "keep.png"), "c");
    }
    // A same-named photo in RecentImages must survive, since only the run folders are emptied.
    writeFile(cachePath("RecentImages", "Recent_a.jpg"), "a");
    CacheManager::freeProcessedImages();
    QCOMPARE(folderEntries("ProcessFolder"), QStringList{"keep.png"});
    QCOMPARE(folderEntries("ProcessPreviewFolder"), QStringList{"keep.png"});
    QCOMPARE(folderEntries("RecentImages"), QStringList{"Recent_a.jpg"});
}

void CacheManagerTest::cachedImagePath_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("storedIn");
    QTest::addColumn<QString>("expectedFolder");

    // A sample name resolves to the bundle even when RecentImages holds a file of that name; the
    // <bundle> marker selects that expectation.
    QTest::newRow("sample") << "sample_2.jpg" << QStringList{"RecentImages"} << "<bundle>";
    QTest::newRow("unknown") << "Recent_none.jpg" << QStringList{} << "";
    QTest::newRow("no name") << "" << QStringList{} << "";
    QTest::newRow("last used") << "Recent_a.jpg" << QStringList{"RecentImages"} << "RecentImages";
    // Lookup order shown by these rows: ProcessFolder before RecentImages and FlowFolder,
    // RecentImages before ResultsFolder; preview folders are not searched.
    QTest::newRow("run copy first")
        << "Recent_a.jpg" << QStringList{"FlowFolder", "RecentImages", "ProcessFolder"}
        << "ProcessFolder";
    QTest::newRow("last used before results")
        << "Recent_a.jpg" << QStringList{"ResultsFolder", "RecentImages"} << "RecentImages";
    QTest::newRow("flow") << "Recent_a.jpg" << QStringList{"FlowFolder"} << "FlowFolder";
    QTest::newRow("icons are no images")
        << "Recent_a.jpg" << QStringList{"RecentImagesPreviews"} << "";
}

void CacheManagerTest::cachedImagePath() {
    QFETCH(QString, name);
    QFETCH(QStringList, storedIn);
    QFETCH(QString, expectedFolder);

    for (const QString &folder : storedIn)
        writeFile(cachePath(folder, name), photoBytes(1));
    // Left empty when expectedFolder is empty, so nullopt is expected for unknown, unnamed and
    // icon-only names.
    std::optional<QString> expected;
    if (expectedFolder == "<bundle>") {
        expected = platform::Bundle::main().pathForResource("sample_2", "jpg");
        // Guards against a bundle without the resource, which would otherwise be compared as an
        // empty path.
        QVERIFY2(!expected->isEmpty(), "the bundle has no sample_2.jpg");
    } else if (!expectedFolder.isEmpty()) {
        expected = cachePath(expectedFolder, name);
    }
    QCOMPARE(CacheManager::getCachedImagePathWithName(name), expected);
}

void CacheManagerTest::cachedImages_data() {
    QTest::addColumn<bool>("preview");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("storedIn");
    // The bundle image whose size is expected, else expectedSize.
    QTest::addColumn<QString>("bundleImage");
    QTest::addColumn<QSize>("expectedSize");

    // Stored rows write a 64 by 48 photo, so a result of that size shows it came from the cache.
    QTest::newRow("stored photo") << false << "Recent_a.jpg"
                                  << "ResultsFolder"
                                  << "" << QSize(64, 48);
    QTest::newRow("stored icon") << true << "Recent_a.jpg"
                                 << "FlowPreviewsFolder"
                                 << "" << QSize(64, 48);
    QTest::newRow("icon is no photo") << false << "Recent_a.jpg"
                                      << "RecentImagesPreviews"
                                      << "" << QSize();
    QTest::newRow("missing") << false << "Recent_b.jpg"
                             << ""
                             << "" << QSize();
    QTest::newRow("missing icon") << true << "Recent_b.jpg"
                                  << ""
                                  << "" << QSize();
    // sample_1 is answered from the bundle even with a cache file of that name, so its size is
    // read from the bundle image.
    QTest::newRow("sample") << false << "sample_1.jpg"
                            << "RecentImages"
                            << "sample_1" << QSize();
    // A sample's icon comes from the bundle image icon_3, not from any cache folder.
    QTest::newRow("sample icon") << true << "sample_3.jpg"
                                 << ""
                                 << "icon_3" << QSize();
}

void CacheManagerTest::cachedImages() {
    QFETCH(bool, preview);
    QFETCH(QString, name);
    QFETCH(QString, storedIn);
    QFETCH(QString, bundleImage);
    QFETCH(QSize, expectedSize);

    if (!bundleImage.isEmpty()) {
        const QString path = platform::Bundle::main().pathForResource(bundleImage, "jpg");
        QVERIFY2(!path.isEmpty(), qPrintable("the bundle has no " + bundleImage));
        // QImageReader reads the bundle image's size without decoding its pixels.
        expectedSize = QImageReader(path).size();
    }
    if (!storedIn.isEmpty())
        writeFile(cachePath(storedIn, name), photoBytes(3, QSize(64, 48)));
    const platform::Image image = preview ? CacheManager::getCachedImagePreviewWithName(name)
                                          : CacheManager::getCachedImageWithName(name);
    // An invalid expected size means no image is expected at all.
    QCOMPARE(image.isNull(), !expectedSize.isValid());
    if (expectedSize.isValid())
        QCOMPARE(image.pixels().size(), expectedSize);
}

void CacheManagerTest::urlFileRoundTrip() {
    const Image image("Recent_0123456789abcdef0123456789abcdef.jpg", {});
    // A non-ASCII letter and a space check that the file holds UTF-8 and that the address
    // round-trips unchanged.
    const QString address = "http://upload.test/stored/ß photo.jpg";
    CacheManager::saveUrl(address, image, 5);
    // Stored beside the icons as the image name plus .url_state and the state number, one file per
    // state.
    QCOMPARE(fileBytes(cachePath("RecentImagesPreviews", image.name() + ".url_state5")),
             address.toUtf8());
    QCOMPARE(CacheManager::getURLForRecentImage(image, 5), std::optional<QString>(address));
    // State 2 has no file, so it has no address.
    QCOMPARE(CacheManager::getURLForRecentImage(image, 2), std::nullopt);

    // No address writes nothing and keeps the one stored.
    CacheManager::saveUrl(QString(), image, 5);
    CacheManager::saveUrl(QString(), image, 6);
    QCOMPARE(CacheManager::getURLForRecentImage(image, 5), std::optional<QString>(address));
    QVERIFY(!QFile::exists(cachePath("RecentImagesPreviews", image.name() + ".url_state6")));

    // Deleting the state-5 file leaves the previews folder empty, which shows no other file was
    // made along the way.
    CacheManager::deleteUrlForRecentImage(image, 5);
    QCOMPARE(CacheManager::getURLForRecentImage(image, 5), std::nullopt);
    QCOMPARE(folderEntries("RecentImagesPreviews"), QStringList());
}

void CacheManagerTest::sampleAddresses_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("expected");

    // Samples 1 to 3 at state 2 answer the settings' samples base followed by lumatic/samples/ and
    // the number; other states, other names and sample_4 fall back to the stored file.
    QTest::newRow("sample 1") << "sample_1.jpg" << 2
                              << "http://samples.test:8080/base/lumatic/samples/1.jpg";
    QTest::newRow("sample 2") << "sample_2.jpg" << 2
                              << "http://samples.test:8080/base/lumatic/samples/2.jpg";
    QTest::newRow("sample 3") << "sample_3.jpg" << 2
                              << "http://samples.test:8080/base/lumatic/samples/3.jpg";
    QTest::newRow("sample result address") << "sample_3.jpg" << 5 << "from the file";
    QTest::newRow("other photo") << "Recent_a.jpg" << 2 << "from the file";
    QTest::newRow("near a sample name") << "sample_4.jpg" << 2 << "from the file";
}

void CacheManagerTest::sampleAddresses() {
    QFETCH(QString, name);
    QFETCH(int, state);
    QFETCH(QString, expected);

    const QString settings = m_home->path() + "/settings.json";
    // The JSON sets the samples base address for this row only.
    writeFile(settings, R"({"samples": "http://samples.test:8080/base/"})");
    platform::ServiceSettings &shared = platform::ServiceSettings::shared();
    QVERIFY(shared.load(settings));
    const Image image(name, {});
    // A stored address never hides a sample's own.
    CacheManager::saveUrl("from the file", image, state);
    const std::optional<QString> answer = CacheManager::getURLForRecentImage(image, state);
    // Settings are unloaded before the comparison, so a failing row does not leave the samples
    // base loaded for later tests.
    QVERIFY(shared.load(QString()));
    QCOMPARE(answer, std::optional<QString>(expected));
}

void CacheManagerTest::staleUrlFileCleanup_data() {
    QTest::addColumn<int>("folderAgeHours");
    QTest::addColumn<bool>("removed");

    // Folder age is measured in both directions from now: the limit lies between 23 and 25 hours,
    // and a folder dated 25 hours ahead also counts as stale.
    QTest::newRow("23 hours") << 23 << false;
    QTest::newRow("25 hours") << 25 << true;
    QTest::newRow("25 hours ahead") << -25 << true;
}

void CacheManagerTest::staleUrlFileCleanup() {
    QFETCH(int, folderAgeHours);
    QFETCH(bool, removed);

    const QDateTime now = QDateTime::currentDateTime();
    // The files' own ages do not matter.
    writeFile(cachePath("RecentImagesPreviews", "Recent_a.jpg.url_state2"), "a", now);
    writeFile(cachePath("RecentImagesPreviews", "Recent_a.jpg.url_state5"), "b", now.addDays(-30));
    writeFile(cachePath("RecentImagesPreviews", "Recent_b.jpg.url_state2"), "c", now.addDays(-2));
    // Icons, whether .jpg or .jpeg, must survive any clean-up.
    writeFile(cachePath("RecentImagesPreviews", "Recent_a.jpg"), "icon", now.addDays(-30));
    writeFile(cachePath("RecentImagesPreviews", "Recent_c.jpeg"), "icon", now.addDays(-30));
    const QStringList icons{"Recent_a.jpg", "Recent_c.jpeg"};
    // Listed before the folder is dated, which does not change its entries.
    const QStringList everything = folderEntries("RecentImagesPreviews");
    // Dated after all writes, since adding files would move the folder's time back to now.
    setFolderTime(cacheFolder("RecentImagesPreviews"), now.addSecs(-3600 * folderAgeHours));

    // Removes every .url_state file when the folder's date is far enough from now, whatever the
    // files' own dates.
    CacheManager::deleteCachedRecentImages();
    QCOMPARE(folderEntries("RecentImagesPreviews"), removed ? icons : everything);
}

void CacheManagerTest::photoFlowCopiesTheNewestPhotos_data() {
    QTest::addColumn<int>("photos");
    QTest::newRow("3 photos") << 3;
    QTest::newRow("5 photos") << 5;
    QTest::newRow("7 photos") << 7;
}

bool CacheManagerTest::waitForFlowPosts(int posts) {
    // qWaitFor keeps processing events for up to 30 seconds; settle runs even after a timeout, so
    // later checks see a quiet pool.
    const bool posted = QTest::qWaitFor([&] { return m_flowPosts >= posts; }, 30000);
    settle();
    return posted;
}

void CacheManagerTest::photoFlowCopiesTheNewestPhotos() {
    QFETCH(int, photos);
    const QList<QByteArray> library = addLibraryPhotos(photos);
    // Copies of photos that have left the library go.
    writeFile(cachePath("FlowFolder", "Recent_gone.jpg"), "old copy");
    writeFile(cachePath("FlowPreviewsFolder", "Recent_gone.jpg"), "old icon");
    // An icon with no copy in FlowFolder is expected to survive; only Recent_gone loses both its
    // files.
    writeFile(cachePath("FlowPreviewsFolder", "Recent_kept.jpg"), "icon of no copy");

    QList<Image> *flow = CacheManager::sharedInstance().flowImages();
    // The list is emptied at once and filled later, on the main thread.
    QVERIFY(flow->isEmpty());
    QVERIFY(waitForFlowPosts(1));
    QCOMPARE(m_flowPosts, 1);
    // The flag is down after the refresh ends, so the flowImages reads below start no further
    // refresh.
    QVERIFY(!CacheManager::sharedInstance().isNeedToUpdateFlow());

    QStringList expected;
    // At most five, newest library date first: 7 photos give library[6] down to library[2], while
    // 3 photos give all three.
    for (int i = photos - 1; i >= 0 && expected.size() < 5; --i)
        expected.append(storeName(library[i]));
    QCOMPARE(names(*CacheManager::sharedInstance().flowImages()), expected);
    // Flow records carry no creation date.
    for (const Image &image : *CacheManager::sharedInstance().flowImages())
        QVERIFY(!image.creationDate().isValid());
    QStringList sorted = expected;
    sorted.sort();
    QCOMPARE(folderEntries("FlowFolder"), sorted);
    for (int i = 0; i < expected.size(); ++i)
        QCOMPARE(fileBytes(cachePath("FlowFolder", expected[i])), library[photos - 1 - i]);
    // An icon is made for every copy; in name order Recent_kept sorts after the digest names
    // because k follows every hex digit.
    QCOMPARE(folderEntries("FlowPreviewsFolder"), QStringList(sorted) << "Recent_kept.jpg");
    // The library keeps its photos.
    QCOMPARE(QDir(PhotoLibrary().savedPhotosPath()).entryList(QDir::Files).size(), photos);
}

void CacheManagerTest::photoFlowOfAnEmptyAlbum() {
    // An earlier copy stays when the album is empty.
    writeFile(cachePath("FlowFolder", "Recent_kept.jpg"), "earlier copy");
    const QList<Image> *flow = CacheManager::sharedInstance().flowImages();
    QVERIFY(flow->isEmpty());
    settle();
    // An empty album posts no notification.
    QCOMPARE(m_flowPosts, 0);
    QVERIFY(CacheManager::sharedInstance().flowImages()->isEmpty());
    QCOMPARE(folderEntries("FlowFolder"), QStringList{"Recent_kept.jpg"});

    // The finished refresh lets the next one run.
    const QList<QByteArray> library = addLibraryPhotos(1);
    // Starts a new refresh now that the earlier one has finished.
    CacheManager::reloadPhotoFlow();
    QVERIFY(waitForFlowPosts(1));
    QCOMPARE(m_flowPosts, 1);
    // Read through the list itself: the flag a reload leaves set makes the next
    // flowImages() start yet another refresh.
    QCOMPARE(names(*flow), QStringList{storeName(library[0])});
    QVERIFY(CacheManager::sharedInstance().isNeedToUpdateFlow());
}

void CacheManagerTest::photoFlowRefreshesOneAtATime() {
    const QList<QByteArray> library = addLibraryPhotos(4);
    // Starts the first refresh.
    CacheManager::reloadPhotoFlow();
    // Asked again while the first runs: one more refresh follows it, not two at once.
    CacheManager::reloadPhotoFlow();
    // flowImages also asks for a refresh while one runs; exactly two posts arrive, so the requests
    // made during the first refresh fold into one follow-up.
    CacheManager::sharedInstance().flowImages();
    QVERIFY(waitForFlowPosts(2));
    QCOMPARE(m_flowPosts, 2);
    QStringList expected;
    // All four photos appear, newest first, since four is under the limit of five.
    for (int i = 3; i >= 0; --i)
        expected.append(storeName(library[i]));
    QCOMPARE(names(*CacheManager::sharedInstance().flowImages()), expected);
    QStringList sorted = expected;
    sorted.sort();
    // No work file of either refresh is left behind.
    QCOMPARE(folderEntries("FlowFolder"), sorted);
}

// QTEST_MAIN builds the application object that the event loop and notifications need, then runs
// every slot.
QTEST_MAIN(CacheManagerTest)
#include "tst_cachemanager.moc"
