/*
 * Tests platform::HomeRoot, the process-wide root folder below which caches, documents, temporary
 * files, preferences and pictures live. Each test makes a TestHome, which sets a fresh root and,
 * as fixtureRestoresPreviousRoot checks, puts back the earlier root and removes its own folder
 * when it goes. The tests cover how configure() chooses between an explicit folder and KELVO_HOME,
 * and how it refuses unusable folders with a message. They also cover relative paths, the fixed
 * subfolders, the fall-back to Qt's standard locations when the root is empty, and a per-user
 * temporary folder under TMPDIR that must not be a link.
 */
#include "Platform/Core/HomeRoot.h"
#include "TestHome.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <unistd.h>

using platform::HomeRoot;

using DirectoryGetter = std::function<QString()>;
// Lets a std::function returning a path travel as a QTest data column, so one test body can check
// each getter.
Q_DECLARE_METATYPE(DirectoryGetter)

class HomeRootTest : public QObject {
    Q_OBJECT

private slots:
    void configure_data();
    void configure();
    void configureRefusesAFolderItCannotWriteTo_data();
    void configureRefusesAFolderItCannotWriteTo();
    void relativeRootIsMadeAbsolute();
    void directoriesBelowRoot_data();
    void directoriesBelowRoot();
    void standardLocationsWithoutRoot();
    void sharedTemporaryFolderIsPrivate();
    void sharedTemporaryFolderThatIsALinkIsNotUsed();
    void fixtureRestoresPreviousRoot();
};

// "ROOT" stands for a scratch folder.
void HomeRootTest::configure_data() {
    // An empty folder or environment cell means "not given"; the variable is then set to empty
    // text.
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("environment");
    QTest::addColumn<QString>("expected");

    QTest::newRow("folder") << "ROOT/a"
                            << ""
                            << "ROOT/a";
    QTest::newRow("folder beats environment") << "ROOT/b"
                                              << "ROOT/env"
                                              << "ROOT/b";
    QTest::newRow("environment") << ""
                                 << "ROOT/env"
                                 << "ROOT/env";
    // With neither source given, configure succeeds and the root is empty.
    QTest::newRow("neither") << ""
                             << ""
                             << "";
    // Double slashes, a dot segment and a trailing slash are removed, and the missing parent c is
    // created along with d.
    QTest::newRow("made with its parents, cleaned") << "ROOT//c/./d/"
                                                    << ""
                                                    << "ROOT/c/d";
}

void HomeRootTest::configure() {
    QFETCH(QString, folder);
    QFETCH(QString, environment);
    QFETCH(QString, expected);
    TestHome home;
    QTemporaryDir scratch;
    QVERIFY(scratch.isValid());
    // Every column gets the scratch path in place of ROOT, so expected compares directly with what
    // configure stores.
    for (QString *text : {&folder, &environment, &expected})
        text->replace("ROOT", scratch.path());

    // KELVO_HOME is set only around configure() and removed before any QVERIFY can return, so a
    // failing row does not leak it into later rows.
    qputenv("KELVO_HOME", environment.toUtf8());
    QString error;
    const bool configured = HomeRoot::configure(folder, &error);
    qunsetenv("KELVO_HOME");
    QVERIFY2(configured, qPrintable(error));
    QCOMPARE(HomeRoot::path(), expected);
    // An empty expected root skips the folder checks.
    QVERIFY(expected.isEmpty() || QFileInfo(expected).isDir());
    // The write check leaves nothing behind.
    QVERIFY(expected.isEmpty() ||
            QDir(expected).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
}

void HomeRootTest::configureRefusesAFolderItCannotWriteTo_data() {
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("environment");
    QTest::addColumn<QString>("reason");

    QTest::newRow("a file") << "ROOT/file"
                            << ""
                            << "it is not a folder";
    QTest::newRow("below a file") << "ROOT/file/below"
                                  << ""
                                  << "it cannot be made";
    // Not even root may make files there.
    QTest::newRow("a folder nobody writes to") << "/proc"
                                               << ""
                                               << "it cannot be written to";
    // A folder named only by the environment is refused the same way, and the message names the
    // environment's path.
    QTest::newRow("from the environment") << ""
                                          << "ROOT/file"
                                          << "it is not a folder";
}

void HomeRootTest::configureRefusesAFolderItCannotWriteTo() {
    QFETCH(QString, folder);
    QFETCH(QString, environment);
    QFETCH(QString, reason);
    TestHome home;
    QTemporaryDir scratch;
    QVERIFY(scratch.isValid());
    // A plain file in scratch lets the rows name a file as the folder, or a path below it that
    // cannot be made.
    QFile file(scratch.filePath("file"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    folder.replace("ROOT", scratch.path());
    environment.replace("ROOT", scratch.path());

    qputenv("KELVO_HOME", environment.toUtf8());
    QString error;
    const bool configured = HomeRoot::configure(folder, &error);
    qunsetenv("KELVO_HOME");
    QVERIFY(!configured);
    // The message must name whichever source configure used, in native separators.
    const QString named = folder.isEmpty() ? environment : folder;
    QVERIFY2(error.contains(QStringLiteral("cannot use %1 as the home folder: %2")
                                .arg(QDir::toNativeSeparators(named), reason)),
             qPrintable(error));
    // A refused configure leaves the root the TestHome set.
    QCOMPARE(HomeRoot::path(), home.path());
}

void HomeRootTest::relativeRootIsMadeAbsolute() {
    TestHome home;
    const QString before = QDir::currentPath();
    // The relative root is set while the current directory is the test home, and that directory is
    // restored before the checks. The stored root must still lie under the test home, which shows
    // it was made absolute when it was set, not when it is read.
    QVERIFY(QDir::setCurrent(home.path()));
    HomeRoot::setPath("relative/root");
    QVERIFY(QDir::setCurrent(before));
    QCOMPARE(HomeRoot::path(), QDir(home.path()).filePath("relative/root"));
    QCOMPARE(HomeRoot::cachesDirectory(),
             QDir(home.path()).filePath("relative/root/Library/Caches"));
}

void HomeRootTest::directoriesBelowRoot_data() {
    QTest::addColumn<DirectoryGetter>("getter");
    QTest::addColumn<QString>("relative");
    QTest::newRow("caches") << DirectoryGetter(&HomeRoot::cachesDirectory) << "Library/Caches";
    QTest::newRow("documents") << DirectoryGetter(&HomeRoot::documentsDirectory) << "Documents";
    QTest::newRow("temporary") << DirectoryGetter(&HomeRoot::temporaryDirectory) << "tmp";
    QTest::newRow("preferences") << DirectoryGetter(&HomeRoot::preferencesDirectory)
                                 << "Library/Preferences";
    QTest::newRow("pictures") << DirectoryGetter(&HomeRoot::picturesDirectory) << "Pictures";
}

void HomeRootTest::directoriesBelowRoot() {
    QFETCH(DirectoryGetter, getter);
    QFETCH(QString, relative);
    TestHome home;
    const QString expected = QDir(home.path()).filePath(relative);
    // The subfolder is absent before the getter runs and is a folder afterwards, so the getter
    // creates it.
    QVERIFY(!QFileInfo::exists(expected));
    QCOMPARE(getter(), expected);
    QVERIFY(QFileInfo(expected).isDir());
}

void HomeRootTest::standardLocationsWithoutRoot() {
    TestHome home;
    // The standard locations are taken from the environment: keep them inside the test's root.
    const QStringList variables{"HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"};
    // Saves each variable and points it at a lower-case subfolder of the test home; for example,
    // XDG_CACHE_HOME becomes <home>/xdg_cache_home.
    QHash<QString, QByteArray> saved;
    for (const QString &name : variables) {
        saved.insert(name, qgetenv(qPrintable(name)));
        qputenv(qPrintable(name), QDir(home.path()).filePath(name.toLower()).toUtf8());
    }
    HomeRoot::setPath(QString());
    QCOMPARE(HomeRoot::path(), QString());
    // All four getters run, and the standard locations are computed, while the variables point
    // into the test home.
    const QString caches = HomeRoot::cachesDirectory();
    const QString documents = HomeRoot::documentsDirectory();
    const QString preferences = HomeRoot::preferencesDirectory();
    const QString pictures = HomeRoot::picturesDirectory();
    QCOMPARE(caches, QStandardPaths::writableLocation(QStandardPaths::CacheLocation));
    QCOMPARE(documents,
             QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + "/Documents");
    QCOMPARE(preferences,
             QStandardPaths::writableLocation(QStandardPaths::ConfigLocation) + "/kelvo");
    QCOMPARE(pictures, QStandardPaths::writableLocation(QStandardPaths::PicturesLocation));
    for (const QString &name : variables)
        qputenv(qPrintable(name), saved.value(name));
    // Each path must lie inside the test home and must have been created.
    for (const QString &directory : {caches, documents, preferences, pictures}) {
        QVERIFY2(directory.startsWith(home.path() + "/"), qPrintable(directory));
        QVERIFY2(QFileInfo(directory).isDir(), qPrintable(directory));
    }
}

void HomeRootTest::sharedTemporaryFolderIsPrivate() {
    TestHome home;
    QTemporaryDir systemTemporary;
    // TMPDIR is overridden only around the call to temporaryDirectory().
    const QByteArray before = qgetenv("TMPDIR");
    qputenv("TMPDIR", systemTemporary.path().toUtf8());
    HomeRoot::setPath(QString());
    const QString directory = HomeRoot::temporaryDirectory();
    qputenv("TMPDIR", before);
    // The shared folder sits directly under TMPDIR and is named after the user id, for example
    // kelvo-1000 for uid 1000.
    QCOMPARE(directory, QDir(systemTemporary.path()).filePath(QString("kelvo-%1").arg(getuid())));
    const QFileInfo info(directory);
    QVERIFY(info.isDir());
    // No group or other permission bit may be set, so only the owner can use the folder.
    QCOMPARE(info.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                   QFile::ReadOther | QFile::WriteOther | QFile::ExeOther),
             QFile::Permissions());
}

void HomeRootTest::sharedTemporaryFolderThatIsALinkIsNotUsed() {
    TestHome home;
    QTemporaryDir systemTemporary;
    QTemporaryDir elsewhere;
    const QString planted =
        QDir(systemTemporary.path()).filePath(QString("kelvo-%1").arg(getuid()));
    // A link with the shared folder's expected name, pointing at another folder, stands where the
    // shared folder would go.
    QVERIFY(QFile::link(elsewhere.path(), planted));
    const QByteArray before = qgetenv("TMPDIR");
    qputenv("TMPDIR", systemTemporary.path().toUtf8());
    HomeRoot::setPath(QString());
    // The getter must warn with text containing "is not ours"; the test also fails if that warning
    // never comes.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("is not ours"));
    const QString directory = HomeRoot::temporaryDirectory();
    qputenv("TMPDIR", before);
    // Some other folder is used: neither the link itself nor anything inside the link's target.
    QVERIFY(directory != planted);
    QVERIFY(!directory.startsWith(elsewhere.path()));
    QVERIFY(QFileInfo(directory).isDir());
}

void HomeRootTest::fixtureRestoresPreviousRoot() {
    // Nested fixtures behave as a stack. The inner one takes over the root, and when its scope
    // ends it puts the outer root back and deletes its own folder.
    TestHome outer;
    QString inner;
    {
        TestHome home;
        inner = home.path();
        QVERIFY(inner != outer.path());
        QCOMPARE(HomeRoot::path(), inner);
        QVERIFY(QFileInfo(inner).isDir());
    }
    QCOMPARE(HomeRoot::path(), outer.path());
    QVERIFY(!QFileInfo::exists(inner));
}

QTEST_GUILESS_MAIN(HomeRootTest)
#include "tst_homeroot.moc"
