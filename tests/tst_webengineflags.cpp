/*
 * Checks that WebEngineFlags::prepare edits the QTWEBENGINE_CHROMIUM_FLAGS environment variable as
 * expected. Each data row sets a starting value, calls prepare twice, and compares the variable
 * with the expected string after each call.
 */
#include "Platform/Services/WebEngineFlags.h"

#include <QtTest>

#include <unistd.h>

using platform::WebEngineFlags;

class TestWebEngineFlags : public QObject {
    Q_OBJECT

private slots:
    void cleanup();

    void prepare_data();
    void prepare();
};

// QtTest runs cleanup after every row, so unsetting here stops one row's value from reaching the
// next.
void TestWebEngineFlags::cleanup() {
    qunsetenv("QTWEBENGINE_CHROMIUM_FLAGS");
}

void TestWebEngineFlags::prepare_data() {
    QTest::addColumn<QByteArray>("before");
    // "<sandbox>" stands for "--no-sandbox " when the test runs as root, else for nothing.
    QTest::addColumn<QByteArray>("after");

    QTest::newRow("none set") << QByteArray()
                              << QByteArray("<sandbox>--disable-gpu --disable-dev-shm-usage");
    QTest::newRow("the user's own kept")
        << QByteArray("--lang=de")
        << QByteArray("--lang=de <sandbox>--disable-gpu --disable-dev-shm-usage");
    QTest::newRow("set already, not twice")
        << QByteArray("--disable-dev-shm-usage --disable-gpu")
        << QByteArray("--disable-dev-shm-usage --disable-gpu <sandbox>");
    QTest::newRow("a longer flag of the same start is another flag")
        << QByteArray("--disable-gpu-compositing")
        << QByteArray("--disable-gpu-compositing <sandbox>--disable-gpu --disable-dev-shm-usage");
    QTest::newRow("a sandbox the user turned off stays off")
        << QByteArray("--no-sandbox")
        << QByteArray("--no-sandbox --disable-gpu --disable-dev-shm-usage");
}

void TestWebEngineFlags::prepare() {
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    // Only root expects "--no-sandbox ", and its trailing space separates it from the next flag.
    after.replace("<sandbox>", ::geteuid() == 0 ? "--no-sandbox " : "");
    // Removes the space left when the placeholder ends the string, as in the "set already" row run
    // as root.
    after = after.trimmed();
    // An empty "before" means the variable is absent, not set to an empty value.
    if (before.isEmpty())
        qunsetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    else
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", before);

    WebEngineFlags::prepare();
    QCOMPARE(qgetenv("QTWEBENGINE_CHROMIUM_FLAGS"), after);
    // The second view to start calls it again.
    WebEngineFlags::prepare();
    // The value must not change on the second call, so a repeated prepare adds no duplicate flags.
    QCOMPARE(qgetenv("QTWEBENGINE_CHROMIUM_FLAGS"), after);
}

QTEST_GUILESS_MAIN(TestWebEngineFlags)
#include "tst_webengineflags.moc"
