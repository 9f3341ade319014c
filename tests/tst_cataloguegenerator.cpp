/*
 * Runs the catalogue generator as a child process on JSON sources written into temporary folders,
 * and judges it only by its exit code, standard error and output file. A valid source must yield
 * an XML keyed archive whose first object unarchives into four Group objects with the templates,
 * counts and aspects given in the JSON. Each broken source, built from the valid one by changed(),
 * must end with exit code 1 and a message naming the fault and the source path, and must leave an
 * existing output file as it was. initTestCase must run first: it registers the archive classes
 * needed for unarchiving and checks that the generator binary exists.
 */
#include "Catalogue/ArchiveClasses.h"
#include "Catalogue/Group.h"
#include "Platform/Core/KeyedUnarchiver.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Two ordinary groups, a caricature group, a local group and the editor.
const QByteArray validSource = R"({"groups": [
  {"name": "featured", "title": "Featured", "groupId": 1, "templates": [
    {"title": "Pencil Sketch", "templateId": 101, "effect": "sketch", "new": true,
     "aspects": [[0.75, 1.5]]},
    {"title": "Golden Frame", "templateId": 102, "effect": "warm", "tint": "#ffc040",
     "frame": "#d4af37", "sample": 3,
     "mphotosstrong": 2, "templateType": 1, "aspects": [[0.75], [1.3333]]}]},
  {"name": "anim", "title": "Caricatures", "groupId": 6, "templates": [
    {"title": "Smile", "templateId": 1, "isFaceDetection": true, "animated": true}]},
  {"name": "new", "title": "New", "groupId": 4, "local": true, "templates": [
    {"title": "Pencil Sketch", "group": "featured"}]},
  {"name": "editor", "title": "Photo Editor", "groupId": -1}
]})";

// Returns validSource with every occurrence of from replaced by to, so each bad row differs from
// the valid source in one spot. If from is absent, the source would stay valid and the row could
// pass for the wrong reason, so the whole run stops with qFatal instead.
QByteArray changed(const QByteArray &from, const QByteArray &to) {
    QByteArray source = validSource;
    if (!source.contains(from))
        qFatal("test source lacks %s", from.constData());
    return source.replace(from, to);
}

// Looks for the generator one level above the folder named by the KELVO_BUNDLE environment
// variable. If the variable is unset, QDir gets an empty path, which means the current directory.
QString generatorPath() {
    return QDir(qEnvironmentVariable("KELVO_BUNDLE"))
        .absoluteFilePath(QStringLiteral("../kelvo-catalogue-generator"));
}

// exitCode stays -1 when the child timed out or did not exit normally, and no expected code (0, 1
// or 2) is -1.
struct Run {
    int exitCode = -1;
    QString errorOutput;
};

Run runGenerator(const QStringList &arguments) {
    QProcess process;
    process.start(generatorPath(), arguments);
    // Waits at most 60 seconds. A timeout or a crash returns the default Run, so the exit code
    // checks fail. Only standard error is read, never standard output.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return {};
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardError())};
}

bool writeFile(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    // True only if the file opened and every byte was written; a short write counts as failure.
    // WriteOnly truncates an existing file.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray readFile(const QString &path) {
    QFile file(path);
    // A missing or unreadable file gives an empty array, which then fails the content checks
    // rather than aborting.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestCatalogueGenerator : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void writesTheCatalogue();
    void badSourceIsRefused_data();
    void badSourceIsRefused();
    void missingSourceIsRefused();
    void wrongArgumentsShowUsage();

private:
    // Shared by the tests that need no fresh folder. It is removed with its contents when the test
    // object goes.
    QTemporaryDir m_dir;
};

void TestCatalogueGenerator::initTestCase() {
    // Done once, before any test, so that writesTheCatalogue can turn the archive back into Group
    // objects.
    ArchiveClasses::registerAll();
    // On failure this prints the path that was looked for, which shows at once whether
    // KELVO_BUNDLE points at the wrong place.
    QVERIFY2(QFile::exists(generatorPath()), qPrintable(generatorPath()));
    QVERIFY(m_dir.isValid());
}

void TestCatalogueGenerator::writesTheCatalogue() {
    const QString source = m_dir.filePath(QStringLiteral("good.json"));
    // The out subfolder does not exist, so the generator has to create the missing folders of the
    // output path.
    const QString output = m_dir.filePath(QStringLiteral("out/pro-serialized.xml"));
    QVERIFY(writeFile(source, validSource));
    const Run run = runGenerator({source, output});
    QVERIFY2(run.exitCode == 0, qPrintable(run.errorOutput));

    const QByteArray data = readFile(output);
    QVERIFY(data.startsWith("<?xml"));
    QString error;
    // The first object is expected to be a list. Each item holds a codable pointer cast to Group;
    // a failed cast leaves a null that the loop below catches.
    const auto first = platform::KeyedUnarchiver::unarchivedFirstObject(data, &error);
    QVERIFY2(first, qPrintable(error));
    QList<std::shared_ptr<Group>> groups;
    for (const QVariant &item : first->toList())
        groups.append(std::dynamic_pointer_cast<Group>(item.value<platform::CodablePtr>()));
    // Groups come back in source order: featured, anim, new, editor.
    QCOMPARE(groups.size(), 4);
    for (const auto &group : groups)
        QVERIFY(group);

    const auto featured = groups.at(0)->templates();
    QCOMPARE(featured.size(), 2);
    QCOMPARE(featured.at(0)->group(), QStringLiteral("featured"));
    // These values are from the second template, Golden Frame.
    QCOMPARE(featured.at(1)->mphotosstrong(), 2);
    QCOMPARE(featured.at(1)->templateType(), 1);
    // Each inner JSON array becomes its own nested QVariantList, and the numbers keep their
    // values.
    QCOMPARE(featured.at(1)->aspects(), (QVariantList{QVariantList{0.75}, QVariantList{1.3333}}));
    // Only Pencil Sketch has "new": true, so featured counts one new template.
    QCOMPARE(groups.at(0)->newTemplatesNumber(), 1);

    const auto caricature = groups.at(1)->templates().at(0);
    QCOMPARE(caricature->templateId(), qint64(1));
    // The JSON key "animated" shows up as supportsAnimation.
    QVERIFY(caricature->isFaceDetection() && caricature->supportsAnimation());
    QCOMPARE(groups.at(1)->newTemplatesNumber(), 0);

    // The local group holds its own copy that still names the group it came from.
    const auto local = groups.at(2);
    QVERIFY(local->local());
    QCOMPARE(local->templates().size(), 1);
    const auto copy = local->templates().at(0);
    QVERIFY(copy != featured.at(0));
    QCOMPARE(copy->group(), QStringLiteral("featured"));
    // The local entry gave only a title and a group. Its id 101 and its aspects were taken from
    // the featured template with that title.
    QCOMPARE(copy->templateId(), qint64(101));
    QCOMPARE(copy->aspects(), featured.at(0)->aspects());
    // The copy counts as new in the local group as well, matching the flag of the template it
    // copies.
    QCOMPARE(local->newTemplatesNumber(), 1);

    // The editor group has no templates key, which gives an empty list, and it keeps id -1.
    QCOMPARE(groups.at(3)->groupId(), qint64(-1));
    QVERIFY(groups.at(3)->templates().isEmpty());
}

// Each row pairs a broken source with part of the message the generator must print for it. Most
// rows change one fragment of validSource, so that fault alone makes the source invalid.
void TestCatalogueGenerator::badSourceIsRefused_data() {
    QTest::addColumn<QByteArray>("source");
    QTest::addColumn<QString>("message");

    QTest::newRow("not JSON") << QByteArray(R"({"groups": [)") << "not JSON";
    QTest::newRow("no groups") << QByteArray(R"({"groups": []})") << "\"groups\"";
    QTest::newRow("top level list") << QByteArray("[]") << "not an object";
    QTest::newRow("unknown group key")
        << changed(R"("groupId": 1,)", R"("groupId": 1, "colour": "red",)")
        << "unknown key \"colour\"";
    QTest::newRow("misspelt template key")
        << changed(R"("effect": "sketch")", R"("efect": "sketch")") << "unknown key \"efect\"";
    QTest::newRow("group name used twice")
        << changed(R"("name": "new")", R"("name": "featured")") << "name is used twice";
    QTest::newRow("group id used twice")
        << changed(R"("groupId": 6)", R"("groupId": 1)") << "groupId is used twice";
    // 3000000000 is above 2147483647, the largest signed 32-bit value.
    QTest::newRow("group id beyond 32 bits")
        << changed(R"("groupId": 6)", R"("groupId": 3000000000)") << "\"groupId\"";
    QTest::newRow("editor without -1")
        << changed(R"("groupId": -1)", R"("groupId": 9)") << "\"editor\"";
    // Of the negative ids, only the three named in the message are accepted.
    QTest::newRow("unknown negative id")
        << changed(R"("groupId": 4,)", R"("groupId": -3,)") << "-1, -2 or -5";
    QTest::newRow("title used twice")
        << changed(R"("title": "Golden Frame")", R"("title": "Pencil Sketch")")
        << "\"Pencil Sketch\" is used twice";
    QTest::newRow("template id used twice")
        << changed(R"("templateId": 102)", R"("templateId": 101)")
        << "templateId 101 is used twice";
    // Ordinary template ids start at 100. 14 is refused here, though it would be a valid id in the
    // caricature group.
    QTest::newRow("template id below 100")
        << changed(R"("templateId": 102)", R"("templateId": 14)") << "\"templateId\"";
    QTest::newRow("caricature type 15")
        << changed(R"("templateId": 1,)", R"("templateId": 15,)") << "outside 0 to 14";
    QTest::newRow("caricature with effect")
        << changed(R"("templateId": 1,)", R"("templateId": 1, "effect": "mono",)") << "caricature";
    QTest::newRow("unknown effect")
        << changed(R"("effect": "sketch")", R"("effect": "blur")") << "unknown effect \"blur\"";
    // Removes the key together with its comma and space, so the JSON still parses and only the
    // missing effect is at fault.
    QTest::newRow("no effect") << changed(R"("effect": "sketch", )", "") << "\"effect\" is missing";
    QTest::newRow("frame not a colour")
        << changed(R"("frame": "#d4af37")", R"("frame": "gold")") << "\"frame\"";
    QTest::newRow("tint not a colour")
        << changed(R"("tint": "#ffc040")", R"("tint": "gold")") << "\"tint\"";
    // The same tint that warm accepts becomes an error once the effect is oil.
    QTest::newRow("tint on a look that takes none")
        << changed(R"("effect": "warm")", R"("effect": "oil")") << "takes no \"tint\"";
    QTest::newRow("caricature with tint")
        << changed(R"("templateId": 1,)", R"("templateId": 1, "tint": "#ffffff",)") << "caricature";
    // Sample 3 is accepted in the valid source; 4 is refused.
    QTest::newRow("no fourth sample")
        << changed(R"("sample": 3)", R"("sample": 4)") << "\"sample\"";
    QTest::newRow("face template names a sample")
        << changed(R"("templateId": 1,)", R"("templateId": 1, "sample": 1,)") << "face sample";
    QTest::newRow("flag not boolean")
        << changed(R"("new": true)", R"("new": 1)") << "\"new\" is not true or false";
    QTest::newRow("fractional count")
        << changed(R"("mphotosstrong": 2)", R"("mphotosstrong": 2.5)") << "whole number";
    QTest::newRow("negative count")
        << changed(R"("mphotosstrong": 2)", R"("mphotosstrong": -2)") << "\"mphotosstrong\"";
    QTest::newRow("fixed and up-to counts")
        << changed(R"("mphotosstrong": 2)", R"("mphotosstrong": 2, "mphotos": 4)") << "not both";
    // Golden Frame has mphotosstrong 2, so a third aspects entry is one too many.
    QTest::newRow("more aspects than photos")
        << changed(R"([[0.75], [1.3333]])", R"([[0.75], [1.3333], [1.0]])") << "\"aspects\"";
    QTest::newRow("zero aspect ratio")
        << changed(R"([[0.75, 1.5]])", R"([[0.75, 0]])") << "aspect ratio";
    QTest::newRow("empty aspects entry") << changed(R"([[0.75, 1.5]])", R"([[]])") << "\"aspects\"";
    // The local entry names a title that featured does not hold, so the lookup finds no match in
    // that group.
    QTest::newRow("local names a missing title")
        << changed(R"({"title": "Pencil Sketch", "group": "featured"})",
                   R"({"title": "Oil Canvas", "group": "featured"})")
        << "no group \"featured\"";
    // A local entry may not point back at the local group itself; the message reports it as no
    // such group.
    QTest::newRow("local names another group")
        << changed(R"({"title": "Pencil Sketch", "group": "featured"})",
                   R"({"title": "Pencil Sketch", "group": "new"})")
        << "no group \"new\"";
    // Local entries take only a title and a group, so full template keys count as unknown there.
    QTest::newRow("local holds a full template")
        << changed(R"({"title": "Pencil Sketch", "group": "featured"})",
                   R"({"title": "Oil Canvas", "templateId": 150, "effect": "oil"})")
        << "unknown key";
}

void TestCatalogueGenerator::badSourceIsRefused() {
    QFETCH(QByteArray, source);
    QFETCH(QString, message);

    // A fresh folder for each row, so the file listing at the end sees only this row's files.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString sourcePath = dir.filePath(QStringLiteral("catalogue.json"));
    const QString output = dir.filePath(QStringLiteral("pro-serialized.xml"));
    QVERIFY(writeFile(sourcePath, source));
    // Seeds the output path with known bytes, so the test can tell whether a refused run changed
    // or replaced it.
    QVERIFY(writeFile(output, "previous catalogue"));

    const Run run = runGenerator({sourcePath, output});
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.errorOutput.contains(message), qPrintable(run.errorOutput));
    QVERIFY2(run.errorOutput.contains(sourcePath), qPrintable(run.errorOutput));
    // The previous archive stays whole and nothing is left beside it.
    QCOMPARE(readFile(output), QByteArray("previous catalogue"));
    // QDir::Hidden also lists dot files, so a hidden temporary file left over from writing would
    // break this comparison.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
             (QStringList{"catalogue.json", "pro-serialized.xml"}));
}

void TestCatalogueGenerator::missingSourceIsRefused() {
    // The missing subfolder does not exist, and a refused run must not create the output file in
    // it.
    const QString output = m_dir.filePath(QStringLiteral("missing/pro-serialized.xml"));
    const Run run = runGenerator({m_dir.filePath(QStringLiteral("absent.json")), output});
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.errorOutput.contains(QStringLiteral("cannot read")), qPrintable(run.errorOutput));
    QVERIFY(!QFile::exists(output));
}

void TestCatalogueGenerator::wrongArgumentsShowUsage() {
    // A single argument is a usage error, exit code 2, kept apart from code 1 for a bad source.
    const Run run = runGenerator({m_dir.filePath(QStringLiteral("only-one.json"))});
    QCOMPARE(run.exitCode, 2);
    QVERIFY(run.errorOutput.contains(QStringLiteral("usage:")));
}

QTEST_GUILESS_MAIN(TestCatalogueGenerator)
#include "tst_cataloguegenerator.moc"
