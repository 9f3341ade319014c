/*
 * Tests CloudRecordStore on a fresh temporary root for each test function. The query and save
 * helpers call waitForPendingCalls after each request, so every test reads callback results in
 * order, as if the calls were synchronous. init builds a TestHome, a temporary folder and a store
 * rooted at its cloud subfolder, and cleanup destroys them in reverse order. The shared
 * ServiceSettings decides the container folder under the root, so containerComesFromSettings
 * resets it before returning. Other tests cover how field values match, the order of results,
 * corrupt record files, refused names and values, two stores on one root, and saves running at the
 * same time.
 */
#include "FileTree.h"
#include "TestHome.h"

#include "Platform/Core/AtomicFileWriter.h"
#include "Platform/Core/ServiceSettings.h"
#include "Platform/Services/CloudRecordStore.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QThread>
#include <QtConcurrent>
#include <QtTest>

#include <memory>

using platform::CloudRecord;
using platform::CloudRecordStore;

namespace {

// onMainThread starts true, so a callback that never runs also fails the check that callbacks
// arrive on another thread.
struct QueryResult {
    QList<CloudRecord> records;
    QString error;
    bool onMainThread = true;
};

QueryResult query(CloudRecordStore &store, const QString &type, const QString &field,
                  const QVariant &value) {
    QueryResult result;
    // The callback writes into result on this stack frame. That relies on waitForPendingCalls
    // below not returning before the callback has run.
    store.performQuery(type, field, value,
                       [&result](const QList<CloudRecord> &records, const QString &error) {
                           result.records = records;
                           result.error = error;
                           result.onMainThread =
                               QThread::currentThread() == QCoreApplication::instance()->thread();
                       });
    store.waitForPendingCalls();
    return result;
}

QString save(CloudRecordStore &store, const CloudRecord &record) {
    // Starts as a non-empty text, so a save whose callback never runs reads as an error; only an
    // empty string means success.
    QString result = QStringLiteral("no callback");
    store.saveRecord(record, [&result](const QString &error) { result = error; });
    store.waitForPendingCalls();
    return result;
}

// Builds a DeviceInfo record with DeviceId and DeviceOrder fields. An empty name leaves the store
// to choose one, as savedRecordIsFoundByField checks.
CloudRecord deviceInfo(const QString &deviceId, const QVariant &order,
                       const QString &name = QString()) {
    return CloudRecord{
        QStringLiteral("DeviceInfo"),
        {{QStringLiteral("DeviceId"), deviceId}, {QStringLiteral("DeviceOrder"), order}},
        name};
}

// Keeps the order the query returned, so tests can compare the order of results as well as the
// ids.
QStringList deviceIds(const QList<CloudRecord> &records) {
    QStringList ids;
    for (const CloudRecord &record : records)
        ids.append(record.fields.value(QStringLiteral("DeviceId")).toString());
    return ids;
}

} // namespace

class TestCloudRecordStore : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void savedRecordIsFoundByField();
    void numbersCompareByValue_data();
    void numbersCompareByValue();
    void oldestFirstAndReplacedKeepsItsPlace();
    void missingTypeGivesNoRecords();
    void corruptRecordIsSkipped_data();
    void corruptRecordIsSkipped();
    void refusedRecordsWriteNothing_data();
    void refusedRecordsWriteNothing();
    void containerComesFromSettings();
    void storesOnTheSameRootShareRecords();
    void concurrentSavesAllLand();

private:
    // Inside the temporary folder, so a file written beside the store's root is seen too.
    QString storeRoot() const { return m_root->filePath("cloud"); }

    // Held as unique_ptrs so that init and cleanup can make and destroy fresh ones around each
    // test function.
    std::unique_ptr<TestHome> m_home;
    std::unique_ptr<QTemporaryDir> m_root;
    std::unique_ptr<CloudRecordStore> m_store;
};

void TestCloudRecordStore::init() {
    m_home = std::make_unique<TestHome>();
    m_root = std::make_unique<QTemporaryDir>();
    QVERIFY(m_root->isValid());
    m_store = std::make_unique<CloudRecordStore>();
    // The cloud subfolder sits inside the new temporary folder, so each test starts from an empty
    // root.
    m_store->setRoot(storeRoot());
}

void TestCloudRecordStore::cleanup() {
    // Destroyed in reverse order of creation: the store goes before the folder it writes into, and
    // the home goes last.
    m_store.reset();
    m_root.reset();
    m_home.reset();
}

void TestCloudRecordStore::savedRecordIsFoundByField() {
    QCOMPARE(save(*m_store, deviceInfo("AAA", 0)), QString());
    QCOMPARE(save(*m_store, deviceInfo("BBB", 1)), QString());

    const QueryResult result = query(*m_store, "DeviceInfo", "DeviceOrder", 0);
    QCOMPARE(result.error, QString());
    // Callbacks arrive on a thread other than the main one.
    QVERIFY(!result.onMainThread);
    QCOMPARE(result.records.size(), 1);
    const CloudRecord &record = result.records.first();
    QCOMPARE(record.recordType, QStringLiteral("DeviceInfo"));
    QCOMPARE(record.fields.value("DeviceId").toString(), QStringLiteral("AAA"));
    QCOMPARE(record.fields.value("DeviceOrder").toLongLong(), 0);
    // A record saved without a name was given one, and its file is named after it.
    QVERIFY(CloudRecordStore::isValidRecordName(record.recordName));
    // Record files are laid out as root, container, type, then the record name with a .json
    // suffix.
    const QString file =
        QDir(storeRoot())
            .filePath(m_store->container() + "/DeviceInfo/" + record.recordName + ".json");
    QVERIFY2(QFile::exists(file), qPrintable(file));
}

// Numbers match by value whatever their stored type, for example a stored 2.0 against a wanted
// qint64 2. Text never matches a number, and a boolean never matches the text "true".
void TestCloudRecordStore::numbersCompareByValue_data() {
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QVariant>("wanted");
    QTest::addColumn<bool>("found");
    QTest::newRow("integer and real") << QVariant(0) << QVariant(0.0) << true;
    QTest::newRow("real and integer") << QVariant(2.0) << QVariant(qint64(2)) << true;
    QTest::newRow("different numbers") << QVariant(1) << QVariant(0) << false;
    QTest::newRow("text is not a number") << QVariant(QStringLiteral("0")) << QVariant(0) << false;
    QTest::newRow("texts") << QVariant(QStringLiteral("x y")) << QVariant(QStringLiteral("x y"))
                           << true;
    QTest::newRow("boolean is not a text")
        << QVariant(true) << QVariant(QStringLiteral("true")) << false;
}

void TestCloudRecordStore::numbersCompareByValue() {
    QFETCH(QVariant, stored);
    QFETCH(QVariant, wanted);
    QFETCH(bool, found);
    QCOMPARE(save(*m_store, deviceInfo("ID", stored)), QString());
    // Each row saves a single record, so found means exactly one match and not found means none.
    QCOMPARE(query(*m_store, "DeviceInfo", "DeviceOrder", wanted).records.size(), found ? 1 : 0);
}

void TestCloudRecordStore::oldestFirstAndReplacedKeepsItsPlace() {
    // Names sort the other way round from the order of saving.
    QCOMPARE(save(*m_store, deviceInfo("first", 0, "C")), QString());
    QCOMPARE(save(*m_store, deviceInfo("second", 0, "B")), QString());
    QCOMPARE(save(*m_store, deviceInfo("third", 0, "A")), QString());
    // Results come in the order the records were first saved, not sorted by record name.
    QCOMPARE(deviceIds(query(*m_store, "DeviceInfo", "DeviceOrder", 0).records),
             QStringList({"first", "second", "third"}));

    // Saving again under name C replaces the first record. It stays in first place instead of
    // moving to the end.
    QCOMPARE(save(*m_store, deviceInfo("first again", 0, "C")), QString());
    QCOMPARE(deviceIds(query(*m_store, "DeviceInfo", "DeviceOrder", 0).records),
             QStringList({"first again", "second", "third"}));
    // Three names give three files, so replacing a record left no extra file behind.
    QCOMPARE(FileTree::relativeFilesBelow(storeRoot()).size(), 3);
}

void TestCloudRecordStore::missingTypeGivesNoRecords() {
    // A type that was never saved gives an empty list, not an error.
    const QueryResult result = query(*m_store, "DeviceInfo", "DeviceOrder", 0);
    QCOMPARE(result.error, QString());
    QVERIFY(result.records.isEmpty());
}

// Each row is the content of one unreadable record file, placed beside a good record.
void TestCloudRecordStore::corruptRecordIsSkipped_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("not JSON") << QByteArray("{\"fields\": {\"DeviceOrder\": 0");
    QTest::newRow("empty file") << QByteArray();
    QTest::newRow("fields not an object") << QByteArray("{\"fields\": [0]}");
    QTest::newRow("top level not an object") << QByteArray("[{\"fields\": {}}]");
}

void TestCloudRecordStore::corruptRecordIsSkipped() {
    QFETCH(QByteArray, content);
    QCOMPARE(save(*m_store, deviceInfo("good", 0)), QString());
    const QString folder = QDir(storeRoot()).filePath(m_store->container() + "/DeviceInfo");
    // Written by hand into the type folder, without going through the store.
    QFile bad(QDir(folder).filePath("0BAD.json"));
    QVERIFY(bad.open(QIODevice::WriteOnly));
    bad.write(content);
    bad.close();

    // The store must log a warning that names the skipped file. ignoreMessage also fails the test
    // if that warning never comes.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("skipping .*0BAD\\.json"));
    const QueryResult result = query(*m_store, "DeviceInfo", "DeviceOrder", 0);
    QCOMPARE(result.error, QString());
    // The bad file neither fails the query nor hides the good record.
    QCOMPARE(deviceIds(result.records), QStringList({"good"}));
}

// Rows hold either a type or record name that is empty, contains a slash or climbs out with dots,
// or a field value of a kind the store refuses: bytes, a date or a list.
void TestCloudRecordStore::refusedRecordsWriteNothing_data() {
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QVariant>("value");
    QTest::newRow("type climbing out") << "../../escape"
                                       << "" << QVariant(0);
    QTest::newRow("type with a slash") << "Device/Info"
                                       << "" << QVariant(0);
    QTest::newRow("empty type") << ""
                                << "" << QVariant(0);
    QTest::newRow("name climbing out") << "DeviceInfo"
                                       << "../../escape" << QVariant(0);
    QTest::newRow("name of dots") << "DeviceInfo"
                                  << ".." << QVariant(0);
    QTest::newRow("data field") << "DeviceInfo"
                                << "" << QVariant(QByteArray("\x01\x02"));
    QTest::newRow("date field") << "DeviceInfo"
                                << "" << QVariant(QDateTime::fromSecsSinceEpoch(0, Qt::UTC));
    QTest::newRow("list field") << "DeviceInfo"
                                << "" << QVariant(QVariantList{1});
}

void TestCloudRecordStore::refusedRecordsWriteNothing() {
    QFETCH(QString, type);
    QFETCH(QString, name);
    QFETCH(QVariant, value);
    const CloudRecord record{type, {{"DeviceOrder", value}}, name};
    // Any non-empty text means the save reported an error.
    QVERIFY(!save(*m_store, record).isEmpty());
    // Not a single file may appear anywhere in the temporary folder.
    QCOMPARE(FileTree::relativeFilesBelow(m_root->path()), QStringList());
    // Only an invalid type is also refused by a query. A bad name or value plays no part in a
    // query by type and field.
    if (!CloudRecordStore::isValidRecordType(type))
        QVERIFY(!query(*m_store, type, "DeviceOrder", 0).error.isEmpty());
}

void TestCloudRecordStore::containerComesFromSettings() {
    QTemporaryDir settingsFolder;
    const QString settingsFile = settingsFolder.filePath("ServiceSettings.json");
    // Writes a settings file naming the container and loads it into the process-wide
    // ServiceSettings, which decides the container folder.
    const auto useContainer = [&settingsFile](const QString &container) {
        return platform::AtomicFileWriter::writeFile(
                   settingsFile,
                   QJsonDocument(QJsonObject{{"cloudContainer", container}}).toJson()) &&
               platform::ServiceSettings::shared().load(settingsFile);
    };

    // A valid container becomes the first folder under the root.
    QVERIFY(useContainer("iCloud.test.shared"));
    QCOMPARE(save(*m_store, deviceInfo("AAA", 0, "R1")), QString());
    QCOMPARE(FileTree::relativeFilesBelow(storeRoot()),
             QStringList({"iCloud.test.shared/DeviceInfo/R1.json"}));

    // A container that climbs out of the root makes both save and query fail.
    QVERIFY(useContainer("../outside"));
    QVERIFY(!save(*m_store, deviceInfo("BBB", 0, "R2")).isEmpty());
    QVERIFY(!query(*m_store, "DeviceInfo", "DeviceOrder", 0).error.isEmpty());

    // Loading an empty path brings back the default container. The R1 file is still the only one,
    // so the refused save wrote nothing anywhere under the root.
    QVERIFY(platform::ServiceSettings::shared().load(QString()));
    QCOMPARE(m_store->container(), CloudRecordStore::defaultContainer);
    QCOMPARE(FileTree::relativeFilesBelow(storeRoot()),
             QStringList({"iCloud.test.shared/DeviceInfo/R1.json"}));
}

// Two store objects on the same root see each other's records.
void TestCloudRecordStore::storesOnTheSameRootShareRecords() {
    CloudRecordStore other;
    other.setRoot(storeRoot());
    QCOMPARE(save(other, deviceInfo("from the other application", 0)), QString());
    QCOMPARE(deviceIds(query(*m_store, "DeviceInfo", "DeviceOrder", 0).records),
             QStringList({"from the other application"}));
}

// Two stores on one root each save 25 records from their own thread-pool task, 50 in all.
void TestCloudRecordStore::concurrentSavesAllLand() {
    CloudRecordStore other;
    other.setRoot(storeRoot());
    constexpr int perStore = 25;
    QAtomicInt failures;
    const auto saveMany = [&failures](CloudRecordStore *store, const QString &prefix) {
        // Callbacks may run on other threads, so failures is an atomic counter.
        for (int i = 0; i < perStore; ++i) {
            store->saveRecord(deviceInfo(prefix + QString::number(i), 0),
                              [&failures](const QString &error) {
                                  if (!error.isEmpty())
                                      failures.ref();
                              });
        }
    };
    QFuture<void> first = QtConcurrent::run(saveMany, m_store.get(), QStringLiteral("a"));
    QFuture<void> second = QtConcurrent::run(saveMany, &other, QStringLiteral("b"));
    // The futures only show that every saveRecord call was made. The saves themselves are awaited
    // through waitForPendingCalls.
    first.waitForFinished();
    second.waitForFinished();
    m_store->waitForPendingCalls();
    other.waitForPendingCalls();

    QCOMPARE(failures.loadRelaxed(), 0);
    QStringList ids = deviceIds(query(*m_store, "DeviceInfo", "DeviceOrder", 0).records);
    QCOMPARE(ids.size(), 2 * perStore);
    ids.removeDuplicates();
    // 50 records with 50 distinct ids, so no save was lost and none overwrote another.
    QCOMPARE(ids.size(), 2 * perStore);
    // No temporary file is left beside the records.
    QCOMPARE(
        FileTree::relativeFilesBelow(storeRoot()).filter(QRegularExpression("\\.json$")).size(),
        2 * perStore);
    // Counting all files as well as the .json ones shows there is nothing else below the root,
    // whatever its name.
    QCOMPARE(FileTree::relativeFilesBelow(storeRoot()).size(), 2 * perStore);
}

QTEST_GUILESS_MAIN(TestCloudRecordStore)
#include "tst_cloudrecordstore.moc"
