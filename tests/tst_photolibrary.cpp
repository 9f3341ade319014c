/*
 * Tests the photo library against a fresh home folder for each test: writing images and encoded
 * data into the saved-photos folder, listing albums by type, and finding assets by URL. Each
 * request answers through a callback; a Completion keeps the callback's arguments and thread and
 * releases a semaphore that the test waits on for up to 30 seconds. Helper functions build
 * solid-colour images, encode them, and write files with chosen modification times, so the tests
 * control names, contents and order. cleanup clears the static access-denied flag and default
 * root, then waits for the global thread pool before dropping the home, so a request left by a
 * failed test finishes before its folder goes.
 */
#include "Platform/Services/PhotoLibrary.h"
#include "Platform/UI/Image.h"
#include "TestHome.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <QSemaphore>
#include <QSet>
#include <QThread>
#include <QThreadPool>
#include <QtTest>

#include <memory>
#include <tuple>

using platform::Image;
using platform::PhotoAlbum;
using platform::PhotoAsset;
using platform::PhotoLibrary;
using platform::PhotoLibraryError;

namespace {

// Catches what one request hands its completion, and on which thread.
template <typename... Args> class Completion {
public:
    // The lambda captures this, so the Completion must outlive its request. The arguments are
    // stored as one tuple and the thread is noted before the release, so by the time wait returns
    // true both are set and visible to the waiting thread.
    auto callback() {
        return [this](const Args &...args) {
            m_values.emplace(args...);
            m_onMainThread = QThread::currentThread() == QCoreApplication::instance()->thread();
            m_done.release();
        };
    }
    // The request's answer; a failed test when none comes.
    bool wait() { return m_done.tryAcquire(1, 30000); }
    // value<0> is the callback's first argument and value<1> its second. Call it only after wait
    // has returned true, since m_values stays empty until the callback runs.
    template <std::size_t index> const auto &value() const { return std::get<index>(*m_values); }
    bool ranOnMainThread() const { return m_onMainThread; }

private:
    QSemaphore m_done;
    std::optional<std::tuple<Args...>> m_values;
    // Starts true, so a request whose callback never ran also reads as the main thread.
    bool m_onMainThread = true;
};

using WriteCompletion = Completion<QUrl, std::optional<PhotoLibraryError>>;
using AssetCompletion = Completion<std::optional<PhotoAsset>, std::optional<PhotoLibraryError>>;
using AlbumsCompletion = Completion<QList<PhotoAlbum>, std::optional<PhotoLibraryError>>;

// RGB32 has no alpha, so the colour encodes the same in JPEG and PNG.
QImage filled(int width, int height, Qt::GlobalColor color) {
    QImage pixels(width, height, QImage::Format_RGB32);
    pixels.fill(color);
    return pixels;
}

// Encodes into memory with a Qt format name such as "jpeg" or "png". A failure stops the whole run
// through qFatal rather than handing an empty array to later checks.
QByteArray encoded(const QImage &pixels, const char *format) {
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (!writer.write(pixels))
        qFatal("cannot encode %s: %s", format, qPrintable(writer.errorString()));
    return data;
}

QByteArray fileBytes(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Parent folders are made first, so album subfolders need no setup. A default QDateTime is invalid
// and leaves the time as written.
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

// Only the names are kept, so order checks do not depend on where the library lives.
QStringList fileNames(const QList<PhotoAsset> &assets) {
    QStringList names;
    for (const PhotoAsset &asset : assets)
        names.append(QFileInfo(asset.filePath()).fileName());
    return names;
}

// Every entry of the folder, hidden ones included.
QStringList folderEntries(const QString &folder) {
    // System is included along with Hidden, so temporary or odd files left behind by a write also
    // count; sorted by name.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

} // namespace

class PhotoLibraryTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void defaultRootFollowsTheHomeUnlessSet();
    void photoWrittenWithMetadataReadsBackAsAsset();
    void writtenPhotoIsListedNewestFirst();
    void albumsAreOrderedByTimeAdded();
    void enumerateAlbumsByType_data();
    void enumerateAlbumsByType();
    void newPhotoNeverReplacesAnother();
    void concurrentWritesGetTheirOwnFiles();
    void gifDataIsStoredUnchanged();
    void unreadableDataIsRefused_data();
    void unreadableDataIsRefused();
    void refusedAccessFailsWithItsCode_data();
    void refusedAccessFailsWithItsCode();
    void urlsOutsideTheAlbumsNameNoAsset_data();
    void urlsOutsideTheAlbumsNameNoAsset();
    void photoStreamAssetIsFoundByUrl();

private:
    std::unique_ptr<TestHome> m_home;
};

void PhotoLibraryTest::init() {
    m_home = std::make_unique<TestHome>();
}

void PhotoLibraryTest::cleanup() {
    PhotoLibrary::setAccessDenied(false);
    PhotoLibrary::setDefaultRootPath({});
    // Requests of a failed test must not outlive its home.
    QThreadPool::globalInstance()->waitForDone();
    m_home.reset();
}

void PhotoLibraryTest::defaultRootFollowsTheHomeUnlessSet() {
    // Without a set root, the root is derived from the home, and saved photos are a subfolder of
    // it. Setting an empty path brings the derived default back.
    QCOMPARE(PhotoLibrary().rootPath(), m_home->path() + "/Pictures/Kelvo Library");
    QCOMPARE(PhotoLibrary().savedPhotosPath(),
             m_home->path() + "/Pictures/Kelvo Library/Saved Photos");
    PhotoLibrary::setDefaultRootPath(m_home->path() + "/elsewhere");
    QCOMPARE(PhotoLibrary().rootPath(), m_home->path() + "/elsewhere");
    PhotoLibrary::setDefaultRootPath({});
    QCOMPARE(PhotoLibrary().rootPath(), m_home->path() + "/Pictures/Kelvo Library");
}

void PhotoLibraryTest::photoWrittenWithMetadataReadsBackAsAsset() {
    const PhotoLibrary library;
    // Stored 40x30 and shown turned a quarter: the library keeps it as shown.
    const Image image(filled(40, 30, Qt::red), 1.0, Image::Right);
    const QVariantMap metadata{{"Make", "Kelvo camera"}, {"Exif", QVariantMap{{"ISO", 200}}}};
    WriteCompletion written;
    library.writeImageToSavedPhotosAlbum(image, metadata, written.callback());
    QVERIFY(written.wait());
    // The completion is called off the main thread, so callers must not touch widgets in it
    // directly.
    QVERIFY(!written.ranOnMainThread());
    QVERIFY(!written.value<1>());
    const QUrl url = written.value<0>();
    QVERIFY(url.isLocalFile());
    QCOMPARE(QFileInfo(url.toLocalFile()).absolutePath(), library.savedPhotosPath());
    // Readable as any file made there: other programs show the library's photos too.
    const QString plain = library.savedPhotosPath() + "/plain.txt";
    writeFile(plain, "plain");
    // The written photo's permissions must match those of a file this process makes in the same
    // folder.
    QCOMPARE(QFileInfo(url.toLocalFile()).permissions(), QFileInfo(plain).permissions());

    AssetCompletion found;
    library.assetForUrl(url, found.callback());
    QVERIFY(found.wait());
    QVERIFY(!found.ranOnMainThread());
    QVERIFY(!found.value<1>());
    const std::optional<PhotoAsset> asset = found.value<0>();
    QVERIFY(asset);
    QCOMPARE(asset->url(), url);
    QCOMPARE(asset->dimensions(), QSize(30, 40));
    QCOMPARE(asset->metadata().value("Make").toString(), QString("Kelvo camera"));
    // A nested map comes back as compact JSON text: {"ISO": 200} reads as {"ISO":200}.
    QCOMPARE(asset->metadata().value("Exif").toString(), QString(R"({"ISO":200})"));

    const platform::AssetRepresentation representation = asset->defaultRepresentation();
    const QByteArray stored = fileBytes(url.toLocalFile());
    // The representation's size is the file's byte count, and getBytes(buffer, offset, length)
    // returns how many bytes it copied; a read from offset 0 must return the whole file unchanged.
    QCOMPARE(representation.size(), stored.size());
    QByteArray read(stored.size(), Qt::Uninitialized);
    QCOMPARE(representation.getBytes(read.data(), 0, read.size()), stored.size());
    QCOMPARE(read, stored);
    // The point (15, 20) exists only in the turned 30x40 image. The tolerances allow for lossy
    // encoding while still requiring red.
    const QColor shown = QImage::fromData(stored).pixelColor(15, 20);
    QVERIFY(shown.red() > 240 && shown.green() < 16 && shown.blue() < 16);
}

void PhotoLibraryTest::writtenPhotoIsListedNewestFirst() {
    const PhotoLibrary library;
    QList<QUrl> urls;
    // Each write is waited for before the next one starts, and each URL is prepended, so urls ends
    // newest first: blue, green, red.
    for (const Qt::GlobalColor color : {Qt::red, Qt::green, Qt::blue}) {
        WriteCompletion written;
        library.writeImageToSavedPhotosAlbum(Image(filled(120, 100, color)), {},
                                             written.callback());
        QVERIFY(written.wait());
        QVERIFY(!written.value<1>());
        urls.prepend(written.value<0>());
    }
    AlbumsCompletion listed;
    library.enumerateAlbums(PhotoAlbum::SavedPhotos, listed.callback());
    QVERIFY(listed.wait());
    QVERIFY(!listed.ranOnMainThread());
    const QList<PhotoAlbum> albums = listed.value<0>();
    QCOMPARE(albums.size(), 1);
    QCOMPARE(albums[0].type(), PhotoAlbum::SavedPhotos);
    QCOMPARE(albums[0].numberOfAssets(), 3);
    QList<QUrl> listedUrls;
    for (const PhotoAsset &asset : albums[0].assets())
        listedUrls.append(asset.url());
    QCOMPARE(listedUrls, urls);
}

void PhotoLibraryTest::albumsAreOrderedByTimeAdded() {
    const PhotoLibrary library;
    const QDateTime now = QDateTime::currentDateTime();
    const QByteArray photo = encoded(filled(10, 10, Qt::red), "jpeg");
    // Names and times disagree: the time decides; a tie goes to the higher number.
    writeFile(library.savedPhotosPath() + "/IMG_0001.JPG", photo, now.addSecs(-10));
    writeFile(library.savedPhotosPath() + "/IMG_0002.JPG", photo, now.addSecs(-300));
    writeFile(library.savedPhotosPath() + "/IMG_0009.JPG", photo, now.addSecs(-60));
    writeFile(library.savedPhotosPath() + "/IMG_0010.JPG", photo, now.addSecs(-60));
    writeFile(library.savedPhotosPath() + "/notes.txt", "not a photo", now);
    writeFile(library.savedPhotosPath() + "/.write-abc123", photo, now);

    AlbumsCompletion listed;
    library.enumerateAlbums(PhotoAlbum::SavedPhotos, listed.callback());
    QVERIFY(listed.wait());
    QCOMPARE(listed.value<0>().size(), 1);
    QCOMPARE(fileNames(listed.value<0>().first().assets()),
             QStringList({"IMG_0001.JPG", "IMG_0010.JPG", "IMG_0009.JPG", "IMG_0002.JPG"}));
}

void PhotoLibraryTest::enumerateAlbumsByType_data() {
    // Types travel as int, since the column holds a flags value. Each album is expected as
    // "name:count"; Work has no photo but is still listed, with 0.
    QTest::addColumn<int>("types");
    QTest::addColumn<QStringList>("albums");

    QTest::newRow("saved photos") << int(PhotoAlbum::SavedPhotos) << QStringList{"Saved Photos:1"};
    QTest::newRow("photo stream") << int(PhotoAlbum::PhotoStream)
                                  << QStringList{"Holiday:2", "Work:0"};
    QTest::newRow("both") << int(PhotoAlbum::SavedPhotos | PhotoAlbum::PhotoStream)
                          << QStringList{"Saved Photos:1", "Holiday:2", "Work:0"};
}

void PhotoLibraryTest::enumerateAlbumsByType() {
    QFETCH(int, types);
    QFETCH(QStringList, albums);

    const PhotoLibrary library;
    const QByteArray photo = encoded(filled(10, 10, Qt::red), "png");
    writeFile(library.savedPhotosPath() + "/IMG_0001.PNG", photo);
    writeFile(library.photoStreamPath() + "/Work/readme.txt", "no photos here");
    writeFile(library.photoStreamPath() + "/Holiday/beach.png", photo);
    writeFile(library.photoStreamPath() + "/Holiday/hills.png", photo);

    AlbumsCompletion listed;
    // Turns the int back into the flags the library takes; the "both" row checks that saved photos
    // come before photo-stream albums.
    library.enumerateAlbums(PhotoAlbum::Types(types), listed.callback());
    QVERIFY(listed.wait());
    QVERIFY(!listed.value<1>());
    QStringList found;
    for (const PhotoAlbum &album : listed.value<0>())
        found.append(QStringLiteral("%1:%2").arg(album.name()).arg(album.numberOfAssets()));
    QCOMPARE(found, albums);
}

void PhotoLibraryTest::newPhotoNeverReplacesAnother() {
    const PhotoLibrary library;
    const QByteArray first = encoded(filled(10, 10, Qt::green), "jpeg");
    writeFile(library.savedPhotosPath() + "/IMG_0001.JPG", first);
    // With IMG_0001 and IMG_0002 present, the new photo must become IMG_0003.JPG, and both
    // existing files keep their bytes.
    writeFile(library.savedPhotosPath() + "/IMG_0002.JPG", first);

    WriteCompletion written;
    library.writeImageDataToSavedPhotosAlbum(encoded(filled(10, 10, Qt::blue), "jpeg"),
                                             written.callback());
    QVERIFY(written.wait());
    QVERIFY(!written.value<1>());
    QCOMPARE(QFileInfo(written.value<0>().toLocalFile()).fileName(), QString("IMG_0003.JPG"));
    QCOMPARE(fileBytes(library.savedPhotosPath() + "/IMG_0001.JPG"), first);
    QCOMPARE(fileBytes(library.savedPhotosPath() + "/IMG_0002.JPG"), first);
}

void PhotoLibraryTest::concurrentWritesGetTheirOwnFiles() {
    const PhotoLibrary library;
    // Twelve writes start before any is waited for. Each image has one pixel at (i, 0) with red
    // value i, so each PNG differs and the bytes at each returned path show which request that
    // path belongs to.
    constexpr int count = 12;
    std::vector<std::unique_ptr<WriteCompletion>> writes;
    QList<QByteArray> sent;
    for (int i = 0; i < count; ++i) {
        QImage pixels = filled(16, 16, Qt::white);
        pixels.setPixel(i, 0, qRgb(i, 0, 0));
        sent.append(encoded(pixels, "png"));
        writes.push_back(std::make_unique<WriteCompletion>());
        library.writeImageDataToSavedPhotosAlbum(sent.last(), writes.back()->callback());
    }
    QSet<QString> paths;
    for (int i = 0; i < count; ++i) {
        QVERIFY(writes[i]->wait());
        QVERIFY(!writes[i]->value<1>());
        const QString path = writes[i]->value<0>().toLocalFile();
        paths.insert(path);
        QCOMPARE(fileBytes(path), sent[i]);
    }
    // Twelve distinct paths, and exactly twelve folder entries counting hidden ones, so no write
    // took another's name and no temporary file was left.
    QCOMPARE(paths.size(), count);
    QCOMPARE(folderEntries(library.savedPhotosPath()).size(), count);
}

void PhotoLibraryTest::gifDataIsStoredUnchanged() {
    const PhotoLibrary library;
    const QByteArray gif =
        QByteArray::fromBase64("R0lGODlhAgACAPAAAP8AAAAA/yH5BAAAAAAALAAAAAACAAIAAAIChFEAOw==");
    WriteCompletion written;
    library.writeImageDataToSavedPhotosAlbum(gif, written.callback());
    QVERIFY(written.wait());
    QVERIFY(!written.value<1>());
    const QString path = written.value<0>().toLocalFile();
    // The data is kept as given and named with an upper-case GIF suffix.
    QCOMPARE(QFileInfo(path).suffix(), QString("GIF"));
    QCOMPARE(fileBytes(path), gif);
}

void PhotoLibraryTest::unreadableDataIsRefused_data() {
    // Rows: no bytes, plain text, and a GIF signature with nothing after it.
    QTest::addColumn<QByteArray>("data");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("text") << QByteArray("hello, not an image");
    QTest::newRow("gif header only") << QByteArray("GIF89a");
}

void PhotoLibraryTest::unreadableDataIsRefused() {
    QFETCH(QByteArray, data);
    const PhotoLibrary library;
    WriteCompletion written;
    library.writeImageDataToSavedPhotosAlbum(data, written.callback());
    QVERIFY(written.wait());
    QVERIFY(written.value<0>().isEmpty());
    QVERIFY(written.value<1>());
    QCOMPARE(written.value<1>()->code(), int(PhotoLibraryError::InvalidData));
    // A refused write leaves nothing in the folder, hidden files included.
    QVERIFY(folderEntries(library.savedPhotosPath()).isEmpty());
}

void PhotoLibraryTest::refusedAccessFailsWithItsCode_data() {
    QTest::addColumn<QString>("request");
    QTest::newRow("still image") << "still";
    QTest::newRow("image data") << "data";
    QTest::newRow("albums") << "albums";
    QTest::newRow("asset") << "asset";
}

void PhotoLibraryTest::refusedAccessFailsWithItsCode() {
    QFETCH(QString, request);
    const PhotoLibrary library;
    const QByteArray photo = encoded(filled(10, 10, Qt::red), "jpeg");
    writeFile(library.savedPhotosPath() + "/IMG_0001.JPG", photo);
    const QUrl existing = QUrl::fromLocalFile(library.savedPhotosPath() + "/IMG_0001.JPG");
    // Set only after the existing photo has been written; the flag is static and is reset in
    // cleanup.
    PhotoLibrary::setAccessDenied(true);

    std::optional<PhotoLibraryError> error;
    if (request == "still" || request == "data") {
        WriteCompletion written;
        if (request == "still")
            library.writeImageToSavedPhotosAlbum(Image(filled(10, 10, Qt::red)), {},
                                                 written.callback());
        else
            library.writeImageDataToSavedPhotosAlbum(photo, written.callback());
        QVERIFY(written.wait());
        QVERIFY(written.value<0>().isEmpty());
        error = written.value<1>();
    } else if (request == "albums") {
        AlbumsCompletion listed;
        library.enumerateAlbums(PhotoAlbum::SavedPhotos, listed.callback());
        QVERIFY(listed.wait());
        QVERIFY(listed.value<0>().isEmpty());
        error = listed.value<1>();
    } else {
        AssetCompletion found;
        library.assetForUrl(existing, found.callback());
        QVERIFY(found.wait());
        QVERIFY(!found.value<0>());
        error = found.value<1>();
    }
    QVERIFY(error);
    // Each of the four request kinds fails with this same code and a non-empty recovery
    // suggestion, and the existing photo stays the folder's only entry.
    QCOMPARE(error->code(), -3310);
    QVERIFY(!error->localizedRecoverySuggestion().isEmpty());
    QCOMPARE(folderEntries(library.savedPhotosPath()), QStringList{"IMG_0001.JPG"});
}

void PhotoLibraryTest::urlsOutsideTheAlbumsNameNoAsset_data() {
    QTest::addColumn<QString>("url");
    // In the paths: %S is the saved-photos folder, %H the home.
    QTest::newRow("web address") << "https://example.com/IMG_0001.JPG";
    // Inside the album, but no such file exists.
    QTest::newRow("missing photo") << "file://%S/IMG_0099.JPG";
    QTest::newRow("photo outside the library") << "file://%H/outside.jpg";
    // The dots climb out of the library altogether.
    QTest::newRow("way out through ..") << "file://%S/../../../outside.jpg";
    // A link in the album that points at the home's outside.jpg, made in the test below.
    QTest::newRow("link out of the album") << "file://%S/IMG_0005.JPG";
    // The same hidden name a write's temporary file may have; it is excluded from listings too.
    QTest::newRow("hidden file in the album") << "file://%S/.write-abc123";
    QTest::newRow("not a photo") << "file://%S/notes.txt";
    // The file exists in the library root, which is not an album.
    QTest::newRow("library root") << "file://%S/../IMG_0002.JPG";
    QTest::newRow("empty") << "";
}

void PhotoLibraryTest::urlsOutsideTheAlbumsNameNoAsset() {
    QFETCH(QString, url);
    const PhotoLibrary library;
    const QByteArray photo = encoded(filled(10, 10, Qt::red), "jpeg");
    writeFile(library.savedPhotosPath() + "/IMG_0001.JPG", photo);
    writeFile(library.savedPhotosPath() + "/.write-abc123", photo);
    writeFile(library.savedPhotosPath() + "/notes.txt", "text");
    writeFile(library.rootPath() + "/IMG_0002.JPG", photo);
    writeFile(m_home->path() + "/outside.jpg", photo);
    QVERIFY(
        QFile::link(m_home->path() + "/outside.jpg", library.savedPhotosPath() + "/IMG_0005.JPG"));

    // The placeholders are replaced before parsing, so "%S/../" keeps its dots as path parts.
    url.replace("%S", library.savedPhotosPath()).replace("%H", m_home->path());
    AssetCompletion found;
    library.assetForUrl(QUrl(url), found.callback());
    QVERIFY(found.wait());
    QVERIFY(!found.value<0>());
    // Not found is no error: the asset is empty and so is the error.
    QVERIFY(!found.value<1>());
}

void PhotoLibraryTest::photoStreamAssetIsFoundByUrl() {
    const PhotoLibrary library;
    const QString path = library.photoStreamPath() + "/Holiday/beach.png";
    writeFile(path, encoded(filled(300, 200, Qt::blue), "png"));
    AssetCompletion found;
    library.assetForUrl(QUrl::fromLocalFile(path), found.callback());
    QVERIFY(found.wait());
    QVERIFY(!found.value<1>());
    QVERIFY(found.value<0>());
    // filePath is canonical, so the expected path is made canonical too, in case the test home
    // lies under a link.
    QCOMPARE(found.value<0>()->filePath(), QFileInfo(path).canonicalFilePath());
    QCOMPARE(found.value<0>()->dimensions(), QSize(300, 200));
}

// No widgets are used, so the tests run without a GUI application.
QTEST_GUILESS_MAIN(PhotoLibraryTest)
#include "tst_photolibrary.moc"
