/*
 * Tests a key-value store that keeps its values in a property-list file under a TestHome. Most
 * tests write through one UserDefaults and read back through a second opened on the same file,
 * showing that each setter reaches disk at once and which type each value returns as. Others cover
 * the typed getters' conversions, removal, refused values, unreadable files, failed writes, the
 * standard instance's path under nested TestHomes, and writers on several threads.
 */
#include "Platform/Core/PropertyList.h"
#include "Platform/Core/UserDefaults.h"
#include "TestHome.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QPoint>
#include <QThread>
#include <QUrl>
#include <QtTest>

#include <vector>

using platform::UserDefaults;

namespace {

// The store's place under a TestHome root; standardFollowsHomeRoot checks that standard() uses
// this same path.
QString defaultsFile(const TestHome &home) {
    return QDir(home.path()).filePath("Library/Preferences/kelvo.plist");
}

// Empty when the file cannot be opened.
QByteArray readAll(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeAll(const QString &path, const QByteArray &data) {
    // Parent folders are made first; true only if every byte was written.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

} // namespace

class UserDefaultsTest : public QObject {
    Q_OBJECT

private slots:
    void valuesSurviveReload_data();
    void valuesSurviveReload();
    void noValueIsNotFalseOrZero();
    void typedGetters_data();
    void typedGetters();
    void removing();
    void valueWithoutStoredFormIsRefused_data();
    void valueWithoutStoredFormIsRefused();
    void everyChangeIsWrittenAtOnce();
    void unreadableFileIsKeptAside_data();
    void unreadableFileIsKeptAside();
    void synchronizeReportsAFailedWrite();
    void standardFollowsHomeRoot();
    void concurrentWriters();
};

void UserDefaultsTest::valuesSurviveReload_data() {
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QVariant>("stored");

    const QDateTime date(QDate(2014, 5, 6), QTime(7, 8, 9), Qt::UTC);
    QTest::newRow("text") << QVariant("Grüße") << QVariant("Grüße");
    QTest::newRow("empty text") << QVariant("") << QVariant("");
    QTest::newRow("true") << QVariant(true) << QVariant(true);
    QTest::newRow("false") << QVariant(false) << QVariant(false);
    // A value beyond 32 bits is kept whole.
    QTest::newRow("qint64") << QVariant(qint64(-9000000000LL)) << QVariant(qint64(-9000000000LL));
    // Every integer kind returns as qint64: int, uint up to 4000000000, long and zero.
    QTest::newRow("int") << QVariant(int(42)) << QVariant(qint64(42));
    QTest::newRow("uint") << QVariant(uint(4000000000U)) << QVariant(qint64(4000000000LL));
    QTest::newRow("long") << QVariant::fromValue(long(-7)) << QVariant(qint64(-7));
    QTest::newRow("zero") << QVariant(0) << QVariant(qint64(0));
    QTest::newRow("real") << QVariant(2.5) << QVariant(2.5);
    // 0.25 is exact in binary, so the float returns as an equal double.
    QTest::newRow("float") << QVariant(0.25f) << QVariant(0.25);
    // The explicit length keeps the zero byte at which a C string would end.
    QTest::newRow("data") << QVariant(QByteArray("\x00\x01\xff", 3))
                          << QVariant(QByteArray("\x00\x01\xff", 3));
    QTest::newRow("date") << QVariant(date) << QVariant(date);
    // String lists return as plain variant lists, and integers inside containers widen as at the
    // top level.
    QTest::newRow("string list") << QVariant(QStringList{"a", "b"})
                                 << QVariant(QVariantList{"a", "b"});
    QTest::newRow("nested list")
        << QVariant(QVariantList{1, "two", QVariantList{true}, QVariantMap{{"k", 3.5}}})
        << QVariant(QVariantList{qint64(1), "two", QVariantList{true}, QVariantMap{{"k", 3.5}}});
    QTest::newRow("dictionary")
        << QVariant(QVariantMap{{"n", 1}, {"list", QStringList{"x"}}, {"empty", QVariantMap()}})
        << QVariant(QVariantMap{
               {"n", qint64(1)}, {"list", QVariantList{"x"}}, {"empty", QVariantMap()}});
}

void UserDefaultsTest::valuesSurviveReload() {
    QFETCH(QVariant, value);
    QFETCH(QVariant, stored);
    TestHome home;
    const QString file = defaultsFile(home);
    // Written through a temporary instance, then read by a second one on the same file.
    UserDefaults(file).setObject(value, "key");

    const UserDefaults reloaded(file);
    const QVariant read = reloaded.objectForKey("key");
    // The type is compared on its own, as QVariant equality can treat differing numeric types as
    // equal.
    QCOMPARE(read.typeId(), stored.typeId());
    QCOMPARE(read, stored);
    QVERIFY(reloaded.hasValueForKey("key"));
}

void UserDefaultsTest::noValueIsNotFalseOrZero() {
    TestHome home;
    const QString file = defaultsFile(home);
    {
        // The block closes this instance before the file is opened again.
        UserDefaults defaults(file);
        defaults.setBool(false, "off");
        defaults.setInteger(0, "zero");
        defaults.setObject(QString(""), "empty");
    }
    const UserDefaults defaults(file);
    for (const char *key : {"off", "zero", "empty"}) {
        QVERIFY2(defaults.hasValueForKey(key), key);
        QVERIFY2(defaults.objectForKey(key).isValid(), key);
    }
    QCOMPARE(defaults.objectForKey("off"), QVariant(false));
    QCOMPARE(defaults.objectForKey("zero"), QVariant(qint64(0)));
    QVERIFY(!defaults.hasValueForKey("absent"));
    QVERIFY(!defaults.objectForKey("absent").isValid());
    // Absent keys give false, 0 and a null string, so only hasValueForKey and an invalid object
    // tell absence from a stored false or 0.
    QCOMPARE(defaults.boolForKey("absent"), false);
    QCOMPARE(defaults.integerForKey("absent"), 0);
    QVERIFY(defaults.stringForKey("absent").isNull());
}

void UserDefaultsTest::typedGetters_data() {
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("flag");
    QTest::addColumn<qint64>("integer");
    QTest::addColumn<double>("real");

    QTest::newRow("integer") << QVariant(7) << "7" << true << qint64(7) << 7.0;
    QTest::newRow("negative integer") << QVariant(-3) << "-3" << true << qint64(-3) << -3.0;
    QTest::newRow("zero") << QVariant(0) << "0" << false << qint64(0) << 0.0;
    // The integer getter cuts reals toward zero: 2.75 gives 2 and -2.75 gives -2.
    QTest::newRow("real") << QVariant(2.75) << "2.75" << true << qint64(2) << 2.75;
    QTest::newRow("negative real") << QVariant(-2.75) << "-2.75" << true << qint64(-2) << -2.75;
    // Beyond the qint64 range the integer getter gives the largest qint64.
    QTest::newRow("huge real") << QVariant(1e300) << "1e+300" << true
                               << std::numeric_limits<qint64>::max() << 1e300;
    QTest::newRow("true") << QVariant(true) << "1" << true << qint64(1) << 1.0;
    QTest::newRow("false") << QVariant(false) << "0" << false << qint64(0) << 0.0;
    // Surrounding spaces are allowed when text is read as a number.
    QTest::newRow("numeric text") << QVariant(" 12 ") << " 12 " << true << qint64(12) << 12.0;
    QTest::newRow("real text") << QVariant("3.5") << "3.5" << true << qint64(3) << 3.5;
    // Text YES and true are true as a flag yet 0 as numbers, so the flag is not taken from the
    // integer.
    QTest::newRow("yes text") << QVariant("YES") << "YES" << true << qint64(0) << 0.0;
    QTest::newRow("true text") << QVariant("true") << "true" << true << qint64(0) << 0.0;
    QTest::newRow("zero text") << QVariant("0") << "0" << false << qint64(0) << 0.0;
    QTest::newRow("other text") << QVariant("no") << "no" << false << qint64(0) << 0.0;
    // Data and lists give a null string, false and 0 from every scalar getter.
    QTest::newRow("data") << QVariant(QByteArray("12")) << QString() << false << qint64(0) << 0.0;
    QTest::newRow("list") << QVariant(QVariantList{1}) << QString() << false << qint64(0) << 0.0;
}

void UserDefaultsTest::typedGetters() {
    QFETCH(QVariant, value);
    QFETCH(QString, text);
    QFETCH(bool, flag);
    QFETCH(qint64, integer);
    QFETCH(double, real);
    TestHome home;
    UserDefaults defaults(defaultsFile(home));
    defaults.setObject(value, "key");
    QCOMPARE(defaults.stringForKey("key"), text);
    QCOMPARE(defaults.boolForKey("key"), flag);
    QCOMPARE(defaults.integerForKey("key"), integer);
    QCOMPARE(defaults.doubleForKey("key"), real);
    // The container getters answer only their own kind.
    QCOMPARE(defaults.dataForKey("key").isEmpty(), value.typeId() != QMetaType::QByteArray);
    QCOMPARE(defaults.arrayForKey("key").isEmpty(), value.typeId() != QMetaType::QVariantList);
    // No row stores a dictionary, so this getter is always empty here.
    QVERIFY(defaults.dictionaryForKey("key").isEmpty());
}

void UserDefaultsTest::removing() {
    TestHome home;
    const QString file = defaultsFile(home);
    {
        UserDefaults defaults(file);
        defaults.setObject("a", "first");
        defaults.setObject("b", "second");
        defaults.setObject("c", "third");
        // Setting an invalid QVariant removes the key, just as removeObjectForKey does.
        defaults.setObject(QVariant(), "first");
        defaults.removeObjectForKey("second");
        // Removing a key that was never set has no effect.
        defaults.removeObjectForKey("never set");
    }
    const UserDefaults defaults(file);
    QVERIFY(!defaults.hasValueForKey("first"));
    QVERIFY(!defaults.hasValueForKey("second"));
    QCOMPARE(defaults.stringForKey("third"), QString("c"));
}

void UserDefaultsTest::valueWithoutStoredFormIsRefused_data() {
    QTest::addColumn<QVariant>("value");
    QTest::newRow("url") << QVariant(QUrl("http://example.org"));
    QTest::newRow("point") << QVariant(QPoint(1, 2));
    // 2^63 is one above the largest qint64, so it has no integer form to store, while 4000000000
    // earlier fits.
    QTest::newRow("too large unsigned") << QVariant(quint64(1) << 63);
    // One unstorable element refuses the whole value.
    QTest::newRow("inside a list") << QVariant(QVariantList{1, QVariant(QPoint(1, 2))});
    QTest::newRow("inside a dictionary") << QVariant(QVariantMap{{"u", QUrl("x:y")}});
}

void UserDefaultsTest::valueWithoutStoredFormIsRefused() {
    QFETCH(QVariant, value);
    TestHome home;
    const QString file = defaultsFile(home);
    UserDefaults defaults(file);
    defaults.setObject("kept", "key");
    // The warning must appear and name the key, or the test fails.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("cannot be stored under \"key\""));
    defaults.setObject(value, "key");
    QCOMPARE(defaults.objectForKey("key"), QVariant("kept"));
    // The file stays writable: one unstorable value must not block every later change.
    defaults.setObject("next", "other");
    QVERIFY(defaults.synchronize());
    QCOMPARE(UserDefaults(file).objectForKey("other"), QVariant("next"));
}

void UserDefaultsTest::everyChangeIsWrittenAtOnce() {
    TestHome home;
    const QString file = defaultsFile(home);
    UserDefaults defaults(file);
    // A fresh instance is opened after each setter, with no synchronize call in between.
    defaults.setInteger(5, "count");
    QCOMPARE(UserDefaults(file).integerForKey("count"), 5);
    defaults.setDouble(0.5, "ratio");
    QCOMPARE(UserDefaults(file).doubleForKey("ratio"), 0.5);
    defaults.setBool(true, "flag");
    QCOMPARE(UserDefaults(file).boolForKey("flag"), true);

    // Saved in binary property-list form.
    QVERIFY(readAll(file).startsWith("bplist00"));
    // Written by replacing the file: nothing else is left beside it.
    QCOMPARE(QDir(QFileInfo(file).absolutePath()).entryList(QDir::Files | QDir::Hidden),
             QStringList{"kelvo.plist"});
}

void UserDefaultsTest::unreadableFileIsKeptAside_data() {
    QTest::addColumn<QByteArray>("content");
    // Length 21 counts the embedded zero byte, where a C string would stop.
    QTest::newRow("not a property list") << QByteArray("this is not a plist\x00\x01", 21);
    QTest::newRow("cut short binary") << QByteArray("bplist00\xd1\x01\x02", 11);
    // A valid property list whose top level is an array, not a dictionary; if encoding fails the
    // result is empty, which the first check in the test catches.
    std::optional<QByteArray> array =
        platform::PropertyList::toData(QVariantList{1, 2}, platform::PropertyList::Format::Binary);
    QTest::newRow("array at the top") << array.value_or(QByteArray());
}

void UserDefaultsTest::unreadableFileIsKeptAside() {
    QFETCH(QByteArray, content);
    QVERIFY(!content.isEmpty());
    TestHome home;
    const QString file = defaultsFile(home);
    QVERIFY(writeAll(file, content));

    // Opening warns and starts empty instead of failing.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("unreadable, moved aside"));
    UserDefaults defaults(file);
    QVERIFY(!defaults.hasValueForKey("anything"));
    // The unreadable file is moved, unchanged, to a .corrupt name beside it.
    QCOMPARE(readAll(file + ".corrupt"), content);

    defaults.setObject("fresh", "key");
    QCOMPARE(UserDefaults(file).objectForKey("key"), QVariant("fresh"));
    // Later writes make a new file and leave the set-aside copy as it was.
    QCOMPARE(readAll(file + ".corrupt"), content);
}

void UserDefaultsTest::synchronizeReportsAFailedWrite() {
    TestHome home;
    // A file where the folder should be: the defaults cannot be written.
    const QString blocker = QDir(home.path()).filePath("blocker");
    QVERIFY(writeAll(blocker, "x"));
    // The path runs through a plain file, so no folder can be made for it.
    UserDefaults defaults(blocker + "/kelvo.plist");
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("cannot write"));
    defaults.setObject("value", "key");
    // A failed write still keeps the value in memory.
    QCOMPARE(defaults.objectForKey("key"), QVariant("value"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("cannot write"));
    // synchronize tries again, warns again and reports false.
    QVERIFY(!defaults.synchronize());

    UserDefaults writable(defaultsFile(home));
    // With nothing set, synchronize on a writable path still succeeds.
    QVERIFY(writable.synchronize());
}

void UserDefaultsTest::standardFollowsHomeRoot() {
    TestHome first;
    // standard() resolves to the file of the innermost live TestHome.
    UserDefaults::standard().setObject("first", "root");
    QCOMPARE(UserDefaults::standard().filePath(), defaultsFile(first));
    // Kept to check that an instance taken under the first root stays usable after the root
    // changes.
    UserDefaults &firstDefaults = UserDefaults::standard();
    {
        TestHome second;
        QCOMPARE(UserDefaults::standard().filePath(), defaultsFile(second));
        QVERIFY(!UserDefaults::standard().hasValueForKey("root"));
        UserDefaults::standard().setObject("second", "root");
        QCOMPARE(UserDefaults(defaultsFile(second)).objectForKey("root"), QVariant("second"));
        // A reference taken under the earlier root still works.
        QCOMPARE(firstDefaults.objectForKey("root"), QVariant("first"));
    }
    // Once the nested home is gone, standard() returns to the first file and its value.
    QCOMPARE(UserDefaults::standard().filePath(), defaultsFile(first));
    QCOMPARE(UserDefaults::standard().objectForKey("root"), QVariant("first"));
}

void UserDefaultsTest::concurrentWriters() {
    TestHome home;
    const QString file = defaultsFile(home);
    UserDefaults defaults(file);
    constexpr int threadCount = 4;
    constexpr int keysPerThread = 25;
    // Each thread is owned here and joined below, before defaults goes out of scope.
    std::vector<std::unique_ptr<QThread>> threads;
    for (int t = 0; t < threadCount; ++t) {
        // Each thread writes its own 25 keys into the one shared instance and reads each back, so
        // reads mix with writes.
        threads.emplace_back(QThread::create([&defaults, t] {
            for (int k = 0; k < keysPerThread; ++k) {
                const QString key = QString("t%1k%2").arg(t).arg(k);
                defaults.setInteger(k, key);
                (void)defaults.integerForKey(key);
            }
        }));
        threads.back()->start();
    }
    for (auto &thread : threads)
        QVERIFY(thread->wait());
    // A fresh load must hold all 100 keys: no thread's write drops another's.
    const UserDefaults reloaded(file);
    for (int t = 0; t < threadCount; ++t) {
        for (int k = 0; k < keysPerThread; ++k)
            QCOMPARE(reloaded.integerForKey(QString("t%1k%2").arg(t).arg(k)), k);
    }
}

QTEST_GUILESS_MAIN(UserDefaultsTest)
#include "tst_userdefaults.moc"
