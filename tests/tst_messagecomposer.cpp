/*
 * Checks that the text-message composer answers canSendText from the sms handler answer and, once
 * presented, hands its body to the application's URL opener as one sms address. The opener's
 * return value decides the outcome: Cancelled when the address was accepted, Failed when it was
 * refused. cleanup clears the test answers and removes the opener after each test.
 */
#include "TestHome.h"

#include "Platform/Services/MessageComposeViewController.h"
#include "Platform/Services/MessageComposeViewControllerDelegate.h"
#include "Platform/Services/UrlHandlers.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/ViewController.h"
#include "Platform/UI/Window.h"

#include <QUrlQuery>
#include <QtTest>

#include <memory>

using platform::Application;
using platform::MessageComposeViewController;
using platform::UrlHandlers;

namespace {

// Records each result the composer reports; handOver expects exactly one.
class Outcomes : public platform::MessageComposeViewControllerDelegate {
public:
    void messageComposeViewControllerDidFinish(MessageComposeViewController *,
                                               int result) override {
        results.append(result);
    }

    QList<int> results;
};

} // namespace

class TestMessageComposer : public QObject {
    Q_OBJECT

private slots:
    void cleanup();

    void canSendText_data();
    void canSendText();
    void handOver_data();
    void handOver();
};

void TestMessageComposer::cleanup() {
    UrlHandlers::clearTestingAnswers();
    // The opener must be removed because handOver's opener refers to a list that lives only during
    // that test.
    Application::shared().setUrlOpener({});
}

void TestMessageComposer::canSendText_data() {
    QTest::addColumn<bool>("handler");
    QTest::newRow("sms handler") << true;
    QTest::newRow("a desktop without one") << false;
}

void TestMessageComposer::canSendText() {
    QFETCH(bool, handler);
    UrlHandlers::setAnswerForTesting(QStringLiteral("sms"), handler);
    QCOMPARE(MessageComposeViewController::canSendText(), handler);
}

void TestMessageComposer::handOver_data() {
    QTest::addColumn<bool>("opens");
    QTest::addColumn<int>("result");

    // Handed over is not known to be sent.
    QTest::newRow("handed over") << true << int(MessageComposeViewController::Cancelled);
    QTest::newRow("refused") << false << int(MessageComposeViewController::Failed);
}

void TestMessageComposer::handOver() {
    QFETCH(bool, opens);
    QFETCH(int, result);

    TestHome home;
    UrlHandlers::setAnswerForTesting(QStringLiteral("sms"), true);
    QList<QUrl> opened;
    // The opener records every address instead of opening it, and returns the row's answer, which
    // the composer turns into its result.
    Application::shared().setUrlOpener([&](const QUrl &url) {
        opened.append(url);
        return opens;
    });
    Outcomes outcomes;
    auto composer = std::make_shared<MessageComposeViewController>();
    composer->setMessageComposeDelegate(&outcomes);
    // The body holds ?, &, = and #, so the checks below show that it went into the address as a
    // single encoded body value.
    const QString body = QStringLiteral("http://127.0.0.1/p/a?x=1&y=2 #tag");
    composer->setBody(body);

    auto screen = std::make_shared<platform::ViewController>();
    platform::Window window;
    window.setRootViewController(screen);
    window.makeKeyAndVisible();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    screen->presentViewController(composer, false);

    QTRY_COMPARE(outcomes.results, QList<int>{result});
    QCOMPARE(opened.size(), 1);
    QCOMPARE(opened.first().scheme(), QStringLiteral("sms"));
    const QUrlQuery query(opened.first());
    QCOMPARE(query.queryItems().size(), 1);
    QCOMPARE(query.queryItemValue("body", QUrl::FullyDecoded), body);
    // Appearing again hands nothing over twice.
    screen->dismissViewController(false);
    QTRY_VERIFY(!screen->presentedViewController());
    QCOMPARE(opened.size(), 1);
    QCOMPARE(outcomes.results.size(), 1);
}

QTEST_MAIN(TestMessageComposer)
#include "tst_messagecomposer.moc"
