/*
 * Tests the URL-handler lookup against a shell script named xdg-mime, written into a fresh
 * temporary folder that init puts first on PATH and cleanup removes again. The script logs each
 * call's arguments to calls.log and prints a handler name only for schemes listed in the handled
 * file. A test sets the handled schemes, asks canOpenUrl or lookUpLater, then compares the answer
 * and the logged calls. The cases cover which schemes may reach the tool, the per-scheme cache,
 * answers set for testing, a missing tool and the deferred lookup.
 */
#include "Platform/Services/UrlHandlers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using platform::UrlHandlers;

namespace {

// A stand-in for the desktop's xdg-mime: it writes its arguments to a log, one call a line,
// and names a handler for the schemes listed in a file (exit code 0 and no output for any
// other, as xdg-mime answers a scheme without a handler).
const char *const kFakeTool = R"(#!/bin/sh
dir=$(dirname "$0")
printf '%s|' "$@" >> "$dir/calls.log"
echo >> "$dir/calls.log"
scheme=${3#x-scheme-handler/}
if grep -qx "$scheme" "$dir/handled"; then
    echo "$scheme-handler.desktop"
fi
exit 0
)";

} // namespace

class TestUrlHandlers : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void schemeForm_data();
    void schemeForm();
    void desktopHandlersAnswer_data();
    void desktopHandlersAnswer();
    void answersAreCachedPerScheme();
    void invalidSchemesNeverReachTheTool_data();
    void invalidSchemesNeverReachTheTool();
    void missingToolOpensNothing();
    void testingAnswersComeFirst();
    void answersLater_data();
    void answersLater();

private:
    void setHandled(const QStringList &schemes);
    QStringList calls() const;

    // A fresh folder per test holding the script, the handled list and the call log; deleted in
    // cleanup.
    std::unique_ptr<QTemporaryDir> m_bin;
    // PATH as it was before init, put back in cleanup.
    QByteArray m_path;
};

void TestUrlHandlers::init() {
    m_bin = std::make_unique<QTemporaryDir>();
    QVERIFY(m_bin->isValid());
    QFile tool(m_bin->filePath("xdg-mime"));
    QVERIFY(tool.open(QIODevice::WriteOnly));
    tool.write(kFakeTool);
    tool.close();
    // The owner must be able to execute the script for it to run from PATH.
    QVERIFY(tool.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    // An empty handled file exists from the start, so grep always has a file to read.
    setHandled({});
    m_path = qgetenv("PATH");
    // The folder goes first, so this script is found before any other xdg-mime.
    qputenv("PATH", QFile::encodeName(m_bin->path()) + ':' + m_path);
    // Answers kept from earlier tests would otherwise skip the tool or overrule it.
    UrlHandlers::clearCache();
    UrlHandlers::clearTestingAnswers();
}

void TestUrlHandlers::cleanup() {
    qputenv("PATH", m_path);
    UrlHandlers::clearCache();
    UrlHandlers::clearTestingAnswers();
    m_bin.reset();
}

void TestUrlHandlers::setHandled(const QStringList &schemes) {
    QFile file(m_bin->filePath("handled"));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // One scheme a line, matching the script's whole-line grep.
    for (const QString &scheme : schemes)
        file.write(scheme.toUtf8() + '\n');
}

QStringList TestUrlHandlers::calls() const {
    QFile file(m_bin->filePath("calls.log"));
    // No log file means the tool has not run yet, so the list is empty.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
}

void TestUrlHandlers::schemeForm_data() {
    QTest::addColumn<QString>("scheme");
    QTest::addColumn<bool>("valid");
    // The rows accept a lowercase letter followed by lowercase letters, digits and '+', '.', '-',
    // and reject all else they try, including a leading '-' that a tool could read as an option.
    QTest::newRow("letters") << "mirellelab" << true;
    QTest::newRow("digits and marks") << "app2+x.y-z" << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("leading digit") << "2app" << false;
    QTest::newRow("upper case") << "Mirelle" << false;
    QTest::newRow("space") << "a b" << false;
    QTest::newRow("shell characters") << "a;rm" << false;
    QTest::newRow("slash") << "a/b" << false;
    QTest::newRow("option-like") << "-x" << false;
}

void TestUrlHandlers::schemeForm() {
    QFETCH(QString, scheme);
    QFETCH(bool, valid);
    QCOMPARE(UrlHandlers::isValidScheme(scheme), valid);
}

void TestUrlHandlers::desktopHandlersAnswer_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("canOpen");
    QTest::newRow("handled scheme") << "mirellelab://open" << true;
    QTest::newRow("scheme only") << "mirellelab:" << true;
    // Passes only if the scheme reaches the tool in lower case, since grep -x must match the
    // handled line exactly.
    QTest::newRow("upper case in the URL") << "MirelleLab://open" << true;
    // Begins with the handled scheme, but the whole-line match keeps it unhandled.
    QTest::newRow("unhandled scheme") << "mirellelabprohd://open" << false;
}

void TestUrlHandlers::desktopHandlersAnswer() {
    QFETCH(QString, url);
    QFETCH(bool, canOpen);
    setHandled({"mirellelab"});
    QCOMPARE(UrlHandlers::canOpenUrl(QUrl(url)), canOpen);
    const QString scheme = QUrl(url).scheme();
    // One call, its arguments joined by '|' as the script logs them.
    QCOMPARE(calls(), QStringList({"query|default|x-scheme-handler/" + scheme + "|"}));
}

void TestUrlHandlers::answersAreCachedPerScheme() {
    QVERIFY(!UrlHandlers::canOpenUrl(QUrl("mirellelab://")));
    // Installed meanwhile: the kept answer holds until the cache is cleared.
    setHandled({"mirellelab"});
    QVERIFY(!UrlHandlers::canOpenUrl(QUrl("mirellelab://again")));
    QVERIFY(!UrlHandlers::canOpenUrl(QUrl("mirellelabprohd://")));
    // The first scheme was asked once before the change and the second once; the repeat came from
    // the cache.
    QCOMPARE(calls().size(), 2);

    UrlHandlers::clearCache();
    QVERIFY(UrlHandlers::canOpenUrl(QUrl("mirellelab://")));
    QCOMPARE(calls().size(), 3);
}

void TestUrlHandlers::invalidSchemesNeverReachTheTool_data() {
    QTest::addColumn<QUrl>("url");
    QTest::newRow("no scheme") << QUrl("just/a/path");
    QTest::newRow("empty URL") << QUrl();
    QTest::newRow("scheme with a space") << QUrl("bad scheme://x");
    QTest::newRow("shell in the scheme") << QUrl("$(touch x)://x");
}

void TestUrlHandlers::invalidSchemesNeverReachTheTool() {
    QFETCH(QUrl, url);
    // Listing the bad schemes makes the script answer yes to them, so a false answer with an empty
    // log shows they were stopped before any run.
    setHandled({"bad scheme", "$(touch x)"});
    QVERIFY(!UrlHandlers::canOpenUrl(url));
    QCOMPARE(calls(), QStringList());
}

void TestUrlHandlers::missingToolOpensNothing() {
    // PATH names a folder that was never created, so no xdg-mime can be found.
    qputenv("PATH", QFile::encodeName(m_bin->filePath("empty")));
    QVERIFY(!UrlHandlers::canOpenUrl(QUrl("mirellelab://")));
}

void TestUrlHandlers::testingAnswersComeFirst() {
    setHandled({"mirellelab"});
    // Testing answers overrule the tool in both directions and run nothing.
    UrlHandlers::setAnswerForTesting("mirellelab", false);
    UrlHandlers::setAnswerForTesting("mirellelabprohd", true);
    QVERIFY(!UrlHandlers::canOpenUrl(QUrl("mirellelab://")));
    QVERIFY(UrlHandlers::canOpenUrl(QUrl("mirellelabprohd://")));
    QCOMPARE(calls(), QStringList());

    UrlHandlers::clearTestingAnswers();
    QVERIFY(UrlHandlers::canOpenUrl(QUrl("mirellelab://")));
    QVERIFY(!UrlHandlers::canOpenUrl(QUrl("mirellelabprohd://")));
    // The testing answers did not enter the cache: once cleared, each scheme is asked of the tool.
    QCOMPARE(calls().size(), 2);
}

void TestUrlHandlers::answersLater_data() {
    QTest::addColumn<QString>("scheme");
    QTest::addColumn<bool>("toolThere");
    QTest::addColumn<bool>("canOpen");
    QTest::addColumn<int>("toolCalls");
    QTest::newRow("handled scheme") << "mirellelab" << true << true << 1;
    QTest::newRow("unhandled scheme") << "mirellelabprohd" << true << false << 1;
    QTest::newRow("no tool") << "mirellelab" << false << false << 0;
    // The handled file lists it too, so only the validity check can make the answer false without
    // a call.
    QTest::newRow("invalid scheme") << "$(touch x)" << true << false << 0;
}

void TestUrlHandlers::answersLater() {
    QFETCH(QString, scheme);
    QFETCH(bool, toolThere);
    QFETCH(bool, canOpen);
    QFETCH(int, toolCalls);
    setHandled({"mirellelab", "$(touch x)"});
    if (!toolThere)
        qputenv("PATH", QFile::encodeName(m_bin->filePath("empty")));
    QObject context;
    QList<bool> answers;
    UrlHandlers::lookUpLater(scheme, &context, [&answers](bool answer) { answers << answer; });
    // Never before the call has returned.
    QVERIFY(answers.isEmpty());
    // Waits on the event loop for the single answer; the log then shows whether the tool ran.
    QTRY_COMPARE(answers, QList<bool>{canOpen});
    QCOMPARE(calls().size(), toolCalls);
    // Kept like any answer: asked again, the tool is not run.
    UrlHandlers::lookUpLater(scheme, &context, [&answers](bool answer) { answers << answer; });
    QTRY_COMPARE(answers, (QList<bool>{canOpen, canOpen}));
    // Same count as before: the second lookup ran nothing.
    QCOMPARE(calls().size(), toolCalls);
}

// No GUI is needed; the lookup runs without a display.
QTEST_GUILESS_MAIN(TestUrlHandlers)
#include "tst_urlhandlers.moc"
