/*
 * Checks named pasteboards that are kept as files under a runtime folder and a persistent folder,
 * and checks the general pasteboard that is tied to the Qt clipboard. Before each test, init
 * points Pasteboard's storage at two subfolders of a new temporary directory, and cleanup clears
 * that storage again, so each test starts with no files and FileTree::relativeFilesBelow lists
 * exactly what the test left behind. main also serves as a child process: when the child variable
 * is set it runs runChild instead of the tests, which lets anotherProcessSharesNamedPasteboards
 * reach the same store from a second process. Tests check both the files on disk and the text read
 * back through a second lookup.
 */
#include "FileTree.h"

#include "Platform/Services/Pasteboard.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <QtConcurrent>
#include <QtTest>

#include <memory>

using platform::Pasteboard;

namespace {

// The test program started again as another application of the same user: it sets or
// reads one named pasteboard in the folders it is given.
const char *const kChildVariable = "KELVO_PASTEBOARD_CHILD";

// Splits the variable into five newline-separated fields in the parent's order: action, runtime
// folder, persistent folder, name and text. Exit code 2 means the field count was wrong, 3 means
// no pasteboard came back, and 0 means success; the parent treats any nonzero code or abnormal
// exit as failure. A text that contains a newline splits into more than five fields and ends with
// code 2.
int runChild() {
    const QStringList arguments = qEnvironmentVariable(kChildVariable).split('\n');
    if (arguments.size() != 5)
        return 2;
    const QString &action = arguments[0];
    Pasteboard::setStorageDirectories(arguments[1], arguments[2]);
    const std::shared_ptr<Pasteboard> pasteboard =
        Pasteboard::withName(arguments[3], action == QLatin1String("set"));
    if (!pasteboard)
        return 3;
    if (action == QLatin1String("set")) {
        // The parent later expects the pasteboard it opens under this name to report isPersistent
        // and to live in the data folder.
        pasteboard->setPersistent(true);
        pasteboard->setString(arguments[4]);
    } else {
        // Writes no trailing newline, so the parent can compare the whole of standard output with
        // the stored text.
        QTextStream(stdout) << pasteboard->string();
    }
    return 0;
}

} // namespace

class TestPasteboard : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void missingPasteboardIsMadeOnlyWhenAsked();
    void textIsSharedThroughTheStore();
    void persistenceMovesThePasteboard();
    void removedPasteboardIsGone();
    void namesStayInsideTheFolder_data();
    void namesStayInsideTheFolder();
    void unusableNamesGiveNoPasteboard_data();
    void unusableNamesGiveNoPasteboard();
    void damagedFileHoldsNoText();
    void anotherProcessSharesNamedPasteboards();
    void generalPasteboardIsTheClipboard();

private:
    // Both folders sit under the per-test temporary directory, so relative paths listed from it
    // begin with runtime/ or data/.
    QString runtimeFolder() const { return m_folder->filePath("runtime/tarnwell-pasteboards"); }
    QString persistentFolder() const { return m_folder->filePath("data/tarnwell-pasteboards"); }

    // Replaced in init and released in cleanup, so each test gets its own empty directory.
    std::unique_ptr<QTemporaryDir> m_folder;
};

void TestPasteboard::init() {
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
    // Every Pasteboard lookup in a test resolves against these folders; nothing is created on disk
    // yet, and missingPasteboardIsMadeOnlyWhenAsked depends on that.
    Pasteboard::setStorageDirectories(runtimeFolder(), persistentFolder());
}

void TestPasteboard::cleanup() {
    // Clears the storage paths first, then deletes the directory and everything the test wrote
    // into it.
    Pasteboard::setStorageDirectories(QString(), QString());
    m_folder.reset();
}

void TestPasteboard::missingPasteboardIsMadeOnlyWhenAsked() {
    // A lookup without create must neither return a pasteboard nor make any file or folder.
    QVERIFY(!Pasteboard::withName("lumatic2mirellelab", false));
    QCOMPARE(FileTree::relativeFilesBelow(m_folder->path()), QStringList());

    const std::shared_ptr<Pasteboard> made = Pasteboard::withName("lumatic2mirellelab", true);
    QVERIFY(made);
    QCOMPARE(made->name(), QStringLiteral("lumatic2mirellelab"));
    // A new pasteboard holds a null string, not an empty one; textIsSharedThroughTheStore shows
    // that the store keeps the two apart.
    QVERIFY(made->string().isNull());
    QVERIFY(!made->isPersistent());
    // A pasteboard that is not persistent has its file directly in the runtime folder.
    QCOMPARE(FileTree::relativeFilesBelow(m_folder->path()),
             QStringList({"runtime/tarnwell-pasteboards/lumatic2mirellelab"}));
    QVERIFY(Pasteboard::withName("lumatic2mirellelab", false));
}

void TestPasteboard::textIsSharedThroughTheStore() {
    // A second lookup of the same name checks that text written through one handle can be read
    // through another.
    const std::shared_ptr<Pasteboard> writer = Pasteboard::withName("mark", true);
    const std::shared_ptr<Pasteboard> reader = Pasteboard::withName("mark", false);
    QVERIFY(writer && reader);

    // Quotes, an ampersand, a hash and a non-ASCII letter check that the text comes back unchanged
    // from storage.
    const QString text = QStringLiteral("{\"kInstallProIdKey\":7, \"text\":\"a&b #ü\"}");
    writer->setString(text);
    QCOMPARE(reader->string(), text);

    // An empty string must read back as empty and non-null.
    writer->setString(QStringLiteral(""));
    QVERIFY(!reader->string().isNull());
    QCOMPARE(reader->string(), QString(""));

    // Setting a null string clears the text, but the pasteboard itself still exists.
    writer->setString(QString());
    QVERIFY(reader->string().isNull());
    QVERIFY(Pasteboard::withName("mark", false));
}

void TestPasteboard::persistenceMovesThePasteboard() {
    const std::shared_ptr<Pasteboard> pasteboard = Pasteboard::withName("mark", true);
    pasteboard->setString("kept");

    // Becoming persistent moves the file from the runtime folder to the data folder, and only one
    // file remains.
    pasteboard->setPersistent(true);
    QVERIFY(pasteboard->isPersistent());
    QCOMPARE(FileTree::relativeFilesBelow(m_folder->path()),
             QStringList({"data/tarnwell-pasteboards/mark"}));
    // A new lookup finds the moved pasteboard together with its text.
    QCOMPARE(Pasteboard::withName("mark", false)->string(), QStringLiteral("kept"));
    // Making it persistent again changes nothing.
    pasteboard->setPersistent(true);
    QCOMPARE(FileTree::relativeFilesBelow(m_folder->path()),
             QStringList({"data/tarnwell-pasteboards/mark"}));

    pasteboard->setString("changed");
    // Turning persistence off moves the file back and keeps the text that was set just before.
    pasteboard->setPersistent(false);
    QVERIFY(!pasteboard->isPersistent());
    QCOMPARE(FileTree::relativeFilesBelow(m_folder->path()),
             QStringList({"runtime/tarnwell-pasteboards/mark"}));
    QCOMPARE(pasteboard->string(), QStringLiteral("changed"));
}

void TestPasteboard::removedPasteboardIsGone() {
    // Names may contain spaces.
    Pasteboard::withName("runtime mark", true)->setString("a");
    const std::shared_ptr<Pasteboard> persistent = Pasteboard::withName("persistent mark", true);
    persistent->setPersistent(true);
    persistent->setString("b");

    // Removal works in both folders and does nothing, without failing, for a name that was never
    // made.
    Pasteboard::removePasteboardWithName("runtime mark");
    Pasteboard::removePasteboardWithName("persistent mark");
    Pasteboard::removePasteboardWithName("never made");
    QVERIFY(!Pasteboard::withName("runtime mark", false));
    QVERIFY(!Pasteboard::withName("persistent mark", false));
    // A handle kept across the removal reads null text afterwards.
    QVERIFY(persistent->string().isNull());
    QCOMPARE(FileTree::relativeFilesBelow(m_folder->path()), QStringList());
}

// Each row pairs a name that could leave the folder, hide as a dot file or hold special characters
// with the same name written in percent-encoding. The test therefore catches both a path that
// escapes the folder and two different names that share one file.
void TestPasteboard::namesStayInsideTheFolder_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("twin");
    QTest::newRow("parent folder") << ".."
                                   << "%2E%2E";
    QTest::newRow("current folder") << "."
                                    << "%2E";
    QTest::newRow("climbing path") << "../../outside"
                                   << "..%2F..%2Foutside";
    QTest::newRow("absolute path") << "/tmp/outside"
                                   << "%2Ftmp%2Foutside";
    QTest::newRow("hidden file") << ".profile"
                                 << "%2Eprofile";
    QTest::newRow("line break and text") << "mark\nü"
                                         << "mark%0A%C3%BC";
}

void TestPasteboard::namesStayInsideTheFolder() {
    QFETCH(QString, name);
    QFETCH(QString, twin);
    Pasteboard::withName(name, true)->setString("by name");
    Pasteboard::withName(twin, true)->setString("by twin");

    // Two names never share a file, and every file stays in the runtime folder.
    QCOMPARE(Pasteboard::withName(name, false)->string(), QStringLiteral("by name"));
    QCOMPARE(Pasteboard::withName(twin, false)->string(), QStringLiteral("by twin"));
    // Exactly two files, each directly inside the runtime folder: the prefix rules out ..,
    // absolute paths and the data folder, and exactly two slashes rules out any subfolder.
    const QStringList files = FileTree::relativeFilesBelow(m_folder->path());
    QCOMPARE(files.size(), 2);
    for (const QString &file : files)
        QVERIFY2(file.startsWith("runtime/tarnwell-pasteboards/") && file.count('/') == 2,
                 qPrintable(file));
}

// Names that cannot become a file: a null string, 300 characters, which is past the common
// 255-byte file name limit, and 80 copies of U+00FC. Those 80 characters are only 160 bytes in
// UTF-8, so the third row fails only once the name is encoded into something longer.
void TestPasteboard::unusableNamesGiveNoPasteboard_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("empty") << QString();
    QTest::newRow("too long for a file") << QString(300, QChar('m'));
    QTest::newRow("too long once encoded") << QString(80, QChar(0x00FC));
}

void TestPasteboard::unusableNamesGiveNoPasteboard() {
    QFETCH(QString, name);
    // Even with create set, no pasteboard comes back; removing such a name must neither fail nor
    // create files.
    QVERIFY(!Pasteboard::withName(name, true));
    Pasteboard::removePasteboardWithName(name);
    QCOMPARE(FileTree::relativeFilesBelow(m_folder->path()), QStringList());
}

// Writes a cut-off file directly into the persistent folder without going through Pasteboard.
void TestPasteboard::damagedFileHoldsNoText() {
    QVERIFY(QDir().mkpath(persistentFolder()));
    QFile file(QDir(persistentFolder()).filePath("mark"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("{\"string\": \"cut sh");
    file.close();

    const std::shared_ptr<Pasteboard> pasteboard = Pasteboard::withName("mark", false);
    QVERIFY(pasteboard);
    // The lookup finds the file where it lies and reports it as persistent; the unreadable content
    // reads as null text instead of making the lookup fail.
    QVERIFY(pasteboard->isPersistent());
    QVERIFY(pasteboard->string().isNull());
    // Writing over the damaged file replaces it with content that reads back correctly.
    pasteboard->setString("mended");
    QCOMPARE(Pasteboard::withName("mark", false)->string(), QStringLiteral("mended"));
}

void TestPasteboard::anotherProcessSharesNamedPasteboards() {
    // Starts this same executable with the child variable set, so main goes to runChild; the
    // fields are joined with newlines to match runChild's split. Returns the child's standard
    // output, or a failure message if the child runs past 30 s, crashes or exits with a nonzero
    // code.
    const auto runChildProcess = [this](const QString &action, const QString &text) {
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(kChildVariable, QStringList{action, runtimeFolder(), persistentFolder(),
                                                       "lumatic2mirellelab", text}
                                               .join('\n'));
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(), {});
        if (!child.waitForFinished(30000) || child.exitStatus() != QProcess::NormalExit ||
            child.exitCode() != 0)
            return QStringLiteral("child failed: %1").arg(child.exitCode());
        return QString::fromUtf8(child.readAllStandardOutput());
    };

    const QString fromChild = QStringLiteral("{\"kInstallProIdKey\":12345}");
    // A set prints nothing, so success compares equal to an empty string.
    QCOMPARE(runChildProcess("set", fromChild), QString());
    const std::shared_ptr<Pasteboard> mark = Pasteboard::withName("lumatic2mirellelab", false);
    QVERIFY(mark);
    // The child made the pasteboard persistent, and the parent finds it in the data folder both
    // processes use.
    QVERIFY(mark->isPersistent());
    QCOMPARE(mark->string(), fromChild);

    mark->setString("answered here");
    // The reverse direction: text set in this process is what the child prints.
    QCOMPARE(runChildProcess("get", QString()), QStringLiteral("answered here"));
}

void TestPasteboard::generalPasteboardIsTheClipboard() {
    // Repeated calls return the same shared object.
    const std::shared_ptr<Pasteboard> general = Pasteboard::generalPasteboard();
    QCOMPARE(Pasteboard::generalPasteboard(), general);
    QVERIFY(general->isGeneral());

    // Text goes out to the system clipboard, and text that something else puts there is read back.
    general->setString("https://share.example/p/1");
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("https://share.example/p/1"));
    QGuiApplication::clipboard()->setText("copied elsewhere");
    QCOMPARE(general->string(), QStringLiteral("copied elsewhere"));

    // From a worker thread the clipboard is still used on the main thread.
    QFuture<QString> fromWorker = QtConcurrent::run([general] {
        general->setString("from a worker");
        return general->string();
    });
    // QTRY_VERIFY keeps handling main-thread events while it waits, so clipboard work passed from
    // the worker to the main thread can finish.
    QTRY_VERIFY(fromWorker.isFinished());
    QCOMPARE(fromWorker.result(), QStringLiteral("from a worker"));
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("from a worker"));

    // Clearing the general pasteboard reads back null and leaves nothing in the named-pasteboard
    // folders.
    general->setString(QString());
    QVERIFY(general->string().isNull());
    QCOMPARE(FileTree::relativeFilesBelow(m_folder->path()), QStringList());
}

int main(int argc, char *argv[]) {
    // A child run builds only a QCoreApplication and never runs the tests; the test run builds a
    // QApplication, which provides the clipboard that the general pasteboard uses.
    if (qEnvironmentVariableIsSet(kChildVariable)) {
        QCoreApplication app(argc, argv);
        return runChild();
    }
    QApplication app(argc, argv);
    TestPasteboard test;
    // Records the source folder for QFINDTESTDATA, as QTEST_MAIN would; main is written by hand
    // because of the child branch above.
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_pasteboard.moc"
