/*
 * Tests how ImageLoadingManager finds, keeps and hands out template and group previews: from the
 * bundle, from the Images cache folder, or from a LocalServiceFixture that scripts the host's
 * answers and records every request. Each test gets a fresh TestHome, fixture and manager from
 * init(), and cleanup() tears them down manager first, then stops the shared default manager.
 * Handlers made by recorder() log each call into a shared Calls, so a test can check how often,
 * with which image and on which thread a caller was answered. Further tests cover the cap on loads
 * at once, group preloads, failed loads, hostile titles, device variants and the decoded-memory
 * budget.
 */
#include "EncodedImage.h"
#include "FileTree.h"
#include "LocalServiceFixture.h"
#include "TestHome.h"

#include "Catalogue/ArchiveClasses.h"
#include "Catalogue/CacheManager.h"
#include "Catalogue/Group.h"
#include "Catalogue/Template.h"
#include "Platform/Core/Bundle.h"
#include "Platform/Core/Device.h"
#include "Platform/Core/MainQueue.h"
#include "Platform/Core/OperationQueue.h"
#include "Platform/UI/Image.h"
#include "Processing/ImageLoadingItem.h"
#include "Processing/ImageLoadingManager.h"
#include "Processing/LoadingOperation.h"
#include "Shell/kelvoAppDelegate.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QSemaphore>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <algorithm>
#include <memory>

// Lets ScriptedResponse values travel through QTest::addColumn and QFETCH in the
// failedLoadIsNotKept rows.
Q_DECLARE_METATYPE(ScriptedResponse)

namespace {

// What one handler was given, call by call.
struct Calls {
    // Appended together with names on each call, so index i of both lists belongs to one call.
    QList<platform::Image> images;
    QStringList names;
    // Counts calls made while not on the main thread; every test that checks it expects zero.
    int offMainThread = 0;

    int count() const { return int(names.size()); }
};

// The lambda holds the shared_ptr, so a Calls made in place, as in titleMakesTheFileName, stays
// alive for as long as the handler does.
ImageLoadingHandler recorder(const std::shared_ptr<Calls> &calls) {
    return [calls](const platform::Image &image, const QString &name) {
        calls->images.append(image);
        calls->names.append(name);
        if (!platform::MainQueue::isMainThread())
            ++calls->offMainThread;
    };
}

QByteArray jpeg(const QSize &size, const QColor &colour) {
    return EncodedImage::solid(size, colour, "JPG", 90);
}

// Creates missing parent folders first, because the cache and bundle folders may not exist yet. A
// short write counts as failure.
bool writeFile(const QString &path, const QByteArray &data) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

QString cacheFolder() {
    return CacheManager::pathToCacheFolder(QStringLiteral("Images"));
}

// std::all_of is true for an empty hash, so a manager with no items counts as all loaded.
bool allLoaded(const ImageLoadingManager &manager) {
    const QHash<QString, std::shared_ptr<ImageLoadingItem>> images = manager.images();
    return std::all_of(
        images.cbegin(), images.cend(),
        [](const std::shared_ptr<ImageLoadingItem> &item) { return item->hasImage(); });
}

// Waits until the title's load has ended and the loader's queue is idle.
bool waitUntilSettled(const ImageLoadingManager &manager, const QString &title) {
    // A handler can be called before its load's operation has left the queue, so tests that look
    // at the cache or the request count wait for both conditions. An item that does not exist yet
    // counts as unsettled. qWaitFor gives up after its default five seconds and returns false.
    return QTest::qWaitFor([&] {
        const std::shared_ptr<ImageLoadingItem> item = manager.images().value(title);
        return item && item->loadingComplete() && manager.operationQueue() &&
               manager.operationQueue()->operationCount() == 0;
    });
}

// The titles whose decoded preview the loader holds.
QSet<QString> heldTitles(const ImageLoadingManager &manager) {
    // Items that are still in images() but have no decoded image, such as those dropped over the
    // budget or whose load failed, are left out.
    QSet<QString> held;
    const QHash<QString, std::shared_ptr<ImageLoadingItem>> images = manager.images();
    for (const std::shared_ptr<ImageLoadingItem> &item : images) {
        if (item->hasImage())
            held.insert(item->name());
    }
    return held;
}

qint64 heldBytes(const ImageLoadingManager &manager) {
    // Adds up the pixel bytes of every item, with no hasImage() filter.
    qint64 bytes = 0;
    const QHash<QString, std::shared_ptr<ImageLoadingItem>> images = manager.images();
    for (const std::shared_ptr<ImageLoadingItem> &item : images)
        bytes += item->image().pixels().sizeInBytes();
    return bytes;
}

// Titles "Budget 1".."Budget <count>", each answered by the host with its own 512-pixel
// preview (1 MiB decoded) after the delay.
QStringList scriptLargePreviews(LocalServiceFixture &service, int count, int delayMs) {
    // Hues step by 23 degrees modulo 360, so the first 360 titles all differ in colour and pixel
    // comparisons can tell the previews apart. 512×512 at 4 bytes a pixel is 1,048,576 bytes.
    QStringList titles;
    for (int number = 1; number <= count; ++number) {
        titles.append(QStringLiteral("Budget %1").arg(number));
        const QByteArray image =
            jpeg(QSize(512, 512), QColor::fromHsv(number * 23 % 360, 200, 220));
        service.script(
            LocalServiceFixture::previewPath(QStringLiteral("budget_%1.jpg").arg(number)),
            ScriptedResponse::answer(
                200, image, {{QByteArrayLiteral("Content-Type"), QByteArrayLiteral("image/jpeg")}})
                .after(delayMs));
    }
    return titles;
}

// More 1 MiB previews than the loader keeps.
int previewsBeyondTheBudget() {
    // Were keptPreviewBytes() 24 MiB, 24 previews would fit and 30 titles would be made, so 6 must
    // be dropped.
    return int(ImageLoadingManager::keptPreviewBytes() / (512 * 512 * 4)) + 6;
}

// Templates keep the given order, with duplicates and empty titles included, which
// preloadLoadsEachTemplateOnce relies on.
std::shared_ptr<Group> makeGroup(const QStringList &titles) {
    auto group = std::make_shared<Group>();
    group->setName(QStringLiteral("test"));
    QList<std::shared_ptr<Template>> templates;
    for (const QString &title : titles) {
        auto entry = std::make_shared<Template>();
        entry->setTitle(title);
        templates.append(entry);
    }
    group->setTemplates(templates);
    return group;
}

} // namespace

class ImageLoadingManagerTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void homeGroupPreviewsComeFromTheBundle();
    void loadedPreviewAnswersAtOnceAndCallsLater();
    void groupPreviewsComeFromTheBundle();
    void groupPreviewsComeScaledToFill_data();
    void groupPreviewsComeScaledToFill();
    void cachedPreviewIsUsed();
    void hostPreviewIsKept();
    void titleMakesTheFileName_data();
    void titleMakesTheFileName();
    void twoRequestsMakeOneLoad();
    void atMostFifteenLoadsAtOnce_data();
    void atMostFifteenLoadsAtOnce();
    void preloadLoadsEachTemplateOnce();
    void awaitedPreviewSurvivesGroupChange_data();
    void awaitedPreviewSurvivesGroupChange();
    void currentGroupRestartsThePreload();
    void previewFoundNowhereIsNotReloadedByGroupChanges();
    void cancelledWaitingLoadIsLoadedAgain();
    void failedLoadIsNotKept_data();
    void failedLoadIsNotKept();
    void hostileTitleStaysInsideTheCache_data();
    void hostileTitleStaysInsideTheCache();
    void deviceVariantIsSkipped_data();
    void deviceVariantIsSkipped();
    void decodedPreviewsStayWithinTheBudget_data();
    void decodedPreviewsStayWithinTheBudget();
    void awaitedPreviewsAreNeverDropped();

private:
    std::optional<kelvoAppDelegate::GroupList> catalogue();

    // All three are made anew for each test by init() and reset in reverse order by cleanup().
    std::unique_ptr<TestHome> m_home;
    std::unique_ptr<LocalServiceFixture> m_service;
    std::unique_ptr<ImageLoadingManager> m_manager;
};

void ImageLoadingManagerTest::initTestCase() {
    // Registers the archive classes once, before any test reads the catalogue.
    ArchiveClasses::registerAll();
}

void ImageLoadingManagerTest::init() {
    m_home = std::make_unique<TestHome>();
    m_service = std::make_unique<LocalServiceFixture>();
    // Stops the test at once if the fixture did not start. useForSharedSettings then sends the
    // manager's host requests to the fixture, where requests() records them.
    QVERIFY2(m_service->isRunning(), qPrintable(m_service->errorString()));
    QString error;
    QVERIFY2(m_service->useForSharedSettings(&error), qPrintable(error));
    // Reset here and in cleanup because deviceVariantIsSkipped switches to the tablet idiom.
    platform::Device::setIdiom(platform::Device::Idiom::Phone);
    // Built last, after the fixture is in the shared settings.
    m_manager = std::make_unique<ImageLoadingManager>(platform::Bundle::main());
}

void ImageLoadingManagerTest::cleanup() {
    // The manager goes before the fixture so that none of its loads is still talking to the host.
    // The shared default manager, which currentGroupRestartsThePreload drives, is stopped as well.
    m_manager.reset();
    ImageLoadingManager::defaultManager().stopLoading();
    m_service.reset();
    m_home.reset();
    platform::Device::setIdiom(platform::Device::Idiom::Phone);
}

std::optional<kelvoAppDelegate::GroupList> ImageLoadingManagerTest::catalogue() {
    // Uses a fresh delegate on each call; an empty optional fails the callers' QVERIFY.
    kelvoAppDelegate delegate(platform::Bundle::main());
    return delegate.arrGroups();
}

void ImageLoadingManagerTest::homeGroupPreviewsComeFromTheBundle() {
    const std::optional<kelvoAppDelegate::GroupList> groups = catalogue();
    QVERIFY(groups && groups->size() >= 3);
    QHash<QString, std::shared_ptr<Calls>> calls;
    // Covers the first three groups, and each title gets its own Calls keyed by title.
    for (int index = 0; index < 3; ++index) {
        const QList<std::shared_ptr<Template>> templates = groups->at(index)->templates();
        QVERIFY(!templates.isEmpty());
        for (const std::shared_ptr<Template> &entry : templates) {
            auto recorded = std::make_shared<Calls>();
            calls.insert(entry->title(), recorded);
            m_manager->loadTemplatePreviewForName(entry->title(), recorder(recorded));
        }
    }
    for (auto it = calls.cbegin(); it != calls.cend(); ++it) {
        const QString title = it.key();
        // Ten seconds allows every title of three groups to load.
        QTRY_COMPARE_WITH_TIMEOUT(it.value()->count(), 1, 10000);
        QCOMPARE(it.value()->names.first(), title);
        QCOMPARE(it.value()->offMainThread, 0);
        const QString file = platform::Bundle::main().pathForResource(
            LoadingOperation::fileNameForTitle(title), QString());
        QVERIFY2(!file.isEmpty(), qPrintable(title));
        // The delivered image must equal, pixel for pixel, the bundle file that fileNameForTitle
        // names.
        QCOMPARE(it.value()->images.first().pixels(), platform::Image::fromFile(file).pixels());
    }
    // Bundle previews need neither the host nor a copy in the cache.
    QVERIFY(m_service->requests().isEmpty());
    QVERIFY(FileTree::relativeFilesBelow(cacheFolder()).isEmpty());
}

void ImageLoadingManagerTest::loadedPreviewAnswersAtOnceAndCallsLater() {
    const QString title = QStringLiteral("Pencil Sketch");
    auto first = std::make_shared<Calls>();
    // Its answer depends on whether the load has ended by then: a bundle read is quick.
    m_manager->loadTemplatePreviewForName(title, recorder(first));
    QTRY_COMPARE(first->count(), 1);

    auto second = std::make_shared<Calls>();
    // Once loaded, the call reports true, yet the handler runs later and not inside the call, so
    // the count is 0 straight after it.
    QVERIFY(m_manager->loadTemplatePreviewForName(title, recorder(second)));
    QCOMPARE(second->count(), 0);
    QTRY_COMPARE(second->count(), 1);
    // The second caller gets the same decoded image object rather than a second decode, and the
    // first handler is not called again.
    QVERIFY(second->images.first().isSameAs(first->images.first()));
    QCOMPARE(first->count(), 1);

    // No title: nothing asked, nothing called.
    auto none = std::make_shared<Calls>();
    // An empty title returns false and adds no item.
    QVERIFY(!m_manager->loadTemplatePreviewForName(QString(), recorder(none)));
    QVERIFY(!m_manager->images().contains(QString()));
}

void ImageLoadingManagerTest::groupPreviewsComeFromTheBundle() {
    const std::optional<kelvoAppDelegate::GroupList> groups = catalogue();
    QVERIFY(groups && !groups->isEmpty());
    QHash<QString, std::shared_ptr<Calls>> calls;
    for (const std::shared_ptr<Group> &group : *groups) {
        auto recorded = std::make_shared<Calls>();
        calls.insert(group->name(), recorded);
        m_manager->loadGroupPreviewForName(group->name(), recorder(recorded));
    }
    auto missing = std::make_shared<Calls>();
    // An unknown group name still gets one call, with a null image and its own name.
    m_manager->loadGroupPreviewForName(QStringLiteral("no-such-group"), recorder(missing));
    // A preload right after does not swallow the group loads.
    m_manager->preloadImages(nullptr);

    for (auto it = calls.cbegin(); it != calls.cend(); ++it) {
        QTRY_COMPARE(it.value()->count(), 1);
        QCOMPARE(it.value()->names.first(), it.key());
        QVERIFY2(!it.value()->images.first().isNull(), qPrintable(it.key()));
        QCOMPARE(it.value()->offMainThread, 0);
    }
    QTRY_COMPARE(missing->count(), 1);
    QVERIFY(missing->images.first().isNull());
    QCOMPARE(missing->names.first(), QStringLiteral("no-such-group"));
    QVERIFY(m_service->requests().isEmpty());
    QVERIFY(FileTree::relativeFilesBelow(cacheFolder()).isEmpty());
}

void ImageLoadingManagerTest::groupPreviewsComeScaledToFill_data() {
    QTest::addColumn<QSize>("fill");
    QTest::addColumn<QSize>("expected");
    // The bundle's group previews are 290 pixels square.
    QTest::newRow("no fill size") << QSize() << QSize(290, 290);
    QTest::newRow("smaller square") << QSize(145, 145) << QSize(145, 145);
    // The image is scaled to cover the fill size. 100×40 on a 290 square uses the larger ratio,
    // 100/290, which gives 100×100; 30×120 uses 120/290, which gives 120×120.
    QTest::newRow("wide: covers the width") << QSize(100, 40) << QSize(100, 100);
    QTest::newRow("tall: covers the height") << QSize(30, 120) << QSize(120, 120);
    // A ratio of 400/290 would enlarge the image, so it stays at 290.
    QTest::newRow("larger: never scaled up") << QSize(400, 400) << QSize(290, 290);
}

void ImageLoadingManagerTest::groupPreviewsComeScaledToFill() {
    QFETCH(QSize, fill);
    QFETCH(QSize, expected);
    auto calls = std::make_shared<Calls>();
    m_manager->loadGroupPreviewForName(QStringLiteral("featured"), recorder(calls), fill);
    QTRY_COMPARE(calls->count(), 1);
    const platform::Image image = calls->images.first();
    QCOMPARE(image.size().toSize(), expected);
    // Any orientation has already been applied, so the image comes out Up.
    QCOMPARE(image.orientation(), platform::Image::Up);
}

void ImageLoadingManagerTest::cachedPreviewIsUsed() {
    // A file under the title's cache name answers the request, and its 40×30 size shows it came
    // from the cache and not from the host.
    QVERIFY(writeFile(QDir(cacheFolder()).filePath(QStringLiteral("charcoal_drawing.jpg")),
                      jpeg(QSize(40, 30), Qt::red)));
    auto calls = std::make_shared<Calls>();
    m_manager->loadTemplatePreviewForName(QStringLiteral("Charcoal Drawing"), recorder(calls));
    QTRY_COMPARE(calls->count(), 1);
    QCOMPARE(calls->images.first().pixels().size(), QSize(40, 30));
    QVERIFY(m_service->requests().isEmpty());
}

void ImageLoadingManagerTest::hostPreviewIsKept() {
    const QString title = QStringLiteral("Charcoal Drawing");
    const QString fileName = QStringLiteral("charcoal_drawing.jpg");
    auto calls = std::make_shared<Calls>();
    m_manager->loadTemplatePreviewForName(title, recorder(calls));
    QTRY_COMPARE_WITH_TIMEOUT(calls->count(), 1, 10000);
    QVERIFY(!calls->images.first().isNull());
    // One request reaching the host shows that no bundle file answered.
    QCOMPARE(m_service->requests(LocalServiceFixture::previewPath(fileName)).size(), 1);
    // The handler can run before the file is written, so the test waits before looking in the
    // cache.
    QVERIFY(waitUntilSettled(*m_manager, title));

    // Kept whole under its own name, with nothing else left beside it.
    QCOMPARE(FileTree::relativeFilesBelow(cacheFolder()), QStringList{fileName});
    const platform::Image kept = platform::Image::fromFile(QDir(cacheFolder()).filePath(fileName));
    QCOMPARE(kept.pixels(), calls->images.first().pixels());

    // A new loader finds it in the cache; the host is asked once only.
    m_manager = std::make_unique<ImageLoadingManager>(platform::Bundle::main());
    auto again = std::make_shared<Calls>();
    m_manager->loadTemplatePreviewForName(title, recorder(again));
    QTRY_COMPARE(again->count(), 1);
    QCOMPARE(again->images.first().pixels(), kept.pixels());
    QCOMPARE(m_service->requests(LocalServiceFixture::previewPath(fileName)).size(), 1);
}

void ImageLoadingManagerTest::titleMakesTheFileName_data() {
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("fileName");
    // The title is lower-cased, each space becomes an underscore, and .jpg is appended even to an
    // existing extension; everything else is kept as typed.
    QTest::newRow("capitals and spaces") << "Charcoal Drawing"
                                         << "charcoal_drawing.jpg";
    QTest::newRow("every space") << "A  Wide Title"
                                 << "a__wide_title.jpg";
    QTest::newRow("an extension already") << "Sketch.JPG"
                                          << "sketch.jpg.jpg";
    // The request must arrive with exactly this path and no query, so '?', '#' and the '%' of
    // '%41' are not taken as URL syntax, and '%41' is never turned into 'A'.
    QTest::newRow("query and fragment marks") << "What? #1"
                                              << "what?_#1.jpg";
    QTest::newRow("percent sign") << "100% Pure"
                                  << "100%_pure.jpg";
    QTest::newRow("percent escape") << "Fifty%41"
                                    << "fifty%41.jpg";
    QTest::newRow("beyond ASCII") << "Été Élégant"
                                  << "été_élégant.jpg";
}

void ImageLoadingManagerTest::titleMakesTheFileName() {
    QFETCH(QString, title);
    QFETCH(QString, fileName);
    // The handler is never inspected; only what the host was asked is checked.
    m_manager->loadTemplatePreviewForName(title, recorder(std::make_shared<Calls>()));
    QVERIFY(waitUntilSettled(*m_manager, title));
    const QList<ServiceRequest> requests = m_service->requests();
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests.first().path, LocalServiceFixture::previewPath(fileName));
    QVERIFY(requests.first().query.isEmpty());
}

void ImageLoadingManagerTest::twoRequestsMakeOneLoad() {
    const QString title = QStringLiteral("Ink Outline");
    // The 300 ms delay keeps the first load running while the other three requests arrive.
    m_service->script(LocalServiceFixture::previewPath(QStringLiteral("ink_outline.jpg")),
                      ScriptedResponse::delayed(300));
    auto first = std::make_shared<Calls>();
    auto second = std::make_shared<Calls>();
    auto repeated = std::make_shared<Calls>();
    const ImageLoadingHandler sameHandler = recorder(repeated);
    // All four calls return false, since nothing is loaded yet.
    QVERIFY(!m_manager->loadTemplatePreviewForName(title, recorder(first)));
    QVERIFY(!m_manager->loadTemplatePreviewForName(title, recorder(second)));
    QVERIFY(!m_manager->loadTemplatePreviewForName(title, sameHandler));
    // The same handler passed twice is expected to be called once only.
    QVERIFY(!m_manager->loadTemplatePreviewForName(title, sameHandler));

    QTRY_COMPARE_WITH_TIMEOUT(first->count(), 1, 10000);
    QTRY_COMPARE(second->count(), 1);
    QTRY_COMPARE(repeated->count(), 1);
    QVERIFY(waitUntilSettled(*m_manager, title));
    // Lets any stray queued calls run before the counts are checked again.
    QCoreApplication::processEvents();
    QCOMPARE(first->count(), 1);
    QCOMPARE(second->count(), 1);
    QCOMPARE(repeated->count(), 1);
    // Both callers share one decoded image, and the host saw a single request.
    QVERIFY(first->images.first().isSameAs(second->images.first()));
    QCOMPARE(m_service->requests().size(), 1);
}

void ImageLoadingManagerTest::atMostFifteenLoadsAtOnce_data() {
    QTest::addColumn<bool>("preload");
    QTest::newRow("requested") << false;
    QTest::newRow("preloaded") << true;
}

void ImageLoadingManagerTest::atMostFifteenLoadsAtOnce() {
    QFETCH(bool, preload);
    // More than two full rounds of loads, so loads must queue. Were kMaxConcurrentLoads 15, there
    // would be 34 titles.
    const int total = 2 * ImageLoadingManager::kMaxConcurrentLoads + 4;
    QStringList titles;
    for (int number = 1; number <= total; ++number) {
        titles.append(QStringLiteral("Busy %1").arg(number));
        // Each answer waits, so that the loads pile up.
        m_service->script(
            LocalServiceFixture::previewPath(QStringLiteral("busy_%1.jpg").arg(number)),
            ScriptedResponse::delayed(600));
    }
    if (preload) {
        m_manager->preloadImages(makeGroup(titles));
    } else {
        for (const QString &title : std::as_const(titles))
            m_manager->loadTemplatePreviewForName(title, recorder(std::make_shared<Calls>()));
    }

    // A load asks the host once it runs, and frees its place only once it has ended: the
    // host can have been asked at most once per place plus once per ended load.
    int mostInFlight = 0;
    bool allEnded = false;
    QElapsedTimer limit;
    limit.start();
    // Polls every 5 ms for up to 30 s.
    while (!allEnded && limit.elapsed() < 30000) {
        const int asked = int(m_service->requests().size());
        int ended = 0;
        for (const QString &title : std::as_const(titles)) {
            const std::shared_ptr<ImageLoadingItem> item = m_manager->images().value(title);
            if (item && item->loadingComplete())
                ++ended;
        }
        QVERIFY2(asked <= ImageLoadingManager::kMaxConcurrentLoads + ended,
                 qPrintable(QStringLiteral("%1 asked, %2 ended").arg(asked).arg(ended)));
        // Asked minus ended is the number of loads at the host at this moment.
        mostInFlight = std::max(mostInFlight, asked - ended);
        allEnded = ended == total;
        QTest::qWait(5);
    }
    QVERIFY(allEnded);
    // The cap must be reached and not only respected, which shows that loads do run side by side.
    QCOMPARE(mostInFlight, ImageLoadingManager::kMaxConcurrentLoads);
    // Each title asks the host exactly once.
    QCOMPARE(int(m_service->requests().size()), total);
}

void ImageLoadingManagerTest::preloadLoadsEachTemplateOnce() {
    const QStringList titles{QStringLiteral("Pencil Sketch"), QStringLiteral("Ink Outline"),
                             QStringLiteral("Chalkboard"), QStringLiteral("Chalkboard"), QString()};
    m_manager->preloadImages(makeGroup(titles));
    // Asked for before its preload has run: still one load.
    auto calls = std::make_shared<Calls>();
    m_manager->loadTemplatePreviewForName(QStringLiteral("Chalkboard"), recorder(calls));

    const QSet<QString> expected{QStringLiteral("Pencil Sketch"), QStringLiteral("Ink Outline"),
                                 QStringLiteral("Chalkboard")};
    // The items exist straight after the calls, before any load has run.
    QCOMPARE(QSet<QString>(m_manager->images().keyBegin(), m_manager->images().keyEnd()), expected);
    QTRY_VERIFY_WITH_TIMEOUT(allLoaded(*m_manager), 10000);
    QTRY_COMPARE(calls->count(), 1);
    QCOMPARE(
        m_service->requests(LocalServiceFixture::previewPath(QStringLiteral("ink_outline.jpg")))
            .size(),
        1);
    QCOMPARE(m_service->requests(LocalServiceFixture::previewPath(QStringLiteral("chalkboard.jpg")))
                 .size(),
             1);
    // Only two requests are made. Pencil Sketch is not fetched from the host, and the duplicate
    // Chalkboard and the direct request share one load.
    QCOMPARE(m_service->requests().size(), 2);

    // Everything was delivered: the next preload keeps nothing.
    m_manager->preloadImages(nullptr);
    QVERIFY(m_manager->images().isEmpty());
}

void ImageLoadingManagerTest::awaitedPreviewSurvivesGroupChange_data() {
    QTest::addColumn<QStringList>("newGroup");
    QTest::addColumn<bool>("cleared");
    // Both a cleared group and one replaced by an unrelated group must keep the awaited Ink
    // Outline.
    QTest::newRow("group cleared") << QStringList() << true;
    QTest::newRow("group replaced") << QStringList{QStringLiteral("Pencil Sketch")} << false;
}

void ImageLoadingManagerTest::awaitedPreviewSurvivesGroupChange() {
    QFETCH(QStringList, newGroup);
    QFETCH(bool, cleared);
    const QString title = QStringLiteral("Ink Outline");
    const QString path = LocalServiceFixture::previewPath(QStringLiteral("ink_outline.jpg"));
    m_service->script(path, ScriptedResponse::delayed(400));
    // A preview preloaded for the old group that nobody waits for.
    m_manager->preloadImages(makeGroup({QStringLiteral("Blueprint")}));
    auto calls = std::make_shared<Calls>();
    m_manager->loadTemplatePreviewForName(title, recorder(calls));
    // The load is at the host when the group changes, so the change meets a running load.
    QVERIFY(m_service->waitForRequests(path, 1));

    // Blueprint, which nobody awaits, is dropped, while the awaited title and every title of the
    // new group stay.
    m_manager->preloadImages(cleared ? nullptr : makeGroup(newGroup));
    QSet<QString> kept(m_manager->images().keyBegin(), m_manager->images().keyEnd());
    QVERIFY(kept.contains(title));
    QVERIFY(!kept.contains(QStringLiteral("Blueprint")));
    for (const QString &entry : std::as_const(newGroup))
        QVERIFY(kept.contains(entry));

    QTRY_COMPARE_WITH_TIMEOUT(calls->count(), 1, 10000);
    QCOMPARE(calls->names.first(), title);
    QVERIFY(!calls->images.first().isNull());
    // The awaited load still finishes and is kept in the cache.
    QVERIFY(QFileInfo::exists(QDir(cacheFolder()).filePath(QStringLiteral("ink_outline.jpg"))));
}

void ImageLoadingManagerTest::currentGroupRestartsThePreload() {
    ImageLoadingManager &shared = ImageLoadingManager::defaultManager();
    // Clears anything that earlier tests left in the shared manager before it is checked.
    shared.stopLoading();
    kelvoAppDelegate delegate(platform::Bundle::main());
    const std::optional<kelvoAppDelegate::GroupList> groups = delegate.arrGroups();
    QVERIFY(groups && !groups->isEmpty());
    const std::shared_ptr<Group> featured = groups->first();

    const QString awaited = QStringLiteral("Ink Outline");
    m_service->script(LocalServiceFixture::previewPath(QStringLiteral("ink_outline.jpg")),
                      ScriptedResponse::delayed(300));
    auto calls = std::make_shared<Calls>();
    shared.loadTemplatePreviewForName(awaited, recorder(calls));

    // Setting the current group preloads its titles on the default manager, alongside the title
    // that is already awaited.
    delegate.setCurrentGroup(featured);
    QSet<QString> expected{awaited};
    for (const std::shared_ptr<Template> &entry : featured->templates())
        expected.insert(entry->title());
    QCOMPARE(QSet<QString>(shared.images().keyBegin(), shared.images().keyEnd()), expected);
    QTRY_VERIFY_WITH_TIMEOUT(allLoaded(shared), 10000);
    QTRY_COMPARE(calls->count(), 1);

    // Back on the home screen: no group, nothing left to load.
    delegate.setCurrentGroup(nullptr);
    // Clearing the current group empties the items but leaves the queue in place.
    QVERIFY(shared.images().isEmpty());
    QVERIFY(shared.operationQueue());
}

void ImageLoadingManagerTest::previewFoundNowhereIsNotReloadedByGroupChanges() {
    const QString title = QStringLiteral("Failing Preview");
    const QString path = LocalServiceFixture::previewPath(QStringLiteral("failing_preview.jpg"));
    // Every request for this path gets a 404.
    m_service->script(path, ScriptedResponse::answer(404, "no such preview\n"));
    auto calls = std::make_shared<Calls>();
    QVERIFY(!m_manager->loadTemplatePreviewForName(title, recorder(calls)));
    QVERIFY(waitUntilSettled(*m_manager, title));
    // There is one failed request, and the handler is not called.
    QCOMPARE(m_service->requests(path).size(), 1);

    // Its caller still waits, but the group changes do not ask the host again.
    m_manager->preloadImages(makeGroup({QStringLiteral("Pencil Sketch")}));
    m_manager->preloadImages(makeGroup({QStringLiteral("Warm Film")}));
    // Waits for any loads that those preloads queued, so that a stray retry would show in the
    // count.
    m_manager->operationQueue()->waitUntilAllOperationsAreFinished();
    QCOMPARE(m_service->requests(path).size(), 1);
    // The failed item is not kept through the group changes.
    QVERIFY(!m_manager->images().contains(title));

    // A request of its own tries again.
    QVERIFY(!m_manager->loadTemplatePreviewForName(title, recorder(calls)));
    QVERIFY(waitUntilSettled(*m_manager, title));
    QCOMPARE(m_service->requests(path).size(), 2);
    QCoreApplication::processEvents();
    // The answer is still 404, so no caller, old or new, has been called.
    QCOMPARE(calls->count(), 0);
}

void ImageLoadingManagerTest::cancelledWaitingLoadIsLoadedAgain() {
    // Clears the preloads and waits, so the queue is empty before its width changes.
    m_manager->preloadImages(nullptr);
    platform::OperationQueue *queue = m_manager->operationQueue();
    queue->waitUntilAllOperationsAreFinished();
    // The only place is taken, so that the load waits in the queue when it is cancelled.
    queue->setMaxConcurrentOperationCount(1);
    QSemaphore hold;
    // The block waits on the semaphore until it is released. hold lives on this stack, so the
    // queue must be drained before the function returns.
    queue->addOperationWithBlock([&hold] { hold.acquire(); });
    const QString title = QStringLiteral("Pencil Sketch");
    auto first = std::make_shared<Calls>();
    const bool atHand = m_manager->loadTemplatePreviewForName(title, recorder(first));
    // Cancels the queued load. The running block is not stopped by this and ends only once hold is
    // released.
    queue->cancelAllOperations();
    hold.release();
    queue->waitUntilAllOperationsAreFinished();
    QVERIFY(!atHand);
    const std::shared_ptr<ImageLoadingItem> item = m_manager->images().value(title);
    QVERIFY(item);
    QVERIFY(!item->hasImage());
    // The cancelled load leaves its item in place, with no image and not loading, so a later
    // request can start it again.
    QVERIFY(!item->isLoading());

    // The next request loads it, and both callers get it.
    auto second = std::make_shared<Calls>();
    m_manager->loadTemplatePreviewForName(title, recorder(second));
    QTRY_COMPARE(second->count(), 1);
    // The first caller, waiting since the cancelled load, is answered by the new load.
    QTRY_COMPARE(first->count(), 1);
    QVERIFY(!first->images.first().isNull());
}

void ImageLoadingManagerTest::failedLoadIsNotKept_data() {
    QTest::addColumn<ScriptedResponse>("answer");
    const QByteArray image = jpeg(QSize(20, 20), Qt::blue);
    // Each row is a way the host can fail: an error status with or without an image body, a
    // non-image body labelled image/jpeg, a dropped connection, and a body cut short.
    QTest::newRow("not found") << ScriptedResponse::answer(404, "no such preview\n");
    QTest::newRow("not found, with an image") << ScriptedResponse::answer(
        404, image, {{QByteArrayLiteral("Content-Type"), QByteArrayLiteral("image/jpeg")}});
    QTest::newRow("server error") << ScriptedResponse::answer(500, "broken\n");
    QTest::newRow("not an image") << ScriptedResponse::answer(
        200, "<html>maintenance</html>",
        {{QByteArrayLiteral("Content-Type"), QByteArrayLiteral("image/jpeg")}});
    QTest::newRow("dropped") << ScriptedResponse::dropped();
    QTest::newRow("cut short") << ScriptedResponse::cutShort(
        ServiceResponse::make(200, image, "image/jpeg"));
}

void ImageLoadingManagerTest::failedLoadIsNotKept() {
    QFETCH(ScriptedResponse, answer);
    const QString title = QStringLiteral("Failing Preview");
    const QString path = LocalServiceFixture::previewPath(QStringLiteral("failing_preview.jpg"));
    m_service->script(path, answer);

    auto first = std::make_shared<Calls>();
    QVERIFY(!m_manager->loadTemplatePreviewForName(title, recorder(first)));
    QVERIFY(waitUntilSettled(*m_manager, title));
    QCoreApplication::processEvents();
    // A failed load calls no one and leaves no file in the cache, while its item stays without an
    // image.
    QCOMPARE(first->count(), 0);
    QVERIFY(!m_manager->images().value(title)->hasImage());
    QVERIFY(FileTree::relativeFilesBelow(cacheFolder()).isEmpty());

    // The next request tries again, and every waiting caller gets the image.
    m_service->clearScripts();
    m_service->script(path, ScriptedResponse::answer(200, jpeg(QSize(24, 24), Qt::green),
                                                     {{QByteArrayLiteral("Content-Type"),
                                                       QByteArrayLiteral("image/jpeg")}})
                                .after(300));
    // The number of failed requests so far depends on the row, so it is counted rather than
    // assumed.
    const int askedBefore = int(m_service->requests(path).size());
    auto second = std::make_shared<Calls>();
    auto third = std::make_shared<Calls>();
    QVERIFY(!m_manager->loadTemplatePreviewForName(title, recorder(second)));
    // Asked again while the new load runs: no second load.
    QVERIFY(!m_manager->loadTemplatePreviewForName(title, recorder(third)));
    QTRY_COMPARE(second->count(), 1);
    QTRY_COMPARE(third->count(), 1);
    // The first caller, left waiting by the failure, is answered too.
    QTRY_COMPARE(first->count(), 1);
    QVERIFY(waitUntilSettled(*m_manager, title));
    // One new request serves all three callers.
    QCOMPARE(int(m_service->requests(path).size()), askedBefore + 1);
    QCOMPARE(second->images.first().pixels().size(), QSize(24, 24));
    QVERIFY(waitUntilSettled(*m_manager, title));
    // The cache holds exactly the one good file.
    QCOMPARE(FileTree::relativeFilesBelow(cacheFolder()),
             QStringList{QStringLiteral("failing_preview.jpg")});
}

void ImageLoadingManagerTest::hostileTitleStaysInsideTheCache_data() {
    QTest::addColumn<QString>("title");
    // The titles carry separators, parent steps, an absolute path and a bare '..'. The process id
    // keeps the absolute target unique in a shared /tmp.
    QTest::newRow("parent folder") << "../x";
    QTest::newRow("two folders up") << "../../escape";
    QTest::newRow("sub-folder") << "a/b";
    QTest::newRow("down and up") << "a/../../../b";
    QTest::newRow("absolute")
        << QStringLiteral("/tmp/kelvo-escape-%1").arg(QCoreApplication::applicationPid());
    QTest::newRow("dots only") << "..";
}

void ImageLoadingManagerTest::hostileTitleStaysInsideTheCache() {
    QFETCH(QString, title);
    // Were the title used as it is, the host would answer with an image to be kept.
    const QString fileName = title.toLower() + QStringLiteral(".jpg");
    const QByteArray image = jpeg(QSize(16, 16), Qt::yellow);
    const QList<ServiceResponse::Header> type{
        {QByteArrayLiteral("Content-Type"), QByteArrayLiteral("image/jpeg")}};
    // Both the raw path and the cleaned path answer with an image, so a request in either form
    // would lead to a file being written.
    m_service->script(LocalServiceFixture::previewPath(fileName),
                      ScriptedResponse::answer(200, image, type));
    m_service->script(QDir::cleanPath(LocalServiceFixture::previewPath(fileName)),
                      ScriptedResponse::answer(200, image, type));

    auto calls = std::make_shared<Calls>();
    QVERIFY(!m_manager->loadTemplatePreviewForName(title, recorder(calls)));
    QVERIFY(waitUntilSettled(*m_manager, title));
    QCoreApplication::processEvents();
    QCOMPARE(calls->count(), 0);
    // The test expects no request at all, no call, and nothing anywhere under the test home. It
    // also expects no file at the cleaned path, which for '../x' lies outside the cache folder.
    QVERIFY(m_service->requests().isEmpty());
    QVERIFY(FileTree::relativeFilesBelow(m_home->path()).isEmpty());
    const QString target = QDir::cleanPath(QDir(cacheFolder()).filePath(fileName));
    QVERIFY2(!QFileInfo::exists(target), qPrintable(target));
}

void ImageLoadingManagerTest::deviceVariantIsSkipped_data() {
    QTest::addColumn<bool>("tablet");
    QTest::addColumn<QStringList>("bundleFiles");
    QTest::addColumn<bool>("cached");
    QTest::addColumn<int>("expectedWidth");
    // Widths tell the sources apart: plain 30, "~iphone" 31, "~ipad" 32, cache 40, host 50.
    QTest::newRow("phone skips ~iphone")
        << false << QStringList{"variant_test.jpg", "variant_test~iphone.jpg"} << true << 40;
    QTest::newRow("tablet skips ~ipad")
        << true << QStringList{"variant_test.jpg", "variant_test~ipad.jpg"} << true << 40;
    // With only the other device's suffix beside the plain file, the plain 30-wide file is used.
    QTest::newRow("phone takes the plain file beside ~ipad")
        << false << QStringList{"variant_test.jpg", "variant_test~ipad.jpg"} << true << 30;
    QTest::newRow("tablet takes the plain file beside ~iphone")
        << true << QStringList{"variant_test.jpg", "variant_test~iphone.jpg"} << true << 30;
    // Nothing usable is in the bundle or the cache, so the host's 50-wide answer is used.
    QTest::newRow("phone with only ~iphone asks the host")
        << false << QStringList{"variant_test~iphone.jpg"} << false << 50;
}

void ImageLoadingManagerTest::deviceVariantIsSkipped() {
    QFETCH(bool, tablet);
    QFETCH(QStringList, bundleFiles);
    QFETCH(bool, cached);
    QFETCH(int, expectedWidth);
    QTemporaryDir bundleFolder;
    QVERIFY(bundleFolder.isValid());
    for (const QString &file : std::as_const(bundleFiles)) {
        // The width is picked from the suffix in the file name.
        const int width = file.contains(QLatin1String("~iphone")) ? 31
                          : file.contains(QLatin1String("~ipad")) ? 32
                                                                  : 30;
        QVERIFY(
            writeFile(QDir(bundleFolder.path()).filePath(file), jpeg(QSize(width, 10), Qt::gray)));
    }
    if (cached)
        QVERIFY(writeFile(QDir(cacheFolder()).filePath(QStringLiteral("variant_test.jpg")),
                          jpeg(QSize(40, 10), Qt::gray)));
    m_service->script(LocalServiceFixture::previewPath(QStringLiteral("variant_test.jpg")),
                      ScriptedResponse::answer(
                          200, jpeg(QSize(50, 10), Qt::gray),
                          {{QByteArrayLiteral("Content-Type"), QByteArrayLiteral("image/jpeg")}}));
    // The idiom is set before the manager is built from the bundle.
    platform::Device::setIdiom(tablet ? platform::Device::Idiom::Pad
                                      : platform::Device::Idiom::Phone);
    // Declared after the bundle it reads, so that it goes first.
    const platform::Bundle bundle(bundleFolder.path());
    ImageLoadingManager manager(bundle);

    auto calls = std::make_shared<Calls>();
    manager.loadTemplatePreviewForName(QStringLiteral("Variant Test"), recorder(calls));
    QTRY_COMPARE(calls->count(), 1);
    QCOMPARE(calls->images.first().pixels().width(), expectedWidth);
    // Only the host row makes a request.
    QCOMPARE(m_service->requests().size(), expectedWidth == 50 ? 1 : 0);
    // Waits for the queue to empty before the manager and the bundle folder go out of scope.
    QVERIFY(waitUntilSettled(manager, QStringLiteral("Variant Test")));
}

void ImageLoadingManagerTest::decodedPreviewsStayWithinTheBudget_data() {
    QTest::addColumn<bool>("preload");
    QTest::newRow("requested") << false;
    QTest::newRow("preloaded") << true;
}

void ImageLoadingManagerTest::decodedPreviewsStayWithinTheBudget() {
    QFETCH(bool, preload);
    // The previews are answered at once, so all titles load quickly.
    const QStringList titles = scriptLargePreviews(*m_service, previewsBeyondTheBudget(), 0);
    QHash<QString, std::shared_ptr<Calls>> calls;
    if (preload) {
        m_manager->preloadImages(makeGroup(titles));
    } else {
        // In order, so that the last ones are the most recently asked for.
        for (const QString &title : titles) {
            auto recorded = std::make_shared<Calls>();
            calls.insert(title, recorded);
            m_manager->loadTemplatePreviewForName(title, recorder(recorded));
        }
    }
    // Waits up to 20 s until every title has reached the host and the queue is idle.
    QVERIFY(QTest::qWaitFor(
        [&] {
            return m_service->requests().size() == titles.size() &&
                   m_manager->operationQueue()->operationCount() == 0;
        },
        20000));
    for (const std::shared_ptr<Calls> &recorded : std::as_const(calls)) {
        // Each caller got its preview, even those whose previews are dropped later.
        QTRY_COMPARE(recorded->count(), 1);
        QVERIFY(!recorded->images.first().isNull());
    }
    // Every download is in the cache, decoded or not.
    QCOMPARE(FileTree::relativeFilesBelow(cacheFolder()).size(), titles.size());

    const qint64 previewBytes = 512 * 512 * 4;
    // fit is the number of 1 MiB previews the budget holds. It must be below the title count, or
    // nothing would be dropped.
    const int fit = int(ImageLoadingManager::keptPreviewBytes() / previewBytes);
    QVERIFY(fit > 0 && fit < titles.size());
    // The loader drops what is over the budget, and nothing more.
    QTRY_COMPARE(heldTitles(*m_manager).size(), fit);
    QVERIFY(heldBytes(*m_manager) <= ImageLoadingManager::keptPreviewBytes());
    if (!preload) {
        // The titles were asked in order, so the last fit titles are the most recently asked. With
        // fit 24 and 30 titles, Budget 7 to Budget 30 are held.
        const QStringList newest = titles.mid(titles.size() - fit);
        QCOMPARE(heldTitles(*m_manager), QSet<QString>(newest.cbegin(), newest.cend()));
    }

    // A dropped preview comes back from the cache; the host is not asked again.
    QString dropped;
    // The first title that is not held is the oldest one dropped.
    for (const QString &title : titles) {
        if (!heldTitles(*m_manager).contains(title)) {
            dropped = title;
            break;
        }
    }
    QVERIFY(!dropped.isEmpty());
    const QString fileName = LoadingOperation::fileNameForTitle(dropped);
    const platform::Image cached =
        platform::Image::fromFile(QDir(cacheFolder()).filePath(fileName));
    QVERIFY(!cached.isNull());
    auto again = std::make_shared<Calls>();
    m_manager->loadTemplatePreviewForName(dropped, recorder(again));
    QTRY_COMPARE(again->count(), 1);
    // The preview is reloaded from the cache file, equals its first delivery, and needs no new
    // host request.
    QCOMPARE(again->images.first().pixels(), cached.pixels());
    if (!preload)
        QCOMPARE(again->images.first().pixels(), calls.value(dropped)->images.first().pixels());
    QCOMPARE(m_service->requests(LocalServiceFixture::previewPath(fileName)).size(), 1);
    QCOMPARE(m_service->requests().size(), titles.size());
    // It is now the most recently asked for, and so is kept.
    QVERIFY(waitUntilSettled(*m_manager, dropped));
    QTRY_VERIFY(heldTitles(*m_manager).contains(dropped));
    // The budget is weighed on the main thread once its load has ended.
    QTRY_COMPARE(heldTitles(*m_manager).size(), fit);
}

void ImageLoadingManagerTest::awaitedPreviewsAreNeverDropped() {
    // More previews awaited at once than the budget holds, all slow to come.
    const QStringList titles = scriptLargePreviews(*m_service, previewsBeyondTheBudget(), 500);
    QHash<QString, std::shared_ptr<Calls>> first;
    QHash<QString, std::shared_ptr<ImageLoadingItem>> items;
    for (const QString &title : titles) {
        auto recorded = std::make_shared<Calls>();
        first.insert(title, recorded);
        // Each first request returns false, and its item is stored so the test can check that it
        // stays the same object.
        QVERIFY(!m_manager->loadTemplatePreviewForName(title, recorder(recorded)));
        items.insert(title, m_manager->images().value(title));
    }
    // Asked again while all load: the same items, no second load.
    QHash<QString, std::shared_ptr<Calls>> second;
    for (const QString &title : titles) {
        auto recorded = std::make_shared<Calls>();
        second.insert(title, recorded);
        QVERIFY(!m_manager->loadTemplatePreviewForName(title, recorder(recorded)));
    }
    for (const QString &title : titles)
        QVERIFY2(m_manager->images().value(title) == items.value(title), qPrintable(title));

    for (const QString &title : titles) {
        QTRY_COMPARE_WITH_TIMEOUT(first.value(title)->count(), 1, 20000);
        QTRY_COMPARE(second.value(title)->count(), 1);
        QVERIFY(first.value(title)->images.first().isSameAs(second.value(title)->images.first()));
        // Every handler runs on the main thread.
        QCOMPARE(first.value(title)->offMainThread, 0);
    }
    QVERIFY(QTest::qWaitFor([&] { return m_manager->operationQueue()->operationCount() == 0; }));
    QCOMPARE(m_service->requests().size(), titles.size());
    // Once all are delivered, the loader drops what is over the budget, and nothing more.
    const int fit = int(ImageLoadingManager::keptPreviewBytes() / (512 * 512 * 4));
    QTRY_COMPARE(heldTitles(*m_manager).size(), fit);

    // Every title asked for again in one turn, so that no caller is called before the end:
    // first those dropped, which load again from the cache, then those held, which answer at
    // once. The loads end, and weigh the budget on the main queue, before the callers of the
    // held ones are even waiting; they are handed their previews after the last of those.
    const QSet<QString> held = heldTitles(*m_manager);
    // Dropped titles come first, then held ones, each group in title order.
    QStringList asked;
    for (const QString &title : titles) {
        if (!held.contains(title))
            asked.append(title);
    }
    const qsizetype droppedCount = asked.size();
    for (const QString &title : titles) {
        if (held.contains(title))
            asked.append(title);
    }
    QHash<QString, std::shared_ptr<Calls>> third;
    // Returns whether the manager had the preview at hand.
    const auto askAgain = [&](const QString &title) {
        auto recorded = std::make_shared<Calls>();
        third.insert(title, recorded);
        return m_manager->loadTemplatePreviewForName(title, recorder(recorded));
    };
    for (const QString &title : asked.first(droppedCount))
        askAgain(title);
    QDeadlineTimer deadline(20000);
    const auto decodedAndDone = [&] {
        return m_manager->operationQueue()->operationCount() == 0 &&
               std::all_of(titles.cbegin(), titles.cend(), [&](const QString &title) {
                   const std::shared_ptr<ImageLoadingItem> item = m_manager->images().value(title);
                   return item && item->hasImage() && !item->isLoading();
               });
    };
    // QThread::msleep blocks without running the event loop, so no handler is delivered and the
    // main-queue budget work waits while the worker loads decode.
    while (!decodedAndDone() && !deadline.hasExpired())
        QThread::msleep(2);
    QVERIFY(decodedAndDone());
    // Every title is decoded now, so each held title answers true.
    for (const QString &title : asked.sliced(droppedCount))
        QVERIFY2(askAgain(title), qPrintable(title));
    // More is decoded than the budget holds, and one more request weighs it all up.
    QVERIFY(heldBytes(*m_manager) > ImageLoadingManager::keptPreviewBytes());
    auto extra = std::make_shared<Calls>();
    // Every title has an image, so this returns true, and this is the request that weighs the
    // budget.
    QVERIFY(m_manager->loadTemplatePreviewForName(titles.first(), recorder(extra)));
    // None is dropped while its caller waits.
    for (const QString &title : titles)
        QVERIFY2(m_manager->images().contains(title), qPrintable(title));
    QTRY_COMPARE(extra->count(), 1);
    for (const QString &title : titles) {
        QTRY_COMPARE(third.value(title)->count(), 1);
        // Every third caller gets the same pixels as the first delivery.
        QCOMPARE(third.value(title)->images.first().pixels(),
                 first.value(title)->images.first().pixels());
    }
    // Everything came from the cache or from memory, so the host was still asked once per title.
    QCOMPARE(m_service->requests().size(), titles.size());
    // Delivered, they are over the budget again and the least recently asked for go.
    asked.removeOne(titles.first());
    asked.append(titles.first());
    const QStringList newest = asked.sliced(asked.size() - fit);
    // The last fit titles in that order are the ones left held.
    QTRY_COMPARE(heldTitles(*m_manager), QSet<QString>(newest.cbegin(), newest.cend()));
    QVERIFY(heldBytes(*m_manager) <= ImageLoadingManager::keptPreviewBytes());
}

QTEST_MAIN(ImageLoadingManagerTest)
#include "tst_imageloadingmanager.moc"
