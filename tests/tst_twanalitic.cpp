/*
 * Tests the watched and processed template-id lists kept by TWAnalitic, each test in a new
 * TestHome that init creates before loading the lists, so every case starts from whatever files
 * that home holds. Cases change the lists through watchTemplateById and processTemplateById, read
 * them back, save them with saveTemplateLists and inspect the property-list files named
 * watchedTemplates and processedTemplates in the documents directory. The helpers read and write
 * those files directly, so a test can check what was stored or plant content before loading. The
 * last case records from many threads at once and checks that the lists stay consistent.
 */
#include "TestHome.h"

#include "Platform/Core/HomeRoot.h"
#include "Platform/Core/PropertyList.h"
#include "Services/TWAnalitic.h"

#include <QDir>
#include <QFile>
#include <QtConcurrent>
#include <QtTest>

#include <memory>

namespace {

// Path of a stored list inside the home's documents directory; the tests use the list name itself
// as the file name, with no extension.
QString listFile(const QString &name) {
    return QDir(platform::HomeRoot::documentsDirectory()).filePath(name);
}

// Returns an empty array when the file cannot be opened, so a missing file and an empty file read
// the same.
QByteArray fileBytes(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Creates the parent directory first so a file can be planted before anything has saved there;
// succeeds only if every byte was written.
bool writeBytes(const QString &path, const QByteArray &bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// When the file is missing or cannot be read as a property list, the empty QVariant converts to an
// empty list.
QVariantList storedList(const QString &name) {
    return platform::PropertyList::readFile(listFile(name)).value_or(QVariant()).toList();
}

} // namespace

class TestTWAnalitic : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void listRules_data();
    void listRules();
    void savedListsReadBack();
    void missingFilesStartEmpty();
    void unreadableFileIsKept_data();
    void unreadableFileIsKept();
    void concurrentRecording();

private:
    // Replaced in init and released in cleanup, so each test function gets a new TestHome.
    std::unique_ptr<TestHome> m_home;
};

void TestTWAnalitic::init() {
    // The home is made before loadTemplateLists so loading reads this test's home and not the
    // previous one.
    m_home = std::make_unique<TestHome>();
    TWAnalitic::loadTemplateLists();
}

void TestTWAnalitic::cleanup() {
    m_home.reset();
}

void TestTWAnalitic::listRules_data() {
    // Steps: a positive id is watched, a negative one is the processing of its opposite.
    QTest::addColumn<QList<qint64>>("steps");
    QTest::addColumn<QList<qint64>>("watched");
    QTest::addColumn<QList<qint64>>("processed");

    QTest::newRow("watch keeps first-added order")
        << QList<qint64>{7, 3, 9} << QList<qint64>{7, 3, 9} << QList<qint64>{};
    QTest::newRow("watch twice is one entry")
        << QList<qint64>{7, 7} << QList<qint64>{7} << QList<qint64>{};
    // Trace of 7, 3, -7: watched becomes 7, 3; processing 7 removes it from watched and adds it to
    // processed, leaving watched {3} and processed {7}.
    QTest::newRow("process moves out of watched")
        << QList<qint64>{7, 3, -7} << QList<qint64>{3} << QList<qint64>{7};
    // An id already processed is not put back into watched when it is watched later.
    QTest::newRow("processed then watched stays processed")
        << QList<qint64>{-7, 7} << QList<qint64>{} << QList<qint64>{7};
    // Processed keeps first-added order as well, 5 before 2, and a repeated id is stored once.
    QTest::newRow("process twice is one entry")
        << QList<qint64>{-5, -5, -2} << QList<qint64>{} << QList<qint64>{5, 2};
}

void TestTWAnalitic::listRules() {
    QFETCH(QList<qint64>, steps);
    QFETCH(QList<qint64>, watched);
    QFETCH(QList<qint64>, processed);
    for (qint64 step : steps) {
        // A positive step watches the id; otherwise the negated value is processed, so a step of
        // -7 processes id 7.
        if (step > 0)
            TWAnalitic::watchTemplateById(step);
        else
            TWAnalitic::processTemplateById(-step);
    }
    QCOMPARE(TWAnalitic::watchedTemplates(), watched);
    QCOMPARE(TWAnalitic::processedTemplates(), processed);
}

void TestTWAnalitic::savedListsReadBack() {
    TWAnalitic::watchTemplateById(101);
    // This id does not fit in 32 bits, so the saved file must keep ids as 64-bit integers.
    TWAnalitic::watchTemplateById(5'000'000'000);
    TWAnalitic::processTemplateById(3);
    QVERIFY(TWAnalitic::saveTemplateLists());

    QCOMPARE(storedList(QStringLiteral("watchedTemplates")),
             (QVariantList{qint64(101), qint64(5'000'000'000)}));
    QCOMPARE(storedList(QStringLiteral("processedTemplates")), (QVariantList{qint64(3)}));

    // Another launch in the same home finds them again.
    TWAnalitic::processTemplateById(101);
    TWAnalitic::loadTemplateLists();
    QCOMPARE(TWAnalitic::watchedTemplates(), (QList<qint64>{101, 5'000'000'000}));
    QCOMPARE(TWAnalitic::processedTemplates(), (QList<qint64>{3}));
}

// With no files in the new home both lists start empty, and saving still writes both files, empty
// lists included.
void TestTWAnalitic::missingFilesStartEmpty() {
    QVERIFY(TWAnalitic::watchedTemplates().isEmpty());
    QVERIFY(TWAnalitic::processedTemplates().isEmpty());
    QVERIFY(TWAnalitic::saveTemplateLists());
    QVERIFY(QFile::exists(listFile(QStringLiteral("watchedTemplates"))));
    QCOMPARE(storedList(QStringLiteral("processedTemplates")), QVariantList());
}

// Each row is a watched file that loading cannot use: bytes that are no property list, a root
// dictionary, and an array of strings instead of integers.
void TestTWAnalitic::unreadableFileIsKept_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("not a property list") << QByteArray("garbage, not a list");
    QTest::newRow("a dictionary") << platform::PropertyList::toData(
                                         QVariantMap{{"a", 1}}, platform::PropertyList::Format::Xml)
                                         .value_or(QByteArray());
    QTest::newRow("an array of texts")
        << platform::PropertyList::toData(QVariantList{QStringLiteral("101")},
                                          platform::PropertyList::Format::Xml)
               .value_or(QByteArray());
}

void TestTWAnalitic::unreadableFileIsKept() {
    QFETCH(QByteArray, content);
    // Catches a row whose toData failed and fell back to empty bytes, which would not test an
    // unreadable file.
    QVERIFY(!content.isEmpty());
    const QString watchedPath = listFile(QStringLiteral("watchedTemplates"));
    QVERIFY(writeBytes(watchedPath, content));
    TWAnalitic::loadTemplateLists();

    TWAnalitic::watchTemplateById(42);
    TWAnalitic::processTemplateById(43);
    // Watching 42 leaves the watched list empty while its file could not be read; the processed
    // list still records 43.
    QVERIFY(TWAnalitic::watchedTemplates().isEmpty());
    QCOMPARE(TWAnalitic::processedTemplates(), QList<qint64>{43});
    QVERIFY(TWAnalitic::saveTemplateLists());

    // The unreadable file is left as it was; the other list is saved.
    QCOMPARE(fileBytes(watchedPath), content);
    QCOMPARE(storedList(QStringLiteral("processedTemplates")), (QVariantList{qint64(43)}));
}

void TestTWAnalitic::concurrentRecording() {
    constexpr qint64 ids = 200;
    QList<qint64> work;
    for (qint64 id = 1; id <= ids; ++id)
        work << id << id << id;
    QtConcurrent::blockingMap(work, [](qint64 id) {
        TWAnalitic::watchTemplateById(id);
        if (id % 2 == 0)
            TWAnalitic::processTemplateById(id);
        if (id % 10 == 0)
            TWAnalitic::saveTemplateLists();
    });
    QVERIFY(TWAnalitic::saveTemplateLists());

    const QList<qint64> watched = TWAnalitic::watchedTemplates();
    const QList<qint64> processed = TWAnalitic::processedTemplates();
    // Of ids 1 to 200, the 100 even ones end up processed only and the 100 odd ones watched only,
    // each once despite the three copies.
    QCOMPARE(processed.size(), ids / 2);
    QCOMPARE(watched.size(), ids / 2);
    for (qint64 id = 1; id <= ids; ++id) {
        const bool even = id % 2 == 0;
        QVERIFY2(watched.count(id) == (even ? 0 : 1), qPrintable(QString::number(id)));
        QVERIFY2(processed.count(id) == (even ? 1 : 0), qPrintable(QString::number(id)));
    }
    // Reloading from the final save must give the same 100 watched ids.
    TWAnalitic::loadTemplateLists();
    QCOMPARE(TWAnalitic::watchedTemplates().size(), ids / 2);
}

QTEST_GUILESS_MAIN(TestTWAnalitic)
#include "tst_twanalitic.moc"
