/*
 * Tests FileManager::moveItem by checking both the returned MoveResult and the files left on disk.
 * A data table covers moves inside a fresh test home: into the same folder, into another folder,
 * onto a taken name, from a missing source, and into a folder that does not exist. A second test
 * moves a file from /dev/shm into the home, but only when the two are on different devices. The
 * helpers stop the whole run on a write failure, so a broken fixture is never mistaken for a
 * failed move.
 */
#include "Platform/Core/FileManager.h"
#include "TestHome.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

using platform::FileManager;
using MoveResult = FileManager::MoveResult;

// Registering MoveResult as a metatype lets it be a QTest data column and be read back with
// QFETCH.
Q_DECLARE_METATYPE(FileManager::MoveResult)

namespace {

void writeFile(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

// Returns an empty array when the file cannot be opened. Every test content is non-empty, so a
// missing file never compares equal to it.
QByteArray fileBytes(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A folder on another file system than the test home, or empty when there is none.
QString otherFileSystemFolder(const QString &home) {
    // Both stat calls must succeed and report different st_dev values. Otherwise the result is
    // empty and the test is skipped.
    struct stat homeStat {};
    struct stat shmStat {};
    if (::stat(QFile::encodeName(home).constData(), &homeStat) != 0 ||
        ::stat("/dev/shm", &shmStat) != 0 || homeStat.st_dev == shmStat.st_dev)
        return {};
    return QStringLiteral("/dev/shm");
}

} // namespace

class FileManagerTest : public QObject {
    Q_OBJECT

private slots:
    void moveItem_data();
    void moveItem();
    void moveAcrossFileSystems();
};

void FileManagerTest::moveItem_data() {
    QTest::addColumn<bool>("sourceExists");
    QTest::addColumn<bool>("destinationExists");
    QTest::addColumn<QString>("destinationFolder");
    QTest::addColumn<MoveResult>("expected");

    // An empty destinationFolder puts the destination directly in the test home.
    QTest::newRow("same folder") << true << false << "" << MoveResult::Moved;
    QTest::newRow("other folder") << true << false << "inbox" << MoveResult::Moved;
    QTest::newRow("destination taken") << true << true << "" << MoveResult::DestinationExists;
    QTest::newRow("no source") << false << false << "" << MoveResult::Failed;
    // Only "inbox" is created, so "missing/deeper" has no parent folder and the move has nowhere
    // to go.
    QTest::newRow("no destination folder")
        << true << false << "missing/deeper" << MoveResult::Failed;
}

void FileManagerTest::moveItem() {
    QFETCH(bool, sourceExists);
    QFETCH(bool, destinationExists);
    QFETCH(QString, destinationFolder);
    QFETCH(MoveResult, expected);

    TestHome home;
    // Created for every row, so the "other folder" row finds its target folder already in place.
    QDir(home.path()).mkdir("inbox");
    const QString source = home.path() + "/photo.jpg";
    const QString destination =
        QDir(QDir(home.path()).filePath(destinationFolder)).filePath("stored.jpg");
    if (sourceExists)
        writeFile(source, "new photo");
    if (destinationExists)
        writeFile(destination, "stored photo");

    QString error;
    QCOMPARE(FileManager::moveItem(source, destination, &error), expected);
    switch (expected) {
    case MoveResult::Moved:
        QVERIFY(!QFile::exists(source));
        QCOMPARE(fileBytes(destination), QByteArray("new photo"));
        break;
    case MoveResult::DestinationExists:
        QCOMPARE(fileBytes(source), QByteArray("new photo"));
        QCOMPARE(fileBytes(destination), QByteArray("stored photo"));
        break;
    case MoveResult::Failed:
        // A failed move must explain itself, leave the source as it was, and create nothing at the
        // destination.
        QVERIFY(!error.isEmpty());
        QCOMPARE(QFile::exists(source), sourceExists);
        QVERIFY(!QFile::exists(destination));
        break;
    }
}

void FileManagerTest::moveAcrossFileSystems() {
    TestHome home;
    const QString otherFolder = otherFileSystemFolder(home.path());
    if (otherFolder.isEmpty())
        QSKIP("/dev/shm is missing or on the same file system as the test home");
    QTemporaryDir other(otherFolder + "/kelvo-move-XXXXXX");
    QVERIFY(other.isValid());
    // 3 << 20 is 3,145,728 bytes of 'k', enough to make a cross-device copy non-trivial.
    const QByteArray bytes(3 << 20, 'k');
    const QString source = other.filePath("photo.jpg");
    writeFile(source, bytes);
    const QString destination = home.path() + "/stored.jpg";

    QCOMPARE(FileManager::moveItem(source, destination), MoveResult::Moved);
    QVERIFY(!QFile::exists(source));
    QCOMPARE(fileBytes(destination), bytes);
    // Nothing of the copy is left beside it.
    QCOMPARE(QDir(home.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"stored.jpg"});

    // A second move onto the now-taken name must be refused. The listing includes hidden files, so
    // a leftover partial copy with a dot name would also show up.
    writeFile(source, "another");
    QCOMPARE(FileManager::moveItem(source, destination), MoveResult::DestinationExists);
    QCOMPARE(fileBytes(source), QByteArray("another"));
    QCOMPARE(fileBytes(destination), bytes);
    QCOMPARE(QDir(home.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"stored.jpg"});
}

QTEST_GUILESS_MAIN(FileManagerTest)
#include "tst_filemanager.moc"
