/*
 * Exercises Bundle against a throwaway folder that init rebuilds for every test function. The
 * folder holds plain files, ~iphone and ~ipad variants, a directory named like a resource, a
 * subfolder, an Info.plist and a Localizable.json, with an outside.txt one level above. Each test
 * builds a Bundle on that folder, sets the static device idiom where it matters, and compares what
 * lookups return with the rows' expectations. cleanup puts the idiom back to Phone and deletes the
 * folder, so no test function sees another's files or idiom. mainBundleVersions alone reads
 * Bundle::main, whose path must equal the cleaned KELVO_BUNDLE variable.
 */
#include "Platform/Core/Bundle.h"
#include "Platform/Core/Device.h"
#include "TestHome.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using platform::Bundle;
using platform::Device;

// QTest::addColumn and QFETCH need Device::Idiom registered as a metatype before
// pathForResource_data can carry it in a column.
Q_DECLARE_METATYPE(platform::Device::Idiom)

namespace {

// Creates any missing parent folders first, so a path such as sub/inner.txt is written in one
// call. It returns true only when the file opens and every byte is written, and callers wrap it in
// QVERIFY to stop the test on failure.
bool writeAll(const QString &path, const QByteArray &data) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

// A minimal property list with two string values. infoDictionary expects exactly 512 and 2.3.1, so
// changing either value here means changing those checks too.
const QByteArray infoPlist = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                             "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                             "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                             "<plist version=\"1.0\">\n"
                             "<dict>\n"
                             "\t<key>CFBundleVersion</key>\n"
                             "\t<string>512</string>\n"
                             "\t<key>CFBundleShortVersionString</key>\n"
                             "\t<string>2.3.1</string>\n"
                             "</dict>\n"
                             "</plist>\n";

} // namespace

class BundleTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void pathForResource_data();
    void pathForResource();
    void dataForResource();
    void infoDictionary();
    void mainBundleVersions();
    void localizedString_data();
    void localizedString();
    void brokenTablesShowKeys();

private:
    // Created in init and reset in cleanup, so each test function runs with its own TestHome.
    std::unique_ptr<TestHome> m_home;
    // Owns the temporary folder; resetting it in cleanup deletes the bundle and outside.txt
    // together.
    std::unique_ptr<QTemporaryDir> m_folder;
    // The bundle sits one level inside m_folder, which leaves room beside it for outside.txt.
    QString m_bundle;
};

void BundleTest::init() {
    m_home = std::make_unique<TestHome>();
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
    m_bundle = QDir(m_folder->path()).filePath("Bundle");
    // A file beside the bundle, which no resource name may reach.
    QVERIFY(writeAll(QDir(m_folder->path()).filePath("outside.txt"), "outside"));
    // Each file holds its own name as its bytes, so dataForResource can tell from the content
    // alone which variant was read, for example pic~ipad.jpg under Pad.
    const QStringList files{"pic.jpg",        "pic~iphone.jpg",     "pic~ipad.jpg", "only.jpg",
                            "only~ipad.jpg",  "page.html",          "noext",        "noext~iphone",
                            "archive.tar.gz", "archive~ipad.tar.gz"};
    for (const QString &name : files)
        QVERIFY(writeAll(QDir(m_bundle).filePath(name), name.toUtf8()));
    // A directory whose name matches name folder with type jpg, so the folder row can show that a
    // directory is not returned as a resource.
    QVERIFY(QDir(m_bundle).mkpath("folder.jpg"));
    QVERIFY(QDir(m_bundle).mkpath("sub"));
    QVERIFY(writeAll(QDir(m_bundle).filePath("sub/inner.txt"), "inner"));
    QVERIFY(writeAll(QDir(m_bundle).filePath("Info.plist"), infoPlist));
    // Mixes strings with an empty string and a number, so the localizedString rows can show that
    // only string values come back and anything else falls back to the key.
    QVERIFY(writeAll(QDir(m_bundle).filePath("Localizable.json"),
                     R"({"home_category": "Categories", "message_ok": "OK", "empty": "",
                         "number": 5, "unicode": "Grüße"})"));
}

void BundleTest::cleanup() {
    // The idiom is set through a static call and would carry into the next test function, so it is
    // put back to Phone whatever this one set.
    Device::setIdiom(Device::Idiom::Phone);
    m_folder.reset();
    m_home.reset();
}

// Each row reads: under this idiom, looking up name and type should give expected inside the
// bundle, or no path when expected is empty. The early rows check variant choice, where the
// idiom's ~iphone or ~ipad suffix goes before the extension and the plain file is the fallback.
void BundleTest::pathForResource_data() {
    QTest::addColumn<Device::Idiom>("idiom");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("expected");

    const auto phone = Device::Idiom::Phone;
    const auto pad = Device::Idiom::Pad;
    QTest::newRow("phone variant") << phone << "pic"
                                   << "jpg"
                                   << "pic~iphone.jpg";
    QTest::newRow("pad variant") << pad << "pic"
                                 << "jpg"
                                 << "pic~ipad.jpg";
    // only~ipad.jpg exists, but the Phone idiom must not pick it up; the plain only.jpg is
    // expected instead.
    QTest::newRow("phone skips pad file") << phone << "only"
                                          << "jpg"
                                          << "only.jpg";
    QTest::newRow("pad variant only") << pad << "only"
                                      << "jpg"
                                      << "only~ipad.jpg";
    QTest::newRow("pad falls back") << pad << "page"
                                    << "html"
                                    << "page.html";
    // With an empty type and the extension in the name, the variant is still found: pic.jpg under
    // Phone gives pic~iphone.jpg.
    QTest::newRow("whole name, phone") << phone << "pic.jpg"
                                       << ""
                                       << "pic~iphone.jpg";
    QTest::newRow("whole name, pad") << pad << "pic.jpg"
                                     << ""
                                     << "pic~ipad.jpg";
    QTest::newRow("whole name, plain") << pad << "page.html"
                                       << ""
                                       << "page.html";
    QTest::newRow("no extension variant") << phone << "noext"
                                          << ""
                                          << "noext~iphone";
    QTest::newRow("no extension plain") << pad << "noext"
                                        << ""
                                        << "noext";
    // The type tar.gz is taken whole, so the suffix goes before .tar.gz and the match is
    // archive~ipad.tar.gz.
    QTest::newRow("double extension by type") << pad << "archive"
                                              << "tar.gz"
                                              << "archive~ipad.tar.gz";
    // A name that already carries a suffix is looked up as written, even under the other idiom.
    QTest::newRow("variant named directly") << phone << "only~ipad"
                                            << "jpg"
                                            << "only~ipad.jpg";
    QTest::newRow("missing") << phone << "absent"
                             << "jpg"
                             << "";
    QTest::newRow("wrong type") << phone << "page"
                                << "jpg"
                                << "";
    QTest::newRow("empty name") << phone << ""
                                << "jpg"
                                << "";
    QTest::newRow("a folder is no resource") << phone << "folder"
                                             << "jpg"
                                             << "";
    // From here on, rows try to leave the bundle or reach into sub through the name or the type.
    // outside.txt and sub/inner.txt both exist, so only the lookup itself can make these rows come
    // back empty.
    QTest::newRow("parent in name") << phone << "../outside"
                                    << "txt"
                                    << "";
    QTest::newRow("parent in type") << phone << "outside"
                                    << "../../outside.txt"
                                    << "";
    QTest::newRow("parent alone") << phone << ".."
                                  << ""
                                  << "";
    QTest::newRow("slash in name") << phone << "sub/inner"
                                   << "txt"
                                   << "";
    QTest::newRow("slash in type") << phone << "sub"
                                   << "/inner.txt"
                                   << "";
    QTest::newRow("absolute name") << phone << "/etc/passwd"
                                   << ""
                                   << "";
    QTest::newRow("backslash") << phone << "..\\outside"
                               << "txt"
                               << "";
}

// An empty expected means nothing is found. Any other value is joined onto m_bundle, so the lookup
// must return a full path, not just the file name.
void BundleTest::pathForResource() {
    QFETCH(Device::Idiom, idiom);
    QFETCH(QString, name);
    QFETCH(QString, type);
    QFETCH(QString, expected);
    Device::setIdiom(idiom);
    const Bundle bundle(m_bundle);
    const QString found = bundle.pathForResource(name, type);
    if (expected.isEmpty())
        QCOMPARE(found, QString());
    else
        QCOMPARE(found, QDir(m_bundle).filePath(expected));
}

// The Bundle is built before the idiom changes, and the two reads that follow show the variant is
// chosen at each call rather than fixed when the Bundle is made.
void BundleTest::dataForResource() {
    const Bundle bundle(m_bundle);
    Device::setIdiom(Device::Idiom::Pad);
    QCOMPARE(bundle.dataForResource("pic", "jpg"), QByteArray("pic~ipad.jpg"));
    Device::setIdiom(Device::Idiom::Phone);
    QCOMPARE(bundle.dataForResource("pic", "jpg"), QByteArray("pic~iphone.jpg"));
    QCOMPARE(bundle.dataForResource("absent", "jpg"), QByteArray());
    // A name that leads outside the bundle gives an empty array, just like a missing file.
    QCOMPARE(bundle.dataForResource("../outside", "txt"), QByteArray());
}

void BundleTest::infoDictionary() {
    const Bundle bundle(m_bundle);
    QCOMPARE(bundle.objectForInfoDictionaryKey("CFBundleVersion"), QVariant("512"));
    QCOMPARE(bundle.objectForInfoDictionaryKey("CFBundleShortVersionString"), QVariant("2.3.1"));
    QVERIFY(!bundle.objectForInfoDictionaryKey("CFBundleMissing").isValid());
}

// Checks the real main bundle's own Info.plist. Both keys must be strings; the build must be all
// digits, as in 512, and the version dot-separated numbers, as in 2.3.1, which rules out 2.3. or
// v2.
void BundleTest::mainBundleVersions() {
    QCOMPARE(Bundle::main().path(), QDir::cleanPath(qEnvironmentVariable("KELVO_BUNDLE")));
    const QVariant build = Bundle::main().objectForInfoDictionaryKey("CFBundleVersion");
    const QVariant version =
        Bundle::main().objectForInfoDictionaryKey("CFBundleShortVersionString");
    QCOMPARE(build.typeId(), QMetaType::QString);
    QCOMPARE(version.typeId(), QMetaType::QString);
    QVERIFY2(QRegularExpression("^[0-9]+$").match(build.toString()).hasMatch(),
             qPrintable(build.toString()));
    QVERIFY2(QRegularExpression("^[0-9]+(\\.[0-9]+)*$").match(version.toString()).hasMatch(),
             qPrintable(version.toString()));
}

void BundleTest::localizedString_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");
    QTest::newRow("present") << "home_category"
                             << "Categories";
    QTest::newRow("another") << "message_ok"
                             << "OK";
    QTest::newRow("unicode") << "unicode"
                             << "Grüße";
    QTest::newRow("empty text stays empty") << "empty"
                                            << "";
    QTest::newRow("missing shows key") << "screen_missing"
                                       << "screen_missing";
    QTest::newRow("not text shows key") << "number"
                                        << "number";
    // Keys are matched case-sensitively, so Message_OK does not find message_ok and falls back to
    // itself.
    QTest::newRow("case matters") << "Message_OK"
                                  << "Message_OK";
}

void BundleTest::localizedString() {
    QFETCH(QString, key);
    QFETCH(QString, expected);
    QCOMPARE(Bundle(m_bundle).localizedString(key), expected);
}

// Overwrites both files from init with truncated content before the Bundle is built. ignoreMessage
// must be called before the lookups that log, and the test fails if either warning never appears.
// The broken string table falls back to the key, and the broken plist gives an invalid QVariant.
void BundleTest::brokenTablesShowKeys() {
    QVERIFY(writeAll(QDir(m_bundle).filePath("Localizable.json"), "{\"message_ok\": \"OK\""));
    QVERIFY(writeAll(QDir(m_bundle).filePath("Info.plist"), "<plist><dict><key>"));
    const Bundle bundle(m_bundle);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Info.plist"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Localizable.json is not a JSON object"));
    QCOMPARE(bundle.localizedString("message_ok"), QString("message_ok"));
    QVERIFY(!bundle.objectForInfoDictionaryKey("CFBundleVersion").isValid());
}

QTEST_GUILESS_MAIN(BundleTest)
#include "tst_bundle.moc"
