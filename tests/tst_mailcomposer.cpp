/*
 * Checks that the mail composer reports whether mail can be sent and, once presented in a window,
 * hands its subject, body and attachment to the desktop mail program as a mailto address, then
 * reports Saved or Failed to its delegate. Each test starts from init, which sets up a fresh home,
 * a scratch folder holding the only desktop applications, a saved PATH and DISPLAY set to :0.
 * cleanup undoes these in roughly the reverse order. setMailProgram clears the cached handler
 * answers after changing what is installed, so canSendMail sees the new set-up. The Outcomes
 * delegate collects each finish call so that tests can wait for it.
 */
#include "DesktopReceiver.h"
#include "TestHome.h"

#include "Platform/Services/MailComposeViewController.h"
#include "Platform/Services/MailComposeViewControllerDelegate.h"
#include "Platform/Services/UrlHandlers.h"
#include "Platform/UI/ViewController.h"
#include "Platform/UI/Window.h"

#include <QFile>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <QtTest>

#include <memory>

using platform::MailComposeViewController;
using platform::UrlHandlers;

namespace {

// Delegate that records every finish call in arrival order. A test expecting one outcome compares
// against a one-element list, so a second call would fail it.
class Outcomes : public platform::MailComposeViewControllerDelegate {
public:
    void mailComposeControllerDidFinish(MailComposeViewController *, int result,
                                        const QString &error) override {
        results.append(result);
        errors.append(error);
    }

    QList<int> results;
    QStringList errors;
};

} // namespace

class TestMailComposer : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void canSendMail_data();
    void canSendMail();
    void handsTheMailToTheMailProgram_data();
    void handsTheMailToTheMailProgram();
    void failedHandOver_data();
    void failedHandOver();

private:
    // The desktop's only mail program: one that records the address it is given, or none.
    void setMailProgram(bool installed);
    // Shows the composer over a screen in a window, as a share presents it.
    void present(const std::shared_ptr<MailComposeViewController> &composer);
    QString recordedAddress() const;

    std::unique_ptr<TestHome> m_home;
    std::unique_ptr<QTemporaryDir> m_scratch;
    std::unique_ptr<DesktopReceiver> m_mailProgram;
    std::unique_ptr<platform::Window> m_window;
    std::shared_ptr<platform::ViewController> m_screen;
    QByteArray m_path;
};

void TestMailComposer::init() {
    m_home = std::make_unique<TestHome>();
    m_scratch = std::make_unique<QTemporaryDir>();
    QVERIFY(m_scratch->isValid());
    // PATH is saved here because failedHandOver replaces it, and cleanup writes it back.
    m_path = qgetenv("PATH");
    // failedHandOver unsets DISPLAY to make the hand-over fail, so every other test needs it set.
    qputenv("DISPLAY", ":0");
    // Every test starts with no mail program installed.
    setMailProgram(false);
}

void TestMailComposer::cleanup() {
    // The window and the screen it shows are dropped first, before the environment and folders are
    // restored.
    m_window.reset();
    m_screen.reset();
    qputenv("PATH", m_path);
    qunsetenv("DISPLAY");
    m_mailProgram.reset();
    // The cached handler answers were taken under this test's environment, so they are cleared
    // before the next test runs.
    UrlHandlers::clearCache();
    m_scratch.reset();
    m_home.reset();
}

// Any earlier program is dropped first, so a second call leaves only the latest choice. The cache
// is cleared last so that later queries see the new set-up.
void TestMailComposer::setMailProgram(bool installed) {
    m_mailProgram.reset();
    QVERIFY(DesktopReceiver::onlyApplicationsIn(m_scratch->path()));
    if (installed) {
        m_mailProgram = DesktopReceiver::mailProgram();
        QVERIFY(m_mailProgram->isReady());
    }
    UrlHandlers::clearCache();
}

// Presenting is all that starts the hand-over. The tests call nothing else on the composer before
// they wait for its outcome.
void TestMailComposer::present(const std::shared_ptr<MailComposeViewController> &composer) {
    m_screen = std::make_shared<platform::ViewController>();
    m_window = std::make_unique<platform::Window>();
    m_window->setRootViewController(m_screen);
    m_window->makeKeyAndVisible();
    // The wait makes sure the window is on screen before anything is presented on it.
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    m_screen->presentViewController(composer, false);
    QCOMPARE(m_screen->presentedViewController(), composer.get());
}

// The addresses the mail program received, joined by newlines. It is empty when no program is
// installed or nothing has arrived, which is what the waits and the failure checks test for.
QString TestMailComposer::recordedAddress() const {
    return m_mailProgram ? m_mailProgram->receivedFiles().join(QLatin1Char('\n')) : QString();
}

void TestMailComposer::canSendMail_data() {
    QTest::addColumn<bool>("installed");
    QTest::newRow("mail program") << true;
    QTest::newRow("none") << false;
}

void TestMailComposer::canSendMail() {
    QFETCH(bool, installed);
    setMailProgram(installed);
    // canSendMail must follow exactly whether a mail program is installed.
    QCOMPARE(MailComposeViewController::canSendMail(), installed);
}

void TestMailComposer::handsTheMailToTheMailProgram_data() {
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QString>("body");
    QTest::addColumn<bool>("html");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("expectedBody");
    QTest::addColumn<QString>("expectedFileName");

    QTest::newRow("plain") << "My picture"
                           << "Look: http://a/b?x=1&y=2" << false << "Image.jpg"
                           << "Look: http://a/b?x=1&y=2"
                           << "Image.jpg";
    // Mail lines end in CR LF.
    QTest::newRow("characters an address would split")
        << "50% & more; \"quoted\" ü"
        << "line one\nline two #3 +plus" << false << "Image.jpg"
        << "line one\r\nline two #3 +plus"
        << "Image.jpg";
    // The expected body is the text with its tags taken out: "<p>Hello <b>there</b></p>" arrives
    // as "Hello there".
    QTest::newRow("html body goes as its text")
        << "Subject"
        << "<p>Hello <b>there</b></p>" << true << "Image.jpg"
        << "Hello there"
        << "Image.jpg";
    // A file name with folder parts does not keep its path. The file is expected to be named
    // "attachment" inside the attachment directory.
    QTest::newRow("file name with folders") << "Subject"
                                            << "Body" << false << "../../outside.jpg"
                                            << "Body"
                                            << "attachment";
}

void TestMailComposer::handsTheMailToTheMailProgram() {
    QFETCH(QString, subject);
    QFETCH(QString, body);
    QFETCH(bool, html);
    QFETCH(QString, fileName);
    QFETCH(QString, expectedBody);
    QFETCH(QString, expectedFileName);

    setMailProgram(true);
    Outcomes outcomes;
    auto composer = std::make_shared<MailComposeViewController>();
    composer->setMailComposeDelegate(&outcomes);
    composer->setSubject(subject);
    composer->setMessageBody(body, html);
    // The explicit length keeps the NUL byte and the byte after it, which construction from a C
    // string would cut off. This lets the test show that binary data reaches the file unchanged.
    const QByteArray attachment("\xff\xd8 not really a JPEG \x00\x01", 23);
    composer->addAttachmentData(attachment, QStringLiteral("image/jpeg"), fileName);
    present(composer);

    // Success is reported as Saved together with exactly one empty error. The 20-second bound
    // leaves time for the hand-over to finish.
    QTRY_COMPARE_WITH_TIMEOUT(outcomes.results, QList<int>{MailComposeViewController::Saved},
                              20000);
    QCOMPARE(outcomes.errors, QStringList{QString()});
    // The address arrives separately from the delegate call, so it is waited for on its own.
    QTRY_VERIFY_WITH_TIMEOUT(!recordedAddress().isEmpty(), 20000);
    const QUrl address(recordedAddress());
    QCOMPARE(address.scheme(), QStringLiteral("mailto"));
    // Fully decoded values show that characters such as &, ;, % and # in the subject stayed inside
    // their own value rather than splitting the query.
    const QUrlQuery query(address);
    QCOMPARE(query.queryItemValue("subject", QUrl::FullyDecoded), subject);
    QCOMPARE(query.queryItemValue("body", QUrl::FullyDecoded), expectedBody);
    const QString attached = query.queryItemValue("attach", QUrl::FullyDecoded);
    // The attachment must be written to a file directly inside attachmentDirectory, and its bytes
    // must match what was added.
    QCOMPARE(QFileInfo(attached).absolutePath(),
             QFileInfo(MailComposeViewController::attachmentDirectory()).absoluteFilePath());
    QCOMPARE(QFileInfo(attached).fileName(), expectedFileName);
    QFile file(attached);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), attachment);
}

void TestMailComposer::failedHandOver_data() {
    QTest::addColumn<bool>("toolMissing");
    QTest::newRow("no xdg-email") << true;
    QTest::newRow("no mail program") << false;
}

void TestMailComposer::failedHandOver() {
    QFETCH(bool, toolMissing);
    // Here a mail program exists, but PATH points at a folder that is never created, so the
    // hand-over tool cannot be found.
    if (toolMissing) {
        setMailProgram(true);
        qputenv("PATH", QFile::encodeName(m_scratch->filePath("empty-bin")));
    } else {
        // xdg-email finds no program to give the mail to and says so by its exit code.
        qunsetenv("DISPLAY");
    }
    Outcomes outcomes;
    auto composer = std::make_shared<MailComposeViewController>();
    composer->setMailComposeDelegate(&outcomes);
    composer->setSubject(QStringLiteral("Subject"));
    composer->addAttachmentData("data", QStringLiteral("image/jpeg"), QStringLiteral("Image.jpg"));
    // A failure logs a warning that starts with the class name. Declaring it here also makes the
    // test fail if no such warning is logged.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^MailComposeViewController: "));
    present(composer);
    QTRY_COMPARE_WITH_TIMEOUT(outcomes.results, QList<int>{MailComposeViewController::Failed},
                              20000);
    // A failure must carry a non-empty error. In the first row a program is installed, so the
    // empty record shows that the program was never reached.
    QVERIFY(!outcomes.errors.first().isEmpty());
    QVERIFY(recordedAddress().isEmpty());
}

QTEST_MAIN(TestMailComposer)
#include "tst_mailcomposer.moc"
