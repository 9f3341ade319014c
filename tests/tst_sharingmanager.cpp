/*
 * Exercises the shared SharingManager against a local service fixture, a recording URL opener, an
 * in-memory keychain and a scratch desktop, covering tweet text and posting, mail, text messages,
 * Pinterest, Messenger and Facebook link shares. main builds a copy of the resource bundle with
 * two extra hashtag entries and points the bundle variable at it before the application starts;
 * initTestCase checks that the main bundle is that copy. init rebuilds the fixtures and a window
 * around a ShareScreen delegate before every test function, and cleanup tears them down again and
 * restores the environment variables it saved. Tests judge outcomes by the visible alert texts,
 * the URLs handed to the opener, the requests the fixture recorded and the hit ids that hits()
 * collects behind a marker hit.
 */
#include "DesktopReceiver.h"
#include "LocalServiceFixture.h"
#include "MultipartReader.h"
#include "TestHome.h"

#include "Platform/Components/MessengerSharer.h"
#include "Platform/Components/SocialNetworkClient.h"
#include "Platform/Core/AtomicFileWriter.h"
#include "Platform/Core/Bundle.h"
#include "Platform/Core/ServiceSettings.h"
#include "Platform/Services/AccountStore.h"
#include "Platform/Services/Keychain.h"
#include "Platform/Services/MailComposeViewController.h"
#include "Platform/Services/MemoryKeychain.h"
#include "Platform/Services/MessageComposeViewController.h"
#include "Platform/Services/SocialRequest.h"
#include "Platform/Services/UrlHandlers.h"
#include "Platform/UI/AlertView.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/ViewController.h"
#include "Platform/UI/Window.h"
#include "Processing/ProcessImageManager.h"
#include "Processing/ProcessInfo.h"
#include "Result/SharingManager.h"
#include "Result/SharingManagerDelegate.h"
#include "Services/HitsInformerManager.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <QtTest>

#include <atomic>
#include <memory>

using platform::AlertView;
using platform::Application;
using platform::Keychain;
using platform::MailComposeViewController;
using platform::MessageComposeViewController;
using platform::UrlHandlers;

namespace {

// Path on the local service whose requests carry one hit each, with the hit's number in the "id"
// query item that hits() reads.
const QString kHitPath = QStringLiteral("/counter/log.php");
// Path the tweet upload is posted to; the fixture's requests and scripted answers for the tweet
// are all looked up under it.
const QString kTweetPath = QStringLiteral("/1/statuses/update_with_media.json");
// init writes this value into the service settings as the token the fixture accepts; the "401
// wrong token" row shows that any other bearer token gets an unauthorized answer.
const QByteArray kServiceToken = "kelvo-test-token-7f3a";
// A hit no share sends: once it arrives, every hit sent before it has arrived too.
constexpr qint64 kMarkerHit = 4242;

// Template names with hashtag entries this test adds to its copy of the bundle.
const QString kLongTagsTemplate = QStringLiteral("Long Tags");
// Both names are looked up by tweetText through the template set with setTemplate, so they must
// match the template rows in tweetText_data.
const QString kSurrogateTagsTemplate = QStringLiteral("Surrogate Tags");

// With the message and its trailing space taking 16 units, 1 + 133 more makes 150, so the cut to
// 140 lands inside the tag's run of letters.
QString longTag() {
    // "Made with Kelvo " (16) + 134 = 150 UTF-16 units.
    return QStringLiteral("#") + QString(133, QLatin1Char('a'));
}

// Worked count: 16 units of message and space, 1 for the hash and 122 letters give 139, so the cut
// at 140 would keep only the first emoji's high surrogate; the expected text therefore stops at
// 139.
QString surrogateTag() {
    // The emoji's high surrogate is unit 140 of the tweet, the last one a cut would keep.
    return QStringLiteral("#") + QString(122, QLatin1Char('b')) +
           QString::fromUtf8("\xF0\x9F\x98\x80\xF0\x9F\x98\x80");
}

// A bundle that is the build's own, file for file, except for a hashtag table with two
// more entries.
bool prepareBundle(const QString &folder) {
    // main has not yet repointed the variable when this runs, so it still names the build's real
    // bundle.
    const QDir real(qEnvironmentVariable("KELVO_BUNDLE"));
    if (!real.exists())
        return false;
    // Every entry but the hashtag table is linked, not copied, so the copy stays in step with the
    // build; any link that cannot be made aborts the whole preparation.
    for (const QFileInfo &entry : real.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
        if (entry.fileName() == QLatin1String("hashtags.json"))
            continue;
        // QFile::link makes a symbolic link on this platform, named like its target inside the
        // temporary folder.
        if (!QFile::link(entry.absoluteFilePath(), QDir(folder).filePath(entry.fileName())))
            return false;
    }
    // The real table is read, not linked, because the copy must differ from it by two entries.
    QFile tags(real.filePath(QStringLiteral("hashtags.json")));
    if (!tags.open(QIODevice::ReadOnly))
        return false;
    // A table that fails to parse yields an empty object, so the written table would then hold
    // only the two added entries.
    QJsonObject table = QJsonDocument::fromJson(tags.readAll()).object();
    // Only the first tag of an entry reaches the tweet, as the "first of three tags" row shows, so
    // the trailing tags here never affect the expected text.
    table.insert(QStringLiteral("long_tags"), longTag() + QStringLiteral(" #second #third"));
    table.insert(QStringLiteral("surrogate_tags"), surrogateTag() + QStringLiteral(" #second"));
    // The table is written in full to the copy, beside the links made above.
    return platform::AtomicFileWriter::writeFile(QDir(folder).filePath("hashtags.json"),
                                                 QJsonDocument(table).toJson());
}

// Tests build expected texts from the same bundle strings the manager uses, so they hold whatever
// the localisation says; only the "Ok" button is written out literally.
QString localized(const char *key) {
    return platform::Bundle::main().localizedString(QLatin1String(key));
}

// The bytes must come back unchanged wherever a GIF is shared, which is what the animated rows
// compare.
QByteArray gifBytes() {
    // Enough of a GIF for the bytes to be recognised and compared; nobody decodes them here.
    return QByteArray("GIF89a") + QByteArray(64, '\x11');
}

// The 48 by 32 size is what the still rows check after decoding the JPEG that was sent or
// attached.
platform::Image stillImage() {
    QImage pixels(48, 32, QImage::Format_RGB32);
    pixels.fill(QColor(200, 40, 90));
    return platform::Image(pixels);
}

// The screen that hands shares to the manager, as the save-and-share screen does.
class ShareScreen : public platform::ViewController, public SharingManagerDelegate {
public:
    // The delegate hands the manager itself as the screen to present composers on.
    platform::ViewController *viewController() override { return this; }
    // Counted so tests can require exactly one stopLoading per share, whatever the outcome.
    void stopLoading() override { ++stops; }

    // Atomic so the count can be read with load() no matter which thread the manager calls
    // stopLoading from.
    std::atomic<int> stops{0};
};

// A web server of another host that counts the requests it receives and those carrying an
// Authorization header, and answers each with 200 and a body, as a tweet address would.
class CountingServer : public QObject {
public:
    // Every pending connection gets its own readyRead hook; the socket stays keyed in m_buffers
    // until a whole header block has arrived.
    explicit CountingServer(const QHostAddress &address) {
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection())
                QObject::connect(socket, &QTcpSocket::readyRead, this,
                                 [this, socket] { read(socket); });
        });
        // No port is given, so the system picks a free one; url() reads it back, and isListening()
        // tells the test whether the address could be bound.
        m_server.listen(address);
    }

    bool isListening() const { return m_server.isListening(); }
    QUrl url(const QString &path) const {
        return QUrl(QStringLiteral("http://%1:%2%3")
                        .arg(m_server.serverAddress().toString())
                        .arg(m_server.serverPort())
                        .arg(path));
    }
    // Incremented once per complete header block, whatever the method.
    int requests = 0;
    // Counts header blocks that carry an Authorization header of any value.
    int authorizations = 0;

private:
    // Data are appended until the blank line ending the headers shows up; a request split over
    // several reads is counted once, when its last piece arrives.
    void read(QTcpSocket *socket) {
        QByteArray &buffer = m_buffers[socket];
        buffer += socket->readAll();
        // The body, if any, is never read: only the header block decides counting and answering.
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        ++requests;
        // Matching after a line break keeps the request line out of the search; lowering the case
        // catches the header however it is spelled.
        if (buffer.left(end).toLower().contains("\r\nauthorization:"))
            ++authorizations;
        // Dropping the buffer here means any later bytes on the same socket would begin a fresh
        // header block.
        m_buffers.remove(socket);
        // The body {"id":1234} is 11 bytes, which the Content-Length states; the connection is
        // closed after the answer.
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"
                      "Content-Length: 11\r\nConnection: close\r\n\r\n{\"id\":1234}");
        socket->disconnectFromHost();
    }

    // Lives as long as the CountingServer, so the listening port closes when a test's local server
    // goes out of scope.
    QTcpServer m_server;
    // Partial header data per socket, kept between readyRead calls.
    QHash<QTcpSocket *, QByteArray> m_buffers;
};

} // namespace

// QtTest calls init before and cleanup after every test function listed below, and each data
// function once per row of its test.
class TestSharingManager : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void tweetText_data();
    void tweetText();
    void twitterAnswers_data();
    void twitterAnswers();
    void tweetOutlivesItsScreen();
    void tweetFollowsNoRedirect_data();
    void tweetFollowsNoRedirect();
    void tokenStaysOffPlainHttpToOtherHosts();
    void twitterWithoutAccess_data();
    void twitterWithoutAccess();
    void mailHandedToMailProgram_data();
    void mailHandedToMailProgram();
    void mailComposerOutcomes_data();
    void mailComposerOutcomes();
    void mailWithoutMailProgram_data();
    void mailWithoutMailProgram();
    void smsCannotSendDoesNothing();
    void smsComposerOutcomes_data();
    void smsComposerOutcomes();
    void pinterest_data();
    void pinterest();
    void messenger_data();
    void messenger();
    void messengerInstallAlert_data();
    void messengerInstallAlert();
    void facebookLinkShare();

private:
    void setTemplate(const QString &name);
    void setTwitterAccounts(const QList<QPair<QString, QByteArray>> &accounts);
    QStringList alertTexts() const;
    AlertView *onlyAlert() const;
    // The hits counted since the test began, once everything sent before now has arrived.
    QList<qint64> hits() const;
    QList<MultipartPart> tweetParts() const;
    void installMailHandler(bool installed);

    // Deleted last in cleanup, after every fixture that could be using it.
    std::unique_ptr<TestHome> m_home;
    // Holds the service settings file, the desktop's applications folder and any settings files
    // written by a test.
    std::unique_ptr<QTemporaryDir> m_scratch;
    // Null unless a test installs a mail program; installMailHandler always resets it first.
    std::unique_ptr<DesktopReceiver> m_mailProgram;
    // The local service that records requests, takes scripted answers and serves the shared
    // settings.
    std::unique_ptr<LocalServiceFixture> m_service;
    // Installed as the Keychain backend in init and removed in cleanup, so no test sees another's
    // stored tokens.
    std::shared_ptr<platform::MemoryKeychain> m_keychain;
    // Destroyed before the navigation and the screen so the window never holds a deleted root.
    std::unique_ptr<platform::Window> m_window;
    std::shared_ptr<platform::NavigationController> m_navigation;
    std::shared_ptr<ShareScreen> m_screen;
    // Every URL the application asked to open, in order; the opener reports success for each.
    QList<QUrl> m_opened;
    // Values of PATH, DISPLAY, XDG_DATA_DIRS and XDG_CONFIG_DIRS as they were when init began,
    // indexed like the names array.
    QByteArray m_savedEnvironment[4];
};

// main repoints the variable to the prepared copy before QApplication exists, so the main bundle
// must report that copy's path.
void TestSharingManager::initTestCase() {
    QCOMPARE(platform::Bundle::main().path(), qEnvironmentVariable("KELVO_BUNDLE"));
}

// The service must be running and serving shared settings before anything below can ask it for
// settings or send hits.
void TestSharingManager::init() {
    m_home = std::make_unique<TestHome>();
    m_scratch = std::make_unique<QTemporaryDir>();
    QVERIFY(m_scratch->isValid());
    const QString serviceSettings = m_scratch->filePath("service.json");
    // The token goes into the fixture's settings as the one the tweet route accepts.
    QVERIFY(platform::AtomicFileWriter::writeFile(
        serviceSettings, QJsonDocument(QJsonObject{{QStringLiteral("twitterToken"),
                                                    QString::fromLatin1(kServiceToken)}})
                             .toJson()));
    m_service = std::make_unique<LocalServiceFixture>(serviceSettings);
    QVERIFY2(m_service->isRunning(), qPrintable(m_service->errorString()));
    QString error;
    QVERIFY2(m_service->useForSharedSettings(&error), qPrintable(error));

    m_keychain = std::make_shared<platform::MemoryKeychain>();
    Keychain::shared().setBackend(m_keychain);
    m_opened.clear();
    // Replaces the real opener so no test launches a program; tests read m_opened instead.
    Application::shared().setUrlOpener([this](const QUrl &url) {
        m_opened.append(url);
        return true;
    });
    // Saved before installMailHandler changes DISPLAY; a variable that is unset comes back as a
    // null array, which cleanup turns back into an unset variable.
    const char *names[] = {"PATH", "DISPLAY", "XDG_DATA_DIRS", "XDG_CONFIG_DIRS"};
    for (int i = 0; i < 4; ++i)
        m_savedEnvironment[i] = qgetenv(names[i]);
    // Every test starts with a desktop that has no mail program, which mailWithoutMailProgram
    // relies on.
    installMailHandler(false);

    // The screen sits inside a navigation controller inside a key window, and the test waits for
    // the window to be exposed before presentations are tried.
    m_screen = std::make_shared<ShareScreen>();
    m_navigation = std::make_shared<platform::NavigationController>(m_screen);
    m_window = std::make_unique<platform::Window>();
    m_window->setRootViewController(m_navigation);
    m_window->makeKeyAndVisible();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));

    // The manager is shared by all tests, so every value a test may change is reset here:
    // delegate, both links, the still image, an empty GIF and the default template.
    SharingManager *manager = SharingManager::defaultManager();
    manager->setDelegate(m_screen.get());
    manager->setWebLink(QStringLiteral("http://127.0.0.1/p/abc"));
    manager->setImgLink(QStringLiteral("http://127.0.0.1/i/abc.jpg"));
    manager->setImage(stillImage());
    // An empty GIF means a still share; tests that want an animated share set the GIF bytes
    // themselves.
    manager->setGifData({});
    setTemplate(QStringLiteral("Art Gallery"));
    // Cleared last so requests made while setting up never count against a test.
    m_service->clearRequests();
}

void TestSharingManager::cleanup() {
    // Alerts left over would otherwise appear in the next test's alertTexts().
    for (AlertView *alert : AlertView::visibleAlerts())
        alert->dismissWithClickedButtonIndex(0);
    // Cleared before the screen is destroyed, so the manager holds no pointer to a deleted
    // delegate.
    SharingManager::defaultManager()->setDelegate(nullptr);
    m_window.reset();
    m_navigation.reset();
    m_screen.reset();
    // A variable that was unset at init is unset again, not set to an empty value.
    const char *names[] = {"PATH", "DISPLAY", "XDG_DATA_DIRS", "XDG_CONFIG_DIRS"};
    for (int i = 0; i < 4; ++i) {
        if (m_savedEnvironment[i].isNull())
            qunsetenv(names[i]);
        else
            qputenv(names[i], m_savedEnvironment[i]);
    }
    m_mailProgram.reset();
    // Cached handler answers and testing answers would otherwise decide the next test's handler
    // look-ups.
    UrlHandlers::clearCache();
    UrlHandlers::clearTestingAnswers();
    platform::MessengerSharer::clearCapabilitiesForTesting();
    Application::shared().setUrlOpener({});
    Keychain::shared().setBackend(nullptr);
    ProcessImageManager::defaultManager()->setProcessInfo(nullptr);
    // Stopped before the scratch folder goes, since its settings file lives there.
    m_service.reset();
    m_scratch.reset();
    m_home.reset();
}

// A null name, as in the "no request model" row, removes the process info entirely, which differs
// from a template with no hashtag entry.
void TestSharingManager::setTemplate(const QString &name) {
    if (name.isNull()) {
        ProcessImageManager::defaultManager()->setProcessInfo(nullptr);
        return;
    }
    auto info = std::make_shared<ProcessInfo>();
    info->setTemplateName(name);
    ProcessImageManager::defaultManager()->setProcessInfo(info);
}

// Each pair is an account name and its token; an empty token models an account that has no access.
void TestSharingManager::setTwitterAccounts(const QList<QPair<QString, QByteArray>> &accounts) {
    QString error;
    QVERIFY2(m_service->useForSharedSettings(accounts, &error), qPrintable(error));
}

// Each alert becomes "title|message|buttons", for example "|<mail message>|<cancel>,Ok", so a
// whole alert can be compared as one string inside QTRY_COMPARE.
QStringList TestSharingManager::alertTexts() const {
    QStringList texts;
    for (const AlertView *alert : AlertView::visibleAlerts()) {
        QStringList buttons;
        for (int i = 0; i < alert->numberOfButtons(); ++i)
            buttons << alert->buttonTitleAtIndex(i);
        texts << alert->title() + QLatin1Char('|') + alert->message() + QLatin1Char('|') +
                     buttons.join(QLatin1Char(','));
    }
    return texts;
}

// Null when there are zero alerts or more than one; callers check alertTexts() first, so the
// pointer is non-null when they use it.
AlertView *TestSharingManager::onlyAlert() const {
    const QList<AlertView *> alerts = AlertView::visibleAlerts();
    return alerts.size() == 1 ? alerts.first() : nullptr;
}

// Hits arrive in the order they were sent, so once the marker arrives every earlier hit is in the
// fixture's list; each call sends another marker, and markers are never returned.
QList<qint64> TestSharingManager::hits() const {
    HitsInformerManager::sendNotificationWithId(kMarkerHit);
    QList<qint64> found;
    // Re-scans the recorded hits each poll until the marker shows up or 20 seconds pass.
    if (!QTest::qWaitFor(
            [&] {
                found.clear();
                bool marker = false;
                for (const ServiceRequest &request : m_service->requests(kHitPath)) {
                    const qint64 id =
                        QUrlQuery(request.query).queryItemValue(QStringLiteral("id")).toLongLong();
                    if (id == kMarkerHit)
                        marker = true;
                    else
                        found.append(id);
                }
                return marker;
            },
            20000))
        qWarning("the marker hit did not arrive");
    return found;
}

// Exactly one tweet request must have been recorded; none or several give an empty list, as does a
// body that the Content-Type's boundary cannot split.
QList<MultipartPart> TestSharingManager::tweetParts() const {
    const QList<ServiceRequest> requests = m_service->requests(kTweetPath);
    if (requests.size() != 1)
        return {};
    const ServiceRequest &request = requests.first();
    return MultipartReader::read(request.header("Content-Type"), request.body)
        .value_or(QList<MultipartPart>());
}

// A desktop whose only mail program records the address it is given.
void TestSharingManager::installMailHandler(bool installed) {
    // Resetting first drops any earlier mail program before the desktop is rebuilt.
    m_mailProgram.reset();
    // The scratch folder becomes the only place applications are looked up, so a host's own mail
    // program cannot take the mail.
    QVERIFY(DesktopReceiver::onlyApplicationsIn(m_scratch->path()));
    if (installed) {
        m_mailProgram = DesktopReceiver::mailProgram();
        QVERIFY(m_mailProgram->isReady());
    }
    // xdg-email hands a mail only to a program of a graphical session.
    qputenv("DISPLAY", ":0");
    // Handler answers cached from the previous desktop would otherwise be reused.
    UrlHandlers::clearCache();
}

// Each row gives a template and the exact tweet text the manager must build for it.
void TestSharingManager::tweetText_data() {
    QTest::addColumn<QString>("templateName");
    QTest::addColumn<QString>("expected");

    const QString message = QStringLiteral("Made with Kelvo");
    QTest::newRow("first of three tags") << "Art Gallery" << message + " #kelvo";
    // A template without a hashtag entry leaves only the message, with no trailing space.
    QTest::newRow("no entry") << "No Such Template" << message;
    QTest::newRow("no request model") << QString() << message;
    QTest::newRow("150 cut to 140") << kLongTagsTemplate << (message + " " + longTag()).left(140);
    QTest::newRow("surrogate pair at the cut")
        << kSurrogateTagsTemplate << (message + " " + surrogateTag()).left(139);
}

// The message check makes every expected text above valid only while the localisation keeps that
// string.
void TestSharingManager::tweetText() {
    QFETCH(QString, templateName);
    QFETCH(QString, expected);

    QCOMPARE(localized("screen_twitter_message"), QStringLiteral("Made with Kelvo"));
    setTemplate(templateName);
    const QString text = SharingManager::defaultManager()->tweetText();
    QCOMPARE(text, expected);
    // Besides the exact text, the length limit and the lack of a dangling high surrogate are
    // checked on every row.
    QVERIFY(text.size() <= SharingManager::tweetLength);
    QVERIFY(!text.back().isHighSurrogate());
}

// A scripted status replaces the route's own answer; 0 lets the fixture answer itself, which
// checks the bearer token against the configured one.
void TestSharingManager::twitterAnswers_data() {
    QTest::addColumn<int>("scriptedStatus"); // 0: the route answers; -1: dropped
    QTest::addColumn<QByteArray>("token");
    QTest::addColumn<bool>("animated");
    QTest::addColumn<QString>("alert");
    QTest::addColumn<QList<qint64>>("expectedHits");

    const QString unknown = localized("error_unknown");
    const QString ok = localized("message_ok");
    // Success shows the OK title with an empty message and sends one hit, 1706; every failure
    // shows the unknown-error title and sends none.
    QTest::newRow("200 still") << 0 << kServiceToken << false
                               << localized("message_twitter_ok") + "||" + ok
                               << QList<qint64>{1706};
    QTest::newRow("200 gif") << 0 << kServiceToken << true
                             << localized("message_twitter_ok") + "||" + ok << QList<qint64>{1706};
    // The alert's message is the HTTP status text in lower case, as here "multiple choices".
    QTest::newRow("300") << 300 << kServiceToken << false << unknown + "|multiple choices|" + ok
                         << QList<qint64>{};
    QTest::newRow("401 wrong token") << 0 << QByteArray("not-the-token") << false
                                     << unknown + "|unauthorized|" + ok << QList<qint64>{};
    // A dropped connection has no status text, so the message part of the alert is empty.
    QTest::newRow("dropped connection")
        << -1 << kServiceToken << false << unknown + "||" + ok << QList<qint64>{};
}

// Each row must produce one alert, one stopLoading, one POST with the row's token and a two-part
// multipart body: media first, then status.
void TestSharingManager::twitterAnswers() {
    QFETCH(int, scriptedStatus);
    QFETCH(QByteArray, token);
    QFETCH(bool, animated);
    QFETCH(QString, alert);
    QFETCH(QList<qint64>, expectedHits);

    // The last account is the one used: the first one's token would be refused.
    setTwitterAccounts(
        {{QStringLiteral("first"), QByteArray("stale-token")}, {QStringLiteral("second"), token}});
    // Rows with 0 leave the route unscripted, so the fixture's own token check decides between 200
    // and 401.
    if (scriptedStatus > 0)
        m_service->script(kTweetPath, ScriptedResponse::answer(scriptedStatus, "{\"moved\":1}"));
    else if (scriptedStatus < 0)
        m_service->script(kTweetPath, ScriptedResponse::dropped());
    SharingManager *manager = SharingManager::defaultManager();
    if (animated)
        manager->setGifData(gifBytes());

    // Passing false marks the share as not coming after a download.
    manager->postToTwitterAfterDownload(false);
    QTRY_COMPARE_WITH_TIMEOUT(alertTexts(), QStringList{alert}, 20000);
    QTRY_COMPARE(m_screen->stops.load(), 1);
    QCOMPARE(hits(), expectedHits);

    const QList<ServiceRequest> requests = m_service->requests(kTweetPath);
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests.first().method, QByteArray("POST"));
    QCOMPARE(requests.first().header("Authorization"), "Bearer " + token);
    const QList<MultipartPart> parts = tweetParts();
    QCOMPARE(parts.size(), 2);
    const MultipartPart &media = parts.at(0);
    QCOMPARE(media.name, QStringLiteral("media"));
    QCOMPARE(media.fileName, QStringLiteral("Image.jpg"));
    QCOMPARE(media.contentType, QByteArray("image/jpeg"));
    // A GIF is sent byte for byte, though still labelled Image.jpg and image/jpeg; a still image
    // is sent as a JPEG that decodes to the original 48 by 32.
    if (animated) {
        QCOMPARE(media.data, gifBytes());
    } else {
        QImage sent;
        QVERIFY(sent.loadFromData(media.data, "JPEG"));
        QCOMPARE(sent.size(), QSize(48, 32));
    }
    const MultipartPart &status = parts.at(1);
    QCOMPARE(status.name, QStringLiteral("status"));
    QCOMPARE(status.fileName, QStringLiteral("text.txt"));
    QCOMPARE(status.contentType, QByteArray("text/plain"));
    // The status text is the template's tweet text, the same for every row since init sets the
    // default template.
    QCOMPARE(QString::fromUtf8(status.data), QStringLiteral("Made with Kelvo #kelvo"));
}

// The tweet answer is delayed 1.5 seconds so the screen can be destroyed while the request is in
// flight.
void TestSharingManager::tweetOutlivesItsScreen() {
    setTwitterAccounts({{QStringLiteral("someone"), kServiceToken}});
    m_service->script(kTweetPath, ScriptedResponse::delayed(1500));
    SharingManager::defaultManager()->postToTwitterAfterDownload(false);
    // Waiting for the request to arrive makes sure the screen goes after the tweet was sent, not
    // before.
    QVERIFY(m_service->waitForRequests(kTweetPath, 1, 20000));
    // The screen is closed while the tweet is on its way: the answer still tells the user,
    // and the screen that went is asked nothing.
    m_window.reset();
    m_navigation.reset();
    m_screen.reset();
    // The manager's delegate has become null without setDelegate(nullptr), so it tracks the
    // screen's lifetime.
    QVERIFY(!SharingManager::defaultManager()->delegate());
    QTRY_COMPARE_WITH_TIMEOUT(
        alertTexts(), QStringList{localized("message_twitter_ok") + "||" + localized("message_ok")},
        20000);
    // The success hit is still sent although no screen remains.
    QCOMPARE(hits(), QList<qint64>{1706});
}

// A redirect would carry the token to whatever host it names, and turn the POST into a GET
// whose 200 looks like a posted tweet.
void TestSharingManager::tweetFollowsNoRedirect_data() {
    // The fixture answers the tweet with this status and a Location naming a second local host.
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("reason"); // the alert's message
    QTest::newRow("302") << 302 << "found";
    QTest::newRow("303") << 303 << "see other";
    // These keep the method and the body, which is never sent twice: a failed exchange.
    QTest::newRow("307") << 307 << QString();
    QTest::newRow("308") << 308 << QString();
}

void TestSharingManager::tweetFollowsNoRedirect() {
    QFETCH(int, status);
    QFETCH(QString, reason);

    CountingServer otherHost{QHostAddress(QStringLiteral("127.0.0.2"))};
    QVERIFY(otherHost.isListening());
    setTwitterAccounts({{QStringLiteral("someone"), kServiceToken}});
    const QByteArray target = otherHost.url(QStringLiteral("/collect")).toEncoded();
    m_service->script(kTweetPath,
                      ScriptedResponse::answer(status, "Moved", {{"Location", target}}));

    // Each row must end in one failure alert with the status text as message and one stopLoading,
    // the second host seeing no request at all and the fixture exactly one.
    SharingManager::defaultManager()->postToTwitterAfterDownload(false);
    QTRY_COMPARE_WITH_TIMEOUT(
        alertTexts(),
        QStringList{localized("error_unknown") + "|" + reason + "|" + localized("message_ok")},
        20000);
    QTRY_COMPARE(m_screen->stops.load(), 1);
    QCOMPARE(hits(), QList<qint64>{});
    QCOMPARE(otherHost.authorizations, 0);
    QCOMPARE(otherHost.requests, 0);
    QCOMPARE(m_service->requests(kTweetPath).size(), 1);
}

// The token goes out only over https, or over plain http to this machine's own loopback
// service; a plain http address of another host gets nothing.
// The request is refused before any connection is made, and the user sees the failure.
void TestSharingManager::tokenStaysOffPlainHttpToOtherHosts() {
    // Names under .invalid never resolve: nothing leaves this machine even if the rule broke,
    // and the answer then tells a failed look-up from a refusal.
    const QString address = QStringLiteral("http://kelvo.invalid:9/");

    // A request built by hand, with the address of another host over plain http, must be refused
    // before any connection is attempted.
    platform::SocialRequest request(QUrl(address), QStringLiteral("1/statuses/update.json"));
    request.setAccount({QStringLiteral("twitter"), QStringLiteral("someone"), kServiceToken});
    QVERIFY(request.addMultipartData("text", QStringLiteral("status"), QStringLiteral("text/plain"),
                                     QStringLiteral("text.txt")));
    std::optional<platform::HttpResponse> answer;
    request.performRequest(
        [&answer](const platform::HttpResponse &response) { answer = response; });
    // The callback runs once; its error string must name the https rule, which tells a refusal
    // apart from a failed look-up of the .invalid name.
    QTRY_VERIFY(answer);
    QVERIFY(answer->hasError());
    QVERIFY2(answer->errorString.contains(QStringLiteral("only over https")),
             qPrintable(answer->errorString));

    // The same address is then written into the service settings as the Twitter address, with one
    // account, and the settings are reloaded from that file.
    setTwitterAccounts({{QStringLiteral("someone"), kServiceToken}});
    const QString file = m_scratch->filePath(QStringLiteral("outside.json"));
    QString error;
    // The fixture writes its current settings out so the test can change two keys and load them
    // back.
    QVERIFY2(m_service->writeSettingsFile(file, &error), qPrintable(error));
    QFile input(file);
    QVERIFY(input.open(QIODevice::ReadOnly));
    QJsonObject settings = QJsonDocument::fromJson(input.readAll()).object();
    input.close();
    settings.insert(platform::ServiceSettings::keyFor(platform::ServiceSettings::Service::Twitter),
                    address);
    settings.insert(platform::AccountStore::twitterAccountsSettingKey,
                    QJsonArray{QStringLiteral("someone")});
    QVERIFY(platform::AtomicFileWriter::writeFile(file, QJsonDocument(settings).toJson()));
    QVERIFY2(platform::ServiceSettings::shared().load(file, &error), qPrintable(error));

    // Through the manager the refusal appears as the unknown-error alert with an empty message,
    // one stopLoading and no hit.
    SharingManager::defaultManager()->postToTwitterAfterDownload(false);
    QTRY_COMPARE_WITH_TIMEOUT(
        alertTexts(), QStringList{localized("error_unknown") + "||" + localized("message_ok")},
        20000);
    QTRY_COMPARE(m_screen->stops.load(), 1);
    QCOMPARE(hits(), QList<qint64>{});
}

// Each row lists account names, all given empty tokens, and the localisation key of the alert
// expected.
void TestSharingManager::twitterWithoutAccess_data() {
    QTest::addColumn<QStringList>("accounts");
    QTest::addColumn<QString>("alertKey");

    QTest::newRow("no account set up") << QStringList{} << "screen_twitter_auth_error";
    QTest::newRow("an account without a token")
        << QStringList{QStringLiteral("someone")} << "screen_twitter_access_error";
}

// With no usable account the manager alerts, stops loading once and sends no tweet request;
// afterDownload keeps the true it was given.
void TestSharingManager::twitterWithoutAccess() {
    QFETCH(QStringList, accounts);
    QFETCH(QString, alertKey);

    QList<QPair<QString, QByteArray>> list;
    for (const QString &name : accounts)
        list.append({name, QByteArray()});
    setTwitterAccounts(list);
    SharingManager::defaultManager()->postToTwitterAfterDownload(true);
    QTRY_COMPARE_WITH_TIMEOUT(
        alertTexts(),
        QStringList{localized(alertKey.toLatin1().constData()) + "||" + localized("message_ok")},
        20000);
    QTRY_COMPARE(m_screen->stops.load(), 1);
    QVERIFY(SharingManager::defaultManager()->afterDownload());
    QCOMPARE(hits(), QList<qint64>{});
    QVERIFY(m_service->requests(kTweetPath).isEmpty());
}

// The rows cover a link with query characters that must survive the mailto encoding, a GIF
// attachment, and no link at all.
void TestSharingManager::mailHandedToMailProgram_data() {
    QTest::addColumn<bool>("animated");
    QTest::addColumn<QString>("webLink");

    QTest::newRow("still") << false << "http://127.0.0.1/p/a?x=1&y=2";
    QTest::newRow("gif") << true << "http://127.0.0.1/p/b";
    QTest::newRow("no link") << false << QString();
}

// A mail program is installed, so the composer hands the mail to it as a mailto address with
// subject, body and attachment.
void TestSharingManager::mailHandedToMailProgram() {
    QFETCH(bool, animated);
    QFETCH(QString, webLink);

    installMailHandler(true);
    SharingManager *manager = SharingManager::defaultManager();
    manager->setWebLink(webLink);
    if (animated)
        manager->setGifData(gifBytes());
    manager->sendMailAfterDownload(false);

    // The composer is presented on the screen at once and dismissed only after the mail program
    // has received the address.
    MailComposeViewController *composer = manager->mailController();
    QVERIFY(composer);
    QCOMPARE(m_screen->presentedViewController(), composer);
    QTRY_VERIFY_WITH_TIMEOUT(!m_mailProgram->receivedFiles().isEmpty(), 20000);
    // Once the mail program has it, the composer goes.
    QTRY_VERIFY_WITH_TIMEOUT(!m_screen->presentedViewController(), 20000);

    const QStringList received = m_mailProgram->receivedFiles();
    QCOMPARE(received.size(), 1);
    const QUrl address(received.first());
    QCOMPARE(address.scheme(), QStringLiteral("mailto"));
    const QUrlQuery query(address);
    QCOMPARE(query.queryItemValue("subject", QUrl::FullyDecoded), localized("email_subject"));
    // With no link the body is the sentence followed by a space and nothing more.
    QCOMPARE(query.queryItemValue("body", QUrl::FullyDecoded),
             QStringLiteral("Look what I made with Kelvo! ") + webLink);
    const QString attachment = query.queryItemValue("attach", QUrl::FullyDecoded);
    // The attachment is a file named Image.jpg holding the GIF bytes unchanged or a JPEG of the
    // still image.
    QCOMPARE(QFileInfo(attachment).fileName(), QStringLiteral("Image.jpg"));
    QFile attached(attachment);
    QVERIFY(attached.open(QIODevice::ReadOnly));
    const QByteArray bytes = attached.readAll();
    if (animated) {
        QCOMPARE(bytes, gifBytes());
    } else {
        QImage sent;
        QVERIFY(sent.loadFromData(bytes, "JPEG"));
        QCOMPARE(sent.size(), QSize(48, 32));
    }
    // Handing the mail over is not sending it.
    QCOMPARE(hits(), QList<qint64>{});
    QVERIFY(AlertView::visibleAlerts().isEmpty());
}

// Only a sent mail produces a hit, 1707; saving, cancelling and failing produce none, and none of
// them shows an alert.
void TestSharingManager::mailComposerOutcomes_data() {
    QTest::addColumn<int>("result");
    QTest::addColumn<QList<qint64>>("expectedHits");

    QTest::newRow("sent") << int(MailComposeViewController::Sent) << QList<qint64>{1707};
    QTest::newRow("saved") << int(MailComposeViewController::Saved) << QList<qint64>{};
    QTest::newRow("cancelled") << int(MailComposeViewController::Cancelled) << QList<qint64>{};
    QTest::newRow("failed") << int(MailComposeViewController::Failed) << QList<qint64>{};
}

// The composer is presented by the test, not by the manager, so only the finishing callback is
// exercised.
void TestSharingManager::mailComposerOutcomes() {
    QFETCH(int, result);
    QFETCH(QList<qint64>, expectedHits);

    // A composer that has not handed anything over yet, as the desktop shows it.
    auto composer = std::make_shared<MailComposeViewController>();
    m_screen->presentViewController(composer, false);
    QCOMPARE(m_screen->presentedViewController(), composer.get());
    SharingManager::defaultManager()->mailComposeControllerDidFinish(composer.get(), result,
                                                                     QString());
    // Every result dismisses the composer.
    QTRY_VERIFY(!m_screen->presentedViewController());
    QCOMPARE(hits(), expectedHits);
    QVERIFY(AlertView::visibleAlerts().isEmpty());
}

// With no mail program the manager shows an alert; Ok hands a mailto to the opener, Cancel hands
// nothing.
void TestSharingManager::mailWithoutMailProgram_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("webLink");
    QTest::addColumn<bool>("opens");

    // The fragment in the link must end up decoded inside the body, not taken as the mailto
    // address's own fragment.
    QTest::newRow("Ok") << "Ok"
                        << "http://127.0.0.1/p/a?x=1&y=2#top" << true;
    QTest::newRow("Ok without a link") << "Ok" << QString() << true;
    QTest::newRow("Cancel") << localized("button_cancel") << "http://127.0.0.1/p/a" << false;
}

// The alert has no title, carries the mail message and offers the cancel button before Ok; no
// composer is presented while it shows.
void TestSharingManager::mailWithoutMailProgram() {
    QFETCH(QString, button);
    QFETCH(QString, webLink);
    QFETCH(bool, opens);

    SharingManager *manager = SharingManager::defaultManager();
    manager->setWebLink(webLink);
    manager->sendMailAfterDownload(false);
    QTRY_COMPARE(alertTexts(), QStringList{"|" + localized("message_mail") + "|" +
                                           localized("button_cancel") + ",Ok"});
    QCOMPARE(onlyAlert()->tag(), SharingManager::mailFallbackAlertTag);
    QVERIFY(!m_screen->presentedViewController());
    QVERIFY(onlyAlert()->tapButton(button));
    QTRY_VERIFY(AlertView::visibleAlerts().isEmpty());

    if (!opens) {
        QVERIFY(m_opened.isEmpty());
        return;
    }
    // The fallback mailto has an empty path and exactly two query items, subject and body, with no
    // attachment.
    QCOMPARE(m_opened.size(), 1);
    const QUrl address = m_opened.first();
    QCOMPARE(address.scheme(), QStringLiteral("mailto"));
    QVERIFY(address.path().isEmpty());
    const QUrlQuery query(address);
    QCOMPARE(query.queryItems().size(), 2);
    QCOMPARE(query.queryItemValue("subject", QUrl::FullyDecoded), localized("email_subject"));
    QCOMPARE(query.queryItemValue("body", QUrl::FullyDecoded),
             QStringLiteral("Look what I made with Kelvo! ") + webLink);
    QCOMPARE(hits(), QList<qint64>{});
}

// No handler answers for text messages here, so the manager creates its SMS controller and keeps
// afterDownload but presents nothing, opens nothing, alerts nothing and sends no hit.
void TestSharingManager::smsCannotSendDoesNothing() {
    SharingManager *manager = SharingManager::defaultManager();
    QVERIFY(!MessageComposeViewController::canSendText());
    manager->sendSmsAfterDownload(true);
    QVERIFY(manager->smsController());
    QVERIFY(manager->afterDownload());
    QVERIFY(!m_screen->presentedViewController());
    QCOMPARE(hits(), QList<qint64>{});
    QVERIFY(AlertView::visibleAlerts().isEmpty());
    QVERIFY(m_opened.isEmpty());
}

// A sent message alerts and sends hit 1708; a failure alerts without a hit; cancelling does
// neither.
void TestSharingManager::smsComposerOutcomes_data() {
    QTest::addColumn<int>("result");
    QTest::addColumn<QStringList>("alerts");
    QTest::addColumn<QList<qint64>>("expectedHits");

    QTest::newRow("sent") << int(MessageComposeViewController::Sent)
                          << QStringList{"|" + localized("message_sms_ok") + "|Ok"}
                          << QList<qint64>{1708};
    QTest::newRow("failed") << int(MessageComposeViewController::Failed)
                            << QStringList{"|" + localized("message_sms_failed") + "|Ok"}
                            << QList<qint64>{};
    QTest::newRow("cancelled") << int(MessageComposeViewController::Cancelled) << QStringList{}
                               << QList<qint64>{};
}

// The first half checks the hand-over to the sms handler; the second simulates the composer
// finishing with the row's result.
void TestSharingManager::smsComposerOutcomes() {
    QFETCH(int, result);
    QFETCH(QStringList, alerts);
    QFETCH(QList<qint64>, expectedHits);

    // A desktop with a handler for text messages: the composer hands the page link over.
    UrlHandlers::setAnswerForTesting(QStringLiteral("sms"), true);
    SharingManager *manager = SharingManager::defaultManager();
    // The space and ampersand must be encoded in the handed-over address and come back unchanged
    // when the body is decoded.
    manager->setWebLink(QStringLiteral("http://127.0.0.1/p/a b&c"));
    manager->sendSmsAfterDownload(false);
    QTRY_COMPARE(m_opened.size(), 1);
    QCOMPARE(QUrlQuery(m_opened.first()).queryItemValue("body", QUrl::FullyDecoded),
             QStringLiteral("http://127.0.0.1/p/a b&c"));
    // The hand-over is not a sent message: no alert and no hit.
    QTRY_VERIFY(!m_screen->presentedViewController());
    QVERIFY(AlertView::visibleAlerts().isEmpty());

    // A fresh composer is presented so its dismissal after the callback can be observed.
    auto composer = std::make_shared<MessageComposeViewController>();
    m_screen->presentViewController(composer, false);
    manager->messageComposeViewControllerDidFinish(composer.get(), result);
    QTRY_COMPARE(alertTexts(), alerts);
    QTRY_VERIFY(!m_screen->presentedViewController());
    QCOMPARE(hits(), expectedHits);
}

// Both links are required: missing either one means nothing is opened.
void TestSharingManager::pinterest_data() {
    QTest::addColumn<QString>("webLink");
    QTest::addColumn<QString>("imgLink");
    QTest::addColumn<bool>("opens");

    QTest::newRow("plain links") << "http://127.0.0.1/p/a"
                                 << "http://127.0.0.1/i/a.jpg" << true;
    QTest::newRow("links with query characters") << "http://127.0.0.1/p/a?x=1&y=2#frag"
                                                 << "http://127.0.0.1/i/a b+c.jpg?s=%20" << true;
    QTest::newRow("no page link") << QString() << "http://127.0.0.1/i/a.jpg" << false;
    QTest::newRow("no image link") << "http://127.0.0.1/p/a" << QString() << false;
}

// The pin page is expected on the local service's port, so the fixture's settings supply the
// address that is opened.
void TestSharingManager::pinterest() {
    QFETCH(QString, webLink);
    QFETCH(QString, imgLink);
    QFETCH(bool, opens);

    SharingManager *manager = SharingManager::defaultManager();
    manager->setWebLink(webLink);
    manager->setImgLink(imgLink);
    manager->postToPinterest();
    if (!opens) {
        QVERIFY(m_opened.isEmpty());
        return;
    }
    QCOMPARE(m_opened.size(), 1);
    const QUrl page = m_opened.first();
    QCOMPARE(page.port(), int(m_service->port()));
    QCOMPARE(page.path(), QStringLiteral("/pin/create/button/"));
    const QUrlQuery query(page);
    // Exactly three query items: the page link, the image link and the localized description.
    QCOMPARE(query.queryItems().size(), 3);
    QCOMPARE(query.queryItemValue("url", QUrl::FullyDecoded), webLink);
    QCOMPARE(query.queryItemValue("media", QUrl::FullyDecoded), imgLink);
    QCOMPARE(query.queryItemValue("description", QUrl::FullyDecoded),
             localized("pinterest_sharing_text"));
}

// Each row pairs a share kind with the file name the Messenger sharer uses for it.
void TestSharingManager::messenger_data() {
    QTest::addColumn<bool>("animated");
    QTest::addColumn<QString>("fileName");

    QTest::newRow("gif") << true << platform::MessengerSharer::animationFileName;
    QTest::newRow("still") << false << platform::MessengerSharer::imageFileName;
}

// The messenger scheme is answered as handled, so the share opens a messenger address at once
// without an alert.
void TestSharingManager::messenger() {
    QFETCH(bool, animated);
    QFETCH(QString, fileName);

    UrlHandlers::setAnswerForTesting(platform::MessengerSharer::scheme, true);
    SharingManager *manager = SharingManager::defaultManager();
    if (animated)
        manager->setGifData(gifBytes());
    manager->postToFacebookMessengerAfterDownload(true);
    QVERIFY(manager->afterDownload());
    QCOMPARE(m_screen->stops.load(), 1);
    QCOMPARE(m_opened.size(), 1);
    QCOMPARE(m_opened.first().scheme(), platform::MessengerSharer::scheme);
    // The shared file travels as a file URL inside the "file" query item.
    const QString file =
        QUrl(QUrlQuery(m_opened.first()).queryItemValue("file", QUrl::FullyDecoded)).toLocalFile();
    QCOMPARE(QFileInfo(file).fileName(), fileName);
    QFile shared(file);
    QVERIFY(shared.open(QIODevice::ReadOnly));
    // A GIF is written byte for byte; a still image is written as a JPEG that decodes.
    if (animated)
        QCOMPARE(shared.readAll(), gifBytes());
    else
        QVERIFY(!QImage::fromData(shared.readAll(), "JPEG").isNull());
    QVERIFY(AlertView::visibleAlerts().isEmpty());
}

// -1 leaves the messenger scheme without a handler; otherwise the scheme is handled and the value
// is set as the app's capability flags.
void TestSharingManager::messengerInstallAlert_data() {
    QTest::addColumn<int>("capabilities"); // -1: not installed
    QTest::addColumn<bool>("animated");
    QTest::addColumn<int>("button");
    QTest::addColumn<bool>("opensStore");

    using platform::MessengerSharer;
    // Button 1 is the second button, the yes button, which opens the store; button 0 opens
    // nothing.
    QTest::newRow("absent, gif, get it") << -1 << true << 1 << true;
    QTest::newRow("absent, still, get it") << -1 << false << 1 << true;
    QTest::newRow("absent, gif, not now") << -1 << true << 0 << false;
    QTest::newRow("gif without bit 4, images taken")
        << int(MessengerSharer::CapabilityOpen | MessengerSharer::CapabilityImage) << true << 1
        << true;
    QTest::newRow("still without bit 2, gifs taken")
        << int(MessengerSharer::CapabilityOpen | MessengerSharer::CapabilityAnimatedGIF) << false
        << 0 << false;
}

// The sharer shows the install alert both when the app is absent and when its capabilities lack
// the kind being shared.
void TestSharingManager::messengerInstallAlert() {
    QFETCH(int, capabilities);
    QFETCH(bool, animated);
    QFETCH(int, button);
    QFETCH(bool, opensStore);

    UrlHandlers::setAnswerForTesting(platform::MessengerSharer::scheme, capabilities >= 0);
    if (capabilities >= 0)
        platform::MessengerSharer::setCapabilitiesForTesting(capabilities);
    SharingManager *manager = SharingManager::defaultManager();
    if (animated)
        manager->setGifData(gifBytes());
    manager->postToFacebookMessengerAfterDownload(false);
    // stopLoading comes once, before the alert is answered.
    QCOMPARE(m_screen->stops.load(), 1);
    QTRY_COMPARE(alertTexts(), QStringList{localized("message_messenger_title") + "|" +
                                           localized("message_messenger_not_installed") + "|" +
                                           localized("message_messenger_no") + "," +
                                           localized("message_messenger_yes")});
    // Nothing went to the app.
    QVERIFY(m_opened.isEmpty());
    QCOMPARE(onlyAlert()->tag(), SharingManager::messengerInstallAlertTag);
    QVERIFY(onlyAlert()->tapButton(button));
    QTRY_VERIFY(AlertView::visibleAlerts().isEmpty());
    // Only the yes button hands the store address to the opener, and nothing else is opened either
    // way.
    QCOMPARE(m_opened, opensStore ? QList<QUrl>{SharingManager::messengerStoreUrl} : QList<QUrl>{});
}

// The share dialog URL carries the page link, the image link set in init and a title built from
// the localized string and a hashtag.
void TestSharingManager::facebookLinkShare() {
    SharingManager *manager = SharingManager::defaultManager();
    manager->setWebLink(QStringLiteral("http://127.0.0.1/p/a?x=1&y=2"));
    manager->postToFacebookAfterDownload(true);
    QVERIFY(manager->afterDownload());
    QCOMPARE(m_screen->stops.load(), 1);
    QCOMPARE(m_opened.size(), 1);
    const QUrl share = m_opened.first();
    QCOMPARE(share.adjusted(QUrl::RemoveQuery), platform::SocialNetworkClient::shareDialogUrl);
    const QUrlQuery query(share);
    // The values are percent-decoded once more after the query's own decoding, so the dialog
    // carries each link encoded as a value of its own.
    QCOMPARE(QUrl::fromPercentEncoding(query.queryItemValue("u").toLatin1()),
             QStringLiteral("http://127.0.0.1/p/a?x=1&y=2"));
    QCOMPARE(QUrl::fromPercentEncoding(query.queryItemValue("picture").toLatin1()),
             QStringLiteral("http://127.0.0.1/i/abc.jpg"));
    QCOMPARE(QUrl::fromPercentEncoding(query.queryItemValue("title").toLatin1()),
             localized("screen_facebook_title") + " #lumatic");
    // A link share sends no hit and shows no alert.
    QCOMPARE(hits(), QList<qint64>{});
    QVERIFY(AlertView::visibleAlerts().isEmpty());
}

int main(int argc, char **argv) {
    // The hashtag table gets entries long enough to be cut, before anything reads the bundle.
    QTemporaryDir bundle;
    // The copy must exist before QApplication is built, since the test requires the main bundle to
    // be the copy.
    if (!bundle.isValid() || !prepareBundle(bundle.path())) {
        qCritical("the test bundle cannot be made from KELVO_BUNDLE");
        return 1;
    }
    // From here on the bundle variable names the copy, which lives until main returns.
    qputenv("KELVO_BUNDLE", QFile::encodeName(bundle.path()));
    QApplication application(argc, argv);
    TestSharingManager test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_sharingmanager.moc"
